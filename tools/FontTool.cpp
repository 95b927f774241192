// qvtool fnb / fnt: template and page fonts from a PNG glyph sheet and a table.
#include "FontTool.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>

#include "ImageImport.h"
#include "TexTool.h"
#include "ToolCommands.h"
#include "ToolUtil.h"
#include "qv/render/FontFormat.h"

namespace {

std::vector<std::string> Words(const std::string& line) {
    // Any run of white space separates words, so tabs and extra blanks make no difference, and a
    // blank line gives no words.
    std::vector<std::string> out;
    std::istringstream in(line);
    std::string w;
    while (in >> w) out.push_back(w);
    return out;
}

// A code point: decimal, 0xHEX, U+HEX or 'c'.
bool ParseCode(const std::string& w, long hi, uint32_t* out) {
    // The quoted form takes one ASCII character. A blank cannot be written this way, because the
    // line has already been split at white space; use 32 or 0x20.
    if (w.size() == 3 && w[0] == '\'' && w[2] == '\'' && (unsigned char)w[1] < 0x80) {
        *out = (uint32_t)w[1];
        return true;
    }
    std::string digits = w;
    int base = 10;
    // The prefix is cut off and the rest read as base 16, so U+20 and 0x20 both give 32. A bare
    // prefix such as "0x" is too short for this branch and fails below on its x.
    if (w.size() > 2 && (w.compare(0, 2, "0x") == 0 || w.compare(0, 2, "0X") == 0 || w.compare(0, 2, "U+") == 0 ||
                         w.compare(0, 2, "u+") == 0)) {
        digits = w.substr(2);
        base = 16;
    }
    if (digits.empty()) return false;
    char* end = nullptr;
    long v = strtol(digits.c_str(), &end, base);
    // The whole word must be a number between 0 and the caller's limit: 0xFFFF for template
    // glyphs, 255 for page font characters, and 0x10000 for maxChar.
    if (*end || v < 0 || v > hi) return false;
    *out = (uint32_t)v;
    return true;
}

bool Int(const std::string& w, long lo, long hi, int* out) { return Tool_ParseInt(w.c_str(), lo, hi, out); }

// Splits a table into lines of words with their numbers, comments removed.
struct TableLine {
    // Counted from 1 in the source text. Blank and comment lines are counted too, though they are
    // not kept, so error messages match what an editor shows.
    int number;
    std::vector<std::string> words;
};
std::vector<TableLine> Lines(const std::string& text) {
    std::vector<TableLine> out;
    std::istringstream in(text);
    std::string line;
    for (int n = 1; std::getline(in, line); n++) {
        // The cut is made wherever "//" occurs, even inside a word, so names in a table cannot
        // contain it.
        size_t c = line.find("//");
        if (c != std::string::npos) line.erase(c);
        std::vector<std::string> w = Words(line);
        if (!w.empty()) out.push_back({n, w});
    }
    return out;
}

std::string At(const std::string& name, int line, const std::string& why) {
    return name + ":" + std::to_string(line) + ": " + why;
}

}  // namespace

