#!/usr/bin/env python3
"""Writes what is generated of the sample disc's Data/ folder: the places of
the levels "t3" to "t13", "t16", "t23", "t24", "t26", "t28", "t31", "t33", "t34", "t36", "t40", "t43",
"t46", "t52", "t62", "t70", "t84", "t91", "t150" and "t151", the arena of "t17", the walls of "t2" and the forecourts of "t4", "t19", "t170" and "t200"
(their ground, walls and props as OBJ models, with their textures and
materials), the actors' own bodies (each a copy of the
sample actor's body "TestBiped" in its own materials, with its own gear
added, and its animation script naming it), the speeder's hull, the hover
platform's and the hover tank's hulls, the big robots' hulls, the guard's
sword, the mine and the yard mine of "t82", the kneeler's animation script of "t90", and the
basin and the cannoneer's animation script of "t170".

Run it after changing it or the sample actor's body ("TestBiped.mdl.obj",
"TestBiped.mdl.txt", "TestBiped.bad"): `python3 data/sample/places.py`. What
it writes starts with a line saying so; edit this file, not those. It uses
nothing but the standard library, and writes the same bytes every time.
"""
import math
import os
import struct
import zlib

DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "Data")
MADE = "made by data/sample/places.py; edit that, not this file"


def write(name, text):
    with open(os.path.join(DATA, name), "w", newline="\n") as f:
        f.write(text)


def read(name):
    with open(os.path.join(DATA, name)) as f:
        return f.read()


# ---------------------------------------------------------------------------
# Textures: small RGB pictures, each pixel from a function of its place.

def noise(x, y, seed):
    """A repeatable value in [0, 1) for a pixel."""
    h = (x * 374761393 + y * 668265263 + seed * 2147483647) & 0xFFFFFFFF
    h = ((h ^ (h >> 13)) * 1274126177) & 0xFFFFFFFF
    return ((h ^ (h >> 16)) & 0xFFFF) / 65536.0


def clamp(v):
    return max(0, min(255, int(round(v))))


def png(name, size, pixel):
    # RGB, or RGBA when the pixels have four channels.
    w, h = size
    kind = 6 if len(pixel(0, 0)) == 4 else 2
    rows = []
    for y in range(h):
        row = bytearray([0])
        for x in range(w):
            row += bytes(clamp(c) for c in pixel(x, y))
        rows.append(bytes(row))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    data = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, kind, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b""))
    with open(os.path.join(DATA, name + ".png"), "wb") as f:
        f.write(data)


def shade(rgb, k):
    return tuple(c * k for c in rgb)


def speckled(rgb, spread, seed):
    return lambda x, y: shade(rgb, 1.0 - spread / 2 + spread * noise(x, y, seed))


