#!/usr/bin/env python3
"""Draws the GUI's own bitmaps (test patterns and the demo's art) as PNG files.

Run from the top of the tree; the files are committed, so the build needs no Python for them.
"""
import math
import struct
import zlib
from pathlib import Path

MAGENTA = (255, 0, 255)
WHITE = (255, 255, 255)


def write_png(path, width, height, pixel):
    rows = []
    for y in range(height):
        row = bytearray(b"\x00")
        for x in range(width):
            row.extend(pixel(x, y))
        rows.append(bytes(row))

    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b"")
    Path(path).parent.mkdir(parents=True, exist_ok=True)
    Path(path).write_bytes(data)


def clamp(v):
    return max(0, min(255, int(round(v))))


# ---- test patterns: every pixel is known to the tests ----

def test_pattern(x, y):
    if (x, y) in ((1, 1), (4, 2)):
        return WHITE
    if (x, y) == (2, 2):
        return MAGENTA
    return (x * 40, y * 60, 100)


def write_test_art(folder):
    write_png(folder / "pattern_6x4.png", 6, 4, test_pattern)
    write_png(folder / "stripes_10x8.png", 10, 8, lambda x, y: (0, 0, 255) if x % 2 == 0 else (0, 0, 128))
    write_png(folder / "red_3x2.png", 3, 2, lambda x, y: (255, 0, 0))


# ---- the demo's art ----

def panel(x, y, w=320, h=200):
    t = y / (h - 1)
    base = 58 - 22 * t
    grain = 3 * math.sin(x * 0.9 + y * 0.05) + 2 * math.sin(x * 0.13)
    r, g, b = base + grain, base + 4 + grain, base + 12 + grain
    if y < 34:  # title band
        r, g, b = 28 + 20 * (1 - y / 34), 74 + 40 * (1 - y / 34), 120 + 50 * (1 - y / 34)
    if y in (34, 35):
        return (12, 18, 26) if y == 34 else (110, 150, 190)
    if y > 40 and (x - 16) % 48 == 0 and x > 8:
        r, g, b = r + 10, g + 10, b + 12  # faint guide lines
    if x in (0, w - 1) or y in (0, h - 1):
        return (10, 12, 16)
    return (clamp(r), clamp(g), clamp(b))


def knob(x, y, size=48):
    c = (size - 1) / 2
    dx, dy = x - c, y - c
    d = math.hypot(dx, dy)
    if d > c - 0.5:
        return MAGENTA
    if d > c - 3:
        return (20, 22, 26)  # rim
    light = 0.55 + 0.45 * (-(dx + dy) / (1.42 * c))
    r = g = b = 70 + 120 * light
    # pointer towards the upper right
    angle = math.atan2(dy, dx)
    if abs(angle + math.pi / 4) < 0.12 and 6 < d < c - 5:
        return (250, 190, 60)
    return (clamp(r), clamp(g + 4), clamp(b + 10))


def led(x, y, size=16):
    frame, yy = divmod(y, size)
    c = (size - 1) / 2
    d = math.hypot(x - c, yy - c)
    if d > c - 0.5:
        return MAGENTA
    if d > c - 2:
        return (16, 20, 16)
    hot = max(0.0, 1 - d / c)
    if frame == 0:
        return (clamp(20 + 30 * hot), clamp(60 + 40 * hot), clamp(20 + 20 * hot))
    return (clamp(90 + 160 * hot), clamp(200 + 55 * hot), clamp(90 + 140 * hot))


def write_demo_art(folder):
    write_png(folder / "panel.png", 320, 200, panel)
    write_png(folder / "knob.png", 48, 48, knob)
    write_png(folder / "led.png", 16, 32, led)


if __name__ == "__main__":
    write_test_art(Path("tests/gui/art"))
    write_demo_art(Path("gui/demo/art"))