bool Fnb_ParseTable(const std::string& text, const std::string& name, FnbSource* out, std::string* error) {
    *out = FnbSource{};
    // Values are checked for range line by line, while anything that needs the whole table, such
    // as duplicate codes or a page that does not exist, is left to Fnb_Build. That lets page lines
    // come after the glyphs that use them.
    for (const TableLine& l : Lines(text)) {
        const std::vector<std::string>& w = l.words;
        const std::string& key = w[0];
        const size_t n = w.size();
        if (key == "typeface" && n >= 2) {
            out->typeface.clear();
            // The words are joined with single blanks, so wider gaps in the name shrink to one. A
            // second typeface line replaces the first.
            for (size_t i = 1; i < n; i++) out->typeface += (i > 1 ? " " : "") + w[i];
        } else if (key == "height" && n == 2) {
            if (!Int(w[1], 1, 255, &out->height)) return *error = At(name, l.number, "height not 1..255"), false;
        } else if (key == "baseline" && n == 2) {
            if (!Int(w[1], 0, 255, &out->baseline)) return *error = At(name, l.number, "baseline not 0..255"), false;
        } else if (key == "channels" && n == 1) {
            out->channels = true;
        } else if (key == "maxChar" && n == 2) {
            uint32_t v;
            // The limit is one above the highest glyph code, since maxChar counts one past the
            // last character: a font that ends at 0xFFFF gets 0x10000 by default.
            if (!ParseCode(w[1], 0x10000, &v)) return *error = At(name, l.number, "maxChar not 0..0x10000"), false;
            out->maxChar = v;
        } else if (key == "page" && n == 2) {
            // The stored name needs room for its ending zero, so the longest one accepted is one
            // byte shorter than the constant.
            if (w[1].size() >= FONT_MATERIAL_NAME_SIZE)
                return *error = At(name, l.number, "page material name longer than 31 characters"), false;
            out->pages.push_back(w[1]);
        } else if (key == "glyph" && (n == 10 || n == 11)) {
            FnbSourceGlyph g{};
            // The default for a line of ten words, which leaves the channel out: all four channel
            // bits set.
            g.channel = 15;
            if (!ParseCode(w[1], 0xFFFF, &g.code)) return *error = At(name, l.number, "code point not 0..0xFFFF"), false;
            // The ranges match the fields that Fnb_Build casts these numbers into, which is why it
            // can narrow them without another test. The page stops at 15 because it is stored in
            // four bits.
            if (!Int(w[2], 0, 65535, &g.x) || !Int(w[3], 0, 65535, &g.y) || !Int(w[4], 0, 255, &g.width) ||
                !Int(w[5], 0, 255, &g.height) || !Int(w[6], -128, 127, &g.xoffset) ||
                !Int(w[7], -128, 127, &g.yoffset) || !Int(w[8], 0, 255, &g.xadvance) || !Int(w[9], 0, 15, &g.page))
                return *error = At(name, l.number, "glyph values out of range (X Y 0..65535, W H ADVANCE 0..255, "
                                                   "XOFF YOFF -128..127, PAGE 0..15)"),
                       false;
            // Either one channel bit (1, 2, 4 or 8) or all of them (15); mixtures such as 3 are
            // refused.
            if (n == 11 && (!Int(w[10], 1, 15, &g.channel) ||
                            (g.channel != 1 && g.channel != 2 && g.channel != 4 && g.channel != 8 && g.channel != 15)))
                return *error = At(name, l.number, "channel not 1, 2, 4, 8 or 15"), false;
            out->glyphs.push_back(g);
        } else {
            return *error = At(name, l.number, "unknown or malformed directive \"" + key + "\""), false;
        }
    }
    // A height line cannot set 0, so 0 here means that there was none.
    if (out->height == 0) return *error = name + ": no height", false;
    if (out->pages.empty()) return *error = name + ": no page", false;
    return true;
}

