#!/usr/bin/python3
"""Compiles the string table source into a C++ table that FindResourceString searches.

Usage: gen_strings.py [--function NAME] strings.txt out.cpp

The source is UTF-8, one text per line as <id><TAB><text>; '#' lines are comments and blank
lines are skipped. Texts may use the escapes \\n, \\t and \\\\. Any fault stops the build
with file:line and the reason, and leaves no output behind.
"""

import argparse
import os
import sys
import tempfile

MAX_ID = 0xFFFFFFFF
ESCAPES = {"n": "\n", "t": "\t", "\\": "\\"}


class SourceError(Exception):
    pass


def unescape(raw, where):
    out = []
    i = 0
    while i < len(raw):
        ch = raw[i]
        if ch != "\\":
            out.append(ch)
            i += 1
            continue
        if i + 1 == len(raw):
            raise SourceError(f"{where}: backslash at the end of the text (write \\\\ for one)")
        nxt = raw[i + 1]
        if nxt not in ESCAPES:
            raise SourceError(f"{where}: unknown escape \\{nxt} (only \\n, \\t and \\\\)")
        out.append(ESCAPES[nxt])
        i += 2
    return "".join(out)


def parse_id(field, where):
    # Canonical decimal only: a leading zero or sign would read as a different id elsewhere.
    if not field.isascii() or not field.isdigit() or (len(field) > 1 and field[0] == "0"):
        raise SourceError(f"{where}: id {field!r} is not a decimal number")
    value = int(field)
    if value > MAX_ID:
        raise SourceError(f"{where}: id {field} does not fit in 32 bits")
    return value


def check_raw_text(raw, where):
    for column, ch in enumerate(raw, start=1):
        if ch == "\r":
            raise SourceError(f"{where}: carriage return in the text (save with LF line ends)")
        if ch == "\t":
            raise SourceError(f"{where}: a second tab on the line (write \\t inside a text)")
        if ord(ch) < 0x20 or ord(ch) == 0x7F:
            raise SourceError(f"{where}: control character U+{ord(ch):04X} at column {column}")


def read_table(path):
    name = os.path.basename(path)
    with open(path, "rb") as f:
        data = f.read()
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError as e:
        line = data.count(b"\n", 0, e.start) + 1
        column = e.start - (data.rfind(b"\n", 0, e.start) + 1) + 1
        raise SourceError(
            f"{name}:{line}: invalid UTF-8 (byte 0x{data[e.start]:02x} at column {column})"
        )
    # An editor's byte order mark is not part of the first id.
    if text.startswith("\ufeff"):
        text = text[1:]

    entries = {}
    first_line = {}
    # Split on LF only: str.splitlines would also break texts at U+2028, U+0085 and others.
    for number, line in enumerate(text.split("\n"), start=1):
        where = f"{name}:{number}"
        if line.startswith("#") or line.strip() == "":
            continue
        field, tab, raw = line.partition("\t")
        if not tab:
            raise SourceError(f"{where}: expected <id><TAB><text>")
        ident = parse_id(field, where)
        check_raw_text(raw, where)
        if ident in entries:
            raise SourceError(f"{where}: duplicate id {ident} (first at line {first_line[ident]})")
        entries[ident] = unescape(raw, where)
        first_line[ident] = number
    return sorted(entries.items())


def cpp_literal(text):
    # ASCII-only source whatever the compiler's input charset. \u and \U take a fixed number
    # of digits, so unlike \x they cannot swallow a following letter or digit; wchar_t is 32
    # bits here, so \U gives one unit for a character outside the BMP.
    out = []
    for ch in text:
        code = ord(ch)
        if ch == "\\":
            out.append("\\\\")
        elif ch == '"':
            out.append('\\"')
        elif ch == "?":
            out.append("\\?")  # never part of a trigraph
        elif ch == "\n":
            out.append("\\n")
        elif ch == "\t":
            out.append("\\t")
        elif 0x20 <= code < 0x7F:
            out.append(ch)
        elif code <= 0xFFFF:
            out.append(f"\\u{code:04X}")
        else:
            out.append(f"\\U{code:08X}")
    return 'L"' + "".join(out) + '"'


def render(entries, source_name, function):
    lines = [
        f"// Generated from {source_name} by gen_strings.py; edit the source, not this file.",
    ]
    if function == "FindResourceString":
        lines.append('#include "resources.h"')
        lines.append("")
    lines += [
        "#include <algorithm>",
        "#include <array>",
        "",
    ]
    if function != "FindResourceString":
        lines.append(f"wchar_t const* {function}(unsigned int uiId);")
        lines.append("")
    lines += [
        'static_assert(sizeof(wchar_t) == 4, "texts outside the BMP need one wchar_t each");',
        "",
        "namespace",
        "{",
        "struct SStringResource",
        "{",
        "    unsigned int m_uiId;",
        "    wchar_t const* m_pszText;",
        "};",
        "",
        f"constexpr std::array<SStringResource, {len(entries)}> s_aStrings{{{{",
    ]
    for ident, text in entries:
        lines.append(f"    {{{ident}u, {cpp_literal(text)}}},")
    lines += [
        "}};",
        "",
        "static_assert(std::adjacent_find(s_aStrings.begin(), s_aStrings.end(),",
        "                                 [](SStringResource const& a, SStringResource const& b)",
        "                                 { return a.m_uiId >= b.m_uiId; }) == s_aStrings.end(),",
        '              "the search needs ids strictly ascending");',
        "} // namespace",
        "",
        f"wchar_t const* {function}(unsigned int uiId)",
        "{",
        "    auto const it = std::lower_bound(s_aStrings.begin(), s_aStrings.end(), uiId,",
        "                                     [](SStringResource const& s, unsigned int ui)",
        "                                     { return s.m_uiId < ui; });",
        "    if (it == s_aStrings.end() || it->m_uiId != uiId)",
        "        return nullptr;",
        "    return it->m_pszText;",
        "}",
        "",
    ]
    return "\n".join(lines)


def write_atomically(path, content):
    # A half-written table must never look up to date to the build.
    folder = os.path.dirname(os.path.abspath(path))
    fd, tmp = tempfile.mkstemp(dir=folder, prefix=".gen_strings.")
    try:
        with os.fdopen(fd, "w", encoding="ascii", newline="\n") as f:
            f.write(content)
        os.replace(tmp, path)
    except BaseException:
        os.unlink(tmp)
        raise


def main(argv):
    parser = argparse.ArgumentParser(description="Compile the string table into C++.")
    parser.add_argument("--function", default="FindResourceString",
                        help="name of the lookup function (tests build tables of their own)")
    parser.add_argument("source")
    parser.add_argument("output")
    args = parser.parse_args(argv)
    if not args.function.isidentifier() or not args.function.isascii():
        parser.error(f"--function {args.function!r} is not a C++ identifier")
    try:
        entries = read_table(args.source)
    except SourceError as e:
        print(f"gen_strings.py: error: {e}", file=sys.stderr)
        return 1
    except OSError as e:
        print(f"gen_strings.py: error: cannot read {args.source}: {e.strerror}", file=sys.stderr)
        return 1
    write_atomically(args.output, render(entries, os.path.basename(args.source), args.function))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
