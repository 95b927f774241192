#!/usr/bin/env python3
"""Writes the HUD's art on the sample disc's Data/ folder: small RGBA textures
(shapes over a clear background) and their alpha-blended materials, one per
image the player blocks, meters, prompts, item window and boss meter draw.

Run it after changing it: `python3 data/sample/hud_art.py`. What it writes
starts with a line saying so (the materials); edit this file, not those. It
uses nothing but the standard library, and writes the same bytes every time.
"""
import math
import os
import struct
import zlib

DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "Data")
MADE = "made by data/sample/hud_art.py; edit that, not this file"
SIZE = 32


# No colour here is the blue of the sample bodies' suits (blue at least 40 over red and 20 over green):
# the end-to-end tests find the player character in a picture by that blue.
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


def material(name, what, zwrite, blend=3, zread=None):
    with open(os.path.join(DATA, name + ".min.txt"), "w", newline="\n") as f:
        f.write("// HUD art: %s (%s).\nname = %s\nalias = %s\nblendMode = %d\ncullMode = 0\nzwrite = %d\n"
                % (what, MADE, name, name, blend, zwrite))
        if zread is not None:
            f.write("zread = %d\n" % zread)
        f.write("color = 1 1 1 1\n")


CLEAR = (0, 0, 0, 0)


def radius(x, y):
    return math.hypot(x - SIZE / 2, y - SIZE / 2) / (SIZE / 2)


def disc(rgb, rim):
    """A filled circle with a lighter rim."""
    def pixel(x, y):
        r = radius(x, y)
        if r > 0.95:
            return CLEAR
        return rim + (255,) if r > 0.8 else rgb + (220,)
    return pixel


def ring(rgb):
    def pixel(x, y):
        return rgb + (255,) if 0.75 < radius(x, y) < 0.95 else CLEAR
    return pixel


def bar(rgb):
    """A rounded bar, brighter along its middle."""
    def pixel(x, y):
        d = abs(y - SIZE / 2) / (SIZE / 2)
        if d > 0.8 or x < 1 or x > SIZE - 1:
            return CLEAR
        k = 1.0 - 0.5 * d
        return tuple(c * k for c in rgb) + (240,)
    return pixel


def frame(rgb, fill_alpha):
    """An outline with a dim inside."""
    def pixel(x, y):
        edge = min(x, y, SIZE - x, SIZE - y)
        if edge < 2:
            return rgb + (255,)
        return (20, 24, 32, fill_alpha)
    return pixel


# The banter window's portrait boxes (drawn 128 units a side): the depth clear,
# the mask with the box's dark back, and the outline over the portrait. The
# mask's shape is the box inside its outline with the corner towards the
# dialogue box cut off (the right box draws them mirrored, so its cut faces the
# dialogue box too); the portrait, drawn between the mask and the outline, is
# kept to the shape by depth: the clear writes the near depth over the whole box
# and the mask the far depth inside the shape.
BOX = 64
BOX_EDGE = 2   # the outline's width, texels
BOX_CUT = 12   # the cut corner's side, texels


def box_inside(x, y):
    return min(x, y, BOX - x, BOX - y) >= BOX_EDGE and (BOX - x) + y >= BOX_CUT + BOX_EDGE


def box_outline(x, y):
    return not box_inside(x, y) and min(x, y, BOX - x, BOX - y) >= 0 and (BOX - x) + y >= BOX_CUT


def box_clear(x, y):
    """Black: drawn adding, it changes no colour and writes only its depth."""
    return (0, 0, 0, 255)


def box_mask(x, y):
    return (20, 24, 32, 230) if box_inside(x, y) else CLEAR


def box_frame(rgb):
    def pixel(x, y):
        return rgb + (255,) if box_outline(x, y) else CLEAR
    return pixel


def tick(rgb):
    def pixel(x, y):
        u, v = x / SIZE, y / SIZE
        on = abs(v - (0.55 + (u - 0.35))) < 0.09 and u > 0.35 or abs(v - (0.55 - (0.35 - u))) < 0.09 and u <= 0.35
        return rgb + (255,) if on and 0.15 < u < 0.9 and 0.2 < v < 0.9 else CLEAR
    return pixel


# The segments of a seven-segment digit (top, upper left, upper right, middle,
# lower left, lower right, bottom) lit for each digit the countdown shows.
DIGIT_SEGMENTS = {1: "rR", 2: "TrMlB", 3: "TrMRB"}