bool Fnb_Build(const FnbSource& src, std::vector<uint8_t>* out, std::string* error) {
    if (src.pages.empty() || src.pages.size() > FNB_MAX_PAGES) return *error = "1 to 16 pages", false;
    // Works on a copy, because the glyph table is written in order of code while the caller's list
    // stays as it was read.
    std::vector<FnbSourceGlyph> glyphs = src.glyphs;
    std::sort(glyphs.begin(), glyphs.end(), [](auto& a, auto& b) { return a.code < b.code; });
    std::map<uint32_t, int> index;
    for (size_t i = 0; i < glyphs.size(); i++) {
        const FnbSourceGlyph& g = glyphs[i];
        // Maps a code to its place in the sorted table; emplace reports a code that is already
        // there, so duplicates end the build.
        if (!index.emplace(g.code, (int)i).second) return *error = "two glyphs for code " + std::to_string(g.code), false;
        if (g.page >= (int)src.pages.size()) return *error = "glyph " + std::to_string(g.code) + " on a missing page", false;
        // The far edge may touch the sheet's edge: on a sheet 256 wide, x 250 with width 6 passes
        // and width 7 fails. Without a sheet size the test is skipped.
        if (src.sheetWidth > 0 && (g.x + g.width > src.sheetWidth || g.y + g.height > src.sheetHeight))
            return *error = "glyph " + std::to_string(g.code) + " outside the sheet", false;
    }
    // The question mark stands in for codes that have no glyph. Requiring it also guarantees that
    // the list is not empty when its last element is read below.
    if (!index.count('?')) return *error = "no glyph for \"?\" (63)", false;
    const int fallback = index['?'];
    const uint32_t highest = glyphs.back().code;
    // Blocks run from code 0 up to the one that holds the highest code, whether or not those
    // between are used.
    const int numBlocks = (int)(highest >> FNB_BLOCK_SHIFT) + 1;

    std::vector<uint8_t>& f = *out;
    // The header's room is reserved first and filled in last, when the offsets of all parts are
    // known.
    f.assign(FNB_HEADER_SIZE, 0);
    // Appends a zero-terminated string and returns where it starts. The header lies in front, so a
    // real offset is never 0, and 0 is free to mean no string.
    auto put = [&](const std::string& s) {
        size_t at = f.size();
        f.insert(f.end(), s.begin(), s.end());
        f.push_back(0);
        return (int32_t)at;
    };
    // Strings have any length, so zeros are added until the tables of 32-bit offsets start at a
    // multiple of four.
    auto align = [&] {
        while (f.size() % 4) f.push_back(0);
    };
    FnbHeader h{};
    h.typeface = src.typeface.empty() ? 0 : put(src.typeface);
    h.height = src.height;
    // A negative baseline means that the table gave none; the baseline then sits at the full
    // height.
    h.baseline = src.baseline >= 0 ? src.baseline : src.height;
    // Turns texels into texture coordinates: a sheet 256 wide gives 1/256, so x 64 lands at 0.25.
    // Without a sheet size the factor is 1.
    h.scalex = src.sheetWidth > 0 ? 1.0f / (float)src.sheetWidth : 1.0f;
    h.scaley = src.sheetHeight > 0 ? 1.0f / (float)src.sheetHeight : 1.0f;
    h.flags = src.channels ? FNB_FLAG_CHANNELS : 0;
    std::vector<int32_t> names;
    // The names are written first and their offsets collected, so that the offsets can then stand
    // in one unbroken table.
    for (const std::string& p : src.pages) names.push_back(put(p));
    align();
    h.pages = (int32_t)f.size();
    h.numPages = (int32_t)src.pages.size();
    for (int32_t o : names) {
        f.resize(f.size() + 4);
        Tool_PutBe32(f, f.size() - 4, (uint32_t)o);
    }
    h.chars = (int32_t)f.size();
    h.numChars = (int32_t)glyphs.size();
    for (const FnbSourceGlyph& g : glyphs) {
        // Page and channel share a byte, the page in the upper four bits: page 2 with channel 15
        // gives 47. The dump takes them apart again the same way.
        QVFontChar c{(uint16_t)g.code, (uint16_t)g.x,        (uint16_t)g.y,
                     (uint8_t)g.width, (uint8_t)g.height,    (int8_t)g.xoffset,
                     (int8_t)g.yoffset, (uint8_t)g.xadvance, (uint8_t)((g.page << 4) | g.channel)};
        f.resize(f.size() + FNB_CHAR_SIZE);
        FnbWriteChar(&f[f.size() - FNB_CHAR_SIZE], c);
    }
    h.mapping = (int32_t)f.size();
    h.numBlocks = numBlocks;
    // The new entries are zero, and blocks without glyphs keep that value. Such a block costs four
    // bytes instead of a full table.
    f.resize(f.size() + 4 * (size_t)numBlocks);
    for (int b = 0; b < numBlocks; b++) {
        bool used = false;
        for (const FnbSourceGlyph& g : glyphs) used |= (int)(g.code >> FNB_BLOCK_SHIFT) == b;
        if (!used) continue;
        size_t at = f.size();
        // The block's offset goes into the mapping table by position, not through a pointer,
        // because growing the vector may move its bytes.
        Tool_PutBe32(f, (size_t)h.mapping + 4 * b, (uint32_t)at);
        f.resize(at + FNB_BLOCK_BYTES);
        for (int k = 0; k < FNB_BLOCK_CHARS; k++) {
            auto it = index.find((uint32_t)(b * FNB_BLOCK_CHARS + k));
            // Inside a used block, codes without a glyph get the index of the question mark, so
            // every entry names an existing glyph.
            Tool_PutBe16(f, at + 2 * k, (uint16_t)(it != index.end() ? it->second : fallback));
        }
    }
    h.blockSize = FNB_BLOCK_CHARS;
    // Unless the table sets a limit, it is one past the highest code: a font that ends at 126 gets
    // 127.
    h.maxChar = src.maxChar >= 0 ? (uint32_t)src.maxChar : highest + 1;
    FnbWriteHeader(f.data(), h);
    return true;
}

