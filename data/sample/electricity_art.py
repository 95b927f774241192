#!/usr/bin/env python3
"""Writes the lightning texture of the sample disc's Data/ folder,
"Electricity.png", with its material: four bands stacked in V, a quarter of
the height each, every band one jagged bolt along U that fades to nothing at
its edges. An arc shows one band and switches between them at random, so the
four bolts differ. Pale yellow-white: never the blue of the sample bodies'
suits, which the end-to-end tests look for.

Run it after changing it: `python3 data/sample/electricity_art.py`. It uses
nothing but the standard library, and writes the same bytes every time.
"""
import os

from hud_art import png_rgba

DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "Data")
MADE = "made by data/sample/electricity_art.py; edit that, not this file"
SIZE = 32
BAND = SIZE // 4
CORE = (255, 250, 205)

# Each band's bolt: its offset from the band's middle at evenly spaced points along U.
KINKS = [
    [0, 2, -1, 2, -2, 1, 0],
    [0, -2, 1, -1, 2, -2, 0],
    [0, 1, 2, -2, 0, 2, 0],
    [0, -1, -2, 1, 2, -1, 0],
]


def bolt_offset(band, u):
    k = KINKS[band]
    t = u * (len(k) - 1)
    i = min(int(t), len(k) - 2)
    f = t - i
    return k[i] * (1 - f) + k[i + 1] * f


def pixel(x, y):
    band = min(int(y // BAND), 3)
    middle = band * BAND + BAND / 2.0
    d = abs(y - (middle + bolt_offset(band, x / SIZE) * 0.9))
    glow = max(0.0, 1.0 - d / 2.2)
    # Colour premultiplied by the glow: added over the scene, the texel's
    # colour is what shows, so the space round the bolt must be black.
    return (CORE[0] * glow, CORE[1] * glow, CORE[2] * glow, 255 * glow)


def main():
    png_rgba("Electricity", pixel, SIZE)
    with open(os.path.join(DATA, "Electricity.min.txt"), "w", newline="\n") as f:
        f.write("// Lightning arcs (%s): added over the scene, two-sided, without writing depth.\n"
                "name = Electricity\nalias = Electricity\nblendMode = 1\ncullMode = 0\nzwrite = 0\n"
                "color = 1 1 1 1\n" % MADE)


if __name__ == "__main__":
    main()
