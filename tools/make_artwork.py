#!/usr/bin/python3
"""Writes the desktop program's own pictures and sound into a folder, as they ship beside the
program: make_artwork.py OUT_DIR NAME VERSION

  Bkgnd.png           the main window's ground, stretched over its empty client area
  VtrCenterIcon.emf   the name, blended faintly into the middle of the ground: an enhanced
                      metafile of one header, one stretched one-pixel bitmap
                      (EMR_STRETCHDIBITS) per run of a letter's row, and the end record
  vtrlogo.emf         the reports' logo: a disc, a bar and the name, drawn with the
                      metafile's own records (brushes, pens, a font, an ellipse, a rectangle
                      and a text) in a frame of 800 x 100 pixels
  splash.gif          the start-up picture: the name, then "VERSION" and the version, then a
                      bar that fills; it plays once in about a second and a half
  splash.wav          its sound, a short tone

NAME and VERSION are drawn in a 5 x 7 pixel font of this script's own (digits, ".", space and
the letters of "VERSION"). The same arguments always give the same bytes.
"""
import math
import os
import struct
import sys
import wave

sys.dont_write_bytecode = True  # the source tree stays as it is
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from picturewriters import gce, image, png, screen  # noqa: E402

FONT = {
    "0": ["01110", "10001", "10011", "10101", "11001", "10001", "01110"],
    "1": ["00100", "01100", "00100", "00100", "00100", "00100", "01110"],
    "2": ["01110", "10001", "00001", "00010", "00100", "01000", "11111"],
    "3": ["11111", "00010", "00100", "00010", "00001", "10001", "01110"],
    "4": ["00010", "00110", "01010", "10010", "11111", "00010", "00010"],
    "5": ["11111", "10000", "11110", "00001", "00001", "10001", "01110"],
    "6": ["00110", "01000", "10000", "11110", "10001", "10001", "01110"],
    "7": ["11111", "00001", "00010", "00100", "01000", "01000", "01000"],
    "8": ["01110", "10001", "10001", "01110", "10001", "10001", "01110"],
    "9": ["01110", "10001", "10001", "01111", "00001", "00010", "01100"],
    ".": ["00000", "00000", "00000", "00000", "00000", "01100", "01100"],
    " ": ["00000"] * 7,
    "V": ["10001", "10001", "10001", "10001", "10001", "01010", "00100"],
    "E": ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    "R": ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    "S": ["01111", "10000", "10000", "01110", "00001", "00001", "11110"],
    "I": ["01110", "00100", "00100", "00100", "00100", "00100", "01110"],
    "O": ["01110", "10001", "10001", "10001", "10001", "10001", "01110"],
    "N": ["10001", "10001", "11001", "10101", "10011", "10001", "10001"],
}
GLYPH_WIDTH, GLYPH_HEIGHT = 5, 7


def text_size(text, scale):
    return ((len(text) * (GLYPH_WIDTH + 1) - 1) * scale, GLYPH_HEIGHT * scale)


def text_runs(text, scale):
    """The text's lit pixels as rectangles (left, top, width, height), one per run of a
    glyph's row, at the given scale."""
    runs = []
    for i, c in enumerate(text):
        if c not in FONT:
            sys.exit("make_artwork.py: no glyph for %r" % c)
        for row, bits in enumerate(FONT[c]):
            x = 0
            while x < GLYPH_WIDTH:
                if bits[x] != "1":
                    x += 1
                    continue
                start = x
                while x < GLYPH_WIDTH and bits[x] == "1":
                    x += 1
                runs.append(((i * (GLYPH_WIDTH + 1) + start) * scale, row * scale,
                             (x - start) * scale, scale))
    return runs


def fill(indices, width, rect, index):
    left, top, w, h = rect
    for y in range(top, top + h):
        for x in range(left, left + w):
            indices[y * width + x] = index


GROUND, INK, ACCENT, SHADE = (24, 52, 92), (240, 244, 250), (120, 170, 230), (40, 72, 120)


def splash(name, version):
    width, height = 320, 160
    base = [0] * (width * height)
    name_w, name_h = text_size(name, 8)
    nx, ny = (width - name_w) // 2, 24
    for left, top, w, h in text_runs(name, 8):
        fill(base, width, (nx + left, ny + top, w, h), 1)
    frames = gce(40, 0) + image(0, 0, width, height, base)

    line = "VERSION " + version
    line_w, line_h = text_size(line, 2)
    line_pixels = [0] * (line_w * line_h)
    for rect in text_runs(line, 2):
        fill(line_pixels, line_w, rect, 2)
    frames += gce(40, 0) + image((width - line_w) // 2, ny + name_h + 16, line_w, line_h,
                                 line_pixels)

    # The bar under the text, filled in four steps.
    bar_left, bar_top, bar_w, bar_h = 40, 136, 240, 6
    frames += gce(10, 0) + image(bar_left, bar_top, bar_w, bar_h, [3] * (bar_w * bar_h))
    step = bar_w // 4
    for i in range(4):
        frames += gce(15, 0) + image(bar_left + i * step, bar_top, step, bar_h,
                                     [2] * (step * bar_h))
    return screen(width, height, [GROUND, INK, ACCENT, SHADE], 2) + frames + b";"


