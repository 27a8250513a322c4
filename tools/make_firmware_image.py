#!/usr/bin/python3
"""Writes the instrument's synthetic program file: the image that the desktop program
compares with the controller's program (CRC-16) and downloads into it.

Usage: make_firmware_image.py OUT [VERSION] [SIZE]

Layout (little-endian), with byte 0 loaded at address 0x03E00000:
  0-7    "VTRIMAGE"
  8-11   u32 address of the version text
  12-15  u32 size of the whole file
  64-95  the version text, zero-padded to 32 bytes (at most 31 characters)
  96-    filler bytes of a fixed pseudo-random sequence, so that the CRC depends on
         every block of a download
The same arguments always give the same bytes.
"""

import os
import struct
import sys
import tempfile

BASE = 0x03E00000
VERSION_OFFSET = 64
VERSION_SIZE = 32
DEFAULT_VERSION = "VTR 4170 1.00"
DEFAULT_SIZE = 98304


def image(version, size):
    text = version.encode("ascii")
    if len(text) >= VERSION_SIZE:
        raise ValueError("version text longer than 31 characters")
    if size < VERSION_OFFSET + VERSION_SIZE:
        raise ValueError("image too small for its version text")
    head = b"VTRIMAGE" + struct.pack("<II", BASE + VERSION_OFFSET, size)
    head += bytes(VERSION_OFFSET - len(head))
    body = bytearray(size - VERSION_OFFSET - VERSION_SIZE)
    state = 0x12345678
    for i in range(len(body)):
        # xorshift32
        state ^= (state << 13) & 0xFFFFFFFF
        state ^= state >> 17
        state ^= (state << 5) & 0xFFFFFFFF
        body[i] = state & 0xFF
    return head + text.ljust(VERSION_SIZE, b"\0") + bytes(body)


def main():
    if not 2 <= len(sys.argv) <= 4:
        sys.exit(__doc__)
    out = sys.argv[1]
    version = sys.argv[2] if len(sys.argv) > 2 else DEFAULT_VERSION
    size = int(sys.argv[3]) if len(sys.argv) > 3 else DEFAULT_SIZE
    data = image(version, size)
    folder = os.path.dirname(os.path.abspath(out))
    os.makedirs(folder, exist_ok=True)
    fd, temp = tempfile.mkstemp(dir=folder)
    with os.fdopen(fd, "wb") as f:
        f.write(data)
    os.chmod(temp, 0o644)
    os.replace(temp, out)


if __name__ == "__main__":
    main()
