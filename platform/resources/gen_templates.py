#!/usr/bin/python3
"""Compiles the dialog templates and menus into C++ tables that FindDialogResource and
FindMenuResource search.

Usage: gen_templates.py [--suffix NAME] --strings strings.txt [--strings more.txt]
                        dialogs.txt menus.txt out.cpp

Both sources are UTF-8, one statement a line, words separated by blanks; '#' lines are
comments and blank lines are skipped.

dialogs.txt:
    dialog <id> <x> <y> <cx> <cy> [style=0x...] [caption=<text id>] [font=<points>]
        <kind> <id> <x> <y> <cx> <cy> [style=0x...] [exstyle=0x...] [text=<text id>]
        ...
    end
  Kinds: static, button, edit, listbox, checklistbox, combobox, listview (report style),
  tabcontrol, grid, picture, editbrowse (an edit with a browse button). Places are dialog units. Id -1 is the shared id of labels
  that nobody addresses (it may repeat); every other control id is unique in its dialog.
  Kinds checkbox and radio are buttons too; a style= gives their whole style, the type included.

menus.txt:
    menu <id>
        popup <text id> [grayed] [disabled]
            item <command id> <text id> [grayed] [disabled] [checked]
            separator
        end
    end

Every text id must be in one of the string tables given (0 = no text). Any fault stops the
build with file:line and the reason, and leaves no output behind.
"""

import argparse
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gen_strings  # noqa: E402  (the same string-table reader the build uses)

KINDS = {"static": 1, "button": 2, "edit": 3, "listbox": 4, "checklistbox": 5, "combobox": 6,
         "listview": 7, "checkbox": 8, "radio": 9, "updown": 10, "tabcontrol": 11, "grid": 12,
         "picture": 13, "editbrowse": 14}
MENU_FLAGS = {"grayed": 0x1, "disabled": 0x2, "checked": 0x8}
UNUSED_ID = 0xFFFF  # "-1" as the 16-bit control id of labels
DEFAULT_DIALOG_STYLE = 0x80C800C0  # popup, caption, system menu, set font
DEFAULT_STYLE = {
    1: 0x50000000,
    2: 0x50010000,
    3: 0x50810080,
    4: 0x50A10003,  # notify, sorted, border, vertical scroll bar
    5: 0x50A10051,  # notify, owner-drawn with strings, border, vertical scroll bar
    6: 0x50210003,  # drop-down list, vertical scroll bar
    7: 0x50810009,  # report, selection always shown, border
    8: 0x50010003,  # auto check box, tab stop
    9: 0x50000009,  # auto radio button; the group's first one adds group and tab stop
    10: 0x50000026,  # the buddy's number, in its right end, its arrow keys
    11: 0x50010000,  # tab stop
    12: 0x50810000,  # border, tab stop
    13: 0x50000000,
    14: 0x50810080,  # as an edit: border, auto scroll, tab stop
}


class SourceError(Exception):
    pass


def parse_number(field, where, what, low, high):
    text = field
    negative = text.startswith("-")
    if negative:
        text = text[1:]
    if not text.isascii() or not text.isdigit() or (len(text) > 1 and text[0] == "0"):
        raise SourceError(f"{where}: {what} {field!r} is not a decimal number")
    value = -int(text) if negative else int(text)
    if value < low or value > high:
        raise SourceError(f"{where}: {what} {field} is outside {low}..{high}")
    return value


def parse_hex(field, where, what):
    if not field.startswith("0x") or len(field) < 3 or len(field) > 10:
        raise SourceError(f"{where}: {what} {field!r} is not a 32-bit 0x number")
    try:
        return int(field[2:], 16)
    except ValueError:
        raise SourceError(f"{where}: {what} {field!r} is not a 32-bit 0x number")


def parse_options(words, where, allowed):
    options = {}
    for word in words:
        key, eq, value = word.partition("=")
        if not eq or key not in allowed:
            raise SourceError(f"{where}: unknown option {word!r} (expected {', '.join(allowed)})")
        if key in options:
            raise SourceError(f"{where}: option {key} given twice")
        options[key] = value
    return options


def lines_of(path):
    name = os.path.basename(path)
    with open(path, "rb") as f:
        data = f.read()
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError as e:
        line = data.count(b"\n", 0, e.start) + 1
        raise SourceError(f"{name}:{line}: invalid UTF-8")
    if text.startswith("\ufeff"):
        text = text[1:]
    for number, line in enumerate(text.split("\n"), start=1):
        where = f"{name}:{number}"
        if "\r" in line:
            raise SourceError(f"{where}: carriage return (save with LF line ends)")
        stripped = line.strip()
        if stripped == "" or stripped.startswith("#"):
            continue
        yield where, stripped.split()


def check_text(ident, where, texts):
    if ident != 0 and ident not in texts:
        raise SourceError(f"{where}: text id {ident} is not in the string table")