def digit(n, rgb):
    """A big digit of the challenge countdown, drawn with a dark edge."""
    lit = DIGIT_SEGMENTS[n]

    def on(x, y):
        u, v = x / SIZE, y / SIZE
        h = lambda at: 0.25 < u < 0.75 and abs(v - at) < 0.06
        left, right = 0.22 < u < 0.34, 0.66 < u < 0.78
        upper, lower = 0.12 < v < 0.5, 0.5 < v < 0.88
        return (("T" in lit and h(0.12)) or ("M" in lit and h(0.5)) or ("B" in lit and h(0.88)) or
                ("l" in lit and left and upper) or ("r" in lit and right and upper) or
                ("L" in lit and left and lower) or ("R" in lit and right and lower))

    def pixel(x, y):
        if on(x, y):
            return rgb + (255,)
        near = any(on(x + dx, y + dy) for dx in (-1.5, 0, 1.5) for dy in (-1.5, 0, 1.5))
        return (20, 24, 32, 230) if near else CLEAR
    return pixel


def arrows(rgb, both):
    """Up and down arrows (both: a second pair beside the first)."""
    def pixel(x, y):
        u = x / SIZE
        cols = (0.3, 0.7) if both else (0.5,)
        for c in cols:
            dx = abs(u - c) * SIZE
            if (y < SIZE / 2 - 2 and dx < (y - 2) * 0.5) or (y > SIZE / 2 + 2 and dx < (SIZE - 2 - y) * 0.5):
                return rgb + (255,)
        return CLEAR
    return pixel


def arc(rgb):
    def pixel(x, y):
        r = radius(x, SIZE * 0.9 + (y - SIZE * 0.9) * 1.0)
        return rgb + (255,) if 0.7 < r < 0.9 and y < SIZE * 0.7 else CLEAR
    return pixel


def glow(rgb):
    """A soft round glow, clear at its edge."""
    def pixel(x, y):
        r = radius(x, y)
        return rgb + (max(0.0, 1.0 - r) ** 2 * 200,)
    return pixel


def face(skin, suit):
    """A head over shoulders on a dark round back: the player's avatar."""
    def pixel(x, y):
        r = radius(x, y)
        if r > 0.95:
            return CLEAR
        if math.hypot(x - SIZE / 2, y - SIZE * 0.4) < SIZE * 0.2:
            return skin + (255,)
        if y > SIZE * 0.62 and abs(x - SIZE / 2) < SIZE * 0.34:
            return suit + (255,)
        return (20, 24, 32, 200)
    return pixel


# The console hack's panel (drawn at 64 texels: its rings are the largest
# images of the HUD). A ring image holds one quarter of the ring, in its lower
# right quarter; the panel mirrors it into the four quadrants and tints each.
HACK = 64


def hack_radius(x, y, cx=HACK / 2, cy=HACK / 2):
    return math.hypot(x - cx, y - cy) / (HACK / 2)


def quarter_ring(inner, outer, rim):
    """The lower right quarter of a ring, with a brighter rim (rim 0: none)."""
    def pixel(x, y):
        if x < HACK / 2 + 1 or y < HACK / 2 + 1:
            return CLEAR
        r = hack_radius(x, y)
        if not inner < r < outer:
            return CLEAR
        edge = min(r - inner, outer - r)
        return (255, 255, 255, 255) if edge < rim else (200, 200, 200, 235)
    return pixel


def target_arc(x, y):
    """An arc of a ring around the lower right corner: the target's mark."""
    r = hack_radius(x, y, HACK, HACK)
    return (255, 255, 255, 255) if 1.55 < r < 1.85 else CLEAR


def timer_segment(x, y):
    """20 degrees of the outer ring, from the right-hand side upwards."""
    r = hack_radius(x, y)
    a = math.degrees(math.atan2(HACK / 2 - y, x - HACK / 2))
    return (255, 255, 255, 255) if 0.86 < r < 0.98 and 1.0 < a < 19.0 else CLEAR


def remote(rgb, alpha):
    """The remote seen from above, pointing up from the middle."""
    def pixel(x, y):
        u, v = x / HACK, y / HACK
        if abs(u - 0.5) < 0.07 and 0.12 < v < 0.5:
            return rgb + (alpha,)
        if abs(u - 0.5) < 0.03 and 0.15 < v < 0.2:
            return (40, 40, 40, alpha)
        return CLEAR
    return pixel


