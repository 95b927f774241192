#!/usr/bin/env python3
"""Writes the engine's debug font "CourierNew20" into the sample disc's Data/
folder as a page font: one page, "CourierNew200.fnt" (built from its table
"CourierNew200.fnt.txt") over the sheet "CourierNew200.png", whose texture is
also the page's material. The glyphs are the ASCII glyphs of "UIFont" (page 0
of "UIFont.glyphs.txt") at UIFont's size, four texels a pixel, each pixel a
dot of three by three texels (a gauge's dot-matrix look), white with the rows
giving alpha, every one in a cell 24 wide and 44 high that is also its
advance. Its metrics are UIFont's because a string of UIFont that switches to
this font in mid-text draws its glyphs as high as UIFont's lines: a narrower
cell would squeeze them.

Run it after changing it or UIFont's glyphs: `python3 data/sample/debug_font_art.py`.
It uses nothing but the standard library, and writes the same bytes every time.
"""
import os

from places import png

DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "Data")
MADE = "made by data/sample/debug_font_art.py; edit that, not this file"
SHEET = (512, 256)
SCALE = 4
DOT = 3
CELL_W = 6 * SCALE
CELL_H = 11 * SCALE
PER_ROW = SHEET[0] // CELL_W


def code_of(token):
    if token.startswith("'") and token.endswith("'") and len(token) == 3:
        return ord(token[1])
    if token.upper().startswith("U+"):
        return int(token[2:], 16)
    return int(token, 0)


def ascii_glyphs():
    """{code: (yoff, rows)} of page 0 of UIFont's glyph text."""
    glyphs, current, page = {}, None, None
    with open(os.path.join(DATA, "UIFont.glyphs.txt")) as f:
        for line in f:
            text = line.split("//")[0].strip()
            if not text:
                continue
            words = text.split()
            if words[0] == "page":
                page = words[1]
                current = None
            elif words[0] == "glyph":
                current = None
                if page != "UIFont_0":
                    continue
                code = code_of(words[1])
                if 32 < code < 127:
                    current = glyphs.setdefault(code, [int(words[2]) if len(words) > 2 else 0, []])
            elif current is not None and set(text) <= set("#."):
                current[1].append(text)
    return glyphs


def main():
    glyphs = ascii_glyphs()
    codes = sorted(glyphs)
    cells = {code: ((i % PER_ROW) * CELL_W, (i // PER_ROW) * CELL_H) for i, code in enumerate(codes)}
    ink = set()
    for code in codes:
        x0, y0 = cells[code]
        yoff, rows = glyphs[code]
        for r, row in enumerate(rows):
            for c, bit in enumerate(row):
                if bit == "#":
                    for dy in range(DOT):
                        for dx in range(DOT):
                            ink.add((x0 + c * SCALE + dx, y0 + (yoff + r) * SCALE + dy))

    def pixel(x, y):
        return (255, 255, 255, 255) if (int(x), int(y)) in ink else (255, 255, 255, 0)

    assert (len(codes) + PER_ROW - 1) // PER_ROW * CELL_H <= SHEET[1], "the sheet holds every glyph"
    png("CourierNew200", SHEET, pixel)
    with open(os.path.join(DATA, "CourierNew200.fnt.txt"), "w", newline="\n") as f:
        f.write("// The debug font \"CourierNew20\", page 0 (%s):\n"
                "// UIFont's ASCII glyphs in dots, every cell %d wide (its advance) and %d high.\n"
                "height %d\nspace %d\n" % (MADE, CELL_W, CELL_H, CELL_H, CELL_W))
        for code in codes:
            x, y = cells[code]
            f.write("char %d %d %d %d\n" % (code, x, y, CELL_W))


if __name__ == "__main__":
    main()