def read_dialogs(path, texts):
    dialogs = {}
    current = None
    for where, words in lines_of(path):
        head = words[0]
        if head == "dialog":
            if current is not None:
                raise SourceError(f"{where}: dialog inside dialog {current['id']} (missing end)")
            if len(words) < 6:
                raise SourceError(f"{where}: expected dialog <id> <x> <y> <cx> <cy>")
            ident = parse_number(words[1], where, "dialog id", 1, 0xFFFF)
            if ident in dialogs:
                raise SourceError(f"{where}: duplicate dialog {ident}")
            rect = [parse_number(w, where, "place", 0, 0x7FFF) for w in words[2:6]]
            opts = parse_options(words[6:], where, ["style", "caption", "font"])
            caption = parse_number(opts.get("caption", "0"), where, "caption", 0, 0xFFFFFFFF)
            check_text(caption, where, texts)
            current = {
                "id": ident,
                "rect": rect,
                "style": parse_hex(opts["style"], where, "style")
                if "style" in opts
                else DEFAULT_DIALOG_STYLE,
                "caption": caption,
                "font": parse_number(opts.get("font", "8"), where, "font", 1, 72),
                "items": [],
                "where": where,
            }
            dialogs[ident] = current
        elif head == "end":
            if current is None or len(words) != 1:
                raise SourceError(f"{where}: end without dialog")
            current = None
        elif head in KINDS:
            if current is None:
                raise SourceError(f"{where}: control outside a dialog")
            if len(words) < 6:
                raise SourceError(f"{where}: expected {head} <id> <x> <y> <cx> <cy>")
            ident = parse_number(words[1], where, "control id", -1, 0xFFFE)
            if ident == -1:
                ident = UNUSED_ID
            elif ident == 0:
                raise SourceError(f"{where}: control id 0 (use -1 for a label nobody addresses)")
            elif any(item["id"] == ident for item in current["items"]):
                raise SourceError(f"{where}: duplicate control {ident} in dialog {current['id']}")
            rect = [parse_number(w, where, "place", -0x8000, 0x7FFF) for w in words[2:6]]
            if rect[2] < 0 or rect[3] < 0:
                raise SourceError(f"{where}: negative size")
            opts = parse_options(words[6:], where, ["style", "exstyle", "text"])
            kind = KINDS[head]
            text = parse_number(opts.get("text", "0"), where, "text", 0, 0xFFFFFFFF)
            check_text(text, where, texts)
            current["items"].append(
                {
                    "id": ident,
                    "kind": kind,
                    "rect": rect,
                    "style": parse_hex(opts["style"], where, "style")
                    if "style" in opts
                    else DEFAULT_STYLE[kind],
                    "exstyle": parse_hex(opts["exstyle"], where, "exstyle")
                    if "exstyle" in opts
                    else 0,
                    "text": text,
                }
            )
        else:
            raise SourceError(f"{where}: unknown statement {head!r}")
    if current is not None:
        raise SourceError(f"{current['where']}: dialog {current['id']} has no end")
    return [dialogs[k] for k in sorted(dialogs)]


def menu_flags(words, where, allowed):
    flags = 0
    for word in words:
        if word not in allowed:
            raise SourceError(f"{where}: unknown flag {word!r}")
        flags |= MENU_FLAGS[word]
    return flags


def read_menus(path, texts):
    menus = {}
    current = None
    depth = 0
    for where, words in lines_of(path):
        head = words[0]
        if head == "menu":
            if current is not None:
                raise SourceError(f"{where}: menu inside menu {current['id']} (missing end)")
            if len(words) != 2:
                raise SourceError(f"{where}: expected menu <id>")
            ident = parse_number(words[1], where, "menu id", 1, 0xFFFF)
            if ident in menus:
                raise SourceError(f"{where}: duplicate menu {ident}")
            current = {"id": ident, "items": [], "where": where}
            menus[ident] = current
            depth = 0
        elif current is None:
            raise SourceError(f"{where}: {head} outside a menu")
        elif head == "popup":
            if len(words) < 2:
                raise SourceError(f"{where}: expected popup <text id>")
            text = parse_number(words[1], where, "text", 1, 0xFFFFFFFF)
            check_text(text, where, texts)
            flags = menu_flags(words[2:], where, ["grayed", "disabled"])
            current["items"].append((2, depth, 0, text, flags))
            depth += 1
        elif head == "item":
            if len(words) < 3:
                raise SourceError(f"{where}: expected item <command id> <text id>")
            command = parse_number(words[1], where, "command id", 1, 0xFFFF)
            text = parse_number(words[2], where, "text", 1, 0xFFFFFFFF)
            check_text(text, where, texts)
            flags = menu_flags(words[3:], where, ["grayed", "disabled", "checked"])
            current["items"].append((1, depth, command, text, flags))
        elif head == "separator":
            if len(words) != 1:
                raise SourceError(f"{where}: separator takes nothing")
            current["items"].append((3, depth, 0, 0, 0))
        elif head == "end":
            if len(words) != 1:
                raise SourceError(f"{where}: end takes nothing")
            if depth == 0:
                current = None
            else:
                depth -= 1
        else:
            raise SourceError(f"{where}: unknown statement {head!r}")
    if current is not None:
        raise SourceError(f"{current['where']}: menu {current['id']} has no end")
    return [menus[k] for k in sorted(menus)]


