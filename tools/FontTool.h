#pragma once
// Building and describing the two font files (see qv/render/FontFormat.h):
// template fonts ".FNB" and page fonts ".fnt", each from a PNG glyph sheet
// (its size gives the texture scale; every glyph cell must lie inside it) and
// a text table.
//
// ".FNB" table, one directive a line ("//" starts a comment):
//   typeface NAME            the typeface name (default: none)
//   height N                 line height in texels (required, 1..255)
//   baseline N               baseline in texels (default: the height)
//   channels                 glyphs share pages by colour channel
//   maxChar N                code points from N up have no glyph (default: the
//                            highest code point + 1)
//   page MATERIAL            a page material, in page order (1 to 16)
//   glyph CODE X Y W H XOFF YOFF ADVANCE PAGE [CHANNEL]
//                            CODE: decimal, 0xHEX, U+HEX or 'c' (one ASCII
//                            character); W, H, ADVANCE 0..255; XOFF, YOFF
//                            -128..127; CHANNEL 1, 2, 4, 8 or 15 (default 15)
// Code points go up to 0xFFFF; a font needs a glyph for "?" (63), which every
// code point of a mapped block without a glyph of its own is given.
//
// ".fnt" table:
//   height N                 line height (required, > 0)
//   space N                  advance of a space (required)
//   charSpace N              extra advance after every glyph (default 0)
//   char CODE X Y W [H]      a glyph cell (H defaults to the height); its
//                            width is also its advance; CODE 0..255
#include <cstdint>
#include <string>
#include <vector>

struct FnbSourceGlyph {
    uint32_t code;
    int x, y, width, height, xoffset, yoffset, xadvance, page, channel;
};

struct FnbSource {
    std::string typeface;
    int height = 0;
    int baseline = -1;
    bool channels = false;
    int64_t maxChar = -1;
    std::vector<std::string> pages;
    std::vector<FnbSourceGlyph> glyphs;
    int sheetWidth = 0, sheetHeight = 0;
};

struct FntSourceChar {
    int code;
    int x, y, width, height;
};

struct FntSource {
    float height = 0.0f;
    float space = 0.0f;
    float charSpace = 0.0f;
    std::vector<FntSourceChar> chars;
    int sheetWidth = 0, sheetHeight = 0;
};

// Parse a table; false with "NAME:LINE: why" in *error.
bool Fnb_ParseTable(const std::string& text, const std::string& name, FnbSource* out, std::string* error);
bool Fnt_ParseTable(const std::string& text, const std::string& name, FntSource* out, std::string* error);
// Lay out a file; false with *error for a source the format cannot hold.
bool Fnb_Build(const FnbSource& source, std::vector<uint8_t>* out, std::string* error);
bool Fnt_Build(const FntSource& source, std::vector<uint8_t>* out, std::string* error);
// A readable description; false with a message naming `source` for a damaged file.
bool Fnb_Dump(const std::vector<uint8_t>& file, const std::string& source, std::string* text, std::string* error);
bool Fnt_Dump(const std::vector<uint8_t>& file, const std::string& source, std::string* text, std::string* error);
