#pragma once
// Fonts for tests: a template font whose glyph cells sit on a grid by code
// point (so a drawn quad's texture coordinates tell which glyph it is), and
// the glyph quads read back from the graphics stand-in's log.
#include <cmath>
#include <string>
#include <vector>

#include "FontTool.h"
#include "platform/GXHost.h"

// Cells of 16 by 16 texels on a 512 by 64 sheet: code c at column c % 32,
// row c / 32 (codes 0 to 127).
#define TESTFONT_SHEET_W 512
#define TESTFONT_SHEET_H 64
#define TESTFONT_CELL 16

// Printable ASCII (and the space) with height 20, cells 10 by 16 drawn 2
// below the line's top, advance 10; all on page 0 unless `page1` lists codes
// for page 1.
inline FnbSource TestFontSource(const std::vector<std::string>& pages = {"TestFontPage"},
                                const std::string& page1 = "") {
    FnbSource s;
    s.typeface = "Test";
    s.height = 20;
    s.baseline = 16;
    s.pages = pages;
    s.sheetWidth = TESTFONT_SHEET_W;
    s.sheetHeight = TESTFONT_SHEET_H;
    for (uint32_t c = 32; c < 127; c++) {
        int page = page1.find((char)c) != std::string::npos ? 1 : 0;
        s.glyphs.push_back({c, (int)(c % 32) * TESTFONT_CELL, (int)(c / 32) * TESTFONT_CELL, 10, 16, 0, 2, 10, page, 15});
    }
    return s;
}

inline std::vector<uint8_t> TestFontBytes(const FnbSource& s) {
    std::vector<uint8_t> out;
    std::string error;
    if (!Fnb_Build(s, &out, &error)) out.clear();
    return out;
}

struct DrawnGlyph {
    char code;     // from the quad's texture corner
    float x0, y0;  // left top, through the position matrix in force
    float x1, y1;  // right bottom
    GXColor colour;
};

// The code whose cell starts at texture (u, v) of the test sheet.
inline char TestFontCodeAt(float u, float v) {
    int col = (int)std::lround(u * TESTFONT_SHEET_W / TESTFONT_CELL);
    int row = (int)std::lround(v * TESTFONT_SHEET_H / TESTFONT_CELL);
    return (char)(row * 32 + col);
}

// Test-font glyph quads drawn since the log was cleared: draws of 4 vertices (one
// quad each, as marked-up text draws) and strips of 6 vertices a glyph (as
// plain text draws), in drawing order.
inline std::vector<DrawnGlyph> DrawnGlyphs() {
    std::vector<DrawnGlyph> out;
    const float* m = nullptr;
    for (const GXHostCommand& c : GXHostLog()) {
        if (c.type == GXCMD_LoadPosMtx && c.a == GX_PNMTX0) m = &c.mtx[0][0];
        if (c.type != GXCMD_Draw) continue;
        const GXHostDraw* d = GXHostFindDraw(c.d);
        if (!d || d->primitive != GX_TRIANGLESTRIP) continue;
        auto at = [&](const GXHostVertex& v, float* x, float* y) {
            *x = m ? m[0] * v.pos[0] + m[1] * v.pos[1] + m[2] * v.pos[2] + m[3] : v.pos[0];
            *y = m ? m[4] * v.pos[0] + m[5] * v.pos[1] + m[6] * v.pos[2] + m[7] : v.pos[1];
        };
        const size_t n = d->vertices.size();
        const size_t step = n == 4 ? 4 : 6;
        if (n % step) continue;
        for (size_t i = 0; i < n; i += step) {
            const GXHostVertex& a = d->vertices[i + (step == 4 ? 0 : 1)];
            const GXHostVertex& b = d->vertices[i + (step == 4 ? 3 : 4)];
            // Only quads the size of a test glyph's cell (10 by 16 texels).
            if (std::fabs((b.tex[0][0] - a.tex[0][0]) * TESTFONT_SHEET_W - 10.0f) > 0.01f ||
                std::fabs((b.tex[0][1] - a.tex[0][1]) * TESTFONT_SHEET_H - 16.0f) > 0.01f)
                continue;
            DrawnGlyph g;
            g.code = TestFontCodeAt(a.tex[0][0], a.tex[0][1]);
            at(a, &g.x0, &g.y0);
            at(b, &g.x1, &g.y1);
            g.colour = a.clr[0];
            out.push_back(g);
        }
    }
    return out;
}

inline std::string DrawnText() {
    std::string s;
    for (const DrawnGlyph& g : DrawnGlyphs()) s += g.code;
    return s;
}