def plates(rgb, seam, rivet, step=16):
    """Square plates with dark seams and a rivet at each plate's corner."""
    def pixel(x, y):
        if x % step == 0 or y % step == 0:
            return seam
        if x % step in (2, step - 2) and y % step in (2, step - 2):
            return rivet
        return shade(rgb, 0.92 + 0.16 * noise(x // 4, y // 4, 7))
    return pixel


def bricks(rgb, mortar, h=8, w=16):
    def pixel(x, y):
        row = y // h
        if y % h == 0 or (x + (w // 2) * (row % 2)) % w == 0:
            return mortar
        return shade(rgb, 0.85 + 0.3 * noise((x + (w // 2) * (row % 2)) // w, row, 3))
    return pixel


def stripes(a, b, width=4):
    return lambda x, y: a if ((x + y) // width) % 2 == 0 else b


def solid(rgb):
    return lambda x, y: rgb


def material(name, what, color=0.5):
    write(name + ".min.txt", "// %s (%s).\nname = %s\nalias = %s\ncolor = %g %g %g 1\n" %
          (what, MADE, name, name, color, color, color))


def texture(name, what, size, pixel, color=0.5):
    png(name, size, pixel)
    material(name, what, color)


# ---------------------------------------------------------------------------
# Models: sub-objects of faces with texture coordinates, each face given
# counter-clockwise seen from its front.

class Mesh:
    def __init__(self):
        self.v, self.vt, self.objects = [], [], []

    def obj(self, name):
        self.objects.append((name, []))

    def face(self, mat, pts, uvs):
        self.v.extend(pts)
        self.vt.extend(uvs)
        n = len(self.v)
        self.objects[-1][1].append((mat, list(range(n - len(pts) + 1, n + 1))))

    def quad(self, mat, a, b, c, d, tile, axes):
        """A quad a-b-c-d whose texture repeats every `tile` units along the
        two named axes (0 x, 1 y, 2 z; a negative one counts backwards)."""
        uv = [tuple(round((p[abs(k) - 1] if k > 0 else -p[abs(k) - 1]) / tile, 4) for k in axes) for p in (a, b, c, d)]
        self.face(mat, [a, b, c, d], uv)

    def ground(self, mat, x0, z0, x1, z1, y=0, tile=100):
        self.quad(mat, (x0, y, z0), (x0, y, z1), (x1, y, z1), (x1, y, z0), tile, (1, 3))

    def steel_walk(self, whole=True):
        """The steel walk 240 wide up the middle of a yard, south wall to north
        (unless the yard lays its own), and its striped edges."""
        if whole:
            self.ground("MetalPlate", -120, -800, 120, 800, y=0.5, tile=80)
        self.ground("Hazard", -130, -800, -120, 800, y=0.5, tile=40)
        self.ground("Hazard", 120, -800, 130, 800, y=0.5, tile=40)

    def box(self, mat, x0, y0, z0, x1, y1, z1, tile=100, top=True, bottom=False):
        """A box's sides facing out (and its top, and its bottom if asked)."""
        self.quad(mat, (x0, y0, z1), (x1, y0, z1), (x1, y1, z1), (x0, y1, z1), tile, (1, 2))  # +z
        self.quad(mat, (x1, y0, z0), (x0, y0, z0), (x0, y1, z0), (x1, y1, z0), tile, (-1, 2))  # -z
        self.quad(mat, (x1, y0, z1), (x1, y0, z0), (x1, y1, z0), (x1, y1, z1), tile, (-3, 2))  # +x
        self.quad(mat, (x0, y0, z0), (x0, y0, z1), (x0, y1, z1), (x0, y1, z0), tile, (3, 2))  # -x
        if top:
            self.quad(mat, (x0, y1, z0), (x0, y1, z1), (x1, y1, z1), (x1, y1, z0), tile, (1, 3))
        if bottom:
            self.quad(mat, (x0, y0, z0), (x1, y0, z0), (x1, y0, z1), (x0, y0, z1), tile, (1, 3))

    def walls(self, mat, half, height, tile=100, top_mat=None, thick=20, rect=None):
        """Four walls round a yard (a square `half` each way from the origin, or
        the rectangle x0 z0 x1 z1), faces turned inward, with their tops."""
        x0, z0, x1, z1 = rect or (-half, -half, half, half)
        t = thick
        self.quad(mat, (x0, 0, z0), (x1, 0, z0), (x1, height, z0), (x0, height, z0), tile, (1, 2))  # north, facing +z
        self.quad(mat, (x1, 0, z1), (x0, 0, z1), (x0, height, z1), (x1, height, z1), tile, (-1, 2))  # south
        self.quad(mat, (x0, 0, z1), (x0, 0, z0), (x0, height, z0), (x0, height, z1), tile, (-3, 2))  # west, facing +x
        self.quad(mat, (x1, 0, z0), (x1, 0, z1), (x1, height, z1), (x1, height, z0), tile, (3, 2))  # east
        top = top_mat or mat
        for a, b, c, d in ((x0 - t, z0 - t, x1 + t, z0), (x0 - t, z1, x1 + t, z1 + t),
                           (x0 - t, z0, x0, z1), (x1, z0, x1 + t, z1)):
            self.ground(top, a, b, c, d, y=height, tile=tile)

    def ridge(self, mat, along, c, lo, hi, height, base, ramp, tile=50):
        """A bump: a ridge `height` high whose crest runs along x (along = 0)
        or z (along = 2) at the other coordinate `c`, from `lo` to `hi`, its
        sides `base` wide, its ends ramping down over `ramp`."""
        def p(a, across, y):
            return (a, y, across) if along == 0 else (across, y, a)
        flip = along == 2
        def q(a, b, cc, d):
            if flip:
                a, b, cc, d = d, cc, b, a
            self.quad(mat, a, b, cc, d, tile, (1, 3))
        q(p(lo, c - base, 0), p(lo, c, height), p(hi, c, height), p(hi, c - base, 0))
        q(p(hi, c + base, 0), p(hi, c, height), p(lo, c, height), p(lo, c + base, 0))
        for end, out in ((lo, lo - ramp), (hi, hi + ramp)):
            tris = [(p(end, c - base, 0), p(out, c, 0), p(end, c, height)),
                    (p(end, c, height), p(out, c, 0), p(end, c + base, 0))]
            for a, b, cc in tris:
                if (end == hi) != flip:
                    a, cc = cc, a
                uv = [tuple(round(v / tile, 4) for v in (pt[0], pt[2])) for pt in (a, b, cc)]
                self.face(mat, [a, b, cc], uv)

    def write(self, name, what):
        lines = ["# %s" % l for l in what.split("\n")] + ["# (%s)" % MADE]
        lines += ["v %g %g %g" % p for p in self.v]
        lines += ["vt %g %g" % t for t in self.vt]
        for obj, faces in self.objects:
            lines.append("o " + obj)
            current = None
            for mat, idx in faces:
                if mat != current:
                    lines.append("usemtl " + mat)
                    current = mat
                lines.append("f " + " ".join("%d/%d" % (i, i) for i in idx))
        write(name + ".mdl.obj", "\n".join(lines) + "\n")
        write(name + ".mdl.txt", "// %s: no shadow, no points (%s).\n" % (name, MADE))


# ---------------------------------------------------------------------------
# The places.

def textures():
    texture("Sand", "the speeder track's sand", (32, 32), speckled((170, 140, 96), 0.25, 1))
    texture("Asphalt", "the speeder track's road, dark with pale edge lines", (32, 32),
            lambda x, y: (225, 225, 210) if x in (1, 2) else speckled((70, 72, 78), 0.3, 2)(x, y))
    texture("Kerb", "red and white kerb stripes on the bumps and the barriers", (16, 16),
            stripes((200, 40, 35), (235, 235, 235)))
    texture("Dirt", "the mine field's trodden earth", (32, 32), speckled((118, 88, 58), 0.35, 4))
    texture("Palisade", "the mine field's fence of upright planks", (32, 32),
            lambda x, y: (60, 40, 25) if x % 8 == 0 else shade((150, 108, 66), 0.85 + 0.3 * noise(x // 8, 0, 5)))
    texture("Hazard", "yellow and black warning stripes", (16, 16), stripes((230, 190, 30), (30, 30, 30)))
    texture("MetalPlate", "riveted steel plates of the robots' floors and walls", (32, 32),
            plates((120, 128, 138), (60, 64, 70), (190, 195, 200)))
    texture("DarkPlate", "dark blued steel plates of the sabotage field", (32, 32),
            plates((62, 70, 96), (30, 34, 48), (150, 160, 190)))
    texture("Concrete", "grey concrete slabs", (32, 32),
            lambda x, y: (105, 105, 100) if x % 32 == 0 or y % 32 == 0 else speckled((140, 138, 132), 0.18, 6)(x, y))
    texture("Brick", "red brick walls", (32, 32), bricks((150, 70, 52), (190, 180, 165)))
    texture("Canvas", "the camp's tents, olive and sand stripes", (16, 16),
            stripes((110, 120, 70), (190, 170, 120), width=4))
    texture("Pillar", "the sabotage field's glowing pillars, dark with a bright band", (16, 16),
            lambda x, y: (90, 200, 255) if y % 16 in (7, 8) else (50, 55, 70))


def speeder_track():
    m = Mesh()
    m.obj("track")
    # The sand round the road, the road an L: north from the start (x from
    # -300 to 300) and east along the turn (z from -750 to -150) to the
    # track's east end, where the speeder coasts out.
    for x0, z0, x1, z1 in ((-1500, 1100, 3000, 1500), (-1500, -1500, -300, 1100), (-300, -1500, 3000, -750),
                           (300, -150, 3000, 1100), (2900, -750, 3000, -150)):
        m.ground("Sand", x0, z0, x1, z1, tile=200)
    m.ground("Asphalt", -300, -150, 300, 1100, tile=300)
    m.quad("Asphalt", (-300, 0, -750), (-300, 0, -150), (2900, 0, -150), (2900, 0, -750), 300, (-3, 1))
    # The bumps where the ground rises (as in "t3_a_all.obj").
    m.ridge("Kerb", 0, 300, -300, 300, 30, 150, 150)
    m.ridge("Kerb", 0, -150, -300, 300, 30, 150, 150)
    m.ridge("Kerb", 2, 450, -750, -150, 30, 150, 150)
    m.ridge("Kerb", 2, 900, -750, -150, 30, 150, 150)
    m.walls("Kerb", 0, 120, tile=60, top_mat="Concrete", rect=(-1500, -1500, 3000, 1500))
    m.write("t3_Track", "The speeder's track of \"t3\": sand 4500 by 3000 (x from -1500 to 3000) round an L\n"
            "of road (north from the start, then east after the turn), the four bumps of its ground\n"
            "striped as kerbs, and a kerb barrier 120 high round it.")


def mine_field():
    m = Mesh()
    m.obj("field")
    m.ground("Dirt", -800, -800, 800, 800, tile=160)
    m.walls("Palisade", 800, 260, tile=130)
    m.write("t4_Field", "The mine field of \"t4\": trodden earth 1600 across inside a palisade 260 high.")


def sabotage_field():
    m = Mesh()
    m.obj("field")
    m.ground("DarkPlate", -1500, -1500, 1500, 1500, tile=300)
    m.walls("DarkPlate", 1500, 400, tile=200, top_mat="Hazard")
    for x, z in ((-1250, -1250), (1250, -1250), (-1250, 1250), (1250, 1250)):
        m.box("Pillar", x - 60, 0, z - 60, x + 60, 600, z + 60, tile=150)
    m.write("t5_Field", "The sabotage robot's field of \"t5\": dark steel plates 3000 across inside walls\n"
            "400 high, and a glowing pillar 600 high in each corner.")


def wall_yard():
    m = Mesh()
    m.obj("yard")
    m.ground("Concrete", -1500, -1500, 1500, 1500, tile=200)
    m.walls("Brick", 1500, 250, tile=100)
    # The block whose south face the walker climbs (as in "t6_a_all.obj").
    m.box("Stone", -400, 0, -500, 400, 500, -200, tile=100)
    m.write("t6_Yard", "The wall walker's yard of \"t6\": concrete 3000 across inside brick walls 250\n"
            "high, and the stone block 800 wide, 500 high and 300 deep (x from -400 to 400, z\n"
            "from -500 to -200) whose south face is the wall the walker climbs.")


def robot_yard():
    m = Mesh()
    m.obj("yard")
    m.ground("MetalPlate", -760, -760, 760, 760, tile=160)
    for x0, z0, x1, z1 in ((-800, -800, 800, -760), (-800, 760, 800, 800), (-800, -760, -760, 760),
                           (760, -760, 800, 760)):
        m.ground("Hazard", x0, z0, x1, z1, tile=40)
    m.walls("MetalPlate", 800, 300, tile=100, top_mat="Hazard")
    m.write("t7_Yard", "The robot yard of \"t7\": steel plates 1600 across with a striped border, inside\n"
            "steel walls 300 high.")


def camp():
    m = Mesh()
    m.obj("camp")
    m.ground("Dirt", -1200, -1200, 1200, 1200, tile=160)
    # The parade ground of trodden concrete down the middle, where the squad marches.
    m.ground("Concrete", -300, -1000, 300, 1000, y=0.5, tile=160)
    m.walls("Palisade", 1200, 260, tile=130)
    # Two tents of striped canvas in the west, the sentry's post (a hazard-striped
    # plinth) in the east.
    for x0, z0, x1, z1 in ((-1000, -700, -700, -450), (-1000, -250, -700, 0)):
        m.box("Canvas", x0, 0, z0, x1, 160, z1, tile=80)
    m.box("Hazard", 640, 0, -460, 760, 10, -340, tile=40)
    m.write("t11_Camp", "The camp of \"t11\": trodden earth 2400 across inside a palisade 260 high, a\n"
            "concrete parade ground down its middle, two tents in the west and the sentry's\n"
            "post in the east.")


def robot_pen():
    m = Mesh()
    m.obj("pen")
    m.ground("Dirt", -1000, -1000, 1000, 1000, tile=160)
    m.walls("MetalPlate", 1000, 300, tile=100, top_mat="Hazard")
    # The workers' machines: two steel blocks by the north wall.
    for x0, z0, x1, z1 in ((-700, -900, -450, -700), (450, -900, 700, -700)):
        m.box("MetalPlate", x0, 0, z0, x1, 180, z1, tile=90)
    m.write("t12_Pen", "The robot pen of \"t12\": trodden earth 2000 across inside steel walls 300 high,\n"
            "with two steel machines by the north wall.")


def toy_yard():
    m = Mesh()
    m.obj("yard")
    m.ground("Sand", -800, -800, 800, 800, tile=160)
    # The spinning ring: a striped circle of plates round the whirlwind's place.
    m.ground("Hazard", -200, 200, 200, 600, y=0.5, tile=40)
    m.walls("Brick", 800, 260, tile=100, top_mat="Concrete")
    m.write("t13_Yard", "The toy yard of \"t13\": sand 1600 across inside brick walls 260 high, with a\n"
            "striped square 400 across (x from -200 to 200, z from 200 to 600) where the whirlwind stands.")


def robot_workshop():
    m = Mesh()
    m.obj("yard")
    m.ground("MetalPlate", -800, -800, 800, 800, tile=160)
    # The striped squares where the earthquake machine and the rolling robot
    # stand, and the rolling robot's lane north of its square.
    m.ground("Hazard", -150, 200, 150, 500, y=0.5, tile=40)
    m.ground("Hazard", 330, 200, 570, 500, y=0.5, tile=40)
    m.ground("Concrete", 380, -700, 520, 200, y=0.5, tile=140)
    m.walls("Brick", 800, 260, tile=100, top_mat="Concrete")
    m.write("t24_Yard", "The robot workshop of \"t24\": steel plates 1600 across inside brick walls 260\n"
            "high, a striped square 300 across (x from -150 to 150, z from 200 to 500) where the\n"
            "earthquake machine stands, one 240 across (x from 330 to 570) where the rolling robot\n"
            "stands, and a concrete lane north of it (z from -700 to 200).")


def gun_line():
    m = Mesh()
    m.obj("yard")
    m.ground("Concrete", -800, -800, 800, 800, tile=160)
    # The firing line the gunners stand on, and the strip of sand the targets stand in.
    m.ground("Hazard", -800, -20, 800, 20, y=0.5, tile=40)
    m.ground("Sand", -800, -560, 800, -440, y=0.5, tile=160)
    m.walls("MetalPlate", 800, 260, tile=100, top_mat="Hazard")
    m.write("t16_Yard", "The gun line of \"t16\": concrete 1600 across inside steel walls 260 high, a\n"
            "striped firing line across it at z = 0 and a strip of sand at z = -500 where the targets stand.")


def trooper_yard():
    m = Mesh()
    m.obj("yard")
    m.ground("Concrete", -800, -800, 800, 800, tile=160)
    m.walls("Brick", 800, 280, tile=100)
    # Low cover walls in three corners, away from the trooper's arc.
    for x0, z0, x1, z1 in ((-700, -700, -500, -660), (500, -700, 700, -660), (500, 600, 700, 640)):
        m.box("Concrete", x0, 0, z0, x1, 90, z1, tile=80)
    m.write("t8_Yard", "The trooper yard of \"t8\": concrete 1600 across inside brick walls 280 high, with\n"
            "low concrete cover walls in three corners.")


def hero_range():
    m = Mesh()
    m.obj("range")
    m.ground("Concrete", -800, -800, 800, 800, tile=160)
    # The firing line the hero stands behind, striped.
    m.ground("Hazard", -800, 180, 800, 220, y=0.5, tile=40)
    m.walls("MetalPlate", 800, 260, tile=100, top_mat="Hazard")
    m.write("t9_Yard", "The hero's range of \"t9\": concrete 1600 across with a striped firing line\n"
            "across it, inside steel walls 260 high.")


def force_yard():
    m = Mesh()
    m.obj("yard")
    m.ground("DarkPlate", -800, -800, 800, 800, tile=160)
    # The ring the hero stands in, striped.
    m.ground("Hazard", -120, 220, 120, 260, y=0.5, tile=40)
    m.ground("Hazard", -120, 340, 120, 380, y=0.5, tile=40)
    m.walls("Brick", 800, 240, tile=100, top_mat="Hazard")
    m.write("t10_Yard", "The force yard of \"t10\": dark steel plates 1600 across inside brick walls 240\n"
            "high, with two striped bars marking where the hero stands.")


def drill_yard():
    m = Mesh()
    m.obj("yard")
    m.ground("Dirt", -1000, -1000, 1000, 1000, tile=160)
    # The column's road of concrete up the west side.
    m.ground("Concrete", -800, -900, -400, 900, y=0.5, tile=160)
    m.walls("Palisade", 1000, 260, tile=130)
    # The obstacle course in the middle: a low brick wall to vault and, beyond
    # it, a stone platform to jump onto (as in "t23_a_all.obj").
    m.box("Brick", 150, 0, 200, 450, 100, 240, tile=50)
    m.box("Stone", 150, 0, -600, 450, 100, -300, tile=100)
    # The force adept's ring in the east, striped.
    m.ground("Hazard", 600, 380, 800, 420, y=0.5, tile=40)
    m.write("t23_Yard", "The drill yard of \"t23\": trodden earth 2000 across inside a palisade 260 high,\n"
            "a concrete road up its west side, a low brick wall (x from 150 to 450, z from 200\n"
            "to 240, 100 high) and a stone platform (x from 150 to 450, z from -600 to -300,\n"
            "100 high) in its middle, and a striped bar in its east.")


# ---------------------------------------------------------------------------
# The actors' bodies: the sample actor's body in other materials, with
# gear of their own, each a box following one node of the skeleton.

# Nodes of "TestBiped.anm": 1 Hips, 2 Spine, 3 Head, 4 L_UpperArm, 6 R_UpperArm.
LOOKS = [
    # name, what, suit colour, skin colour, gear colour, gear boxes (x0 y0 z0 x1 y1 z1 node)
    ("Guard", "the guard: dark red armour, a steel helmet and shoulder plates",
     (120, 26, 30), (196, 150, 118), (150, 155, 165),
     [(-11, 150, -12, 11, 167, 11, 3), (-30, 126, -8, -16, 136, 8, 4), (16, 126, -8, 30, 136, 8, 6)]),
    ("Patrol", "the patrol: olive fatigues, a peaked cap and a backpack",
     (84, 96, 48), (180, 132, 100), (60, 52, 36),
     [(-10, 158, -17, 10, 165, 9, 3), (-12, 100, 10, 12, 130, 20, 2)]),
    ("Gunner", "the gunners: khaki, with a dark green helmet and an ammunition belt",
     (176, 150, 100), (170, 120, 90), (48, 70, 44),
     [(-10.5, 152, -11, 10.5, 166, 10, 3), (-16, 82, -10, 16, 88, 10, 1)]),
    ("Trooper", "the trooper: white armour, a black helmet and a jet-pack",
     (225, 228, 232), (30, 30, 34), (90, 94, 102),
     [(-13, 96, 10, 13, 134, 22, 2), (-12, 86, 12, -4, 98, 20, 2), (4, 86, 12, 12, 98, 20, 2)]),
    # The charge yard's trooper ("t75"): the trooper's armour, its jet-pack a
    # sub-object of its own ("m_vexanJetPack", see SEPARATE_GEAR) that the
    # level's script shows and hides.
    ("JetTrooper", "the charge yard's trooper: white armour, with a jet-pack it can take off",
     (225, 228, 232), (30, 30, 34), (230, 120, 30),
     [(-13, 96, 10, 13, 134, 22, 2), (-12, 86, 12, -4, 98, 20, 2), (4, 86, 12, 12, 98, 20, 2)]),
    ("Dummy", "the training dummy: sackcloth, with a red target on its chest",
     (196, 170, 120), (176, 150, 104), (200, 40, 36),
     [(-11, 106, -13, 11, 126, -10, 2)]),
    ("Target", "the range's target: white, with red head and a red target on its chest",
     (232, 232, 226), (200, 44, 40), (200, 40, 36),
     [(-11, 106, -13, 11, 126, -10, 2)]),
    ("Robot", "the robot: grey steel, with an antenna and heavy shoulders",
     (140, 146, 156), (70, 74, 82), (230, 180, 40),
     [(-1.5, 162, -1.5, 1.5, 190, 1.5, 3), (-32, 122, -10, -14, 138, 10, 4), (14, 122, -10, 32, 138, 10, 6)]),
    ("MineLayer", "the mine layer: hazard yellow, with a mine drum on its back",
     (226, 186, 40), (40, 40, 40), (60, 60, 64),
     [(-15, 92, 10, 15, 128, 30, 2)]),
    ("Sabotage", "the sabotage robot: dark violet, with two fins on its back",
     (78, 40, 110), (30, 26, 40), (220, 60, 200),
     [(-50, 112, 10, -12, 118, 16, 2), (12, 112, 10, 50, 118, 16, 2)]),
    ("Soldier", "the camp's soldiers: slate blue, with a flat helmet and a bedroll",
     (70, 88, 120), (188, 140, 108), (120, 100, 70),
     [(-11, 152, -12, 11, 163, 11, 3), (-14, 124, 10, 14, 132, 20, 2)]),
    ("Porter", "the camp's porter: brown overalls, with a big pack on its back",
     (120, 84, 50), (200, 156, 120), (90, 110, 60),
     [(-16, 96, 10, 16, 140, 34, 2)]),
    ("Sentry", "the camp's sentry: black, with a tall crested helmet",
     (36, 36, 40), (190, 146, 112), (210, 170, 40),
     [(-10, 152, -12, 10, 170, 11, 3), (-2, 170, -10, 2, 182, 8, 3)]),
    ("Scout", "the camp's scout: forest green, with a hood and a red scarf",
     (50, 100, 60), (176, 130, 96), (190, 40, 40),
     [(-12, 150, -6, 12, 168, 12, 3), (-12, 136, -10, 12, 142, 10, 2)]),
    ("Duelist", "the camp's duelist: ivory robes, with a dark sash and a topknot",
     (226, 218, 196), (190, 146, 112), (70, 40, 60),
     [(-16, 84, -11, 16, 92, 11, 1), (-4, 166, -4, 4, 174, 4, 3)]),
    ("Worker", "the pen's workers: orange overalls, with a white hard hat",
     (220, 120, 30), (190, 146, 112), (235, 235, 235),
     [(-11, 152, -12, 11, 164, 12, 3)]),
    ("PenRobot", "the pen's robot: rust red steel, with a lamp on its head",
     (150, 60, 40), (70, 60, 56), (250, 240, 150),
     [(-5, 162, -5, 5, 172, 5, 3), (-32, 122, -10, -14, 138, 10, 4), (14, 122, -10, 32, 138, 10, 6)]),
    ("Whirlwind", "the whirlwind robot: teal steel, with a blade out from each shoulder",
     (40, 150, 150), (30, 50, 56), (220, 224, 232),
     [(-78, 124, -3, -14, 130, 3, 4), (14, 124, -3, 78, 130, 3, 6)]),
    ("Heavy", "the gun line's heavy gunners: charcoal, with a red helmet and an ammunition pack",
     (58, 60, 66), (176, 130, 96), (190, 40, 36),
     [(-10.5, 152, -11, 10.5, 166, 10, 3), (-14, 96, 10, 14, 130, 24, 2)]),
    ("Walker", "the wall walker: green steel, with a crest of plates along its back",
     (60, 140, 90), (40, 60, 50), (200, 220, 90),
     [(-3, 96, 10, 3, 140, 20, 2), (-3, 140, 4, 3, 168, 12, 3)]),
    ("Quake", "the earthquake machine: ochre steel, with a stamping block on each forearm",
     (190, 120, 40), (60, 50, 40), (70, 72, 80),
     [(-40, 104, -14, -20, 130, 14, 4), (20, 104, -14, 40, 130, 14, 6), (-16, 96, 10, 16, 136, 26, 2)]),
    ("Roller", "the rolling robot: cobalt steel, with a round shell on its back",
     (40, 70, 170), (30, 34, 50), (200, 205, 215),
     [(-24, 90, 8, 24, 140, 34, 2), (-18, 140, 10, 18, 150, 30, 2)]),
    ("Nyxa", "the sorceress: crimson robes, with a black hood and a high collar",
     (150, 24, 40), (200, 160, 130), (24, 20, 28),
     [(-12, 150, -4, 12, 172, 13, 3), (-15, 140, 6, 15, 156, 12, 2)]),
]

# Animations some bodies add to the sample actor's script, over its frames.
# Bodies whose gear is a sub-object of its own (by look name), which the game
# can show and hide apart from the body.
SEPARATE_GEAR = {"JetTrooper": "m_vexanJetPack"}

EXTRA_ANIMS = {
    # The earthquake machine's raise (the jump's rise; its last half is the
    # window of a timed slam, "Button"), the held pose and the slam (the
    # swing's frames; the stamp lands at its middle, "StompEffectFwd").
    "Quake": "// The earthquake machine's raise, hold and slam.\n"
             "anim = Quake_Start\n110-121\nevent = Button, 0.53-1.0\n"
             "anim = Quake_Loop\n0-59\ncycle = loop\n"
             "anim = Quake_End\n134-163\nevent = StompEffectFwd, 0.4\n",
    # The training dummy's reel from a blow (the landing's crouch); halfway
    # through it a dummy that can be dazed is ("Stun").
    "Dummy": "// The training dummy's reel from a blow.\n"
             "anim = Dummy_Stagger\n184-195\nevent = Stun, 0.5\n"
             # The felling yard's dummy ("t101"): its death when a blade
             # cuts it down, the death's fall.
             "// The death of a dummy that a blade has cut down: the death's fall, a second\n"
             "// long.\n"
             "anim = Dummy_SliceDeath\n164-193\n",
    # The sorceress's summons: the arm raised as for the force blast and
    # lowered, the call going out at its middle ("Summon").
    # Her throws: the same frames, the prop flung at their middle ("Throw").
    "Nyxa": "// The sorceress's summons.\n"
            "anim = Nyxa_Summon\n480-499\nevent = Summon, 0.5\n"
            "// The sorceress's throws.\n"
            "anim = Nyxa_Throw\n480-499\nevent = Throw, 0.5\n",
    # The sabotage robot's beam: the arm raised to aim, held and lowered (the
    # gun's frames), the beam let go early in the raise ("Fire") so that it
    # sweeps while the arm is up.
    # The pen's workers' quarter turn on the spot (the idle's first half
    # second, either way): a panicking worker turns before it runs.
    "Worker": "// The pen's workers' quarter turn.\n"
              "anim = Worker_Turn\n0-14\n",
    "Sabotage": "// The sabotage robot's beam.\n"
                "anim = Sabotage_Beam\n480-529\nevent = Fire, 0.2\n",
}


# Reference points some bodies add to the sample actor's side file. The
# sabotage robot's fins follow its spine, which its blade spin turns: a point
# named "R_R_..." switches on the custom node matrices of the body's
# animation, which the spin sets.
EXTRA_REFPOINTS = {
    "Sabotage": "// The hub of the fins, the robot's blades: its name switches on the\n"
                "// custom node matrices the blade spin turns the spine by.\n"
                "refpoint R_R_Blades 0 115 13 node 2\n",
}


def gear_box(x0, y0, z0, x1, y1, z1):
    """The corners and faces (counter-clockwise seen from outside, 1-based in
    the box's own corners) of a box."""
    c = [(x0, y0, z0), (x1, y0, z0), (x1, y1, z0), (x0, y1, z0),
         (x0, y0, z1), (x1, y0, z1), (x1, y1, z1), (x0, y1, z1)]
    f = [(1, 4, 3, 2), (5, 6, 7, 8), (1, 5, 8, 4), (2, 3, 7, 6), (4, 8, 7, 3), (1, 2, 6, 5)]
    return c, f


def boxes(made_of):
    """The OBJ vertex and face lines of rigid boxes, each (material, box)."""
    v, f, current = [], [], None
    for mat, b in made_of:
        corners, faces = gear_box(*b)
        base = len(v)
        v += ["v %g %g %g" % p for p in corners]
        if mat != current:
            f.append("usemtl " + mat)
            current = mat
        f += ["f " + " ".join(str(base + i) for i in face) for face in faces]
    return v, f


def bodies():
    obj = read("TestBiped.mdl.obj").split("\n")
    side = read("TestBiped.mdl.txt")
    bad = read("TestBiped.bad")
    nverts = sum(1 for l in obj if l.startswith("v "))
    arm = obj.index("o M_L_Arm")
    body_lines = [l for l in obj[:arm] if not l.startswith("#")]
    arm_lines = obj[arm:]
    for name, what, suit, skin, gear, gear_boxes in LOOKS:
        look = "Body_" + name
        texture(look + "_Suit", "%s; the suit" % what, (4, 4), solid(suit))
        texture(look + "_Skin", "%s; the skin" % what, (4, 4), solid(skin))
        texture(look + "_Gear", "%s; its own gear" % what, (4, 4), solid(gear))
        extra_v, extra_f, weights = [], [], []
        for x0, y0, z0, x1, y1, z1, node in gear_boxes:
            corners, faces = gear_box(x0, y0, z0, x1, y1, z1)
            base = nverts + len(extra_v)
            extra_v += ["v %g %g %g" % p for p in corners]
            extra_f += ["f " + " ".join(str(base + i) for i in f) for f in faces]
            weights += ["weights %d %d 255" % (base + i + 1, node) for i in range(8)]

        def recolour(lines):
            return [l.replace("Biped_Suit", look + "_Suit").replace("Biped_Skin", look + "_Skin") for l in lines]

        out = ["# The body of %s (%s): the sample actor's body" % (what, MADE),
               "# (\"TestBiped.mdl.obj\") in its own materials, with its own gear added at the end"
               " of \"body\"."]
        own = SEPARATE_GEAR.get(name)
        gear_obj = (["o " + own] if own else []) + ["usemtl " + look + "_Gear"] + extra_f
        out += recolour(body_lines) + extra_v + gear_obj + recolour(arm_lines)
        write(look + ".mdl.obj", "\n".join(out).rstrip("\n") + "\n")
        head = "// The side file of %s (%s): the sample actor's, and the weights of its\n" \
               "// own gear, each box following one node.\n" % (what, MADE)
        body_side = side.rstrip("\n")
        if own:
            body_side = body_side.replace("subobject body type 1\n",
                                          "subobject body type 1\n// Its gear, a sub-object of its own.\n"
                                          "subobject %s type 1\n" % own, 1)
        if name in EXTRA_REFPOINTS:
            body_side = body_side.replace("subobject body type 1\n", EXTRA_REFPOINTS[name] + "subobject body type 1\n", 1)
        write(look + ".mdl.txt", head + body_side + "\n" + "\n".join(weights) + "\n")
        if name == "Walker":
            continue  # its script is "WallWalker.bad", on its own skeleton
        write(look + ".bad", "// The animation script of %s (%s): the sample actor's\n"
              "// (\"TestBiped.bad\") over its own body.\n" % (what, MADE) +
              bad.replace("mesh = TestBiped", "mesh = " + look, 1) + EXTRA_ANIMS.get(name, ""))
        if name == "Target":
            # The sail yard's target ("t81"): the range's target whose fall shakes
            # the camera as it lands ("ShakeCamera" with its parameter, an event
            # at frame 0 right after it: the shake, its length, size and turn).
            death = "anim = Biped_Death\n164-193\n"
            assert death in bad
            write("T81Target.bad", "// The animation script of the sail yard's target (%s): the\n"
                  "// range target's, its fall shaking the camera as it lands.\n" % MADE +
                  bad.replace("mesh = TestBiped", "mesh = " + look, 1).replace(
                      death, death + "event = ShakeCamera, 0.8\nevent = \"ShortSmall 0.5 1 1\", 0\n", 1))


def speeder():
    """The speeder's hull: one rigid body following the hips, hovering
    below them."""
    hull = [("Body_Speeder_Hull", (-26, 14, -60, 26, 40, 50)),
             ("Body_Speeder_Hull", (-14, 14, -95, 14, 30, -60)),
             ("Body_Speeder_Engine", (-46, 12, 10, -26, 36, 72)),
             ("Body_Speeder_Engine", (26, 12, 10, 46, 36, 72)),
             ("Body_Speeder_Glass", (-16, 40, -40, 16, 56, -10)),
             ("Body_Speeder_Engine", (-12, 40, 0, 12, 62, 30))]
    texture("Body_Speeder_Hull", "the speeder's red hull", (4, 4), solid((200, 44, 36)))
    texture("Body_Speeder_Engine", "the speeder's engines and seat", (4, 4), solid((54, 56, 62)))
    texture("Body_Speeder_Glass", "the speeder's windscreen", (4, 4), solid((120, 210, 240)))
    v, f = boxes(hull)
    write("Body_Speeder.mdl.obj", "# The speeder's hull (%s): a red hull with a pointed nose,\n"
          "# two engines, a seat and a windscreen, facing -z.\n" % MADE + "\n".join(v + ["o body"] + f) + "\n")
    write("Body_Speeder.mdl.txt", "// The speeder's side file (%s): the hull is one skinned\n"
          "// body following the hips (node 1) of \"TestBiped.anm\".\nnodes 14\nsubobject body type 1\n" % MADE +
          "\n".join("weights %d 1 255" % (i + 1) for i in range(len(v))) + "\n")
    bad = read("TestBiped.bad")
    write("Body_Speeder.bad", "// The speeder's animation script (%s): the sample actor's\n"
          "// (\"TestBiped.bad\") over the hull.\n" % MADE + bad.replace("mesh = TestBiped", "mesh = Body_Speeder", 1))


def items():
    # The guard's sword: a steel blade 78 long ahead of a hilt held at its middle.
    texture("Sword_Steel", "the guard's sword's blade", (4, 4), solid((210, 214, 222)))
    texture("Sword_Hilt", "the guard's sword's hilt", (4, 4), solid((70, 44, 30)))
    v, f = boxes([("Sword_Hilt", (-1.5, -1.5, -14, 1.5, 1.5, 4)), ("Sword_Hilt", (-6, -1.5, -16, 6, 1.5, -14)),
                  ("Sword_Steel", (-0.8, -2.5, -94, 0.8, 2.5, -16))])
    write("Sword.mdl.obj", "# The guard's sword (%s): a hilt 18 long held at its middle,\n"
          "# a cross-guard and a steel blade 78 long pointing forward (-z).\n" % MADE + "\n".join(v + ["o sword"] + f) + "\n")
    write("Sword.mdl.txt", "// The guard's sword: no shadow, no points (%s).\n" % MADE)
    # The mine: a flat drum 30 across with a red button on top.
    texture("Mine_Case", "the mine's case", (4, 4), solid((52, 58, 50)))
    texture("Mine_Light", "the mine's button", (4, 4), solid((230, 40, 30)))
    v, f = boxes([("Mine_Case", (-15, 0, -15, 15, 8, 15)), ("Mine_Light", (-4, 8, -4, 4, 12, 4))])
    write("Mine.mdl.obj", "# The proximity mine (%s): a flat case 30 across with a red\n"
          "# button on top.\n" % MADE + "\n".join(v + ["o mine"] + f) + "\n")
    write("Mine.mdl.txt", "// The mine: no shadow, no points (%s).\n" % MADE)
    # The shield: a pale blue pane 120 wide and 180 high, 70 ahead of its holder's
    # hand. No "PX_" point: it has no collision body of its own, and takes the hits
    # its holder is dealt while it is up.
    texture("Shield_Field", "the blaster shield's energy pane", (4, 4), solid((120, 190, 255)))
    v, f = boxes([("Shield_Field", (-60, -90, -74, 60, 90, -70))])
    write("Shield.mdl.obj", "# The blaster shield (%s): a pane 120 wide, 180 high and 4\n"
          "# thick, 70 ahead (-z) of where it is held.\n" % MADE + "\n".join(v + ["o shield"] + f) + "\n")
    write("Shield.mdl.txt", "// The blaster shield: no shadow, no points (%s).\n" % MADE)
    # The shield court's shield ("t72"): the same pane with a "PX_" sphere on it,
    # so that the shield makes a physics body of its own where its pane is.
    write("T72Shield.mdl.obj", "# The shield court's blaster shield (%s): a pane 120 wide,\n"
          "# 180 high and 4 thick, 70 ahead (-z) of where it is held.\n" % MADE + "\n".join(v + ["o shield"] + f) + "\n")
    write("T72Shield.mdl.txt", "// The shield court's blaster shield (%s): its physics body, a\n"
          "// sphere of radius 60 (its extent) at the pane's middle.\n"
          "refpoint PX_Pane 0 0 -72 type 1 extent 60 0 0\n" % MADE)
    # The force crystal: a pick-up, a pale green column 16 across and 40 high on a
    # darker foot, standing 20 above the ground it floats over.
    texture("ForceCrystal_Glow", "the force crystal's glow", (4, 4), solid((140, 255, 190)))
    texture("ForceCrystal_Foot", "the force crystal's foot", (4, 4), solid((40, 120, 90)))
    v, f = boxes([("ForceCrystal_Foot", (-10, 20, -10, 10, 26, 10)), ("ForceCrystal_Glow", (-8, 26, -8, 8, 66, 8))])
    write("ForceCrystal.mdl.obj", "# The force crystal (%s): a glowing column 16 across and 40\n"
          "# high on a foot 20 across, floating 20 above its placement.\n" % MADE + "\n".join(v + ["o crystal"] + f) + "\n")
    write("ForceCrystal.mdl.txt", "// The force crystal: no shadow, no points (%s).\n" % MADE)
    # The rolling robot's speed sphere: a pale blue cage 160 across round the
    # ball, drawn while it rolls super-charged.
    texture("FX_DesMekkanSpeedSphere", "the rolling robot's speed sphere", (4, 4), solid((150, 200, 255)))
    cage = [("FX_DesMekkanSpeedSphere", (-80, 0, -80, 80, 4, 80)), ("FX_DesMekkanSpeedSphere", (-80, 156, -80, 80, 160, 80))]
    cage += [("FX_DesMekkanSpeedSphere", (x - 2, 4, z - 2, x + 2, 156, z + 2)) for x in (-78, 78) for z in (-78, 78)]
    v, f = boxes(cage)
    write("FX_DesMekkanSpeedSphere.mdl.obj", "# The rolling robot's speed sphere (%s): a cage 160 across\n"
          "# and 160 high round the ball, a plate at its foot and its top and four posts.\n" % MADE +
          "\n".join(v + ["o sphere"] + f) + "\n")
    write("FX_DesMekkanSpeedSphere.mdl.txt", "// The speed sphere: no shadow, no points (%s).\n" % MADE)


def challenge_marker():
    # The challenge marker of "t20": a dark plinth 60 across and 12 high with a
    # golden block 20 across above it, each skinned to one node of its own
    # skeleton so that the marker's four animations move the block.
    texture("ChallengeMarker_Base", "the challenge marker's plinth", (4, 4), solid((90, 80, 60)))
    texture("ChallengeMarker_Gem", "the challenge marker's golden block", (4, 4), solid((255, 200, 60)))
    v, f = boxes([("ChallengeMarker_Base", (-30, 0, -30, 30, 12, 30)), ("ChallengeMarker_Gem", (-10, 45, -10, 10, 65, 10))])
    write("ChallengeMarker.mdl.obj", "# The challenge marker (%s): a plinth 60 across and 12\n"
          "# high, and a golden block 20 across floating 45 above the ground.\n" % MADE +
          "\n".join(v + ["o marker"] + f) + "\n")
    write("ChallengeMarker.mdl.txt", "// The challenge marker's side file (%s): one skinned\n"
          "// sub-object over the three nodes of \"ChallengeMarker.anm\" (0 Marker_lve moves no\n"
          "// vertex; the plinth follows 1 Base, the block 2 Gem).\nnodes 3\nsubobject marker type 1\n" % MADE +
          "".join("weights %d %d 255\n" % (i, 1 if i <= 8 else 2) for i in range(1, 17)))
    # The skeleton: the block turns about its middle (55 up); "Idle" turns it
    # once in 2 s, "Highlight" lifts it 20 and turns it once a second,
    # "Active" sinks it into the plinth and "Complete" (played once) throws it
    # 60 up, turning it twice, and brings it down.
    keys = []

    def turn(frame, degrees, lift=0.0):
        a = math.radians(degrees) / 2
        keys.append("key %d pos 0 %.2f 0 rot 0 %.5f 0 %.5f" % (frame, lift, math.sin(a), math.cos(a)))

    for f in (0, 15, 30, 45, 59):                           # Idle 0-59
        turn(f, 6 * f)
    for f in (60, 67, 75, 82, 89):                          # Highlight 60-89
        turn(f, 12 * (f - 60), 20)
    turn(90, 0, 0)                                          # Active 90-119
    turn(119, 0, -30)
    for f in (120, 125, 130, 135, 140, 145, 149):           # Complete 120-149
        turn(f, 24 * (f - 120), 60 * math.sin(math.pi * (f - 120) / 29))
    write("ChallengeMarker.anm.txt", "// The challenge marker's skeleton (%s), 30 frames a\n"
          "// second, in the frame ranges of \"ChallengeMarker.bad\".\nframes 150\n"
          "node Marker_lve kind trsi\nkey 0 pos 0 0 0\nkey 149 pos 0 0 0\n"
          "node Base origin 0 0 0 kind trsi\nkey 0 rot 0 0 0 1\nkey 149 rot 0 0 0 1\n"
          "node Gem parent Base origin 0 55 0 kind trsi\n" % MADE + "\n".join(keys) + "\n")
    write("ChallengeMarker.bad", "// The challenge marker's animation script (%s): the four\n"
          "// animations a challenge trigger plays, over its own body and skeleton.\n"
          "mesh = ChallengeMarker\nskeleton = ChallengeMarker\n"
          "anim = Idle\n0-59\ncycle = loop\nanim = Highlight\n60-89\ncycle = loop\n"
          "anim = Active\n90-119\ncycle = loop\nanim = Complete\n120-149\n" % MADE)


def mine_yard():
    # The yard mine of "t82": the mine's case with its red button, each skinned
    # to a node of its own skeleton so that the mine's three animations move
    # the button: "Idle" (half a second) leaves it sunk in the case, "Opening"
    # (a second and a half) raises it 14 and turns it a full turn, and "Open"
    # (a second, played once) holds it up, nodding it 2 up and down.
    v, f = boxes([("Mine_Case", (-15, 0, -15, 15, 8, 15)), ("Mine_Light", (-4, 4, -4, 4, 8, 4))])
    write("T82Mine.mdl.obj", "# The yard mine of t82 (%s): the mine's case 30 across and\n"
          "# its red button, sunk in the case until the mine opens.\n" % MADE + "\n".join(v + ["o mine"] + f) + "\n")
    write("T82Mine.mdl.txt", "// The yard mine's side file (%s): one skinned sub-object\n"
          "// over the three nodes of \"T82Mine.anm\" (0 T82Mine_lve moves no vertex; the\n"
          "// case follows 1 Case, the button 2 Button).\nnodes 3\nsubobject mine type 1\n" % MADE +
          "".join("weights %d %d 255\n" % (i, 1 if i <= 8 else 2) for i in range(1, 17)))
    keys = []

    def key(frame, lift, degrees=0.0):
        a = math.radians(degrees) / 2
        keys.append("key %d pos 0 %.2f 0 rot 0 %.5f 0 %.5f" % (frame, lift, math.sin(a), math.cos(a)))

    key(0, 0)                                               # Idle 0-14
    key(14, 0)
    for fr in (15, 25, 35, 45, 59):                         # Opening 15-59
        key(fr, 14 * (fr - 15) / 44, 360 * (fr - 15) / 44)
    for fr, lift in ((60, 14), (75, 16), (89, 14)):         # Open 60-89
        key(fr, lift)
    write("T82Mine.anm.txt", "// The yard mine's skeleton (%s), 30 frames a second, in\n"
          "// the frame ranges of \"T82Mine.bad\".\nframes 90\n"
          "node T82Mine_lve kind trsi\nkey 0 pos 0 0 0\nkey 89 pos 0 0 0\n"
          "node Case origin 0 0 0 kind trsi\nkey 0 rot 0 0 0 1\nkey 89 rot 0 0 0 1\n"
          "node Button parent Case origin 0 8 0 kind trsi\n" % MADE + "\n".join(keys) + "\n")
    write("T82Mine.bad", "// The yard mine's animation script (%s): its idle,\n"
          "// opening and open animations, over its own body and skeleton.\n"
          "mesh = T82Mine\nskeleton = T82Mine\n"
          "anim = Idle\n0-14\nanim = Opening\n15-59\nanim = Open\n60-89\n" % MADE)

    # The mine yard's hero: the sample actor's animation script ("TestBiped.bad")
    # whose swing also carries the events that set a holder's weapons aside
    # ("DisableAttachment", its parameter naming the right hand's slot) and
    # toggle its guns ("Toggle", "Primary"), each parameter an event at frame
    # 0 right after its own.
    bad = read("TestBiped.bad")
    swing = "anim = Biped_Swing1\n134-163\n// The blow lands a third of the way into the swing (frames 143 to 147).\n" \
            "event = Damage, 0.33-0.47\n"
    assert swing in bad
    write("T82Hero.bad", "// The animation script of the mine yard's hero (%s): the sample\n"
          "// actor's (\"TestBiped.bad\"), its swing setting the right hand aside early\n"
          "// and toggling the guns late.\n" % MADE +
          bad.replace(swing, swing + "event = DisableAttachment, 0.1-0.2\nevent = DisableAttachment1, 0\n"
                      "event = Toggle, 0.8\nevent = Primary, 0\n", 1))

    # The grenade yard's shock hero: the sample actor's animation script
    # ("TestBiped.bad") whose swing also lets go the shock wave of its
    # template ("ShockWave") a third of the way in.
    write("T213Hero.bad", "// The animation script of the grenade yard's hero (%s): the\n"
          "// sample actor's (\"TestBiped.bad\"), its swing letting go a shock wave.\n" % MADE +
          bad.replace(swing, swing + "event = ShockWave, 0.33\n", 1))

def gun_rack():
    # The gun rack's kneeler: the gunners' animation script ("Body_Gunner.bad")
    # with a crouched aim of its own, "Kneel_Aim": the aim's frames played
    # once (the crouch goes on to its next animation as each ends), which
    # sets the right hand's gun aside for a moment near its start
    # ("DisableAttachment", its parameter naming the right hand's slot, an
    # event at frame 0 right after its own).
    derived_bad("T90Kneeler", "Body_Gunner", "anim = Biped_Aim\n490-509\ncycle = loop\n",
                "anim = Kneel_Aim\n490-509\nevent = DisableAttachment, 0.1-0.2\nevent = DisableAttachment1, 0\n",
                "// The animation script of the gun rack's kneeler (%s): the\n"
                "// gunners' (\"Body_Gunner.bad\"), with a crouched aim played once that sets\n"
                "// the right hand's gun aside for a moment.\n")


def derived_bad(name, source, anchor, extra, header):
    """Writes "<name>.bad": the generated script "<source>.bad" without its own
    two lines of header, with `extra` after `anchor`, under `header` (whose %s
    is the note that this file makes it)."""
    bad = read(source + ".bad")
    assert anchor in bad
    body = bad.split("\n", 2)[2]
    write(name + ".bad", header % MADE + body.replace(anchor, anchor + extra, 1))

def script_yard():
    m = Mesh()
    m.obj("yard")
    m.ground("Sand", -800, -800, 800, 800, tile=160)
    # The paved walk up the middle, through the three gates to the lift.
    m.ground("Concrete", -120, -800, 120, 800, y=0.5, tile=80)
    m.walls("Brick", 800, 260, tile=100, top_mat="Concrete")
    m.write("t26_Yard", "The script yard of \"t26\": sand 1600 across inside brick walls 260 high, with a\n"
            "paved walk 240 wide (x from -120 to 120) from the south wall to the north wall.")
    # A gate of the walk: a steel door 240 wide, 250 high and 20 thick, hinged
    # at its placement (its west end), so that a quarter turn swings it open
    # to lie along the walk's west edge.
    m = Mesh()
    m.obj("gate")
    m.box("MetalPlate", 0, 0, -10, 240, 250, 10, tile=50)
    m.write("T26GateDoor", "A gate of the script yard's walk: a steel door 240 wide (x from 0 to 240),\n"
            "250 high and 20 thick, hinged at its west end, the model's origin.")


def machine_hall():
    m = Mesh()
    m.obj("hall")
    m.ground("Concrete", -800, -800, 800, 800, tile=160)
    # The walk up the middle, striped at its edges, and the steel floor of
    # the track where the machines run west of it.
    m.steel_walk()
    m.walls("MetalPlate", 800, 260, tile=100, top_mat="Hazard")
    m.write("t33_Hall", "The machine hall of \"t33\": concrete 1600 across inside steel walls 260 high,\n"
            "with a steel walk 240 wide (x from -120 to 120), striped at its edges, from the south wall\n"
            "to the north wall.")


def boss_arena():
    m = Mesh()
    m.obj("arena")
    m.ground("DarkPlate", -1000, -1000, 1000, 1000, tile=200)
    # The striped ring round the middle where the boss comes down.
    m.ground("Hazard", -160, -160, 160, 160, y=0.5, tile=40)
    m.walls("MetalPlate", 1000, 300, tile=120, top_mat="Hazard")
    m.write("t31_Arena", "The boss arena of \"t31\": dark steel plates 2000 across inside steel walls 300\n"
            "high, with a striped square 320 across in the middle where the hover boss comes down.")


def hover_arena():
    m = Mesh()
    m.obj("arena")
    m.ground("DarkPlate", -1600, -1600, 1600, 1600, tile=200)
    # The striped square round the middle over which the boss waits, and the
    # pads under the four hover nodes.
    m.ground("Hazard", -200, -200, 200, 200, y=0.5, tile=40)
    for x in (-1000, 1000):
        for z in (-1000, 1000):
            m.ground("MetalPlate", x - 150, z - 150, x + 150, z + 150, y=0.5, tile=100)
    m.walls("MetalPlate", 1600, 400, tile=120, top_mat="Hazard")
    m.write("t17_Arena", "The hover arena of \"t17\": dark steel plates 3200 across inside steel walls 400\n"
            "high, with a striped square 400 across in the middle and a steel pad 300 across under\n"
            "each of the four hover nodes.")


def tile_room():
    m = Mesh()
    m.obj("room")
    m.walls("Concrete", 400, 300, tile=100, top_mat="MetalPlate")
    m.write("t2_Room", "The walls of the tiled room of \"t2\": concrete 300 high round its floor, 800\n"
            "across, with steel tops.")


def apron(name, half, ground_mat, ground_tile, wall_mat, height, wall_tile, top_mat=None, depth=700):
    """The yard's forecourt south of its south wall, where the camera stands
    while the player starts near that wall: its ground and its three walls
    (west, east, south), faces turned inward, with their tops."""
    m = Mesh()
    m.obj("apron")
    x0, z0, x1, z1, t = -half, half, half, half + depth, 20
    m.ground(ground_mat, x0, z0, x1, z1, tile=ground_tile)
    m.quad(wall_mat, (x1, 0, z1), (x0, 0, z1), (x0, height, z1), (x1, height, z1), wall_tile, (-1, 2))  # south
    m.quad(wall_mat, (x0, 0, z1), (x0, 0, z0), (x0, height, z0), (x0, height, z1), wall_tile, (-3, 2))  # west
    m.quad(wall_mat, (x1, 0, z0), (x1, 0, z1), (x1, height, z1), (x1, height, z0), wall_tile, (3, 2))  # east
    top = top_mat or wall_mat
    for a, b, c, d in ((x0 - t, z1, x1 + t, z1 + t), (x0 - t, z0, x0, z1), (x1, z0, x1 + t, z1)):
        m.ground(top, a, b, c, d, y=height, tile=wall_tile)
    return m


def aprons():
    for name, half, ground, gtile, wall, height, wtile, top, yard in (
            ("t4_Apron", 800, "Dirt", 160, "Palisade", 260, 130, None, "the mine field of \"t4\""),
            ("t19_Apron", 800, "Sand", 160, "Brick", 260, 100, "Concrete", "the toy yard's walls in \"t19\""),
            ("t170_Apron", 800, "Concrete", 160, "Brick", 260, 100, "Concrete", "the armoury yard's walls in \"t170\""),
            ("t200_Apron", 900, "Concrete", 180, "MetalPlate", 280, 110, "Hazard", "the big robot yard in \"t200\"")):
        apron(name, half, ground, gtile, wall, height, wtile, top).write(
            name, "The forecourt of %s: its ground and walls carried on 700 south of its\n"
            "south wall (z from %d to %d), where the camera stands as the run starts." % (yard, half, half + 700))


def hover_yard():
    m = Mesh()
    m.obj("yard")
    m.ground("Concrete", -800, -800, 800, 800, tile=160)
    # The hover pads: where the platform waits in the west and the tank stands
    # in the east, each a striped square.
    m.ground("Hazard", -450, -250, -250, -50, y=0.5, tile=40)
    m.ground("Hazard", 400, 0, 700, 300, y=0.5, tile=40)
    m.walls("Brick", 800, 260, tile=100, top_mat="Concrete")
    m.write("t28_Yard", "The hover yard of \"t28\": concrete 1600 across inside brick walls 260 high,\n"
            "with a striped pad 200 across in the west (x from -450 to -250, z from -250 to -50)\n"
            "and one 300 across in the east (x from 400 to 700, z from 0 to 300).")


def big_robot_yard():
    m = Mesh()
    m.obj("yard")
    m.ground("Concrete", -900, -900, 900, 900, tile=180)
    # The striped stands where the two big robots wait: the three-legged one
    # in the north-west, the harrier in the north-east.
    m.ground("Hazard", -550, -450, -250, -150, y=0.5, tile=40)
    m.ground("Hazard", 250, -450, 550, -150, y=0.5, tile=40)
    m.walls("MetalPlate", 900, 280, tile=110, top_mat="Hazard")
    m.write("t36_Yard", "The big robot yard of \"t36\": concrete 1800 across inside steel walls 280 high,\n"
            "with a striped stand 300 across in the north-west (x from -550 to -250, z from -450 to\n"
            "-150) and one in the north-east (x from 250 to 550, z from -450 to -150).")


def big_robots():
    """The three-legged robot and the harrier robot of "t36", facing -z."""
    texture("Body_Trispindle_Hull", "the three-legged robot's hull", (4, 4), solid((150, 156, 170)))
    texture("Body_Trispindle_Leg", "the three-legged robot's legs", (4, 4), solid((70, 74, 86)))
    texture("Body_Trispindle_Gun", "the three-legged robot's guns", (4, 4), solid((190, 60, 40)))
    hull("Body_Trispindle", "the three-legged robot: a grey hull on three dark legs, two red guns",
         [("Body_Trispindle_Hull", (-80, 160, -80, 80, 240, 80)),
          ("Body_Trispindle_Leg", (-12, 0, -100, 12, 170, -76)),
          ("Body_Trispindle_Leg", (-96, 0, 50, -72, 170, 74)),
          ("Body_Trispindle_Leg", (72, 0, 50, 96, 170, 74)),
          ("Body_Trispindle_Gun", (-100, 190, -130, -80, 210, -20)),
          ("Body_Trispindle_Gun", (80, 190, -130, 100, 210, -20))],
         # The place on its back a hero is thrown to, the point under its body
         # that crushes, and the two spheres of its body that stop it walking
         # into what they touch.
         [("r_PlayerAttach", 0, 250, 0, 1), ("r_BodyAttack01", 0, 0, 0, 1),
          ("r_BodySphere01", 0, 200, 0, 1, "type 1 shape 90 0"),
          ("r_BodySphere02", 0, 200, -100, 1, "type 1 shape 40 0")])
    texture("Body_Harrier_Hull", "the harrier robot's hull", (4, 4), solid((60, 110, 70)))
    texture("Body_Harrier_Blade", "the harrier robot's blades", (4, 4), solid((225, 215, 160)))
    hull("Body_Harrier", "the harrier robot: a green hull on two legs, two pale blades",
         [("Body_Harrier_Hull", (-50, 95, -40, 50, 165, 40)),
          ("Body_Harrier_Hull", (-45, 0, -20, -20, 95, 20)),
          ("Body_Harrier_Hull", (20, 0, -20, 45, 95, 20)),
          ("Body_Harrier_Blade", (-70, 115, -120, -55, 130, 0)),
          ("Body_Harrier_Blade", (55, 115, -120, 70, 130, 0))],
         # The driver's seat on its back, and the point before its chest that
         # a gun on its hull fires from.
         [("r_seat", 0, 165, 0, 1), ("r_gun", 0, 130, -45, 1)])


def swing_yard():
    m = Mesh()
    m.obj("yard")
    m.ground("Sand", -800, -800, 800, 800, tile=160)
    # The paved run from the east wall to the west wall, under the bars.
    m.ground("Concrete", -800, -120, 800, 120, y=0.5, tile=80)
    m.walls("Brick", 800, 260, tile=100, top_mat="Concrete")
    m.write("t34_Yard", "The swing yard of \"t34\": sand 1600 across inside brick walls 260 high, with a\n"
            "paved run 240 wide (z from -120 to 120) from the east wall to the west wall.")
    # A swing bar: a steel bar 10 thick along z (from -150 to 150) at the
    # height of 300 to 310, on two posts. The grip is the bar's middle, the
    # point "R_Attach"; a hero swings across the bar, along x.
    m = Mesh()
    m.obj("bar")
    m.box("MetalPlate", -8, 0, -158, 8, 330, -142, tile=50)
    m.box("MetalPlate", -8, 0, 142, 8, 330, 158, tile=50)
    m.box("Hazard", -5, 300, -142, 5, 310, 142, tile=20, bottom=True)
    m.write("T34SwingBar", "A swing bar of the swing yard: a striped steel bar 284 long along z and 10 thick,\n"
            "300 to 310 high, between two steel posts 330 high, its grip \"R_Attach\" at its middle.")
    write("T34SwingBar.mdl.txt", "// The swing yard's bar (%s): its grip, the point \"R_Attach\" in the\n"
          "// middle of the bar, where a hero's hand holds on.\n"
          "refpoint R_Attach 0 305 0 type 2 extent 5 5 5\n" % MADE)


def hull(name, what, parts, refpoints, extra=""):
    """A rigid hull of boxes following the hips (node 1) of "TestBiped.anm",
    with its reference points, played by the sample actor's animation script."""
    v, f = boxes(parts)
    write(name + ".mdl.obj", "# %s (%s).\n" % (what, MADE) + "\n".join(v + ["o body"] + f) + "\n")
    write(name + ".mdl.txt", "// The side file of %s\n// (%s):\n// the hull is one"
          " skinned body following the hips (node 1) of \"TestBiped.anm\".\nnodes 14\n" % (what, MADE) +
          "".join("refpoint %s %g %g %g node %d" % r[:5] + "".join(" " + o for o in r[5:]) + "\n" for r in refpoints) + "subobject body type 1\n" +
          "\n".join("weights %d 1 255" % (i + 1) for i in range(len(v))) + "\n")
    bad = read("TestBiped.bad")
    write(name + ".bad", "// The animation script of %s\n// (%s):\n// the sample"
          " actor's (\"TestBiped.bad\") over the hull.\n" % (what, MADE) +
          bad.replace("mesh = TestBiped", "mesh = " + name, 1) + extra)


def hover_craft():
    """The hover platform and the hover tank of "t28", facing -z."""
    texture("Body_Glyd_Deck", "the hover platform's deck", (4, 4), solid((214, 150, 40)))
    texture("Body_Glyd_Engine", "the hover platform's engines", (4, 4), solid((50, 54, 64)))
    hull("Body_Glyd", "the hover platform: an amber deck, a front rail, two engines", [("Body_Glyd_Deck", (-45, 20, -55, 45, 32, 55)),
                               ("Body_Glyd_Deck", (-45, 32, -55, 45, 70, -47)),
                               ("Body_Glyd_Engine", (-60, 6, -30, -45, 30, 40)),
                               ("Body_Glyd_Engine", (45, 6, -30, 60, 30, 40))],
         # The driver's seat on the deck, and the rail at the front where a
         # hero jumping at a driven platform hangs.
         [("r_seat", 0, 32, 10, 1), ("r_front", 0, 40, -70, 1)])
    texture("Body_Tank_Hull", "the hover tank's hull", (4, 4), solid((84, 104, 70)))
    texture("Body_Tank_Turret", "the hover tank's turret and gun", (4, 4), solid((56, 66, 50)))
    texture("Body_Tank_Hatch", "the hover tank's hatch", (4, 4), solid((200, 60, 40)))
    hull("Body_Tank", "the hover tank: an olive hull, a turret, a gun, a red hatch",
         [("Body_Tank_Hull", (-70, 10, -110, 70, 70, 110)),
          ("Body_Tank_Turret", (-40, 70, -40, 40, 105, 40)),
          ("Body_Tank_Turret", (-7, 80, -130, 7, 94, -40)),
          ("Body_Tank_Hatch", (-20, 105, -10, 20, 110, 25))],
         # The hatch the hero jumps into, and the ground beside the tank it is
         # thrown out toward.
         [("r_hatch", 0, 110, 8, 1), ("r_throw", 220, 0, 120, 0)],
         # The tank shaken from inside while the hero forces its hatch: four
         # seconds of the idle's sway, played once at the speed of the mash;
         # halfway through, the tank calls out its crew ("SpawnMekkan").
         "// The tank shaken from inside, its crew called out halfway.\nanim = kill\n0-119\n"
         "event = SpawnMekkan, 0.5\n")


def signal_yard():
    m = Mesh()
    m.obj("yard")
    m.ground("Concrete", -800, -800, 800, 800, tile=160)
    # The walk up the middle, striped at its edges, broken by the trough of
    # water that crosses it (dark steel under the water, z from -60 to 60).
    m.ground("MetalPlate", -120, 60, 120, 800, y=0.5, tile=80)
    m.ground("MetalPlate", -120, -800, 120, -60, y=0.5, tile=80)
    m.ground("DarkPlate", -300, -60, 300, 60, y=0.5, tile=60)
    m.steel_walk(whole=False)
    m.walls("MetalPlate", 800, 260, tile=100, top_mat="Hazard")
    m.write("t40_Yard", "The signal yard of \"t40\": concrete 1600 across inside steel walls 260 high, with a\n"
            "steel walk 240 wide (x from -120 to 120), striped at its edges, from the south wall to the north\n"
            "wall, crossed by a trough of water over dark steel 600 wide and 120 deep (z from -60 to 60).")


def armoury_yard():
    m = Mesh()
    m.obj("yard")
    m.ground("Concrete", -800, -800, 800, 800, tile=160)
    # The steel walk up the middle, striped at its edges, and the striped
    # lane in the west where the rolling robot goes up and down.
    m.steel_walk()
    m.ground("DarkPlate", -600, -600, -400, 600, y=0.5, tile=60)
    m.walls("Brick", 800, 260, tile=100, top_mat="Concrete")
    m.write("t46_Yard", "The armoury yard of \"t46\": concrete 1600 across inside brick walls 260 high, with a\n"
            "steel walk 240 wide (x from -120 to 120), striped at its edges, from the south wall to the north\n"
            "wall, and a lane of dark steel 200 wide in the west (x from -600 to -400, z from -600 to 600).")
    # The launcher lying on its rack, a pick-up: a dark green tube 70 long
    # and 12 across on a grey rack 40 across, 20 above the ground.
    texture("T46Launcher_Tube", "the launcher pick-up's tube", (4, 4), solid((60, 96, 52)))
    texture("T46Launcher_Rack", "the launcher pick-up's rack", (4, 4), solid((150, 150, 160)))
    v, f = boxes([("T46Launcher_Rack", (-20, 20, -10, 20, 26, 10)), ("T46Launcher_Tube", (-35, 26, -6, 35, 38, 6)),
                  ("T46Launcher_Rack", (27, 24, -8, 35, 40, 8))])
    write("T46Launcher.mdl.obj", "# The launcher pick-up of \"t46\" (%s): a green tube 70 long\n"
          "# and 12 across lying on a rack 40 across, 20 above its placement.\n" % MADE +
          "\n".join(v + ["o launcher"] + f) + "\n")
    write("T46Launcher.mdl.txt", "// The launcher pick-up: no shadow, no points (%s).\n" % MADE)


def grey_boxes(boxes):
    # Grey boxes standing on the ground, each a group of its name: (name, (x0,
    # z0, x1, z1, height)); each face names the four vertices before it.
    lines = []
    for name, (x0, z0, x1, z1, h) in boxes:
        lines.append("g " + name)
        for quad in (((x0, 0, z0), (x0, h, z0), (x1, h, z0), (x1, 0, z0)),
                     ((x0, 0, z1), (x1, 0, z1), (x1, h, z1), (x0, h, z1)),
                     ((x0, 0, z0), (x0, 0, z1), (x0, h, z1), (x0, h, z0)),
                     ((x1, 0, z0), (x1, h, z0), (x1, h, z1), (x1, 0, z1)),
                     ((x0, h, z0), (x0, h, z1), (x1, h, z1), (x1, h, z0)),
                     ((x0, 0, z0), (x1, 0, z0), (x1, 0, z1), (x0, 0, z1))):
            lines += ["v %d %d %d 0.25 0.25 0.25" % v for v in quad] + ["f -4 -3 -2 -1"]
    return lines


def striped_tower(name, place):
    # A concrete block 300 across and 360 high, its top edged with a striped
    # band: the tower of the climbing court and of the launch yard.
    m = Mesh()
    m.obj("block")
    m.box("Concrete", -150, 0, -150, 150, 350, 150, tile=60)
    m.box("Hazard", -150, 350, -150, 150, 360, 150, tile=40)
    m.write(name, "The %s's tower: a concrete block 300 across and 360 high, its top\n"
            "edged with a striped band." % place)


def climb_yard():
    m = Mesh()
    m.obj("yard")
    m.ground("Sand", -800, -800, 800, 800, tile=160)
    m.walls("Brick", 800, 260, tile=100, top_mat="Concrete")
    m.write("t43_Yard", "The climbing court of \"t43\": sand 1600 across inside brick walls 260 high.")
    # The step and the tower: each a block to jump up onto, the step 180 high
    # in front of the tower, 360 high, whose far side drops to the sand.
    m = Mesh()
    m.obj("block")
    m.box("Concrete", -150, 0, -100, 150, 180, 100, tile=60)
    m.write("T43Step", "The climbing court's step: a concrete block 300 wide (x), 200 deep (z) and 180 high.")
    striped_tower("T43Tower", "climbing court")
    # The low wall: 260 high and 200 thick, low enough to flip over the top of
    # from where a hero's sword holds it.
    m = Mesh()
    m.obj("block")
    m.box("MetalPlate", -100, 0, -150, 100, 260, 150, tile=60)
    m.write("T43LowWall", "The climbing court's low wall: a steel block 200 thick (x), 300 long (z) and 260 high.")
    # The court's collision: its flat ground and the closed boxes of the
    # blocks where t43_a.lv3 places them.
    lines = ["# The ground of the forty-third level, the climbing court: a flat 1600 by 1600",
             "# square around the origin in four quads wound as the other grounds (vertex",
             "# colour 0.25), and the closed boxes of the blocks that t43_a.lv3 places: the",
             "# step (x from -150 to 150, z from 150 to 350, 180 high), the tower (z from",
             "# -150 to 150, 360 high), the tall wall north of it (TallWall.mdl.obj turned a",
             "# quarter turn: x from -200 to 200, z from -490 to -450, 600 high) and the low",
             "# wall in the south-east (x from 450 to 650, z from 500 to 800, 260 high).",
             "# Each face of a box names the four vertices before it (relative indices).",
             "# (%s)" % MADE, "g Ground"]
    lines += ["v %d 0 %d 0.25 0.25 0.25" % (x, z) for z in (-800, 0, 800) for x in (-800, 0, 800)]
    lines += ["f 1 4 5 2", "f 2 5 6 3", "f 4 7 8 5", "f 5 8 9 6"]
    lines += grey_boxes((("Step", (-150, 150, 150, 350, 180)), ("Tower", (-150, -150, 150, 150, 360)),
                         ("TallWall", (-200, -490, 200, -450, 600)), ("LowWall", (450, 500, 650, 800, 260))))
    write("t43_a_all.obj", "\n".join(lines) + "\n")

def slide_yard():
    # The slide yard: asphalt inside brick walls, a ramp of sliding metal up
    # the middle and a steel rail in the east.
    m = Mesh()
    m.obj("yard")
    m.ground("Asphalt", -800, -800, 800, 800, tile=160)
    m.walls("Brick", 800, 260, tile=100, top_mat="Concrete")
    m.write("t52_Yard", "The slide yard of \"t52\": asphalt 1600 across inside brick walls 260 high.")
    # The ramp, running north: a 20 degree slope of sliding metal up from
    # z = 400 to a concrete top 150 high, then a 50 degree slope of sliding
    # metal down to z = -202; 300 wide (x from -150 to 150).
    m = Mesh()
    m.obj("ramp")
    for mat, (z0, y0, z1, y1) in RAMP52:
        m.quad(mat, (-150, y0, z0), (150, y0, z0), (150, y1, z1), (-150, y1, z1), 60, (1, 3))
    for x, flip in ((-150, False), (150, True)):
        pts = [(x, 0, RAMP52[0][1][0]), (x, 150, RAMP52[0][1][2]), (x, 150, RAMP52[1][1][2]),
               (x, 0, RAMP52[2][1][2])]
        if flip:
            pts.reverse()
        m.face("Concrete", pts, [(round(p[2] / 60, 4), round(p[1] / 60, 4)) for p in pts])
    m.write("T52Ramp", "The slide yard's ramp: a 20 degree slope of sliding metal up to a concrete top\n"
            "150 high and a 50 degree one down, 300 wide.")
    # The rail: a steel plank 700 long (z), 12 wide and 2 high lying on the
    # asphalt, its walk line drawn into the model as two reference points
    # ("r_LS01_00" at its south end, "r_LS01_01" at its north end).
    m = Mesh()
    m.obj("rail")
    m.box("MetalPlate", -6, 0, -350, 6, 2, 350, tile=40)
    m.write("T52Rail", "The slide yard's rail: a steel plank 700 long (z), 12 wide and 2 high.")
    write("T52Rail.mdl.txt", "// The slide yard's rail: no shadow; its walk line, line 1 of the rail\n"
          "// component, runs from its south end to its north end, 2 above the ground\n"
          "// (%s).\nrefpoint r_LS01_00 0 2 350\nrefpoint r_LS01_01 0 2 -350\n" % MADE)
    # The slide pad: a striped plate 100 across and 1 high on the asphalt.
    m = Mesh()
    m.obj("pad")
    m.box("Hazard", -50, 0, -50, 50, 1, 50, tile=40)
    m.write("T52SlidePad", "The slide yard's slide pad: a striped plate 100 across and 1 high.")
    # The yard's collision: the flat ground and the ramp where t52_a.lv3
    # places it, its slopes of the collision material "SlideMetal".
    lines = ["# The ground of the fifty-second level, the slide yard: a flat 1600 by 1600",
             "# square around the origin in four quads wound as the other grounds (vertex",
             "# colour 0.25), and the ramp that t52_a.lv3 places at the origin: its 20",
             "# degree slope north from z = 400 up to its top 150 high, the top, its 50",
             "# degree slope down to z = -202 and its two sides, 300 wide (x from -150 to",
             "# 150); the slopes are \"SlideMetal\", the top and sides \"Concrete\".",
             "# Each face names the four vertices before it (relative indices).",
             "# (%s)" % MADE, "g Ground"]
    lines += ["v %d 0 %d 0.25 0.25 0.25" % (x, z) for z in (-800, 0, 800) for x in (-800, 0, 800)]
    lines += ["f 1 4 5 2", "f 2 5 6 3", "f 4 7 8 5", "f 5 8 9 6", "g Ramp"]
    for mat, (z0, y0, z1, y1) in RAMP52:
        lines += ["v %g %g %g 0.25 0.25 0.25" % v for v in ((-150, y0, z0), (150, y0, z0), (150, y1, z1), (-150, y1, z1))]
        lines += ["usemtl " + mat, "f -4 -3 -2 -1"]
    for x, flip in ((-150, False), (150, True)):
        pts = [(x, 0, RAMP52[0][1][0]), (x, 150, RAMP52[0][1][2]), (x, 150, RAMP52[1][1][2]),
               (x, 0, RAMP52[2][1][2])]
        if flip:
            pts.reverse()
        lines += ["v %g %g %g 0.25 0.25 0.25" % v for v in pts] + ["usemtl Concrete", "f -4 -3 -2 -1"]
    write("t52_a_all.obj", "\n".join(lines) + "\n")
    # The level "t52_a" plays in the same yard: its chunk's ground is the same.
    lines[0] = "# The ground of the level \"t52_a\", the slide yard again (as \"t52_a_all.obj\"): a flat 1600 by 1600"
    lines[2] = "# colour 0.25), and the ramp that t52_a_yard.lv3 places at the origin: its 20"
    write("t52_a_yard_all.obj", "\n".join(lines) + "\n")
    # The level "t73", the slide-attack yard, plays in the same yard too.
    lines[0] = "# The ground of the level \"t73\", the slide-attack yard (as \"t52_a_all.obj\"): a flat 1600 by 1600"
    lines[2] = "# colour 0.25), and the ramp that t73_a.lv3 places at the origin: its 20"
    write("t73_a_all.obj", "\n".join(lines) + "\n")


def wall_court():
    # The wall court of "t62": the climbing court's sand and walls again, a
    # deep platform low enough to vault up onto south of the north tall wall,
    # and two more tall walls in the west and the east; a hero on a wall jumps
    # from it to what stands behind it (a jump point, a swing bar, a rail).
    m = Mesh()
    m.obj("block")
    m.box("Concrete", -150, 0, -100, 150, 95, 100, tile=60)
    m.box("Hazard", -150, 95, -100, 150, 100, 100, tile=40)
    m.write("T62Platform", "The wall court's platform: a concrete block 300 wide (x), 200 deep (z) and 100 high,\n"
            "its top edged with a striped band.")
    lines = ["# The ground of the sixty-second level, the wall court: a flat 1600 by 1600",
             "# square around the origin in four quads wound as the other grounds (vertex",
             "# colour 0.25), and the closed boxes of the blocks that t62_a.lv3 places: the",
             "# platform (x from -150 to 150, z from 250 to 450, 100 high), the tall wall",
             "# north of it (TallWall.mdl.obj turned a quarter turn: x from -200 to 200, z",
             "# from -490 to -450, 600 high) and the tall walls in the west and the east",
             "# (TallWall.mdl.obj as it stands: x from -620 to -580, z from -100 to 300, and",
             "# x from 580 to 620, z from -300 to 100; 600 high).",
             "# Each face of a box names the four vertices before it (relative indices).",
             "# (%s)" % MADE, "g Ground"]
    lines += ["v %d 0 %d 0.25 0.25 0.25" % (x, z) for z in (-800, 0, 800) for x in (-800, 0, 800)]
    lines += ["f 1 4 5 2", "f 2 5 6 3", "f 4 7 8 5", "f 5 8 9 6"]
    lines += grey_boxes((("Platform", (-150, 250, 150, 450, 100)), ("TallWall", (-200, -490, 200, -450, 600)),
                         ("WestWall", (-620, -100, -580, 300, 600)), ("EastWall", (580, -300, 620, 100, 600))))
    write("t62_a_all.obj", "\n".join(lines) + "\n")


def pillar_yard():
    # The pillar yard of "t71": its drawn ground "t71_a" (the chunk's overlay)
    # is the climbing court's sand inside brick walls with three stone shapes
    # standing on it, and the same model's "PX_" points make the three shapes
    # the level's own physics: a block, a post and a ball, built once as one
    # static body when the chunk loads. Its collision (t71_a_all.obj) is the
    # flat ground and the walls only: what stops a walker at the shapes is the
    # physics body.
    m = Mesh()
    m.obj("yard")
    m.ground("Sand", -800, -800, 800, 800, tile=160)
    m.walls("Brick", 800, 260, tile=100, top_mat="Concrete")
    m.obj("shapes")
    for x0, y0, z0, x1, y1, z1 in PILLARS71:
        m.box("Concrete", x0, y0, z0, x1, y1, z1, tile=60)
    m.write("t71_a", "The pillar yard of \"t71\": sand 1600 across inside brick walls 260 high, with a\n"
            "concrete block, a post and a ball (drawn as a cube) standing on it.")
    side = ["// The pillar yard's physics points (%s): each names its shape's" % MADE,
            "// collision material after its number (\"PX_01_Stone\": \"CM_Stone\"); the",
            "// sizes of a physics point are its extent (a capsule's length and radius,",
            "// a sphere's radius).",
            "// The block: a box 240 wide, 300 high and 100 deep, its centre 150 up.",
            "refpoint PX_01_Stone 0 150 0 type 2 extent 240 300 100",
            "// The post: a capsule of radius 40 and length 220 standing at x = -340,",
            "// z = -520, its axis from 40 up to 260 up (the point marks its lower end;",
            "// the capsule runs up from it along the point's y axis).",
            "refpoint PX_02_Stone -340 40 -520 type 3 extent 220 40 0",
            "// The ball: a sphere of radius 50 lying at x = -290, z = -200.",
            "refpoint PX_03_Stone -290 50 -200 type 1 extent 50 0 0"]
    write("t71_a.mdl.txt", "\n".join(side) + "\n")
    lines = ["# The ground of the seventy-first level, the pillar yard: a flat 1600 by 1600",
             "# square around the origin in four quads wound as the other grounds (vertex",
             "# colour 0.25), inside the yard's four walls, 260 high. The block, the post",
             "# and the ball are not in it: they are the physics of the model \"t71_a\".",
             "# (%s)" % MADE, "g Ground"]
    lines += ["v %d 0 %d 0.25 0.25 0.25" % (x, z) for z in (-800, 0, 800) for x in (-800, 0, 800)]
    lines += ["f 1 4 5 2", "f 2 5 6 3", "f 4 7 8 5", "f 5 8 9 6"]
    walls = (("NorthWall", (-800, -820, 800, -800, 260)), ("SouthWall", (-800, 800, 800, 820, 260)),
             ("WestWall", (-820, -800, -800, 800, 260)), ("EastWall", (800, -800, 820, 800, 260)))
    lines += grey_boxes(walls)
    write("t71_a_all.obj", "\n".join(lines) + "\n")


def chain_shop():
    # The chain shop of "t83": its steel ball (a sphere of radius 15 in twelve
    # slices and six rings, the steel of the sword) and its beast, the range
    # target's body with the points of a large creature added to its side
    # file: two spheres ("R_Collision_01" on the chest, "R_Collision_02" on the
    # head) and a capsule down each leg, from the foot ("R_Capsules_B_0n") to
    # the hip ("R_Capsules_T_0n"); each point follows its node.
    m = Mesh()
    m.obj("ball")
    r, slices, rings = 15, 12, 6

    def at(i, j):
        a, b = 2 * math.pi * i / slices, math.pi * j / rings
        return (round(r * math.sin(b) * math.cos(a), 4), round(r * math.cos(b), 4),
                round(-r * math.sin(b) * math.sin(a), 4))
    for j in range(rings):
        for i in range(slices):
            a, b, c, d = at(i, j), at(i, j + 1), at(i + 1, j + 1), at(i + 1, j)
            m.face("Sword_Steel", [a, b, c, d], [(i / slices, j / rings), (i / slices, (j + 1) / rings),
                                                   ((i + 1) / slices, (j + 1) / rings), ((i + 1) / slices, j / rings)])
    m.write("T83Ball", "The chain shop's steel ball: a sphere of radius 15 round its origin.")
    points = ["// The points of a large creature, each following its node: the chest and",
              "// the head spheres (radius 30 and 16) and the legs' capsules (radius 10),",
              "// each from the foot up to the hip (a point's sizes are kept with its type).",
              "refpoint R_Collision_01 0 112 0 node 2 type 1 extent 30 0 0",
              "refpoint R_Collision_02 0 150 0 node 3 type 1 extent 16 0 0",
              "refpoint R_Capsules_B_01 -10 12 0 node 9 type 1 extent 10 0 0",
              "refpoint R_Capsules_T_01 -10 80 0 node 8 type 1 extent 10 0 0",
              "refpoint R_Capsules_B_02 10 12 0 node 11 type 1 extent 10 0 0",
              "refpoint R_Capsules_T_02 10 80 0 node 10 type 1 extent 10 0 0"]
    body = [l for l in read("Body_Target.mdl.obj").split("\n") if not l.startswith("#")]
    write("T83Beast.mdl.obj", "# The body of the chain shop's beast (%s): the range target's\n"
          "# (\"Body_Target.mdl.obj\") as it is.\n" % MADE + "\n".join(body).rstrip("\n") + "\n")
    write("T83Beast.mdl.txt", "// The side file of the chain shop's beast (%s): the range\n"
          "// target's, and the points that make it a large creature.\n" % MADE +
          read("Body_Target.mdl.txt") + "\n".join(points) + "\n")
    write("T83Beast.bad", "// The animation script of the chain shop's beast (%s): the range\n"
          "// target's over its own body.\n" % MADE +
          read("Body_Target.bad").replace("mesh = Body_Target", "mesh = T83Beast", 1))


def lightning_court():
    # The lightning court of "t87": the hero's and the sword boss's animation
    # scripts, the sample actor's and the duelist's with the moves of the
    # lightning ball added. The hero gathers the ball with the aim's frames,
    # holds it and lets it go with the shot's ("Release" at a third of the
    # throw); the boss turns the ball back with the force blast's frames
    # ("Reflect" halfway).
    hero = ("// The lightning ball: the arm comes up to gather it, holds it, and\n"
            "// throws it (the ball let go a third of the way in).\n"
            "anim = Biped_LightningStart\n480-489\n"
            "anim = Biped_LightningLoop\n490-509\ncycle = loop\n"
            "anim = Biped_LightningThrow\n510-529\nevent = Release, 0.33\n")
    write("T87Hero.bad", "// The animation script of the lightning court's hero (%s): the\n"
          "// sample actor's (\"TestBiped.bad\") and the throw of the lightning ball.\n" % MADE +
          read("TestBiped.bad") + hero)
    boss = ("// The reflection: the arm raised against the ball and swept out again,\n"
            "// the lightning sent back halfway.\n"
            "anim = Biped_Reflect\n480-499\nevent = Reflect, 0.5\n")
    write("T87Varkos.bad", "// The animation script of the lightning court's sword boss (%s):\n"
          "// the duelist's (\"Body_Duelist.bad\") and the reflection of the lightning ball.\n" % MADE +
          read("Body_Duelist.bad") + boss)


def turret_robot():
    """The three-legged robot of the turret yard ("t74"), facing -z: the big
    robot's hull, with a point at the foot of each leg that it turns to the
    front as it stomps, and its own stomp and settle."""
    hull("Body_T74Trispindle", "the turret yard's three-legged robot: a grey hull on three dark legs, two red guns",
         [("Body_Trispindle_Hull", (-80, 160, -80, 80, 240, 80)),
          ("Body_Trispindle_Leg", (-12, 0, -100, 12, 170, -76)),
          ("Body_Trispindle_Leg", (-96, 0, 50, -72, 170, 74)),
          ("Body_Trispindle_Leg", (72, 0, 50, 96, 170, 74)),
          ("Body_Trispindle_Gun", (-100, 190, -130, -80, 210, -20)),
          ("Body_Trispindle_Gun", (80, 190, -130, 100, 210, -20))],
         # The place on its back a hero lands on, the point under its body
         # that crushes, the two spheres of its body, and the feet of its
         # three legs (front, back left, back right).
         [("r_PlayerAttach", 0, 250, 0, 1), ("r_BodyAttack01", 0, 0, 0, 1),
          ("r_BodySphere01", 0, 200, 0, 1, "type 1 shape 90 0"),
          ("r_BodySphere02", 0, 200, -100, 1, "type 1 shape 40 0"),
          ("R_Leg01Attack", 0, 0, -88, 1), ("R_Leg02Attack", -84, 0, 62, 1),
          ("R_Leg03Attack", 84, 0, 62, 1)],
         # The stomp: the swing's frames, the guns let go of their aim as
         # the leg comes down and the blow lands a third of the way in; the
         # settle after it: the landing crouch, the guns taking aim again
         # halfway.
         "// The turret yard's stomp and the settle after it.\n"
         "anim = Trispindle_Stomp\n134-163\nevent = DisableTurrets, 0.3\nevent = Damage, 0.33-0.47\n"
         "anim = Trispindle_Settle\n184-195\nevent = EnableTurrets, 0.5\n")
    # The turret yard's stomping machine: the earthquake machine's script, its
    # stamp sending a shock wave that shakes the players' remotes.
    quake = read("Body_Quake.bad")
    stamp = "anim = Quake_End\n134-163\n"
    assert stamp in quake
    write("Body_T74Quake.bad", "// The animation script of the turret yard's stomping machine (%s):\n"
          "// the earthquake machine's (\"Body_Quake.bad\"), its stamp's shock wave shaking the\n"
          "// players' remotes (\"ShockWaveLeftFast\").\n" % MADE +
          quake.replace(stamp, stamp + "event = ShockWaveLeftFast, 0.4\n", 1))


def gun_rail_robot():
    """The three-legged robot of the gun-rail yard ("t89"), facing -z: the big
    robot's hull, with three gun rails a hero can stand on (lines 4 to 6 of
    its rail component): one along each side under its guns and one across
    its front, 60 up."""
    hull("Body_T89Trispindle", "the gun-rail yard's three-legged robot: a grey hull on three dark legs, two red guns",
         [("Body_Trispindle_Hull", (-80, 160, -80, 80, 240, 80)),
          ("Body_Trispindle_Leg", (-12, 0, -100, 12, 170, -76)),
          ("Body_Trispindle_Leg", (-96, 0, 50, -72, 170, 74)),
          ("Body_Trispindle_Leg", (72, 0, 50, 96, 170, 74)),
          ("Body_Trispindle_Gun", (-100, 190, -130, -80, 210, -20)),
          ("Body_Trispindle_Gun", (80, 190, -130, 100, 210, -20)),
          ("Body_Trispindle_Gun", (-155, 56, -100, -145, 60, 100)),
          ("Body_Trispindle_Gun", (-80, 56, 145, 80, 60, 155)),
          ("Body_Trispindle_Gun", (145, 56, -100, 155, 60, 100))],
         # The place on its back a hero is thrown to, the point under its body
         # that crushes, the two spheres of its body, and the gun rails: the
         # left one (line 4), the back one (line 5) and the right one (line 6).
         [("r_PlayerAttach", 0, 250, 0, 1), ("r_BodyAttack01", 0, 0, 0, 1),
          ("r_BodySphere01", 0, 200, 0, 1, "type 1 shape 90 0"),
          ("r_BodySphere02", 0, 200, -100, 1, "type 1 shape 40 0"),
          ("r_LS04_00", -150, 60, 100, 1), ("r_LS04_01", -150, 60, -100, 1),
          ("r_LS05_00", -80, 60, 150, 1), ("r_LS05_01", 80, 60, 150, 1),
          ("r_LS06_00", 150, 60, 100, 1), ("r_LS06_01", 150, 60, -100, 1)],
         # The end of a force hold: two seconds of its breathing.
         "// The gun-rail yard's end of a force hold.\nanim = T89_HoldEnd\n0-59\n")


def launch_yard():
    # The launch yard of "t70": steel plates inside brick walls, and a tower
    # 420 high south of the middle from whose top the hero jumps down onto the
    # robots round it (high enough that each jump is a launch).
    m = Mesh()
    m.obj("yard")
    m.ground("MetalPlate", -800, -800, 800, 800, tile=160)
    m.walls("Brick", 800, 260, tile=100, top_mat="Concrete")
    m.write("t70_Yard", "The launch yard of \"t70\": steel plates 1600 across inside brick walls 260 high.")
    striped_tower("T70Tower", "launch yard")
    lines = ["# The ground of the seventieth level, the launch yard: a flat 6000 by 6000",
             "# square around the origin (far beyond the yard's walls, which have no",
             "# collision, so that what is flung over them lands) in four quads wound as",
             "# the other grounds (vertex colour 0.25), and the closed box of the tower that",
             "# t70_a.lv3 places (x from -150 to 150, z from 200 to 500, 360 high). Each face",
             "# of a box names the four vertices before it (relative indices).",
             "# (%s)" % MADE, "g Ground"]
    lines += ["v %d 0 %d 0.25 0.25 0.25" % (x, z) for z in (-3000, 0, 3000) for x in (-3000, 0, 3000)]
    lines += ["f 1 4 5 2", "f 2 5 6 3", "f 4 7 8 5", "f 5 8 9 6"]
    lines += grey_boxes((("Tower", (-150, 200, 150, 500, 360)),))
    write("t70_a_all.obj", "\n".join(lines) + "\n")
    # The boost robot: the robot's script with its boost, a hop that throws
    # its rider on at its middle ("Dismount"; the landing's frames).
    write("T70Robot.bad", "// The animation script of the launch yard's boost robot (%s): the\n"
          "// robot's, and its boost.\n" % MADE +
          read("Body_Robot.bad").replace("mesh = TestBiped", "mesh = Body_Robot", 1) +
          "// The boost: the landing's frames, the rider thrown on at its middle.\n"
          "anim = Robot_Boost\n184-195\nevent = Dismount, 0.5\n")
    # The launch yard's hero: the sample actor's script with its stab into a
    # ridden machine (the swing's frames, the sparks at the blow, "TOYStabFX").
    write("T70Hero.bad", "// The animation script of the launch yard's hero (%s): the\n"
          "// sample actor's, and its stab into the machine it rides.\n" % MADE +
          read("TestBiped.bad") +
          "// The stab into the ridden machine: the swing's frames, the sparks at the blow.\n"
          "anim = Hero_ToyStab\n134-163\nevent = TOYStabFX, 0.4\n")


def closed_box_obj(x0, y0, z0, x1, y1, z1):
    # The six faces of a closed box as lines of a collision ".obj" (vertex
    # colour 0.25), wound outward, each face naming the four vertices before
    # it (relative indices).
    lines = []
    for quad in (((x0, y0, z0), (x0, y1, z0), (x1, y1, z0), (x1, y0, z0)),
                 ((x0, y0, z1), (x1, y0, z1), (x1, y1, z1), (x0, y1, z1)),
                 ((x0, y0, z0), (x0, y0, z1), (x0, y1, z1), (x0, y1, z0)),
                 ((x1, y0, z0), (x1, y1, z0), (x1, y1, z1), (x1, y0, z1)),
                 ((x0, y1, z0), (x0, y1, z1), (x1, y1, z1), (x1, y1, z0)),
                 ((x0, y0, z0), (x1, y0, z0), (x1, y0, z1), (x0, y0, z1))):
        lines += ["v %d %d %d 0.25 0.25 0.25" % v for v in quad] + ["f -4 -3 -2 -1"]
    return lines


def traverse_yard():
    # The collision of the traverse yard ("t84"): the physics yard's flat
    # ground and the closed boxes of the blocks t84_a.lv3 places, the step,
    # the tower and the summit (a step on the tower's north half), and of the
    # post standing against the summit's north face, from 370 up to the
    # summit's top (x0, y0, z0, x1, y1, z1).
    lines = ["# The ground of the eighty-fourth level, the traverse yard: a flat 1600 by 1600",
             "# square around the origin in four quads wound as the other grounds (vertex",
             "# colour 0.25), and the closed boxes that t84_a.lv3 places: the step (x from",
             "# -770 to -470, z from -350 to -150, 180 high), the tower (z from -650 to -350,",
             "# 360 high), the summit on its north half (z from -650 to -450, from 360 to 540",
             "# up) and the post against the summit's north face (x from -670 to -640, z from",
             "# -665 to -635, from 370 to 540 up). Each face of a box names the four vertices",
             "# before it (relative indices).",
             "# (%s)" % MADE, "g Ground"]
    lines += ["v %d 0 %d 0.25 0.25 0.25" % (x, z) for z in (-800, 0, 800) for x in (-800, 0, 800)]
    lines += ["f 1 4 5 2", "f 2 5 6 3", "f 4 7 8 5", "f 5 8 9 6"]
    for name, (x0, y0, z0, x1, y1, z1) in (("Step", (-770, 0, -350, -470, 180, -150)),
                                           ("Tower", (-770, 0, -650, -470, 360, -350)),
                                           ("Summit", (-770, 360, -650, -470, 540, -450)),
                                           ("TowerPost", (-670, 370, -665, -640, 540, -635))):
        lines.append("g " + name)
        lines += closed_box_obj(x0, y0, z0, x1, y1, z1)
    write("t84_a_all.obj", "\n".join(lines) + "\n")


def sign_court():
    # The sign court of "t88": a board on two steel posts whose face is a
    # marquee of yellow arrows on black, its material scrolling the picture a
    # quarter of its width a second toward the west (a "scroll" updater).
    png("T88Marquee", (32, 16), lambda x, y: (235, 190, 30) if 3 <= y < 13 and abs((x % 16) - 11 + abs(y - 7.5)) < 2.5
        else (20, 20, 24))
    write("T88Marquee.min.txt", "// The marquee of the sign court's board (%s): yellow\n"
          "// arrows on black, the picture scrolling west a quarter of its width a\n"
          "// second (scroll u, v, and the pauses after a whole u or v turn).\n"
          "name = T88Marquee\nalias = T88Marquee\ncolor = 0.5 0.5 0.5 1\nscroll = -0.25 0 0 0\n" % MADE)
    m = Mesh()
    m.obj("posts")
    m.box("MetalPlate", -130, 0, -6, -118, 190, 6, tile=40)
    m.box("MetalPlate", 118, 0, -6, 130, 190, 6, tile=40)
    m.obj("board")
    m.box("MetalPlate", -120, 110, -4, 120, 190, 4, tile=40, bottom=True)
    # The marquee on the board's south face: its picture (two arrows pointing
    # west) once up the face and every 144 along it.
    m.face("T88Marquee", [(-116, 114, 4.5), (116, 114, 4.5), (116, 186, 4.5), (-116, 186, 4.5)],
           [(-116 / 144, 0), (116 / 144, 0), (116 / 144, 1), (-116 / 144, 1)])
    m.write("T88Sign", "The sign court's board: 240 wide between two posts, 110 to 190 up, its\n"
            "south face a marquee.")


def panel_court():
    # The four panels of the sign court ("t88"), two each side of the board,
    # each with a texture updater of its own: a ripple of stripes swaying
    # along u ("sinScroll"), a wheel turning about its middle ("rotate"), a
    # pendulum swinging about its top ("sinRotate") and a counter stepping
    # through four cells while its colour pulses ("animate", "colorPulse").
    png("T88Ripple", (16, 16), lambda x, y: (60, 140, 230) if (x // 4) % 2 else (235, 235, 240))
    png("T88Wheel", (32, 32), lambda x, y: (240, 240, 240) if (abs(x - 15.5) < 2 or abs(y - 15.5) < 2)
        and (x - 15.5) ** 2 + (y - 15.5) ** 2 < 14 ** 2 else (200, 60, 40) if (x - 15.5) ** 2 + (y - 15.5) ** 2 < 15.5 ** 2
        else (30, 30, 34))
    png("T88Pendulum", (32, 32), lambda x, y: (250, 210, 60) if (x - 15.5) ** 2 + (y - 24) ** 2 < 25
        or (abs(x - 15.5) < 1.5 and y < 24) else (40, 60, 50))
    png("T88Counter", (64, 16), lambda x, y: (250, 250, 250) if 4 <= y < 12 and (x % 16) % 4 == 1
        and (x % 16) // 4 <= x // 16 else (24, 24, 28))
    mats = (("T88Ripple", "stripes swaying a tenth of the picture to and fro along u,\n"
             "// once every two seconds (sinScroll: amplitudes u, v, then rates u, v in cycles a second)",
             "sinScroll = 0.1 0 0.5 0\n"),
            ("T88Wheel", "a wheel turning about the picture's middle, 90 degrees a\n"
             "// second (rotate: pivot u, v, degrees a second)", "rotate = 0.5 0.5 90\n"),
            ("T88Pendulum", "a pendulum swinging 30 degrees each way about the picture's\n"
             "// top once every two seconds (sinRotate: pivot u, v, cycles a second, degrees)",
             "sinRotate = 0.5 0 0.5 30\n"),
            ("T88Counter", "a counter of one to four bars, a cell a quarter of the\n"
             "// picture wide, stepping a cell every half second (animate: u and v steps, seconds a\n"
             "// step), its colour pulsing from red to blue and back once a second (colorPulse:\n"
             "// the two colours, then cycles a second)",
             "animate = 0.25 0 0.5\ncolorPulse = 0.5 0.2 0.2 1 0.2 0.2 0.5 1 1\n"))
    for name, what, fields in mats:
        write(name + ".min.txt", "// A panel of the sign court (%s):\n// %s.\n" % (MADE, what) +
              "name = %s\nalias = %s\ncolor = 0.5 0.5 0.5 1\n" % (name, name) + fields)
    m = Mesh()
    for i, (name, x) in enumerate(zip(("T88Ripple", "T88Wheel", "T88Pendulum", "T88Counter"), (-360, -230, 230, 360))):
        m.obj("panel%d" % i)
        m.box("MetalPlate", x - 4, 0, -4, x + 4, 110, 4, tile=40)
        m.box("MetalPlate", x - 45, 110, -4, x + 45, 200, 4, tile=40, bottom=True)
        m.face(name, [(x - 41, 114, 4.5), (x + 41, 114, 4.5), (x + 41, 196, 4.5), (x - 41, 196, 4.5)],
               [(0, 1), (1, 1), (1, 0), (0, 0)])
    m.write("T88Panels", "The sign court's four panels, two each side of the board: posts 110 high\n"
            "under boards 90 wide to 200 up, their south faces the four pictures.")


def ledge_mesa():
    # The mesa yard of "t91": a block 600 wide, 600 deep and 500 high in the
    # middle of the yard, its top a stage (the collision in "t91_a_all.obj":
    # the flat ground and the closed box; the drawn block "T91Mesa").
    x0, y0, z0, x1, y1, z1 = MESA91
    lines = ["# The ground of the ninety-first level, the mesa yard: a flat 1600 by 1600",
             "# square around the origin in four quads wound as the other grounds (vertex",
             "# colour 0.25), and the closed box of the mesa (x from %d to %d, z from %d to" % (x0, x1, z0),
             "# %d, %d high). Each face of the box names the four vertices before it" % (z1, y1),
             "# (relative indices).",
             "# (%s)" % MADE, "g Ground"]
    lines += ["v %d 0 %d 0.25 0.25 0.25" % (x, z) for z in (-800, 0, 800) for x in (-800, 0, 800)]
    lines += ["f 1 4 5 2", "f 2 5 6 3", "f 4 7 8 5", "f 5 8 9 6", "g Mesa"]
    lines += closed_box_obj(x0, y0, z0, x1, y1, z1)
    write("t91_a_all.obj", "\n".join(lines) + "\n")
    m = Mesh()
    m.obj("mesa")
    m.box("Concrete", x0, y0, z0, x1, y1, z1, tile=100)
    m.write("T91Mesa", "The mesa yard's block: 600 wide, 600 deep and 500 high, concrete all over.")
    # The mesa's hero: the sample actor's script over a skeleton of its own,
    # the sample actor's with one animation more: the stagger, a shot's large
    # backward flinch, whose root goes 150 back in half a second.
    skeleton = read("TestBiped.anm.txt")
    assert skeleton.count("frames 530\n") == 1 and "node Biped_lve kind trsi\n" in skeleton
    head, rest = skeleton.split("node Biped_lve kind trsi\n", 1)
    lve, others = rest.split("node Hips", 1)
    assert lve.endswith("key 529 pos 0 0 0\n")
    write("T91Hero.anm.txt", "// The skeleton of the mesa yard's hero (%s): the sample\n"
          "// actor's (\"TestBiped.anm.txt\"), and from frame 530 the stagger, 530-545: the\n"
          "// body holds its last pose while its root goes 150 back (+z).\n" % MADE +
          head.replace("frames 530\n", "frames 546\n") + "node Biped_lve kind trsi\n" + lve +
          "key 530 pos 0 0 0\nkey 545 pos 0 0 150\n" + "node Hips" + others)
    bad = read("TestBiped.bad")
    assert bad.count("skeleton = TestBiped\n") == 1
    write("T91Hero.bad", "// The animation script of the mesa yard's hero (%s): the\n"
          "// sample actor's over its own skeleton, and its stagger.\n" % MADE +
          bad.replace("skeleton = TestBiped\n", "skeleton = T91Hero\n") +
          "// The stagger: half a second of going back 150, the large backward flinch.\n"
          "anim = Hero_Stagger\n530-545\n")


def profile_faces(x0, x1, profile, base=0):
    """The faces of a ridge of ground running along z between x0 and x1: its
    top follows the profile, a list of (z, height, material) from south to
    north, each material that of the face from that point to the next; its
    two sides are concrete down to `base`. Returns (material, four points)
    for each face, wound to face out (up, south, west and east)."""
    faces = []
    for (za, ya, mat), (zb, yb, _) in zip(profile, profile[1:]):
        faces.append((mat, ((x0, ya, za), (x1, ya, za), (x1, yb, zb), (x0, yb, zb))))
        for x, flip in ((x0, False), (x1, True)):
            pts = [(x, base, za), (x, ya, za), (x, yb, zb), (x, base, zb)]
            if flip:
                pts.reverse()
            faces.append(("Concrete", tuple(pts)))
    return faces


def faces_obj(faces):
    # Faces as lines of a collision ".obj" (vertex colour 0.25), each naming
    # its material and the four vertices before it.
    lines = []
    for mat, pts in faces:
        lines += ["v %g %g %g 0.25 0.25 0.25" % p for p in pts] + ["usemtl " + mat, "f -4 -3 -2 -1"]
    return lines


def faces_mesh(m, faces, tile=60):
    # Faces drawn, their textures laid on the two axes the face spreads over.
    for mat, pts in faces:
        xs = {p[0] for p in pts}
        axes = (3, 2) if len(xs) == 1 else ((1, 2) if len({p[2] for p in pts}) == 1 else (1, 3))
        m.quad(mat, *pts, tile, axes)


def cliff_yard():
    # The cliff of "t150": sand in the south, a road of asphalt north up a 15
    # degree ramp onto a concrete shelf 320 high whose north edge drops 1220
    # into a chasm of dark plates; the sand, the ramp and the shelf run 800
    # wide (x from -400 to 400) between sand banks.
    x0, x1 = CLIFF150["x"]
    faces = profile_faces(x0, x1, CLIFF150["profile"], base=CLIFF150["chasm"])
    m = Mesh()
    m.obj("cliff")
    m.ground("Sand", -1200, 800, 1200, 1500, tile=200)
    for a, b in ((-1200, x0), (x1, 1200)):
        m.ground("Sand", a, -700, b, 800, tile=200)
    faces_mesh(m, faces, tile=120)
    ylo, zc = CLIFF150["chasm"], CLIFF150["edge"]
    m.ground("DarkPlate", -1200, -1500, 1200, zc, y=ylo, tile=200)
    # The cliff's face across the whole width, and the far wall of the chasm.
    m.quad("Concrete", (-1200, ylo, zc), (1200, ylo, zc), (1200, 0, zc), (-1200, 0, zc), 120, (1, 2))
    m.quad("Brick", (1200, ylo, -1500), (-1200, ylo, -1500), (-1200, 400, -1500), (1200, 400, -1500), 100, (-1, 2))
    m.write("t150_Cliff", "The cliff of \"t150\": sand, a road up a 15 degree ramp onto a concrete\n"
            "shelf 320 high, and the chasm north of it, 1220 below the shelf.")
    lines = ["# The ground of the level \"t150\", the cliff: the sand south of the chasm",
             "# (z from -700 to 1500) but for the road's strip (x from -400 to 400), the",
             "# road's profile there (flat sand to z = 800, the 15 degree ramp to the",
             "# shelf 320 high at z = -394, the shelf to the edge at z = -700) with its",
             "# sides down to the chasm's floor, the cliff's face and the chasm's floor",
             "# 900 below the sand (z from -1500 to -700). Each face names the four",
             "# vertices before it (relative indices).",
             "# (%s)" % MADE, "g Ground"]
    ground = [("Sand", ((-1200, 0, 800), (-1200, 0, 1500), (1200, 0, 1500), (1200, 0, 800)))]
    for a, b in ((-1200, x0), (x1, 1200)):
        ground.append(("Sand", ((a, 0, -700), (a, 0, 800), (b, 0, 800), (b, 0, -700))))
    ground.append(("Concrete", ((-1200, ylo, zc), (1200, ylo, zc), (1200, 0, zc), (-1200, 0, zc))))
    ground.append(("DarkPlate", ((-1200, ylo, -1500), (-1200, ylo, zc), (1200, ylo, zc), (1200, ylo, -1500))))
    lines += faces_obj(ground) + ["g Road"] + faces_obj(faces)
    write("t150_a_all.obj", "\n".join(lines) + "\n")


def step_slope():
    # The stepped slope of "t151": a concrete top, a long 41 degree slope of
    # sliding metal down to a concrete step only 6 deep, and a 32 degree
    # concrete slope from the step's edge down to the asphalt; 300 wide, its
    # south face straight down to the asphalt. A hero sliding down the long
    # slope reaches the step's edge in one frame's slide, ahead of it only the
    # lower slope.
    x0, x1 = STEP151["x"]
    profile = STEP151["profile"]
    faces = profile_faces(x0, x1, profile)
    zs, ys = profile[0][0], profile[0][1]
    faces.append(("Concrete", ((x0, 0, zs), (x1, 0, zs), (x1, ys, zs), (x0, ys, zs))))
    m = Mesh()
    m.obj("slope")
    faces_mesh(m, faces)
    m.write("T151Slope", "The stepped slope of \"t151\": a concrete top, a 41 degree slope of sliding metal\n"
            "down to a concrete step 6 deep and a 32 degree concrete slope on down, 300 wide.")
    lines = ["# The ground of the level \"t151\", the step yard: the slide yard's flat 1600",
             "# by 1600 square around the origin in four quads wound as the other grounds",
             "# (vertex colour 0.25), and the stepped slope that t151_a.lv3 places (x from",
             "# %g to %g): its profile south to north, %s," % (x0, x1, ", ".join("(%g, %g)" % (z, y) for z, y, _ in profile)),
             "# the long slope \"SlideMetal\", its top, step, lower slope, sides and south",
             "# face \"Concrete\".",
             "# Each face names the four vertices before it (relative indices).",
             "# (%s)" % MADE, "g Ground"]
    lines += ["v %d 0 %d 0.25 0.25 0.25" % (x, z) for z in (-800, 0, 800) for x in (-800, 0, 800)]
    lines += ["f 1 4 5 2", "f 2 5 6 3", "f 4 7 8 5", "f 5 8 9 6", "g Slope"] + faces_obj(faces)
    write("t151_a_all.obj", "\n".join(lines) + "\n")


def machine_court():
    # The machine court's basin ("t170"): a stone block 200 across and 30 high
    # brimming with water, its surface a face in the pool's water material a
    # unit above the stone. A prop's model draws no water (the water pass
    # draws the chunks' water meshes), so the stone shows through.
    m = Mesh()
    m.obj("basin")
    m.box("Stone", -100, 0, -100, 100, 30, 100, tile=50)
    m.ground("Pool_Water", -95, -95, 95, 95, y=31, tile=50)
    m.write("T170Basin", "The basin of the machine court: a stone block 200 across and 30 high with a water\n"
            "surface in the pool's water material 190 across a unit above its top.")
    # The court's cannoneer: the heavy gunners' animation script
    # ("Body_Heavy.bad") with a heavy shot of its own, "Cannon_Shoot": the
    # shot's frames, the gun fired at their middle ("Fire", which fires a
    # weapon whose shot plays on the upper body), whose recoil shakes the
    # camera from a tenth to two thirds of the way in ("ShakeCamera", its
    # parameter the shake's name, length and scales, an event at frame 0 right
    # after its own).
    derived_bad("T170Cannoneer", "Body_Heavy", "anim = Biped_Shoot\n510-519\n",
                "anim = Cannon_Shoot\n510-519\nevent = Fire, 0.5\nevent = ShakeCamera, 0.1-0.7\n"
                "event = \"ShortSmall 0.4 1 1\", 0\n",
                "// The animation script of the machine court's cannoneer (%s):\n"
                "// the heavy gunners' (\"Body_Heavy.bad\"), with a heavy shot whose recoil shakes\n"
                "// the camera.\n")


def switch_yard():
    # The shards of the switch yard's barrel ("t220"): three slabs 80 by 20 by
    # 50 in yellow and black stripes, each its one sub-object "F_Shard" (a
    # part that only the broken barrel's pieces show), set off its origin as
    # the part of the barrel's floor it came from: east, south-west and
    # north-west of its middle.
    shards = (("T220ShardA", "east", (0, 0, -25, 80, 20, 25)),
              ("T220ShardB", "south-west", (-90, 0, 10, -10, 20, 60)),
              ("T220ShardC", "north-west", (-90, 0, -60, -10, 20, -10)))
    for name, where, (x0, y0, z0, x1, y1, z1) in shards:
        m = Mesh()
        m.obj("F_Shard")
        m.box("Hazard", x0, y0, z0, x1, y1, z1, tile=20, bottom=True)
        m.write(name, "A shard of the switch yard's barrel, %s of its origin: a striped slab 80 by 20\n"
                "by 50, its one part \"F_Shard\" from (%d, %d, %d) to (%d, %d, %d)." % (where, x0, y0, z0, x1, y1, z1))


def gate_walk():
    # The gate walk's gate ("t222"): two steel posts 300 high either side of
    # the walk ("posts", x from -140 to -120 and from 120 to 140) and between
    # them the striped barrier 240 wide and 250 high ("bars", 10 thick), the
    # part that the open gate hides.
    m = Mesh()
    m.obj("posts")
    m.box("MetalPlate", -140, 0, -10, -120, 300, 10, tile=50)
    m.box("MetalPlate", 120, 0, -10, 140, 300, 10, tile=50)
    m.obj("bars")
    m.box("Hazard", -120, 0, -5, 120, 250, 5, tile=50)
    m.write("T222Barrier", "The gate walk's gate: steel posts 300 high either side of the walk (\"posts\",\n"
            "x from -140 to -120 and 120 to 140) and the striped barrier between them (\"bars\", 240\n"
            "wide, 250 high and 10 thick).")


# The slide yard's ramp, south to north: each face's material and its south
# and north edges (z, height).
# The pillar yard's drawn shapes (x0, y0, z0, x1, y1, z1): the block, the
# post (a square column round the capsule) and the ball (a cube round the
# sphere), where the model's physics points put them.
# The mesa yard's block (x0, y0, z0, x1, y1, z1).
MESA91 = (-300, 0, -500, 300, 500, 100)

PILLARS71 = ((-120, 0, -50, 120, 300, 50), (-380, 0, -560, -300, 300, -480), (-340, 0, -250, -240, 100, -150))

# The cliff of "t150": its road's sides (x), its profile south to north (z,
# height, the material of the face to the next point), its shelf's north
# edge and the chasm's floor.
CLIFF150 = {"x": (-400, 400), "edge": -700, "chasm": -900,
            "profile": ((800, 0, "Asphalt"), (-394.26, 320, "Concrete"), (-700, 320, None))}

# The stepped slope of "t151": its sides (x) and its profile south to north:
# a flat top, a 41 degree slope of sliding metal down to the narrow step 200
# high (6 deep, from z = T151_STEP_Z north) and a 32 degree concrete slope
# down to the asphalt.
T151_STEP_Z = 395
T151_TOP_Y = round(200 + (680 - T151_STEP_Z) * math.tan(math.radians(41)), 2)
STEP151 = {"x": (-450, -150),
           "profile": ((780, T151_TOP_Y, "Concrete"), (680, T151_TOP_Y, "SlideMetal"), (T151_STEP_Z, 200, "Concrete"),
                       (T151_STEP_Z - 6, 200, "Concrete"),
                       (round(T151_STEP_Z - 6 - 200 / math.tan(math.radians(32)), 2), 0, None))}

RAMP52 = (("SlideMetal", (400, 0, -12.1216, 150)),
          ("Concrete", (-12.1216, 150, -76.1216, 150)),
          ("SlideMetal", (-76.1216, 150, -201.9866, 0)))


if __name__ == "__main__":
    textures()
    speeder_track()
    mine_field()
    sabotage_field()
    wall_yard()
    robot_yard()
    trooper_yard()
    hero_range()
    camp()
    robot_pen()
    toy_yard()
    force_yard()
    gun_line()
    robot_workshop()
    drill_yard()
    bodies()
    speeder()
    items()
    challenge_marker()
    script_yard()
    machine_hall()
    boss_arena()
    hover_arena()
    tile_room()
    aprons()
    hover_yard()
    hover_craft()
    signal_yard()
    big_robot_yard()
    big_robots()
    swing_yard()
    armoury_yard()
    climb_yard()
    slide_yard()
    wall_court()
    pillar_yard()
    chain_shop()
    mine_yard()
    lightning_court()
    turret_robot()
    gun_rail_robot()
    launch_yard()
    traverse_yard()
    sign_court()
    ledge_mesa()
    cliff_yard()
    step_slope()
    gun_rack()
    panel_court()
    machine_court()
    switch_yard()
    gate_walk()
