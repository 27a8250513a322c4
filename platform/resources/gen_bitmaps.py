#!/usr/bin/python3
"""Draws the program's bitmaps and compiles them into a C++ table that FindBitmapResource
searches, each as a PNG file's bytes.

Usage: gen_bitmaps.py out.cpp

2011 and 2012: the sort marks of a list's column header for the old look (ascending: a
triangle pointing up; descending: pointing down), black on white; whoever loads them maps
white to the button face.

2100 to 2105: the icons of buttons, 16 by 16 with a transparent background: a folder
(choose a file or folder), arrows up and down (move an entry), a red cross (remove), a green
plus (add) and an "i" (information). Each is drawn below as rows of palette letters.

2051 to 2053, 2060 and 2061 to 2066: the run header's buttons, 16 by 16 as well: suspend (two
bars), resume (a triangle), skip (a triangle before a bar), the graph (a curve over axes) and
the report of position 1 to 6 (a sheet with the position's digit).
"""

import struct
import sys
import zlib

WIDTH, HEIGHT = 9, 5


def triangle(up):
    rows = []
    for y in range(HEIGHT):
        # Row 0 is the top; an upward triangle is widest at the bottom.
        half = y if up else HEIGHT - 1 - y
        rows.append([1 if abs(x - WIDTH // 2) <= half else 0 for x in range(WIDTH)])
    return rows


# Icon palette: letter -> (red, green, blue); "." is transparent.
PALETTE = {
    "k": (0x30, 0x30, 0x30),  # outline
    "y": (0xF2, 0xC8, 0x4B),  # folder
    "o": (0xC8, 0x96, 0x28),  # folder, shaded
    "b": (0x2E, 0x6E, 0xC8),  # arrows, information
    "r": (0xD2, 0x28, 0x28),  # cross
    "g": (0x28, 0x96, 0x3C),  # plus
    "w": (0xFF, 0xFF, 0xFF),
}

FOLDER = [
    "................",
    "................",
    ".kkkkk..........",
    "kyyyyyk.........",
    "kyyyyyykkkkkkkk.",
    "kyyyyyyyyyyyyyk.",
    "kyyyyyyyyyyyyyk.",
    "kyykkkkkkkkkkkkk",
    "kyykoooooooooook",
    "kykoooooooooook.",
    "kykoooooooooook.",
    "kkoooooooooook..",
    "kkoooooooooook..",
    "kkkkkkkkkkkkkk..",
    "................",
    "................",
]

ARROW_UP = [
    "................",
    ".......kk.......",
    "......kbbk......",
    ".....kbbbbk.....",
    "....kbbbbbbk....",
    "...kbbbbbbbbk...",
    "..kbbbbbbbbbbk..",
    ".kkkkkbbbbkkkkk.",
    ".....kbbbbk.....",
    ".....kbbbbk.....",
    ".....kbbbbk.....",
    ".....kbbbbk.....",
    ".....kbbbbk.....",
    ".....kkkkkk.....",
    "................",
    "................",
]

CROSS = [
    "................",
    "................",
    "..rr........rr..",
    "..rrr......rrr..",
    "...rrr....rrr...",
    "....rrr..rrr....",
    ".....rrrrrr.....",
    "......rrrr......",
    "......rrrr......",
    ".....rrrrrr.....",
    "....rrr..rrr....",
    "...rrr....rrr...",
    "..rrr......rrr..",
    "..rr........rr..",
    "................",
    "................",
]

PLUS = [
    "................",
    "................",
    "......gggg......",
    "......gggg......",
    "......gggg......",
    "......gggg......",
    "..gggggggggggg..",
    "..gggggggggggg..",
    "..gggggggggggg..",
    "..gggggggggggg..",
    "......gggg......",
    "......gggg......",
    "......gggg......",
    "......gggg......",
    "................",
    "................",
]

INFO = [
    "................",
    ".....bbbbbb.....",
    "...bbbbbbbbbb...",
    "..bbbbbwwbbbbb..",
    ".bbbbbbwwbbbbbb.",
    ".bbbbbbbbbbbbbb.",
    "bbbbbbwwwbbbbbbb",
    "bbbbbbbwwbbbbbbb",
    "bbbbbbbwwbbbbbbb",
    "bbbbbbbwwbbbbbbb",
    ".bbbbbbwwbbbbbb.",
    ".bbbbbwwwwbbbbb.",
    "..bbbbbbbbbbbb..",
    "...bbbbbbbbbb...",
    ".....bbbbbb.....",
    "................",
]


def png(rows, rgba=False):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    raw = b""
    for row in rows:
        raw += b"\0"  # filter 0
        if rgba:
            # Red, green, blue and alpha, 8 bits each.
            for letter in row:
                raw += bytes(PALETTE[letter] + (255,)) if letter != "." else bytes(4)
        else:
            # Grey 8-bit pixels: 0 black, 255 white.
            raw += bytes(0 if v else 255 for v in row)
    header = struct.pack(">IIBBBBB", len(rows[0]), len(rows), 8, 6 if rgba else 0, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) +
            chunk(b"IEND", b""))


ICONS = [(2100, FOLDER), (2101, ARROW_UP), (2102, ARROW_UP[::-1]), (2103, CROSS), (2104, PLUS),
         (2105, INFO)]
for _, art in ICONS:
    assert len(art) == 16 and all(len(row) == 16 for row in art), "icons are 16 by 16"

SUSPEND = ["................"] * 3 + ["....bbb..bbb...."] * 10 + ["................"] * 3
RESUME = ["................"] * 2 + [
    "....g" + "g" * min(y, 11 - y) + "." * (11 - min(y, 11 - y)) for y in range(12)
] + ["................"] * 2
SKIP = [row[:11] + ("bb..." if 2 <= y < 14 else ".....") for y, row in enumerate(RESUME)]
GRAPH = (["................", ".k.............."] +
         [".k" + "".join("r" if x == 13 - y * 13 // 11 else "." for x in range(14))
          for y in range(12)] + [".kkkkkkkkkkkkkk.", "................"])

# The digits of the report buttons, 3 by 5, drawn twice as large on a sheet.
DIGITS = {1: [".k.", "kk.", ".k.", ".k.", "kkk"], 2: ["kk.", "..k", ".k.", "k..", "kkk"],
          3: ["kk.", "..k", ".k.", "..k", "kk."], 4: ["k.k", "k.k", "kkk", "..k", "..k"],
          5: ["kkk", "k..", "kk.", "..k", "kk."], 6: [".kk", "k..", "kk.", "k.k", ".k."]}


def sheet(digit):
    rows = [".kkkkkkkkkkkk..."]
    for y in range(14):
        inner = ["w"] * 11
        if 2 <= y < 12:
            for x, c in enumerate(DIGITS[digit][(y - 2) // 2]):
                if c == "k":
                    inner[2 + 2 * x] = inner[3 + 2 * x] = "b"
        rows.append(".k" + "".join(inner) + "k..")
    rows.append(".kkkkkkkkkkkk...")
    return rows


ICONS += [(2051, SUSPEND), (2052, RESUME), (2053, SKIP), (2060, GRAPH)]
ICONS += [(2060 + d, sheet(d)) for d in range(1, 7)]
for _, art in ICONS:
    assert len(art) == 16 and all(len(row) == 16 for row in art), "icons are 16 by 16"

# Each entry: id, rows, the PNG's bytes.
BITMAPS = [(2011, triangle(True), png(triangle(True))),
           (2012, triangle(False), png(triangle(False)))]
BITMAPS += [(uid, art, png(art, rgba=True)) for uid, art in ICONS]


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    lines = ["// Generated by gen_bitmaps.py; do not edit.", '#include "resources.h"', "",
             "namespace", "{"]
    for uid, rows, data in BITMAPS:
        lines.append("unsigned char const s_aub%d[] = {" % uid)
        for i in range(0, len(data), 16):
            lines.append("    " + ", ".join("0x%02x" % b for b in data[i:i + 16]) + ",")
        lines.append("};")
    lines.append("SBitmapResource const s_aBitmaps[] = {")
    for uid, rows, _ in BITMAPS:
        lines.append("    {%d, %d, %d, s_aub%d, sizeof(s_aub%d)}," %
                     (uid, len(rows[0]), len(rows), uid, uid))
    lines += ["};", "} // namespace", "",
              "SBitmapResource const* FindBitmapResource(unsigned int uiId)", "{",
              "    for (SBitmapResource const& b : s_aBitmaps)",
              "        if (b.m_uiId == uiId)", "            return &b;",
              "    return nullptr;", "}", ""]
    with open(sys.argv[1], "w", encoding="utf-8") as out:
        out.write("\n".join(lines))


main()
