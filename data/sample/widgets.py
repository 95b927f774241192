#!/usr/bin/env python3
# Makes the textures and materials of the menus' widget library on the sample
# disc: the frame strip and heading pieces, the grippers and fills of the
# standard buttons, the textured buttons, the prompt strip, the marker, the
# scroll arrows and the meter layers. Run it from anywhere; it rewrites
# Data/<Name>.png and Data/<Name>.min.txt for each name below.
import math
import os

from places import DATA, clamp, png


def material(name, what):
    with open(os.path.join(DATA, name + ".min.txt"), "w") as f:
        f.write("// %s (made by data/sample/widgets.py; edit that, not this file).\n" % what)
        f.write("name = %s\nalias = %s\nblendMode = 3\ncullMode = 0\nzwrite = 0\nzread = 0\ncolor = 1 1 1 1\n" %
                (name, name))


def texture(name, what, size, pixel):
    png(name, size, pixel)
    material(name, what)


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(4))


STEEL = (150, 190, 230, 255)
DEEP = (40, 70, 120, 255)
GLOW = (120, 200, 255, 255)
CLEAR = (0, 0, 0, 0)


# The frame strip: the top and bottom edges take its top half (v 0 outer,
# 0.5 inner), the sides its left half (u 0 outer, 0.5 inner), the corners
# where both are small; a bright outer line, a steel band and a fade to
# nothing at the inner edge.
def frame(x, y):
    d = min(x, y) / 63.0 * 2.0  # 0 at the outer edge, 1 at the inner one
    if d > 1.0:
        return CLEAR
    if d < 0.12:
        return GLOW
    if d < 0.55:
        return mix(STEEL, DEEP, (d - 0.12) / 0.43)
    return mix(DEEP, CLEAR, (d - 0.55) / 0.45)


texture("hudframe02", "the frame strip round bordered panels", (64, 64), frame)


# The heading's side pieces: a dark plate with a bright lower rim and a notch.
def heading_side(x, y):
    v = y / 31.0
    if v > 0.9:
        return GLOW
    if v > 0.8:
        return STEEL
    return mix((20, 35, 60, 230), (45, 75, 120, 240), v)


texture("HUDFrame03", "the heading banner's side pieces", (64, 32), heading_side)


def heading_centre(x, y):
    v = y / 31.0
    if v > 0.92:
        return GLOW
    return mix((15, 25, 45, 220), (35, 60, 100, 235), v)


texture("HUDFrame04", "the heading banner's middle, stretched from its right column", (16, 32), heading_centre)


def prompt_strip(x, y):
    v = y / 15.0
    edge = min(v, 1.0 - v) * 2.0
    return mix((70, 110, 170, 255), (15, 25, 45, 200), edge)


texture("HUDFrame05", "the strip behind a prompt row", (16, 16), prompt_strip)


# Grippers: an L of light round a corner (u 0 and v 0 on the outer edges).
def gripper_corner(x, y):
    u, v = x / 31.0, y / 15.0
    if u < 0.18 or v < 0.3:
        return mix(GLOW, STEEL, max(u, v))
    return CLEAR


texture("GripperCorner", "the corner grippers of a selected button", (32, 16), gripper_corner)


def gripper_side(x, y):
    u = x / 15.0
    return mix(GLOW, (60, 120, 200, 0), u)


texture("GripperSide", "the side grippers of a selected button", (16, 16), gripper_side)


def button_background(x, y):
    v = y / 15.0
    return mix((255, 255, 255, 255), (150, 150, 150, 255), abs(v - 0.5) * 2.0)


texture("UIButtonBackground", "the gradient bar of a small button", (16, 16), button_background)


def selection(x, y):
    u, v = x / 31.0, y / 31.0
    return mix((255, 255, 255, 220), (120, 120, 120, 120), abs(v - 0.5) * 2.0 * (1.0 - 0.3 * u))


texture("UI_MC_Selection", "the selection fill and textured background", (32, 32), selection)


# Textured buttons: a plate with a rim, lighter when highlighted, grey when
# disabled; its inside lets a slider's bar show through.
def plate(top, bottom, rim):
    def pixel(x, y):
        u, v = x / 63.0, y / 31.0
        edge = min(u, 1.0 - u, v * 0.5, (1.0 - v) * 0.5)
        if edge < 0.02:
            return rim
        c = mix(top, bottom, v)
        return (c[0], c[1], c[2], c[3] * 0.7)
    return pixel


for name, what, look in (
        ("Button_Normal", "a textured button at rest", plate((70, 95, 140, 255), (30, 45, 80, 255), STEEL)),
        ("Button_Highlight", "a highlighted textured button", plate((120, 170, 230, 255), (50, 90, 160, 255), GLOW)),
        ("Button_Disabled", "a disabled textured button", plate((80, 80, 80, 200), (50, 50, 50, 200), (110, 110, 110, 200))),
        ("MCButton_Normal", "a memory-card button at rest", plate((60, 85, 120, 255), (25, 40, 70, 255), STEEL)),
        ("MCButton_Highlight", "a highlighted memory-card button", plate((110, 160, 220, 255), (45, 85, 150, 255), GLOW)),
        ("MCButton_Disabled", "a disabled memory-card button", plate((80, 80, 80, 200), (50, 50, 50, 200), (110, 110, 110, 200))),
        ("Button_Slider_Normal", "a slider's bar", plate((60, 140, 90, 255), (30, 80, 50, 255), (90, 180, 120, 255))),
        ("Button_Slider_Highlight", "a selected slider's bar", plate((90, 210, 130, 255), (40, 130, 80, 255), (160, 255, 190, 255))),
        ("Button_Slider_Disabled", "a disabled slider's bar", plate((70, 70, 70, 200), (45, 45, 45, 200), (90, 90, 90, 200))),
        ("Button_Cycler_Normal", "a cycler at rest", plate((110, 80, 140, 255), (50, 35, 80, 255), (170, 140, 210, 255))),
        ("Button_Cycler_Highlight", "a selected cycler", plate((170, 130, 220, 255), (90, 60, 150, 255), (230, 200, 255, 255))),
        ("Button_Cycler_Disabled", "a disabled cycler", plate((80, 80, 80, 200), (50, 50, 50, 200), (110, 110, 110, 200)))):
    texture(name, what, (64, 32), look)