def render(dialogs, menus, suffix):
    out = [
        "// Generated by gen_templates.py from the dialog and menu sources; edit those.",
        '#include "resources.h"',
        "",
        "#include <algorithm>",
        "#include <array>",
        "",
    ]
    if suffix:
        out += [
            f"SDialogResource const* FindDialogResource{suffix}(unsigned int uiId);",
            f"SMenuResource const* FindMenuResource{suffix}(unsigned int uiId);",
            "",
        ]
    out += ["namespace", "{"]
    for d in dialogs:
        items = d["items"]
        out.append(f"constexpr std::array<SDialogItemResource, {len(items)}> s_aItems{d['id']}{{{{")
        for it in items:
            x, y, cx, cy = it["rect"]
            out.append(
                f"    {{{it['id']}u, {it['kind']}u, 0x{it['style']:08X}u, 0x{it['exstyle']:08X}u,"
                f" {x}, {y}, {cx}, {cy}, {it['text']}u}},"
            )
        out.append("}};")
    out.append(f"constexpr std::array<SDialogResource, {len(dialogs)}> s_aDialogs{{{{")
    for d in dialogs:
        x, y, cx, cy = d["rect"]
        out.append(
            f"    {{{d['id']}u, 0x{d['style']:08X}u, {x}, {y}, {cx}, {cy}, {d['caption']}u,"
            f" {d['font']}u, s_aItems{d['id']}.data(), {len(d['items'])}u}},"
        )
    out.append("}};")
    for m in menus:
        items = m["items"]
        out.append(f"constexpr std::array<SMenuItemResource, {len(items)}> s_aMenu{m['id']}{{{{")
        for kind, depth, command, text, flags in items:
            out.append(f"    {{{kind}u, {depth}u, {command}u, {text}u, {flags}u}},")
        out.append("}};")
    out.append(f"constexpr std::array<SMenuResource, {len(menus)}> s_aMenus{{{{")
    for m in menus:
        out.append(f"    {{{m['id']}u, s_aMenu{m['id']}.data(), {len(m['items'])}u}},")
    out += [
        "}};",
        "",
        "template <class T, std::size_t N>",
        "T const* FindById(std::array<T, N> const& table, unsigned int uiId)",
        "{",
        "    auto const it = std::lower_bound(table.begin(), table.end(), uiId,",
        "                                     [](T const& t, unsigned int ui) { return t.m_uiId < ui; });",
        "    return it == table.end() || it->m_uiId != uiId ? nullptr : &*it;",
        "}",
        "} // namespace",
        "",
        f"SDialogResource const* FindDialogResource{suffix}(unsigned int uiId)",
        "{",
        "    return FindById(s_aDialogs, uiId);",
        "}",
        "",
        f"SMenuResource const* FindMenuResource{suffix}(unsigned int uiId)",
        "{",
        "    return FindById(s_aMenus, uiId);",
        "}",
        "",
    ]
    return "\n".join(out)


def write_atomically(path, content):
    folder = os.path.dirname(os.path.abspath(path))
    fd, tmp = tempfile.mkstemp(dir=folder, prefix=".gen_templates.")
    try:
        with os.fdopen(fd, "w", encoding="ascii", newline="\n") as f:
            f.write(content)
        os.replace(tmp, path)
    except BaseException:
        os.unlink(tmp)
        raise


def main(argv):
    parser = argparse.ArgumentParser(description="Compile dialog templates and menus into C++.")
    parser.add_argument("--suffix", default="", help="suffix of the lookup functions (tests)")
    parser.add_argument("--strings", action="append", required=True,
                        help="a string table whose ids the texts may use")
    parser.add_argument("dialogs")
    parser.add_argument("menus")
    parser.add_argument("output")
    args = parser.parse_args(argv)
    if args.suffix and (not args.suffix.isidentifier() or not args.suffix.isascii()):
        parser.error(f"--suffix {args.suffix!r} is not a C++ identifier")
    try:
        texts = set()
        for table in args.strings:
            texts.update(ident for ident, _ in gen_strings.read_table(table))
        dialogs = read_dialogs(args.dialogs, texts)
        menus = read_menus(args.menus, texts)
    except (SourceError, gen_strings.SourceError) as e:
        print(f"gen_templates.py: error: {e}", file=sys.stderr)
        return 1
    except OSError as e:
        print(f"gen_templates.py: error: cannot read {e.filename}: {e.strerror}", file=sys.stderr)
        return 1
    write_atomically(args.output, render(dialogs, menus, args.suffix))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
