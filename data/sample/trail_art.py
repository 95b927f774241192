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

from hud_art import png_rgba

DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "Data")
SIZE = 16


def blade_trail(x, y):
    half = SIZE / 2
    s = (x % half) / half  # 0 to 1 across the half
    bump = math.sin(math.pi * s)
    if x < half:  # the core: narrow and strong
        return (255, 255, 255, 255 * bump ** 4)
    # The glow: nearly the ribbon's whole width, soft only at its edges, so
    # that the swept blade reads as one coloured sheet.
    return (255, 255, 255, 240 * bump ** 0.6)


def scorch(x, y):
    return (20, 16, 12, 200)


png_rgba("FX_BladeTrail0", blade_trail, SIZE)
png_rgba("FX_ScorchTrail", scorch, 4)