bool Fnb_Dump(const std::vector<uint8_t>& file, const std::string& source, std::string* text, std::string* error) {
    FnbHeader h;
    // The check returns null when the file is good and the reason otherwise. It must stay ahead of
    // the loops below, which follow offsets and counts taken from the file.
    if (const char* why = FnbCheck(file.data(), file.size(), &h)) return *error = source + ": " + why, false;
    char line[256];
    std::string& t = *text;
    t.clear();
    const char* typeface = FnbString(file.data(), h.typeface);
    snprintf(line, sizeof line, "typeface %s\nheight %d\nbaseline %d\nscale %g %g\n", typeface ? typeface : "(none)",
             h.height, h.baseline, h.scalex, h.scaley);
    t += line;
    if (h.flags & FNB_FLAG_CHANNELS) t += "channels\n";
    // The listing is meant for reading, not for building from: lines such as "scale" and
    // "blockSize" are no directives of the table and Fnb_ParseTable would refuse them.
    snprintf(line, sizeof line, "maxChar %u\nblockSize %u\n", h.maxChar, h.blockSize);
    t += line;
    for (int i = 0; i < h.numPages; i++)
        t += std::string("page ") + FnbString(file.data(), (int32_t)ReadBE32(&file[(size_t)h.pages + 4 * i])) + "\n";
    for (int b = 0; b < h.numBlocks; b++) {
        int32_t o = (int32_t)ReadBE32(&file[(size_t)h.mapping + 4 * b]);
        // An offset of 0 marks a block without glyphs, which is left out of the listing.
        if (o > 0) {
            snprintf(line, sizeof line, "block %d U+%04X..U+%04X\n", b, b * FNB_BLOCK_CHARS,
                     b * FNB_BLOCK_CHARS + FNB_BLOCK_CHARS - 1);
            t += line;
        }
    }
    for (int i = 0; i < h.numChars; i++) {
        QVFontChar c = FnbReadChar(&file[(size_t)h.chars + FNB_CHAR_SIZE * i]);
        // The numbers after the code stand in the same order as on a table's glyph line, page and
        // channel last.
        snprintf(line, sizeof line, "glyph U+%04X %d %d %d %d %d %d %d %d %d\n", c.id, c.x, c.y, c.width, c.height,
                 c.xoffset, c.yoffset, c.xadvance, c.page_channel >> 4, c.page_channel & 15);
        t += line;
    }
    return true;
}

