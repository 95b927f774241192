#!/usr/bin/env python3
"""Writes the banter portrait of the sign court's warden (speaker "WD" of
"Banter_Actors.ini") on the sample disc's Data/ folder: the bust
"T88Warden.mdl.obj" with its side file, its skeleton "T88Warden.anm.txt", its
animation script "T88Warden.bad" with the talk animation "Talk", and its one
texture and material "T88Warden_Skin".

The bust faces -z, 86 units from its chest to the top of its cap: a red coat
with a gold collar, the neck, the head with ears, nose, brows, eyes and lips,
a peaked cap, and the jaw, a part of its own under the upper lip. The portrait
is lit by an ambient colour alone, so the light is in the texture: the texture
is a row of swatches, each colour at five shades, and every face takes the
swatch of its colour that its slope to a light above, left and in front gives.

Run it after changing it: `python3 data/sample/portrait_art.py`. What it
writes starts with a line saying so; edit this file, not those. It uses
nothing but the standard library, and writes the same bytes every time.
"""
import math
import os
import struct
import zlib

DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "Data")
MADE = "made by data/sample/portrait_art.py; edit that, not this file"
NAME = "T88Warden"
SKIN = NAME + "_Skin"

# No colour here is the blue of the sample bodies' suits: the end-to-end tests
# find the player character in a picture by that blue.
COLOURS = {
    "coat": (150, 48, 40),
    "gold": (205, 165, 70),
    "skin": (214, 168, 128),
    "lip": (170, 90, 80),
    "mouth": (70, 20, 20),
    "white": (235, 232, 220),
    "pupil": (40, 30, 25),
    "brow": (70, 45, 30),
}
SHADES = (0.5, 0.64, 0.78, 0.9, 1.0)
LIGHT = (-0.35, 0.55, -0.75)
# Two texels a swatch along u, every row alike (so v does not matter).
SWATCH = 2
TEX_W, TEX_H = 128, 4

# The skeleton: the chest, the neck, the head and the jaw's hinge under the ears.
NODES = [
    ("Warden_Root", None, (0.0, 0.0, 0.0)),
    ("Neck", "Warden_Root", (0.0, 46.0, 0.0)),
    ("Head", "Neck", (0.0, 58.0, 0.0)),
    ("Jaw", "Head", (0.0, 59.5, 3.0)),
]


def unit(v):
    n = math.sqrt(sum(c * c for c in v))
    return tuple(c / n for c in v) if n > 1e-9 else (0.0, 0.0, 0.0)


LIGHT_DIR = unit(LIGHT)


def swatch(colour, shade):
    return list(COLOURS).index(colour) * len(SHADES) + shade


