#!/usr/bin/env python3
"""Writes the trails' textures on the sample disc's Data/ folder: the blade
trail's two halves (a white core on the left, a soft glow on the right, each
even along the ribbon, whose vertices fade it) and the scorch mark's flat
soot.

Run it after changing it: `python3 data/sample/trail_art.py`. It uses nothing
but the standard library, and writes the same bytes every time.
"""
import math
import os
import struct
import zlib

DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "Data")
SIZE = 16


def png_rgba(name, pixel, size=SIZE):
    rows = []
    for y in range(size):
        row = bytearray([0])
        for x in range(size):
            row += bytes(max(0, min(255, int(round(c)))) for c in pixel(x + 0.5, y + 0.5))
        rows.append(bytes(row))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    data = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b""))
    with open(os.path.join(DATA, name + ".png"), "wb") as f:
        f.write(data)


def blade_trail(x, y):
    half = SIZE / 2
    s = (x % half) / half  # 0 to 1 across the half
    bump = math.sin(math.pi * s)
    if x < half:  # the core: narrow and strong
        return (255, 255, 255, 255 * bump ** 4)
    return (255, 255, 255, 200 * bump ** 1.5)  # the glow: wide and soft


def scorch(x, y):
    return (20, 16, 12, 200)


png_rgba("FX_BladeTrail0", blade_trail)
png_rgba("FX_ScorchTrail", scorch, 4)