def remote_glow(x, y):
    d = math.hypot((x / HACK - 0.5) * 2.5, (y / HACK - 0.31) * 1.2)
    return (255, 255, 220, max(0.0, 1.0 - d) ** 2 * 230)


def centre_charge(x, y):
    """A small light in the middle of a large clear square."""
    r = hack_radius(x, y)
    if r < 0.12:
        return (255, 255, 255, 255)
    return (255, 255, 255, max(0.0, 1.0 - r / 0.2) * 200) if r < 0.2 else CLEAR


def panel_back(x, y):
    r = hack_radius(x, y)
    if r > 0.98:
        return CLEAR
    return (150, 160, 170, 255) if r > 0.93 else (18, 22, 28, 215)


def message(rgb, mark):
    """A framed plate with a tick (mark True) or a cross."""
    def pixel(x, y):
        u, v = x / HACK, y / HACK
        if not (0.05 < u < 0.95 and 0.25 < v < 0.75):
            return CLEAR
        if min(u - 0.05, 0.95 - u, v - 0.25, 0.75 - v) < 0.03:
            return rgb + (255,)
        if mark:
            on = (abs(v - (0.5 + (u - 0.42))) < 0.05 and 0.42 <= u < 0.6) or \
                 (abs(v - (0.6 - (0.42 - u))) < 0.05 and 0.34 < u < 0.42)
            on = on or (abs(v - (0.6 - (u - 0.42) * 0.9)) < 0.05 and 0.42 <= u < 0.68)
            on = on and 0.3 < v < 0.7
        else:
            on = 0.38 < u < 0.62 and 0.32 < v < 0.68 and (abs((u - 0.5) - (v - 0.5)) < 0.04 or
                                                           abs((u - 0.5) + (v - 0.5)) < 0.04)
        return rgb + (255,) if on else (20, 24, 32, 220)
    return pixel


HACK_ART = [
    ("HackBG", "the hack panel's background", panel_back),
    ("0-25_Segment01", "a quarter of the hack ring", quarter_ring(0.45, 0.8, 0.0)),
    ("0-25_Segment01_Highlighted", "a quarter of the grabbed hack ring", quarter_ring(0.42, 0.83, 0.08)),
    ("CentreCharge", "the hack panel's centre light", centre_charge),
    ("OuterSegment01", "the hack's target quadrant", target_arc),
    ("Wii_Remote", "the remote's icon on the hack panel", remote((235, 235, 240), 255)),
    ("Wii_Remote_Dimmed", "the remote's dimmed aim on the hack panel", remote((150, 150, 160), 110)),
    ("Wii_Remote_Glow", "the glow of the remote's icon", remote_glow),
    ("Wii_OuterCircle_Link", "a segment of the hack's time ring", timer_segment),
    ("Wii_Light_Indicator", "a repeat's light on the hack panel", lambda x, y: (255, 255, 255, 255)),
    ("Wii_B_Button", "the B button", lambda x, y: disc((90, 90, 100), (200, 200, 210))(x / 2, y / 2)),
    ("HackSuccess", "the hack won", message((120, 230, 120), True)),
    ("HackOverride", "the hack overridden", message((240, 200, 80), False)),
]

