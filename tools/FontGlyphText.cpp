// Glyph text: template fonts drawn as rows of '#' and '.', laid out on page
// textures by the tool (see FontTool.h).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "FontTool.h"
#include "ToolUtil.h"
#include "qv/render/FontFormat.h"

namespace {

// A glyph as read, before it has a place on its page. Sizes are in drawn cells, not yet multiplied
// by the scale, because the scale may still change further down. An advance of -1 means that the
// text gave none.
struct PendingGlyph {
    uint32_t code;
    int yoff, advance, page, line;
    std::vector<std::string> rows;
};

// Reads the whole text first and lays it out afterwards. Scale, monospace and sheet size are
// therefore single values for the font: the last one read wins and also applies to glyphs that
// came before it. A monospace or sheet width of 0 means not given.
struct Parser {
    GlyphText* out;
    std::string dir;
    int scale = 1, monospace = 0, sheetW = 0, sheetH = 0;
    std::vector<PendingGlyph> glyphs;
    std::string* error;
    int depth = 0;
    bool open = false;  // rows go to the last glyph until another directive

    bool Fail(const std::string& name, int line, const std::string& why) {
        *error = name + ":" + std::to_string(line) + ": " + why;
        return false;
    }

    // True when no character other than '#' and '.' occurs. The caller passes a line's single
    // word, so a row is recognised before directives are looked at.
    static bool IsRow(const std::string& w) { return w.find_first_not_of("#.") == std::string::npos; }

    bool Int(const std::string& w, long lo, long hi, int* v) { return Tool_ParseInt(w.c_str(), lo, hi, v); }

    static bool Code(const std::string& w, uint32_t* out) {
        // A quoted ASCII character stands for its own code, so 'A' gives 65, the same as 65, 0x41
        // or U+0041.
        if (w.size() == 3 && w[0] == '\'' && w[2] == '\'' && (unsigned char)w[1] < 0x80) return *out = (uint8_t)w[1], true;
        std::string digits = w;
        int base = 10;
        if (w.size() > 2 && (w.compare(0, 2, "0x") == 0 || w.compare(0, 2, "U+") == 0)) digits = w.substr(2), base = 16;
        if (digits.empty()) return false;
        char* end = nullptr;
        const long v = strtol(digits.c_str(), &end, base);
        // Leftover characters, as in "12x", make the code invalid. A number too large for strtol
        // comes back as the largest long and fails the range test too.
        if (*end || v < 0 || v > 0xFFFF) return false;
        *out = (uint32_t)v;
        return true;
    }

    bool Text(const std::string& text, const std::string& name, bool own) {
        std::istringstream in(text);
        std::string raw;
        for (int n = 1; std::getline(in, raw); n++) {
            const std::vector<std::string> w = Tool_LineWords(raw);
            if (w.empty()) continue;
            const std::string& key = w[0];
            const size_t k = w.size();
            FnbSource& f = out->font;
            if (k == 1 && IsRow(key)) {
                if (!open) return Fail(name, n, "a row that follows no glyph");
                // The 33rd column or row is refused. Rows of one glyph may differ in length; the
                // layout takes the longest as the width.
                if (key.size() > 32 || glyphs.back().rows.size() >= 32) return Fail(name, n, "rows of at most 32 by 32");
                glyphs.back().rows.push_back(key);
                continue;
            }
            // Any directive closes the current glyph, so its rows must follow it directly; blank
            // lines between them do no harm.
            open = false;
            if (key == "typeface" && k >= 2) {
                // Taken from the raw line instead of the split words, so spaces inside the name
                // are kept. The trimming also drops the carriage return of a Windows line end.
                f.typeface = raw.substr(raw.find("typeface") + 8);
                f.typeface.erase(0, f.typeface.find_first_not_of(" \t"));
                f.typeface.erase(f.typeface.find_last_not_of(" \t\r") + 1);
            } else if (key == "height" && k == 2) {
                if (!Int(w[1], 1, 255, &f.height)) return Fail(name, n, "height not 1..255");
            } else if (key == "baseline" && k == 2) {
                if (!Int(w[1], 0, 255, &f.baseline)) return Fail(name, n, "baseline not 0..255");
            } else if (key == "scale" && k == 2) {
                if (!Int(w[1], 1, 8, &scale)) return Fail(name, n, "scale not 1..8");
            } else if (key == "channels" && k == 1) {
                f.channels = true;
            } else if (key == "monospace" && k == 2) {
                if (!Int(w[1], 1, 255, &monospace)) return Fail(name, n, "monospace not 1..255");
            } else if (key == "sheet" && k == 3) {
                // A power of two shares no bit with the number below it: 256 & 255 is 0, while 96
                // & 95 is 64. The range test runs first, so 0 never gets here.
                auto pow2 = [](int v) { return (v & (v - 1)) == 0; };
                if (!Int(w[1], 8, 1024, &sheetW) || !Int(w[2], 8, 1024, &sheetH) || !pow2(sheetW) || !pow2(sheetH))
                    return Fail(name, n, "sheet not two powers of two 8..1024");
            } else if (key == "page" && k == 2) {
                if (w[1].size() >= FONT_MATERIAL_NAME_SIZE) return Fail(name, n, "page material longer than 31 characters");
                if (f.pages.size() >= FNB_MAX_PAGES) return Fail(name, n, "more than 16 pages");
                // The font's page list and the output's page list grow together, because the
                // layout uses one index for both. Pages from an included file are marked as not
                // owned, and the fnb command writes no texture for them.
                f.pages.push_back(w[1]);
                GlyphTextPage page;
                page.material = w[1];
                page.own = own;
                out->pages.push_back(page);
            } else if (key == "include" && k == 2) {
                // The limit also stops a file that includes itself. Nested includes are looked up
                // from the directory of the top file, not from that of the including one.
                if (depth >= 4) return Fail(name, n, "includes nested more than 4 deep");
                std::string included;
                if (!Tool_ReadTextFile(dir + "/" + w[1], &included, error)) return false;
                depth++;
                // The included name is passed on so that errors point at the right file and line.
                const bool ok = Text(included, w[1], false);
                depth--;
                if (!ok) return false;
            } else if (key == "glyph" && k >= 2 && k <= 4) {
                PendingGlyph g{};
                g.line = n;
                g.advance = -1;
                if (!Code(w[1], &g.code)) return Fail(name, n, "code point not 0..0xFFFF");
                if (k > 2 && !Int(w[2], -64, 63, &g.yoff)) return Fail(name, n, "YOFF not -64..63");
                if (k > 3 && !Int(w[3], 0, 127, &g.advance)) return Fail(name, n, "ADVANCE not 0..127");
                if (f.pages.empty()) return Fail(name, n, "a glyph before any page");
                // A glyph belongs to the page named last before it, including a page that came
                // from an include.
                g.page = (int)f.pages.size() - 1;
                glyphs.push_back(g);
                open = true;
            } else {
                return Fail(name, n, "unknown or malformed directive \"" + key + "\"");
            }
        }
        open = false;  // rows of a file end with it
        return true;
    }

