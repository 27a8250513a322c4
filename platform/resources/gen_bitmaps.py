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

1020 to 1057 and 4008 to 4010: the pieces of the manual-control schematic, monochrome (0 is
ink, 1 paper), each a strip of equal frames left to right: pipes 8 by 8 (1030 and the bypass
branch 1052 vertical, 1032 thin horizontal, 1034 the main gas line, 1031 and 1033
diagonals, 1023 and 1050 to 1057 small marks), the bypass tee 1036 in four frames (branch
right, left, up, down), the bend 1020 and the elbow 1021 in two (right, left), the valves
1045 (horizontal, frames 32 by 24) and 1044 (vertical, 24 by 24; the grids' boxes, their
pipe stubs on the thin pipes' lines) with closed and open frames and a mask frame holding
the ink of both, a second row the focused look (a dotted frame around), the sample chamber
4008 (104 by 136) and the expansion chamber 4009 (72 by 112), each covering its box of the
grids, and the gas line's arrow 4010 (pointing the way the gas goes, right).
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


def png_mono(rows):
    """A 1-bit grey PNG of rows of 0 (ink) and 1 (paper)."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    raw = b""
    for row in rows:
        raw += b"\0"
        bits = row + [1] * (-len(row) % 8)
        raw += bytes(sum(bits[i + j] << (7 - j) for j in range(8)) for i in range(0, len(bits), 8))
    header = struct.pack(">IIBBBBB", len(rows[0]), len(rows), 1, 0, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) +
            chunk(b"IEND", b""))


def frame(w, h, ink):
    """A frame of paper with ink where ink(x, y) holds."""
    return [[0 if ink(x, y) else 1 for x in range(w)] for y in range(h)]


def strip(frames, rows=1):
    """Frames side by side; rows=2 repeats them below with a dotted frame around each."""
    out = [sum((f[y] for f in frames), []) for y in range(len(frames[0]))]
    if rows == 2:
        for y in range(len(frames[0])):
            line = []
            for f in frames:
                w, h = len(f[0]), len(f)
                edge = y in (0, h - 1)
                line += [0 if (edge or x in (0, w - 1)) and (x + y) % 2 == 0 else f[y][x]
                         for x in range(w)]
            out.append(line)
    return out


def transpose(f):
    return [list(r) for r in zip(*f)]


def thin_h(x, y):
    return y in (3, 4)


def thin_v(x, y):
    return x in (3, 4)


def bowtie(w, h, fill):
    def ink(x, y):
        cx, cy = w // 2, h // 2
        half = abs(x - cx) * (h // 2 - 1) // (w // 2)  # the triangles' half height at x
        inside = abs(y - cy) <= half and 1 < x < w - 2
        edge = inside and (abs(y - cy) == half or x in (2, w - 3))
        return inside if fill else edge
    return ink


def valve_frames(w, h):
    body = bowtie(w, h, False)

    def stub(x, y):
        return x in (0, 1, w - 2, w - 1) and y in (h // 2 - 1, h // 2)

    closed = frame(w, h, lambda x, y: body(x, y) or stub(x, y) or
                   (x == w // 2 and 2 <= y < h - 2))
    opened = frame(w, h, lambda x, y: body(x, y) or stub(x, y) or y == h // 2)
    # The mask holds every frame's ink, so that the colour fills the body and the ink stays
    # black wherever it lies.
    filled = bowtie(w, h, True)
    mask = frame(w, h, lambda x, y: filled(x, y) or stub(x, y) or y == h // 2 or
                 (x == w // 2 and 2 <= y < h - 2))
    return [closed, opened, mask]


def chamber(w, h, round_corners):
    """A chamber's outline, as large as its box in the grids, so that the pipes below meet
    its bottom edge."""
    def ink(x, y):
        r = 6 if round_corners else 0
        corner = (min(x, w - 1 - x) < r and min(y, h - 1 - y) < r and
                  (r - min(x, w - 1 - x)) ** 2 + (r - min(y, h - 1 - y)) ** 2 > r * r)
        border = x in (0, 1, w - 2, w - 1) or y in (0, 1, h - 2, h - 1)
        return border and not corner
    return frame(w, h, ink)


PIECES = [
    (1030, [frame(8, 8, thin_v)]),
    (1031, [frame(8, 8, lambda x, y: x + y in (7, 8))]),
    (1032, [frame(8, 8, thin_h)]),
    (1033, [frame(8, 8, lambda x, y: x - y in (0, 1))]),
    (1034, [frame(8, 8, lambda x, y: 2 <= y <= 5)]),
    (1052, [frame(8, 8, thin_v)]),  # the bypass branch runs down beside the valve
    (1036, [frame(8, 8, lambda x, y: thin_v(x, y) or (thin_h(x, y) and x >= 3)),
            frame(8, 8, lambda x, y: thin_v(x, y) or (thin_h(x, y) and x <= 4)),
            frame(8, 8, lambda x, y: thin_h(x, y) or (thin_v(x, y) and y <= 4)),
            frame(8, 8, lambda x, y: thin_h(x, y) or (thin_v(x, y) and y >= 3))]),
    (1020, [frame(8, 8, lambda x, y: (thin_v(x, y) and y >= 3) or (thin_h(x, y) and x >= 3)),
            frame(8, 8, lambda x, y: (thin_v(x, y) and y >= 3) or (thin_h(x, y) and x <= 4))]),
    (1021, [frame(8, 8, lambda x, y: (thin_v(x, y) and y <= 4) or (2 <= y <= 5 and x >= 3)),
            frame(8, 8, lambda x, y: (thin_v(x, y) and y <= 4) or (2 <= y <= 5 and x <= 4))]),
    (1045, valve_frames(32, 24)),
    (1044, [transpose(f) for f in valve_frames(24, 24)]),
    (4008, [chamber(104, 136, False)]),
    (4009, [chamber(72, 112, True)]),
    (4010, [frame(8, 8, lambda x, y: 1 <= x <= 6 and abs(y - 3.5) <= (6 - x) * 0.7)]),
]
# Marks no grid of this program uses.
PIECES += [(uid, [frame(8, 8, lambda x, y: 3 <= x <= 4 and 3 <= y <= 4)])
           for uid in (1023, 1050, 1054, 1055, 1056, 1057)]

# Each entry: id, rows, the PNG's bytes.
BITMAPS = [(2011, triangle(True), png(triangle(True))),
           (2012, triangle(False), png(triangle(False)))]
BITMAPS += [(uid, art, png(art, rgba=True)) for uid, art in ICONS]
for uid, frames in PIECES:
    rows = strip(frames, 2 if uid in (1044, 1045) else 1)
    BITMAPS.append((uid, rows, png_mono(rows)))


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