# The plate of the two-player menus' tinted buttons: pale, so that the dark
# labels the tinting gives them read on it; the tint colours it (greyer at
# rest, reddish or bluish for the pointer that selects it).
def tinted_plate(x, y):
    u, v = x / 63.0, y / 31.0
    edge = min(u, 1.0 - u, v * 0.5, (1.0 - v) * 0.5)
    if edge < 0.02:
        return (110, 120, 140, 255)
    return mix((250, 250, 246, 255), (196, 200, 210, 255), v)


texture("Button_Tinted", "the plate of a tinted button", (64, 32), tinted_plate)

# The shop's entries: a look for each state an entry shows (out of reach,
# bought, new, usable, in use), "_Off" at rest and "_On" selected.
for stem, what, top, bottom, rim in (
        ("Button_Disabled", "a shop entry out of reach", (80, 80, 80, 200), (50, 50, 50, 200), (110, 110, 110, 200)),
        ("Button_Bought", "a bought shop entry", (60, 120, 70, 255), (25, 60, 35, 255), (120, 200, 130, 255)),
        ("Button_New", "a new shop entry", (150, 120, 40, 255), (80, 60, 20, 255), (240, 200, 90, 255)),
        ("Button_Usable", "a shop entry to use", (50, 120, 130, 255), (20, 60, 70, 255), (110, 200, 210, 255)),
        ("Button_InUse", "a shop entry in use", (90, 170, 60, 255), (40, 100, 30, 255), (170, 240, 120, 255))):
    texture(stem + "_Off", what + " at rest", (64, 32), plate(top, bottom, rim))
    texture(stem + "_On", what + ", selected", (64, 32), plate(mix(top, (255, 255, 255, top[3]), 0.35),
                                                                mix(bottom, (255, 255, 255, bottom[3]), 0.35), GLOW))


def marker(x, y):
    u, v = x / 31.0, y / 15.0
    edge = min(u, 1.0 - u, v, 1.0 - v) * 2.0
    return (255, 255, 255, clamp(255 * min(1.0, edge * 3.0)))


texture("FX_231", "the marker box under a selected button's text", (32, 16), marker)


def arrow(bright, down=False):
    def pixel(x, y):
        # A triangle: its tip at y 0 (pointing up) or y 15 (down).
        t = 15 - y if down else y
        half = t / 15.0 * 7.5
        inside = abs(x - 7.5) <= half and t >= 2
        c = GLOW if bright else (80, 90, 110, 255)
        return c if inside else CLEAR
    return pixel


texture("UI_Arrow_Up", "a scroll arrow that has more to show", (16, 16), arrow(True))
texture("UI_Arrow_UpDark", "a scroll arrow with nothing more to show", (16, 16), arrow(False))
texture("UI_Arrow_Down", "a list's arrow that more lies below", (16, 16), arrow(True, True))


def ban_icon(x, y):
    # A red ring crossed by a bar from its upper left to its lower right.
    r = math.hypot(x - 15.5, y - 15.5)
    bar = abs((x - 15.5) - (y - 15.5)) <= 2.5 and r <= 13.0
    return (220, 40, 40, 255) if 10.5 <= r <= 14.5 or bar else CLEAR


texture("HBMBanIcon", "the sign that the HOME button menu cannot open now", (32, 32), ban_icon)


def meter_frame(x, y):
    u, v = x / 31.0, y / 15.0
    edge = min(u, 1.0 - u, v, 1.0 - v)
    if edge < 0.08:
        return STEEL
    return (10, 15, 25, 220)


texture("HUDFrame01", "the frame of a bordered meter", (32, 16), meter_frame)
texture("HealthBarMist", "the mist over a meter's track", (16, 16),
        lambda x, y: (255, 255, 255, clamp(90 * (1.0 - abs(y / 15.0 - 0.75) * 4.0))))
texture("HealthBarGrid", "the grid over a meter's track", (32, 16),
        lambda x, y: (255, 255, 255, 110) if x % 8 == 0 or y % 8 == 0 else CLEAR)
texture("fx_BarGlow", "the glow round a meter's fill", (16, 16),
        lambda x, y: (140, 220, 255, clamp(200 * max(0.0, 1.0 - math.hypot(x / 7.5 - 1.0, y / 7.5 - 1.0)))))
texture("Feats_ProgressBar", "the fill of a feat's bar", (32, 8),
        lambda x, y: mix((255, 210, 80, 255), (200, 120, 20, 255), y / 7.0))
texture("Feats_ProgressBar_Stroke", "the frame of a feat's bar", (32, 8),
        lambda x, y: STEEL if x in (0, 31) or y in (0, 7) else (20, 20, 30, 200))
