#!/usr/bin/env python3
# Makes the databank's entry pictures on the sample disc: a speeder and a
# walker, each side on against a dark grid, with its material. Run it from
# anywhere; it rewrites Data/<Name>.png and Data/<Name>.min.txt for each name
# below (edit this file, not those).
import math
import os

from places import DATA, png

SIZE = (128, 96)
BACK = (14, 22, 40)
GRID = (30, 50, 80)
HULL = (170, 180, 195)
DARK = (70, 80, 95)
GLOW = (120, 200, 255)


def material(name, what):
    with open(os.path.join(DATA, name + ".min.txt"), "w", newline="\n") as f:
        f.write("// %s (made by data/sample/databank_art.py; edit that, not this file).\n" % what)
        f.write("name = %s\nalias = %s\nblendMode = 0\ncullMode = 0\nzwrite = 0\nzread = 0\ncolor = 1 1 1 1\n" %
                (name, name))


def backdrop(x, y):
    if x in (0, SIZE[0] - 1) or y in (0, SIZE[1] - 1):
        return GLOW
    return GRID if x % 16 == 0 or y % 16 == 0 else BACK


def speeder(x, y):
    # A long low hull with a raised nose, a seat and a glow under it.
    cx = x - 64
    if 30 <= y <= 46 and -44 <= cx <= 40 and (y - 30) * 5 >= (cx - 30) * 1.2 - 10:
        return HULL if y < 42 else DARK
    if 22 <= y < 30 and -30 <= cx <= -6:
        return DARK
    if 18 <= y < 30 and 26 <= cx <= 34 and cx - 26 >= (30 - y) * 0.6:
        return HULL
    if 50 <= y <= 56 and -40 <= cx <= 36:
        return GLOW if (y - 53) ** 2 * 8 + (cx + 2) ** 2 / 40 < 40 else backdrop(x, y)
    return backdrop(x, y)


def walker(x, y):
    # A box body on two jointed legs, its feet on the ground line.
    cx = x - 64
    if 14 <= y <= 40 and -26 <= cx <= 26:
        return HULL if y > 16 else DARK
    if 20 <= y <= 26 and 26 < cx <= 34:
        return DARK
    for hip, knee, foot in ((-16, -24, -12), (16, 8, 20)):
        for (ax, ay), (bx, by) in (((hip, 40), (knee, 62)), ((knee, 62), (foot, 86))):
            t = max(0.0, min(1.0, ((cx - ax) * (bx - ax) + (y - ay) * (by - ay)) / ((bx - ax) ** 2 + (by - ay) ** 2)))
            if math.hypot(cx - (ax + t * (bx - ax)), y - (ay + t * (by - ay))) < 4:
                return HULL
        if 84 <= y <= 88 and foot - 8 <= cx <= foot + 8:
            return DARK
    if y == 89:
        return GLOW
    return backdrop(x, y)


ART = [
    ("DB_Speeder_Pic", "the databank's speeder", speeder),
    ("DB_Walker_Pic", "the databank's walker", walker),
]


def main():
    for name, what, pixel in ART:
        png(name, SIZE, pixel)
        material(name, what)


if __name__ == "__main__":
    main()
