"""GIF89a and PNG written byte by byte, with an LZW encoder of this module's own (no imaging
library): what the build's artwork (make_artwork.py) and the splash's reference pictures
(tests/fixtures/splash_ref.py) are made of.
"""
import struct
import zlib


def lzw(indices, min_size):
    """GIF's variable-length LZW: codes packed least significant bit first."""
    clear = 1 << min_size
    eoi = clear + 1
    out = bytearray()
    acc = 0
    nbits = 0

    def emit(code, size):
        nonlocal acc, nbits
        acc |= code << nbits
        nbits += size
        while nbits >= 8:
            out.append(acc & 0xFF)
            acc >>= 8
            nbits -= 8

    def reset():
        return {bytes([i]): i for i in range(clear)}, eoi + 1, min_size + 1

    table, next_code, size = reset()
    emit(clear, size)
    w = b""
    for k in indices:
        wk = w + bytes([k])
        if wk in table:
            w = wk
            continue
        emit(table[w], size)
        if next_code == 4096:
            emit(clear, size)
            table, next_code, size = reset()
        else:
            table[wk] = next_code
            next_code += 1
            # The decoder widens its codes one entry later than it adds them.
            if next_code > (1 << size) and size < 12:
                size += 1
        w = bytes([k])
    if w:
        emit(table[w], size)
    emit(eoi, size)
    if nbits:
        out.append(acc & 0xFF)
    return bytes(out)


def sub_blocks(data):
    out = bytearray()
    for i in range(0, len(data), 255):
        chunk = data[i:i + 255]
        out += bytes([len(chunk)]) + chunk
    return bytes(out) + b"\x00"


def colour_table(colours, entries):
    """RGB triples padded with black to 2^n entries."""
    out = bytearray()
    for r, g, b in colours:
        out += bytes([r, g, b])
    out += b"\x00\x00\x00" * (entries - len(colours))
    return bytes(out)


def screen(width, height, gct_colours, gct_bits):
    packed = 0x80 | ((gct_bits - 1) << 4) | (gct_bits - 1)
    return (b"GIF89a" + struct.pack("<HHBBB", width, height, packed, 0, 0) +
            colour_table(gct_colours, 1 << gct_bits))


def gce(delay, disposal, transparent=None):
    packed = (disposal << 2) | (1 if transparent is not None else 0)
    return struct.pack("<BBBBHBB", 0x21, 0xF9, 4, packed, delay,
                       transparent if transparent is not None else 0, 0)


def image(left, top, width, height, indices, min_size=2, lct=None, lct_bits=0):
    packed = 0
    table = b""
    if lct is not None:
        packed = 0x80 | (lct_bits - 1)
        table = colour_table(lct, 1 << lct_bits)
    assert len(indices) == width * height
    return (struct.pack("<BHHHHB", 0x2C, left, top, width, height, packed) + table +
            bytes([min_size]) + sub_blocks(lzw(indices, min_size)))


def comment(text):
    return b"\x21\xFE" + sub_blocks(text)


def application_loop():
    return b"\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00"


def plain_text(text):
    return (b"\x21\x01\x0C" + struct.pack("<HHHHBBBB", 0, 0, 40, 8, 8, 8, 1, 0) +
            sub_blocks(text))


def png(width, height, rows):
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    raw = b"".join(b"\x00" + bytes(c for px in row for c in px) for row in rows)
    return (b"\x89PNG\r\n\x1a\n" +
            chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))