bool Fnt_ParseTable(const std::string& text, const std::string& name, FntSource* out, std::string* error) {
    *out = FntSource{};
    // A space of 0 is a valid width, so the value alone cannot tell whether the line was there.
    bool haveSpace = false;
    for (const TableLine& l : Lines(text)) {
        const std::vector<std::string>& w = l.words;
        const std::string& key = w[0];
        const size_t n = w.size();
        if (key == "height" && n == 2) {
            if (!Tool_ParseFloat(w[1].c_str(), 0.001, 4096, &out->height))
                return *error = At(name, l.number, "height not above 0"), false;
        } else if (key == "space" && n == 2) {
            if (!Tool_ParseFloat(w[1].c_str(), 0, 4096, &out->space))
                return *error = At(name, l.number, "space not 0..4096"), false;
            haveSpace = true;
        } else if (key == "charSpace" && n == 2) {
            if (!Tool_ParseFloat(w[1].c_str(), -4096, 4096, &out->charSpace))
                return *error = At(name, l.number, "charSpace not -4096..4096"), false;
        } else if (key == "char" && (n == 5 || n == 6)) {
            FntSourceChar c{};
            uint32_t code;
            // Marks a cell without a height of its own. Fnt_Build fills it in from the font's
            // height, which may be given further down the table.
            c.height = -1;
            if (!ParseCode(w[1], 255, &code)) return *error = At(name, l.number, "code not 0..255"), false;
            c.code = (int)code;
            if (!Int(w[2], 0, 65535, &c.x) || !Int(w[3], 0, 65535, &c.y) || !Int(w[4], 0, 65535, &c.width) ||
                (n == 6 && !Int(w[5], 0, 65535, &c.height)))
                return *error = At(name, l.number, "cell values not 0..65535"), false;
            out->chars.push_back(c);
        } else {
            return *error = At(name, l.number, "unknown or malformed directive \"" + key + "\""), false;
        }
    }
    if (out->height <= 0.0f) return *error = name + ": no height", false;
    if (!haveSpace) return *error = name + ": no space", false;
    return true;
}

bool Fnt_Build(const FntSource& src, std::vector<uint8_t>* out, std::string* error) {
    std::vector<uint8_t>& f = *out;
    // The character table has a fixed size with one entry per code. It starts out zeroed, so codes
    // without a cell stay marked as unused.
    f.assign(FNT_HEADER_SIZE + FNT_TABLE_BYTES, 0);
    FntHeader h{};
    h.nmbrOfChars = (int32_t)src.chars.size();
    h.charSpace = src.charSpace;
    h.sizeOfASpace = src.space;
    h.aspect = 1.0f;
    h.fontHeight = src.height;
    h.chars = FNT_HEADER_SIZE;
    FntWriteHeader(f.data(), h);
    // Without a sheet size the divisor is 1 and the coordinates stay in texels.
    const float sw = src.sheetWidth > 0 ? (float)src.sheetWidth : 1.0f;
    const float sh = src.sheetHeight > 0 ? (float)src.sheetHeight : 1.0f;
    std::vector<bool> seen(FNT_NUM_CHARS);
    for (const FntSourceChar& c : src.chars) {
        // The font's height may be a fraction, and cells are whole texels, so it is rounded: 23.5
        // gives 24 and 23.4 gives 23.
        const int height = c.height >= 0 ? c.height : (int)(src.height + 0.5f);
        // The code is used as an index straight away, so it must already lie in 0..255, as
        // Fnt_ParseTable makes sure.
        if (seen[(size_t)c.code]) return *error = "two cells for code " + std::to_string(c.code), false;
        seen[(size_t)c.code] = true;
        if (src.sheetWidth > 0 && (c.x + c.width > src.sheetWidth || c.y + height > src.sheetHeight))
            return *error = "cell of code " + std::to_string(c.code) + " outside the sheet", false;
        CharInfo ci{};
        // Corners are stored as fractions of the sheet: x 64 and width 16 on a sheet 256 wide give
        // 0.25 and 0.3125.
        ci.u1 = (float)c.x / sw;
        ci.v1 = (float)c.y / sh;
        ci.u2 = (float)(c.x + c.width) / sw;
        ci.v2 = (float)(c.y + height) / sh;
        // The width stays in texels, unlike the corners, because it also serves as the advance.
        ci.xMod = (float)c.width;
        ci.usedInThisFont = 1;
        // The entry's place follows from its code, so the order of the table's lines does not
        // matter.
        FntWriteChar(&f[FNT_HEADER_SIZE + (size_t)c.code * FNT_CHAR_SIZE], ci);
    }
    return true;
}

