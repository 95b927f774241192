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


def material(name, what, zwrite):
    with open(os.path.join(DATA, name + ".min.txt"), "w", newline="\n") as f:
        f.write("// HUD art: %s (%s).\nname = %s\nalias = %s\nblendMode = 3\ncullMode = 0\nzwrite = %d\n"
                "color = 1 1 1 1\n" % (what, MADE, name, name, zwrite))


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


def tick(rgb):
    def pixel(x, y):
        u, v = x / SIZE, y / SIZE
        on = abs(v - (0.55 + (u - 0.35))) < 0.09 and u > 0.35 or abs(v - (0.55 - (0.35 - u))) < 0.09 and u <= 0.35
        return rgb + (255,) if on and 0.15 < u < 0.9 and 0.2 < v < 0.9 else CLEAR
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


ART = [
    # The portrait boxes' depth masks: clear in colour, written to depth only.
    ("Banter_ZMask", "the depth mask of a portrait box", lambda x, y: CLEAR),
    ("Banter_ZMask8", "the depth clear of a portrait box", lambda x, y: CLEAR),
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
    ("BanterWindow_AvatarBG", "the back of the speaker's portrait", frame((170, 180, 195), 230)),
    ("Plus", "the plus between tutorial images", arrows((255, 255, 255), False)),
    ("Comma", "the comma between tutorial images", tick((255, 255, 255))),
    # The aiming reticle's sets ("ReticleSets.ini"): the scan ring, the lock ring and the spin arc.
    ("Reticle_Scan", "the reticle's scan ring", ring((235, 235, 225))),
    ("Reticle_Lock", "the reticle's lock ring", ring((240, 80, 60))),
    ("Reticle_Spin", "the reticle's spinning arc", arc((255, 200, 80))),
    ("Reticle_HeavyScan", "the heavy weapons' scan ring", ring((255, 170, 60))),
]


def main():
    for name, what, pixel in ART:
        png_rgba(name, pixel)
        material(name, what, 1 if name.startswith("Banter_ZMask") else 0)


if __name__ == "__main__":
    main()