def metafile(name):
    """The name in ACCENT on nothing: what no record covers stays transparent."""
    scale = 16
    width, height = text_size(name, scale)
    records = []
    pixel = bytes([ACCENT[2], ACCENT[1], ACCENT[0], 0])  # one 24-bit BGR pixel, row padded
    for left, top, w, h in text_runs(name, scale):
        bmi = struct.pack("<IiiHHIIiiII", 40, 1, 1, 1, 24, 0, len(pixel), 0, 0, 0, 0)
        fixed = 80
        records.append(struct.pack(
            "<II4i4i4I2I2I2i", 81, fixed + len(bmi) + len(pixel),
            left, top, left + w - 1, top + h - 1,  # bounds
            left, top, 0, 0,                       # destination, source origin
            1, 1,                                  # source size
            fixed, len(bmi), fixed + len(bmi), len(pixel),
            0, 0x00CC0020,                         # DIB_RGB_COLORS, SRCCOPY
            w, h) + bmi + pixel)
    eof = struct.pack("<IIIII", 14, 20, 0, 16, 20)
    header_size = 88
    total = header_size + sum(len(r) for r in records) + len(eof)
    # The frame in hundredths of a millimetre at 96 pixels per inch.
    to_mm100 = 2540.0 / 96
    header = struct.pack(
        "<II4i4iIIIIHHIII2i2i", 1, header_size,
        0, 0, width - 1, height - 1,
        0, 0, round(width * to_mm100) - 1, round(height * to_mm100) - 1,
        0x464D4520, 0x10000, total, len(records) + 2, 1, 0, 0, 0, 0,
        1024, 768, 271, 203)
    return header + b"".join(records) + eof


def ground():
    """A column that darkens from top to bottom, stretched over the window's width."""
    top, bottom = (92, 112, 140), (44, 58, 80)
    rows = []
    for y in range(64):
        t = y / 63
        rows.append([tuple(round(a + (b - a) * t) for a, b in zip(top, bottom))] * 2)
    return png(2, 64, rows)


def tone(path):
    """A quarter of a second of 880 Hz, faded in and out, 16-bit mono at 22050 Hz."""
    rate, seconds, frequency = 22050, 0.25, 880.0
    count = int(rate * seconds)
    samples = bytearray()
    for i in range(count):
        envelope = min(1.0, i / 400, (count - i) / 1500)
        value = int(12000 * envelope * math.sin(2 * math.pi * frequency * i / rate))
        samples += struct.pack("<h", value)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(bytes(samples))


def logo(name):
    """A disc in SHADE, a bar in ACCENT beside it and the name in SHADE over the bar."""
    def rec(kind, body=b""):
        return struct.pack("<II", kind, 8 + len(body)) + body

    def rgb(c):
        return c[0] | c[1] << 8 | c[2] << 16

    face = "DejaVu Sans".encode("utf-16-le").ljust(64, b"\0")
    text = name.encode("utf-16-le")
    text += b"\0" * (-len(text) % 4)
    records = [
        rec(39, struct.pack("<IIII", 1, 0, rgb(SHADE), 0)),       # brushes
        rec(39, struct.pack("<IIII", 2, 0, rgb(ACCENT), 0)),
        rec(37, struct.pack("<I", 0x80000008)),                    # the null pen
        rec(37, struct.pack("<I", 1)),
        rec(42, struct.pack("<4i", 0, 0, 100, 100)),               # the disc
        rec(37, struct.pack("<I", 2)),
        rec(43, struct.pack("<4i", 120, 30, 800, 70)),             # the bar
        rec(82, struct.pack("<I5i8B", 3, -80, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0) + face),
        rec(37, struct.pack("<I", 3)),
        rec(18, struct.pack("<I", 1)),                             # transparent texts
        rec(24, struct.pack("<I", rgb(SHADE))),
        rec(84, struct.pack("<4iIff", 0, 0, 0, 0, 1, 1.0, 1.0) +
            struct.pack("<iiIII4iI", 140, 10, len(name), 76, 0, 0, 0, 0, 0, 0) + text),
        rec(14, struct.pack("<III", 0, 16, 20)),
    ]
    body = b"".join(records)
    # 800 x 100 pixels of a device of 1024 x 768 on 271 x 203 mm.
    to_mm100 = 27100 / 1024
    header = struct.pack(
        "<II4i4iIIIIHHIII2i2i", 1, 88, 0, 0, 799, 99,
        0, 0, round(800 * to_mm100), round(100 * to_mm100 * 203 * 1024 / (271 * 768)),
        0x464D4520, 0x10000, 88 + len(body), len(records) + 1, 4, 0, 0, 0, 0,
        1024, 768, 271, 203)
    return header + body


def write(path, data):
    # A reader never finds half a file: each goes to its place in one rename.
    with open(path + ".tmp", "wb") as f:
        f.write(data)
    os.replace(path + ".tmp", path)


def main():
    if len(sys.argv) != 4:
        sys.exit("usage: make_artwork.py OUT_DIR NAME VERSION")
    out, name, version = sys.argv[1:]
    os.makedirs(out, exist_ok=True)
    write(os.path.join(out, "Bkgnd.png"), ground())
    write(os.path.join(out, "VtrCenterIcon.emf"), metafile(name))
    write(os.path.join(out, "vtrlogo.emf"), logo(name))
    write(os.path.join(out, "splash.gif"), splash(name, version))
    tone(os.path.join(out, "splash.wav.tmp"))
    os.replace(os.path.join(out, "splash.wav.tmp"), os.path.join(out, "splash.wav"))


if __name__ == "__main__":
    main()
