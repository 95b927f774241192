#!/usr/bin/env python3
"""Writes the loading screens' pictures on the sample disc's Data/ folder, each
with its material, under the names the loading code asks for
("LoadingScreen_0" to "LoadingScreen_2"):

- "LoadingScreen_0", the level loading screen's background: a dark blue
  field, lighter behind the spinning icon at the top and darkening to the
  edges, so that the white tips below stay readable. Drawn stretched over the
  whole screen, opaque.
- "LoadingScreen_1", the atlas of the level loading icon's three layers, each
  in the corner of the atlas the icon's texture coordinates pick: the outer
  ring of ticks (u and v from 0.4453125 to 1), the middle ring broken into
  three arcs (u 0 to 0.51171875, v 0 to 0.51953125) and the core with its
  three spokes (u 0.6484375 to 1, v 0 to 0.34765625). Every layer is round and
  clear outside its circle, so the corners where two layers' boxes overlap
  stay clear in both.
- "LoadingScreen_2", the front-end load's small icon: a white ring of three
  arcs, which the loading code draws three times in shades of blue.

Run it after changing it: `python3 data/sample/loading_art.py`. What it writes
starts with a line saying so (the materials); edit this file, not those. It
uses nothing but the standard library, and writes the same bytes every time.
"""
import math
import os

from hud_art import png_rgba

DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "Data")
MADE = "made by data/sample/loading_art.py; edit that, not this file"
CLEAR = (0, 0, 0, 0)


def material(name, what, blend):
    with open(os.path.join(DATA, name + ".min.txt"), "w", newline="\n") as f:
        f.write("// A loading screen picture: %s (%s).\nname = %s\nalias = %s\nblendMode = %d\ncullMode = 0\n"
                "zwrite = 0\nzread = 0\ncolor = 1 1 1 1\n" % (what, MADE, name, name, blend))


def smooth(pixel, n=4):
    """The pixel function averaged over n by n samples, so that edges are soft."""
    def sampled(x, y):
        acc = [0.0, 0.0, 0.0, 0.0]
        for j in range(n):
            for i in range(n):
                c = pixel(x - 0.5 + (i + 0.5) / n, y - 0.5 + (j + 0.5) / n)
                a = c[3] / 255.0
                for k in range(3):
                    acc[k] += c[k] * a
                acc[3] += c[3]
        if acc[3] <= 0.0:
            return CLEAR
        a = acc[3] / 255.0
        return (acc[0] / a, acc[1] / a, acc[2] / a, acc[3] / (n * n))
    return sampled


def mix(a, b, t):
    t = max(0.0, min(1.0, t))
    return tuple(p + (q - p) * t for p, q in zip(a, b))


def background(x, y):
    """64 by 64, stretched over the screen: the icon stands at a quarter of its height."""
    u, v = x / 64.0, y / 64.0
    glow = math.exp(-((u - 0.5) ** 2 * 9.0 + (v - 0.25) ** 2 * 14.0))
    edge = min(u, 1.0 - u, v, 1.0 - v)
    c = mix((6, 9, 18), (30, 52, 92), glow)
    c = mix((2, 3, 8), c, min(1.0, edge * 6.0))
    return c + (255,)


def angle(dx, dy):
    return math.atan2(dy, dx) % (2.0 * math.pi)


def nearest_spoke(dx, dy, d, count):
    """Of `count` spokes evenly round the centre (the first along x), the
    nearest one's number and the distance from it."""
    a = angle(dx, dy)
    step = 2.0 * math.pi / count
    k = round(a / step)
    return k, abs(a - k * step) * d


def ticks(cx, cy, r):
    """The outer layer: a thin ring with twelve ticks inside it, one of them long."""
    def pixel(x, y):
        dx, dy = x - cx, y - cy
        d = math.hypot(dx, dy)
        if d > r:
            return CLEAR
        if r - 4.0 <= d <= r - 1.0:
            return (150, 190, 230, 230)
        k, off = nearest_spoke(dx, dy, d, 12)
        inner = r - (26.0 if k % 12 == 0 else 14.0)
        if inner <= d <= r - 6.0 and off < 2.5:
            return (200, 225, 255, 255)
        return CLEAR
    return pixel


def arcs(cx, cy, r, width, count, gap, rgba):
    """A ring broken into `count` arcs with `gap` of a turn between them."""
    def pixel(x, y):
        dx, dy = x - cx, y - cy
        d = math.hypot(dx, dy)
        if d > r or d < r - width:
            return CLEAR
        part = (angle(dx, dy) / (2.0 * math.pi) * count) % 1.0
        if part < gap * count:
            return CLEAR
        # Brighter toward the leading end of each arc: the spin has a direction.
        k = 0.55 + 0.45 * (part - gap * count) / (1.0 - gap * count)
        return (rgba[0] * k, rgba[1] * k, rgba[2] * k, rgba[3])
    return pixel


def core(cx, cy, r):
    """The front layer: a bright hub with three spokes out to a thin rim."""
    def pixel(x, y):
        dx, dy = x - cx, y - cy
        d = math.hypot(dx, dy)
        if d > r:
            return CLEAR
        if d < 11.0:
            return mix((255, 255, 255, 255), (120, 200, 255, 255), d / 11.0)
        if r - 3.5 <= d:
            return (120, 200, 255, 220)
        off = nearest_spoke(dx, dy, d, 3)[1]
        if off < 3.0 and d < r - 3.5:
            return (170, 215, 255, 240)
        return CLEAR
    return pixel


def atlas(x, y):
    """256 by 256: each layer in the box its texture coordinates name."""
    for inside, pixel in (
            (x >= 114 and y >= 114, outer),
            (x < 131 and y < 133, middle),
            (x >= 166 and y < 89, front)):
        if inside:
            c = pixel(x, y)
            if c[3] > 0:
                return c
    return CLEAR


outer = ticks(185.0, 185.0, 70.0)
middle = arcs(65.5, 66.5, 64.0, 9.0, 3, 0.08, (120, 170, 230, 255))
front = core(211.0, 44.5, 44.0)


# 64 by 64: a white ring of three arcs, tinted by the drawing.
spinner = arcs(32.0, 32.0, 30.0, 8.0, 3, 0.1, (255, 255, 255, 255))


ART = [
    ("LoadingScreen_0", "the level loading screen's background", 64, background, 0),
    ("LoadingScreen_1", "the layers of the level loading icon", 256, smooth(atlas, 2), 3),
    ("LoadingScreen_2", "the front-end load's icon", 64, smooth(spinner), 3),
]


def main():
    for name, what, size, pixel, blend in ART:
        png_rgba(name, pixel, size)
        material(name, what, blend)


if __name__ == "__main__":
    main()