bool Fnt_Dump(const std::vector<uint8_t>& file, const std::string& source, std::string* text, std::string* error) {
    FntHeader h;
    // Must pass before the loop below, which reads the whole character table at the offset given
    // in the header.
    if (const char* why = FntCheck(file.data(), file.size(), &h)) return *error = source + ": " + why, false;
    char line[256];
    std::string& t = *text;
    snprintf(line, sizeof line, "height %g\nspace %g\ncharSpace %g\n", h.fontHeight, h.sizeOfASpace, h.charSpace);
    t = line;
    for (int c = 0; c < FNT_NUM_CHARS; c++) {
        CharInfo ci = FntReadChar(&file[(size_t)h.chars + FNT_CHAR_SIZE * c]);
        // Codes that this page lacks are skipped, so the listing shows just the characters it has.
        if (!ci.usedInThisFont) continue;
        snprintf(line, sizeof line, "char %d uv %g %g %g %g width %g\n", c, ci.u1, ci.v1, ci.u2, ci.v2, ci.xMod);
        t += line;
    }
    return true;
}

namespace {

// build SHEET.png TABLE.txt OUT | dump IN, for either form.
template <class Source>
int FontMain(const char* tool, int argc, char** argv, bool (*parse)(const std::string&, const std::string&, Source*, std::string*),
             bool (*build)(const Source&, std::vector<uint8_t>*, std::string*),
             bool (*dump)(const std::vector<uint8_t>&, const std::string&, std::string*, std::string*)) {
    // Both fonts share this path and differ in the three functions passed in. The exit code is 2
    // for a wrong call, 1 when a step fails and 0 on success; the output is written as the last
    // step, so a failed build leaves it alone.
    std::string error;
    if (argc == 2 && strcmp(argv[0], "dump") == 0) {
        std::vector<uint8_t> file;
        std::string text;
        if (!Tool_ReadFile(argv[1], &file, &error) || !dump(file, argv[1], &text, &error)) {
            fprintf(stderr, "qvtool %s: %s\n", tool, error.c_str());
            return 1;
        }
        fputs(text.c_str(), stdout);
        return 0;
    }
    if (argc != 4 || strcmp(argv[0], "build") != 0) {
        fprintf(stderr, "usage: qvtool %s build SHEET.png TABLE.txt OUT | dump IN\n", tool);
        return 2;
    }
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    if (!ImageImport_ReadPngFile(argv[1], ImageImportOptions(), &rgba, &width, &height, &error)) {
        fprintf(stderr, "qvtool %s: %s\n", tool, error.c_str());
        return 1;
    }
    std::string table;
    if (!Tool_ReadTextFile(argv[2], &table, &error)) {
        fprintf(stderr, "qvtool %s: %s\n", tool, error.c_str());
        return 1;
    }
    Source src;
    if (!parse(table, argv[2], &src, &error)) {
        fprintf(stderr, "qvtool %s: %s\n", tool, error.c_str());
        return 1;
    }
    // Set after parsing, because the parser resets the whole source first and would wipe the size.
    // The build needs it for its bounds test and for scaling to texture coordinates.
    src.sheetWidth = width;
    src.sheetHeight = height;
    std::vector<uint8_t> file;
    if (!build(src, &file, &error)) {
        fprintf(stderr, "qvtool %s: %s: %s\n", tool, argv[2], error.c_str());
        return 1;
    }
    if (!Tool_WriteFileAtomic(argv[3], file, &error)) {
        fprintf(stderr, "qvtool %s: %s\n", tool, error.c_str());
        return 1;
    }
    return 0;
}

std::string DirOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    // "a/b.txt" gives "a", "b.txt" gives "." and "/b.txt" gives "/", so a file name can be
    // appended in all three cases.
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// glyphs IN.glyphs.txt OUT.FNB: the font and, beside it, its own pages' textures.
int FnbGlyphs(const char* in, const char* outPath) {
    std::string error, text;
    const std::string outDir = DirOf(outPath);
    GlyphText glyphs;
    std::vector<uint8_t> file;
    // Includes are looked up beside the input file, while the textures below go beside the output
    // file.
    bool ok = Tool_ReadTextFile(in, &text, &error) && GlyphText_Parse(text, in, DirOf(in), &glyphs, &error);
    // Built before any texture is written, so a font that cannot be built leaves no files behind.
    // The build does not know the input's name, so it is added here.
    if (ok && !Fnb_Build(glyphs.font, &file, &error)) error = std::string(in) + ": " + error, ok = false;
    for (size_t i = 0; ok && i < glyphs.pages.size(); i++) {
        const GlyphTextPage& p = glyphs.pages[i];
        // Pages that came from an included file are named in the font, but their textures are left
        // for the font that draws them itself.
        if (!p.own) continue;
        TplSourceImage img;
        img.width = glyphs.font.sheetWidth;
        img.height = glyphs.font.sheetHeight;
        img.rgba = p.rgba;
        std::vector<uint8_t> tex;
        ok = Tex_Build(img, TexBuildOptions(), &tex, &error) &&
             Tool_WriteFileAtomic(outDir + "/" + p.material + ".tex", tex, &error);
    }
    // The font goes last and only if all textures were written, so a failure on the way leaves an
    // older font in place, though textures already written stay.
    if (ok) ok = Tool_WriteFileAtomic(outPath, file, &error);
    if (!ok) fprintf(stderr, "qvtool fnb: %s\n", error.c_str());
    return ok ? 0 : 1;
}

int FnbMain(int argc, char** argv) {
    // Handled before the shared path, which knows just build and dump and would answer "glyphs"
    // with its usage line.
    if (argc == 3 && strcmp(argv[0], "glyphs") == 0) return FnbGlyphs(argv[1], argv[2]);
    return FontMain<FnbSource>("fnb", argc, argv, Fnb_ParseTable, Fnb_Build, Fnb_Dump);
}
int FntMain(int argc, char** argv) { return FontMain<FntSource>("fnt", argc, argv, Fnt_ParseTable, Fnt_Build, Fnt_Dump); }

QVToolCommand sFnbCommand("fnb", "build SHEET.png TABLE.txt OUT.FNB | glyphs IN.glyphs.txt OUT.FNB | dump IN.FNB", FnbMain,
                          "  SHEET.png: the glyph sheet (page 0's image); its size gives the texel scale and every\n"
                          "          glyph cell must lie inside it.\n"
                          "  TABLE.txt: one directive a line: typeface NAME, height N (1..255), baseline N,\n"
                          "          channels, maxChar N, page MATERIAL (1 to 16, names under 32 bytes),\n"
                          "          glyph CODE X Y W H XOFF YOFF ADVANCE PAGE [CHANNEL]; CODE is decimal, 0xHEX,\n"
                          "          U+HEX or 'c', up to 0xFFFF; a glyph for \"?\" is required.\n"
                          "  OUT.FNB: a template font (big-endian).\n"
                          "  glyphs IN.glyphs.txt: a font drawn as rows of '#' and '.' (typeface, height, baseline,\n"
                          "          scale N, sheet W H, monospace N, page MATERIAL, include FILE, glyph CODE [YOFF\n"
                          "          [ADVANCE]] followed by its rows); also writes each of its pages' textures\n"
                          "          \"MATERIAL.tex\" beside OUT.FNB.\n"
                          "  dump IN.FNB: header, pages, mapped blocks and glyphs.\n");
QVToolCommand sFntCommand("fnt", "build SHEET.png TABLE.txt OUT.fnt | dump IN.fnt", FntMain,
                          "  SHEET.png: the page's glyph sheet; its size turns cells into texture coordinates.\n"
                          "  TABLE.txt: height N, space N, charSpace N, char CODE X Y W [H] (CODE 0..255, H defaults\n"
                          "          to the height; the width is also the advance).\n"
                          "  OUT.fnt: one page of a page font \"NAME<page>.fnt\" (big-endian).\n"
                          "  dump IN.fnt: header and the characters the page has.\n");

}  // namespace
