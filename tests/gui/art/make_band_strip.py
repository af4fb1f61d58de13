#!/usr/bin/env python3
"""Writes band_strip_4x1280.png: 64 bands of 20 rows, band k in (4k, 255 - 4k, 128).

The film-strip tests read a band's colour to tell which frame a control drew.
Run: python3 tests/gui/art/make_band_strip.py tests/gui/art/band_strip_4x1280.png
"""
import struct
import sys
import zlib

WIDTH, BANDS, BAND_ROWS = 4, 64, 20


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def main(path):
    rows = bytearray()
    for y in range(BANDS * BAND_ROWS):
        k = y // BAND_ROWS
        rows += b"\x00" + bytes((4 * k, 255 - 4 * k, 128)) * WIDTH
    header = struct.pack(">IIBBBBB", WIDTH, BANDS * BAND_ROWS, 8, 2, 0, 0, 0)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as out:
        out.write(png)


if __name__ == "__main__":
    main(sys.argv[1])