ART = [
    ("HUD_Biped01", "the sample hero's avatar", face((220, 180, 140), (70, 110, 90))),
    ("HUD_Biped02", "the sample hero's avatar, hurt", face((220, 150, 120), (70, 110, 90))),
    ("HUD_Biped03", "the sample hero's avatar, dying", face((200, 110, 100), (70, 110, 90))),
    ("si_powerup", "the power-up indicator", glow((255, 240, 160))),
    ("BossHUD_Bar1", "the boss meter's first stage", bar((220, 60, 50))),
    ("BossHUD_Bar2", "the boss meter's second stage", bar((230, 140, 40))),
    ("BossHUD_Bar3", "the boss meter's third stage", bar((230, 210, 60))),
    ("ForceMeter_Fill", "a segment of the force meter", bar((90, 210, 220))),
    ("ForceMeter_Stroke", "the outline of a force segment", frame((210, 235, 240), 0)),
    ("ComboMeter_Fill", "a segment of the combo meter", bar((255, 170, 60))),
    ("ComboMeter_Stroke", "the outline of a combo segment", frame((255, 220, 160), 0)),
    ("si_Default", "the status indicator", ring((120, 220, 140))),
    ("si_Dying", "the status indicator when dying", ring((240, 70, 60))),
    ("WiiConsoleButtonBG", "the prompt's background", disc((20, 24, 32), (120, 130, 150))),
    ("A", "the A button", disc((200, 200, 210), (255, 255, 255))),
    ("B", "the B button", disc((90, 90, 100), (200, 200, 210))),
    ("C", "the C button", disc((160, 160, 170), (230, 230, 240))),
    ("Z", "the Z button", disc((110, 110, 120), (210, 210, 220))),
    ("WiimoteArc", "a swing of the remote", arc((255, 255, 255))),
    ("Wii_Mote_UpDown", "the remote moved up and down", arrows((255, 255, 255), False)),
    ("Both_UpDown", "both controllers moved up and down", arrows((255, 255, 255), True)),
    ("HUD_LaserCannon", "the laser cannon's collectable", disc((200, 60, 60), (255, 150, 150))),
    ("HUD_Rocket", "the rocket's collectable", disc((200, 140, 40), (255, 210, 120))),
    ("HUD_Pyrolobe", "the pyrolobe's collectable", disc((70, 180, 190), (170, 230, 235))),
    ("InfoBracket", "the info bracket under the points", frame((190, 205, 215), 90)),
    ("HUD_ItemCollectionBG", "the item window's background", frame((190, 205, 215), 160)),
    ("HUD_ItemCollectionTick", "an item collected", tick((120, 230, 120))),
    ("BossHUD", "the boss meter's frame", frame((230, 200, 120), 120)),
    ("BossHUD_Frag", "a piece of the boss meter", bar((220, 60, 50))),
    ("BanterWindow", "the banter window", frame((170, 180, 195), 190)),
    ("Plus", "the plus between tutorial images", arrows((255, 255, 255), False)),
    ("Comma", "the comma between tutorial images", tick((255, 255, 255))),
    # The aiming reticle's sets ("ReticleSets.ini"): the scan ring, the lock ring and the spin arc.
    ("Reticle_Scan", "the reticle's scan ring", ring((235, 235, 225))),
    ("Reticle_Lock", "the reticle's lock ring", ring((240, 80, 60))),
    ("Reticle_Spin", "the reticle's spinning arc", arc((255, 200, 80))),
    ("Reticle_HeavyScan", "the heavy weapons' scan ring", ring((255, 170, 60))),
    # The instant challenges: the window of the offer and the win screen, the
    # countdown's digits and the four medals.
    ("Temp_TextWindow", "the challenge window", frame((230, 200, 120), 200)),
    ("CountdownTimer_1", "the challenge countdown's 1", digit(1, (255, 230, 120))),
    ("CountdownTimer_2", "the challenge countdown's 2", digit(2, (255, 230, 120))),
    ("CountdownTimer_3", "the challenge countdown's 3", digit(3, (255, 230, 120))),
    ("MedalImg_Bronze", "the bronze medal", disc((170, 100, 50), (220, 150, 90))),
    ("MedalImg_Silver", "the silver medal", disc((170, 175, 185), (230, 235, 240))),
    ("MedalImg_Gold", "the gold medal", disc((220, 170, 40), (255, 230, 120))),
    ("MedalImg_Platinum", "the platinum medal", disc((200, 215, 220), (255, 255, 255))),
]


# The portrait boxes: (name, what, pixel, blend mode, depth written); none reads depth.
BOX_ART = [
    ("Banter_ZMask8", "the depth clear of a portrait box", box_clear, 1, 1),
    ("Banter_ZMask", "the depth mask of a portrait box, with its dark back", box_mask, 3, 1),
    ("BanterWindow_AvatarBG", "the outline of a portrait box", box_frame((170, 180, 195)), 3, 0),
]


def main():
    for name, what, pixel in ART:
        png_rgba(name, pixel)
        material(name, what, 0)
    for name, what, pixel, blend, zwrite in BOX_ART:
        png_rgba(name, pixel, BOX)
        material(name, what, zwrite, blend, 0)
    for name, what, pixel in HACK_ART:
        png_rgba(name, pixel, HACK)
        material(name, what, 0)


if __name__ == "__main__":
    main()
