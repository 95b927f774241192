#!/usr/bin/env python3
"""Writes the pictures of the front end's notice screens on the sample disc's
Data/ folder: the two pictures of the remote-strap reminder (the strap round
the wrist, then its lock pulled tight) for the English console folder, with
materials for the other console languages' folders drawing the same pictures, and the
legal notice's logo for the English game language; each with its material.

Run it after changing it: `python3 data/sample/notice_art.py`. What it writes
starts with a line saying so (the materials); edit this file, not those. It
uses nothing but the standard library, and writes the same bytes every time.
"""
import math
import os

from hud_art import png_rgba

DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "Data")
MADE = "made by data/sample/notice_art.py; edit that, not this file"
SIZE = 128

BACK = (28, 30, 34, 255)
REMOTE = (236, 236, 232, 255)
EDGE = (150, 150, 156, 255)
STRAP = (200, 200, 60, 255)
SKIN = (220, 180, 140, 255)
GOLD = (230, 190, 80, 255)


def material(name, what, texture=None):
    with open(os.path.join(DATA, name + ".min.txt"), "w", newline="\n") as f:
        f.write("// A notice picture: %s (%s).\nname = %s\nalias = %s\nblendMode = 0\ncullMode = 0\nzwrite = 0\n"
                "zread = 0\ncolor = 1 1 1 1\n" % (what, MADE, name, texture or name))


def remote(x, y):
    """The remote, upright in the middle of the picture, with its round button."""
    if 52 <= x <= 76 and 24 <= y <= 100:
        if math.hypot(x - 64, y - 40) < 5:
            return (90, 90, 100, 255)
        return EDGE if x < 54 or x > 74 or y < 26 or y > 98 else REMOTE
    return None


def strap(tight):
    """The strap from the remote's foot round the wrist below it; pulled
    tight, its lock sits close to the wrist."""
    lock_y = 112 if tight else 106

    def pixel(x, y):
        p = remote(x, y)
        if p:
            return p
        if 100 < y < 128 and abs(x - 64) < 20:  # the wrist
            if abs(math.hypot(x - 64, (y - 116) * 2.2) - 17) < 2.5:
                return STRAP
            return SKIN
        if 100 <= y <= lock_y and abs(x - 64) < 2:
            return STRAP
        if abs(y - lock_y) < 3 and abs(x - 64) < 5:
            return (60, 60, 64, 255)
        return BACK
    return pixel


def logo(x, y):
    """A gold ring with a bar through its lower right: the sample studio's mark."""
    r = math.hypot(x - 64, y - 60)
    if abs(r - 30) < 5:
        return GOLD
    if abs((x - 64) - (y - 60)) < 4 and 10 < x - 64 < 44:
        return GOLD
    return BACK


ART = [
    ("strapA_English_EU", "the strap round the wrist", strap(False)),
    ("strapB_English_EU", "the strap's lock pulled tight", strap(True)),
    ("CopyrightLogo_EN_PAL", "the legal notice's logo", logo),
]


# The console languages' folders of the strap pictures besides English. The
# pictures hold no words, so every language shows the English ones under its
# own names.
STRAP_FOLDERS = ["jp", "German", "French_EU", "Spanish_EU", "Italian", "Dutch"]


def main():
    for name, what, pixel in ART:
        png_rgba(name, pixel, SIZE)
        material(name, what)
    for folder in STRAP_FOLDERS:
        for base, what, _ in ART[:2]:
            material(base.replace("English_EU", folder), what, base)


if __name__ == "__main__":
    main()
