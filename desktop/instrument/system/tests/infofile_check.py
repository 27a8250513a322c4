#!/usr/bin/python3
"""Checks a unit's information file as another reader sees it: UTF-16LE with a byte-order
mark, lines ended by CR LF, the header lines with the serial number given, an empty line
and a line of 80 hyphens. Exit status 0 when it holds; the reason on stderr otherwise.

Usage: infofile_check.py FILE SERIAL
"""

import sys


def main():
    path, serial = sys.argv[1], sys.argv[2]
    with open(path, "rb") as f:
        data = f.read()
    if not data.startswith(b"\xff\xfe"):
        sys.exit("no UTF-16LE byte-order mark")
    lines = data[2:].decode("utf-16-le").split("\r\n")
    if len(lines) < 7:
        sys.exit("too few lines: %r" % lines)
    if not lines[0]:
        sys.exit("empty title line")
    if not lines[2].endswith(serial):
        sys.exit("serial line %r does not end with %r" % (lines[2], serial))
    if lines[4] != "" or lines[5] != "-" * 80:
        sys.exit("no empty line and 80 hyphens: %r" % lines[4:6])
    print("\n".join(lines))


main()