    // Lays the glyphs out row by row on their pages, a texel apart.
    bool Layout(const std::string& name) {
        FnbSource& f = out->font;
        // These checks wait until all text is read, since height, page and sheet may come in any
        // order and from an included file.
        if (f.height == 0) return *error = name + ": no height", false;
        if (f.pages.empty()) return *error = name + ": no page", false;
        if (sheetW == 0) return *error = name + ": no sheet size", false;
        f.sheetWidth = sheetW;
        f.sheetHeight = sheetH;
        // Pens start one texel in from the top left corner, and each page has its own, so glyphs
        // of different pages may alternate.
        std::vector<int> penX(f.pages.size(), 1), penY(f.pages.size(), 1), rowH(f.pages.size(), 0);
        for (GlyphTextPage& p : out->pages) {
            // Texels start as white with alpha 0. Drawing changes alpha alone, so the colour stays
            // white right across a glyph's edge.
            p.rgba.assign((size_t)sheetW * sheetH * 4, 255);
            for (size_t i = 3; i < p.rgba.size(); i += 4) p.rgba[i] = 0;
        }
        for (const PendingGlyph& g : glyphs) {
            size_t width = 0;
            for (const std::string& r : g.rows) width = std::max(width, r.size());
            const int w = (int)width * scale, h = (int)g.rows.size() * scale;
            int& x = penX[g.page];
            int& y = penY[g.page];
            int& rh = rowH[g.page];
            // Wraps to a new row when the glyph and the texel after it do not fit. On a 64 wide
            // sheet, 10 wide glyphs sit at 1, 12, 23, 34 and 45; the next would start at 56 and
            // need 67, so it goes to x 1.
            if (x + w + 1 > sheetW) x = 1, y += rh + 1, rh = 0;
            // Tested after the wrap. The second part catches a glyph too wide even for an empty
            // row, which needs a free texel on both sides.
            if (y + h + 1 > sheetH || w + 2 > sheetW)
                return *error = name + ": glyph " + std::to_string(g.code) + " does not fit on page \"" +
                                f.pages[g.page] + "\"",
                       false;
            std::vector<uint8_t>& img = out->pages[g.page].rgba;
            for (size_t r = 0; r < g.rows.size(); r++)
                for (size_t c = 0; c < g.rows[r].size(); c++) {
                    if (g.rows[r][c] != '#') continue;
                    // One '#' becomes a square of scale by scale texels. At scale 2, row 1 and
                    // column 3 fill rows y+2 and y+3, columns x+6 and x+7.
                    for (int sy = 0; sy < scale; sy++)
                        for (int sx = 0; sx < scale; sx++)
                            img[(((size_t)y + r * scale + sy) * sheetW + x + c * scale + sx) * 4 + 3] = 255;
                }
            // Monospace beats the glyph's own advance, which beats the drawn width plus one. Five
            // columns at scale 2 without either give a cell 10 wide and an advance of 12.
            const int advance = monospace ? monospace : g.advance >= 0 ? g.advance : (int)width + 1;
            // These values end up in single bytes of the font, the offset in a signed one. A 32
            // column glyph at scale 8 would be 256 wide and is refused.
            if (advance * scale > 255 || g.yoff * scale < -128 || g.yoff * scale > 127 || w > 255 || h > 255)
                return *error = name + ": glyph " + std::to_string(g.code) + " too large at scale " +
                                std::to_string(scale),
                       false;
            f.glyphs.push_back({g.code, x, y, w, h, 0, g.yoff * scale, advance * scale, g.page, 15});
            x += w + 1;
            rh = std::max(rh, h);
        }
        return true;
    }
};

}  // namespace

bool GlyphText_Parse(const std::string& text, const std::string& name, const std::string& dir, GlyphText* out,
                     std::string* error) {
    *out = GlyphText{};
    // Layout runs only if the text parsed in full. On failure the output may hold part of the
    // font, so callers should look at the result first.
    Parser p;
    p.out = out;
    p.dir = dir.empty() ? "." : dir;
    p.error = error;
    return p.Text(text, name, true) && p.Layout(name);
}