class Mesh:
    def __init__(self):
        self.verts = []
        self.parts = []  # (sub-object, [(corners, swatch)])

    def part(self, name):
        self.parts.append((name, []))

    def face(self, corners, colour, inside):
        """A flat polygon of a solid whose inside holds the point `inside`,
        wound so that its front, the side drawn, faces out."""
        a, b, c = corners[0], corners[1], corners[2]
        u = tuple(b[i] - a[i] for i in range(3))
        v = tuple(c[i] - a[i] for i in range(3))
        n = unit((u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]))
        middle = tuple(sum(p[i] for p in corners) / len(corners) for i in range(3))
        if sum(n[i] * (middle[i] - inside[i]) for i in range(3)) < 0:
            n = tuple(-c for c in n)
            corners = list(reversed(corners))
        lit = max(0.0, sum(n[i] * LIGHT_DIR[i] for i in range(3)))
        shade = min(len(SHADES) - 1, int(lit * len(SHADES)))
        index = []
        for p in corners:
            self.verts.append(p)
            index.append(len(self.verts))
        self.parts[-1][1].append((index, swatch(colour, shade)))

    def box(self, x0, x1, y0, y1, z0, z1, colour, faces="front back left right top bottom"):
        """A box with only the faces named (the others are never seen)."""
        c = ((x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2)
        quads = {
            "front": [(x0, y0, z0), (x1, y0, z0), (x1, y1, z0), (x0, y1, z0)],
            "back": [(x0, y0, z1), (x1, y0, z1), (x1, y1, z1), (x0, y1, z1)],
            "left": [(x0, y0, z0), (x0, y1, z0), (x0, y1, z1), (x0, y0, z1)],
            "right": [(x1, y0, z0), (x1, y1, z0), (x1, y1, z1), (x1, y0, z1)],
            "bottom": [(x0, y0, z0), (x1, y0, z0), (x1, y0, z1), (x0, y0, z1)],
            "top": [(x0, y1, z0), (x1, y1, z0), (x1, y1, z1), (x0, y1, z1)],
        }
        for name in faces.split():
            self.face(quads[name], colour, c)

    def rings(self, rings, colour, sides=8, caps="bottom top"):
        """A solid through rings (y, (x0, x1), (z0, z1)) of `sides` corners, a
        polygon with a flat front inside each ring's box, closed by the caps
        named (the others are hidden inside the next part)."""
        loops = []
        for y, (x0, x1), (z0, z1) in rings:
            cx, cz, rx, rz = (x0 + x1) / 2, (z0 + z1) / 2, (x1 - x0) / 2, (z1 - z0) / 2
            k = 1.0 / math.cos(math.pi / sides)
            corners = [(cx + rx * k * math.cos(a), cz + rz * k * math.sin(a))
                       for a in (-math.pi / 2 - math.pi / sides + 2 * math.pi * i / sides for i in range(sides))]
            loops.append([(x, y, z) for x, z in corners])
        n = len(loops[0])
        inside = tuple(sum(p[i] for loop in loops for p in loop) / (n * len(loops)) for i in range(3))
        for lo, hi in zip(loops, loops[1:]):
            for i in range(n):
                j = (i + 1) % n
                self.face([lo[i], hi[i], hi[j], lo[j]], colour, inside)
        if "bottom" in caps:
            self.face(list(loops[0]), colour, inside)
        if "top" in caps:
            self.face(list(loops[-1]), colour, inside)

    def obj(self):
        out = ["# %s (%s)." % (NAME, MADE),
               "# The sign court's warden, a bust for the banter window's portrait (see portrait_art.py)."]
        out += ["v %.3f %.3f %.3f" % p for p in self.verts]
        swatches = len(COLOURS) * len(SHADES)
        out += ["vt %.6f 0.5" % ((s * SWATCH + SWATCH / 2) / TEX_W) for s in range(swatches)]
        for name, faces in self.parts:
            out += ["o " + name, "usemtl " + SKIN]
            for index, s in faces:
                out.append("f " + " ".join("%d/%d" % (i, s + 1) for i in index))
        return "\n".join(out) + "\n"


def bust():
    """The parts, with no face that is never seen from the portrait's camera
    (the faces inside other parts, the chest's lower half): every triangle
    costs the portrait's frame."""
    m = Mesh()
    thin = "front left right"  # features standing a little off the face
    m.part("body")
    m.rings([(30, (-29, 29), (-13.5, 13.5)), (36, (-30, 30), (-14, 14)), (42, (-22, 22), (-12, 12)),
             (45, (-12, 12), (-9, 9))], "coat", sides=6, caps="")
    m.rings([(43, (-11, 11), (-9.5, 9.5)), (50, (-9, 9), (-8, 8))], "gold", sides=6, caps="top")
    m.part("neck")
    m.rings([(46, (-6.5, 6.5), (-6, 6)), (59, (-6, 6), (-5.5, 5.5))], "skin", sides=6, caps="")
    m.part("head")
    m.rings([(59, (-9, 9), (-9.5, 8.5)), (63, (-10.5, 10.5), (-11.5, 10)), (75, (-11, 11), (-12, 10.5)),
             (80, (-10, 10), (-11, 10))], "skin", caps="")
    front = -11.6
    m.box(-4.5, 4.5, 59.5, 60.8, front - 0.4, front + 2, "lip", thin + " bottom")  # upper lip
    m.box(-1.8, 1.8, 61.5, 67, front - 3, front + 1, "skin", thin + " bottom")     # nose
    for side in (-1, 1):
        x0, x1 = sorted((side * 2.5, side * 7.5))
        m.box(x0, x1, 66.5, 69.5, front - 0.3, front + 1, "white", thin)          # eye
        px0, px1 = sorted((side * 3.8, side * 6.2))
        m.box(px0, px1, 66.8, 69.2, front - 0.6, front, "pupil", thin)            # pupil
        bx0, bx1 = sorted((side * 2, side * 8))
        m.box(bx0, bx1, 70.8, 72.3, front - 0.6, front + 1, "brow", thin + " top")  # brow
        ex0, ex1 = sorted((side * 10, side * 12.3))
        m.box(ex0, ex1, 63, 70, -2, 2.5, "skin", "front back top " + ("left" if side < 0 else "right"))  # ear
    m.box(-5, 5, 55.5, 59.4, -9.8, -3, "mouth", "front")                           # inside the mouth
    # The peaked cap: its crown, its gold band and its peak.
    m.rings([(76, (-11.8, 11.8), (-12.6, 11.2)), (86, (-10.5, 10.5), (-11.5, 10))], "coat", caps="top")
    m.rings([(76, (-12, 12), (-12.8, 11.4)), (78.5, (-12, 12), (-12.8, 11.4))], "gold", caps="")
    m.box(-9, 9, 76, 77, -19, -11, "pupil", "front left right top bottom")
    m.part("jaw")
    m.rings([(50.5, (-6.5, 6.5), (-10, 1)), (55, (-8.5, 8.5), (-11.2, 3)), (59.4, (-9, 9), (-11.4, 3.5))], "skin",
            caps="bottom")
    m.box(-4.5, 4.5, 58.2, 59.4, front - 0.2, front + 1.5, "lip", thin + " top")  # lower lip
    return m


def side_file():
    lines = ["// %s: the warden's bust (%s)." % (NAME, MADE),
             "// Each part follows one node of \"%s.anm\": 0 the chest, 1 the neck, 2 the head, 3 the jaw." % NAME,
             "nodes %d" % len(NODES)]
    for node, part in enumerate(("body", "neck", "head", "jaw")):
        lines.append("subobject %s type 1 node %d" % (part, node))
    return "\n".join(lines) + "\n"


def quat_x(a):
    return (math.sin(a / 2), 0.0, 0.0, math.cos(a / 2))


def quat_xy(pitch, yaw):
    # Yaw about y after the pitch about x.
    qx = quat_x(pitch)
    qy = (0.0, math.sin(yaw / 2), 0.0, math.cos(yaw / 2))
    x1, y1, z1, w1 = qy
    x2, y2, z2, w2 = qx
    return (w1 * x2 + x1 * w2 + y1 * z2 - z1 * y2,
            w1 * y2 - x1 * z2 + y1 * w2 + z1 * x2,
            w1 * z2 + x1 * y2 - y1 * x2 + z1 * w2,
            w1 * w2 - x1 * x2 - y1 * y2 - z1 * z2)


# The talk: two seconds of syllables, the jaw opening by these angles (radians)
# at these frames and nearly closing between them; the head nods a little
# with the words and turns a little to and fro.
FRAMES = 60
JAW = [(0, 0.0), (4, 0.26), (8, 0.04), (12, 0.34), (16, 0.06), (21, 0.22), (25, 0.03), (30, 0.32), (34, 0.05),
       (38, 0.2), (42, 0.03), (47, 0.34), (52, 0.06), (56, 0.18), (59, 0.0)]
HEAD = [(0, 0.0, 0.0), (12, -0.06, 0.05), (30, 0.04, 0.09), (47, -0.05, -0.04), (59, 0.0, 0.0)]


def anm():
    lines = ["// %s (%s)." % (NAME, MADE),
             "// The warden's skeleton and its talk (\"Talk\", frames 0-%d of \"%s.bad\")." % (FRAMES - 1, NAME),
             "frames %d" % FRAMES]
    for name, parent, origin in NODES:
        head = "node %s%s origin %g %g %g kind trsi" % (name, " parent " + parent if parent else "", *origin)
        lines.append(head)
        if name == "Jaw":
            keys = [(f, quat_x(a)) for f, a in JAW]
        elif name == "Head":
            keys = [(f, quat_xy(p, y)) for f, p, y in HEAD]
        else:
            keys = [(0, (0.0, 0.0, 0.0, 1.0)), (FRAMES - 1, (0.0, 0.0, 0.0, 1.0))]
        for f, q in keys:
            lines.append("key %d rot %.5f %.5f %.5f %.5f" % (f, *q))
    return "\n".join(lines) + "\n"


def bad():
    return ("// %s (%s).\n// The warden's animation script: its bust and skeleton, and the talk the banter\n"
            "// window plays while the warden's line is heard.\nmesh = %s\nskeleton = %s\nanim = Talk\n0-%d\n"
            % (NAME, MADE, NAME, NAME, FRAMES - 1))


def texture():
    rows = []
    for _ in range(TEX_H):
        row = bytearray([0])
        for x in range(TEX_W):
            s = x // SWATCH
            colour = list(COLOURS.values())[min(s // len(SHADES), len(COLOURS) - 1)]
            k = SHADES[s % len(SHADES)]
            row += bytes(max(0, min(255, int(round(c * k)))) for c in colour) + b"\xff"
        rows.append(bytes(row))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", TEX_W, TEX_H, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b""))


def material():
    return ("// %s (%s).\n// The warden's colours, each at five shades: the standard material over the texture\n"
            "// of the same name.\nname = %s\nalias = %s\ncolor = 1 1 1 1\n"
            % (SKIN, MADE, SKIN, SKIN))


def write(name, data):
    mode = "wb" if isinstance(data, bytes) else "w"
    with open(os.path.join(DATA, name), mode, **({} if mode == "wb" else {"newline": "\n"})) as f:
        f.write(data)


def main():
    write(NAME + ".mdl.obj", bust().obj())
    write(NAME + ".mdl.txt", side_file())
    write(NAME + ".anm.txt", anm())
    write(NAME + ".bad", bad())
    write(SKIN + ".png", texture())
    write(SKIN + ".min.txt", material())


if __name__ == "__main__":
    main()
