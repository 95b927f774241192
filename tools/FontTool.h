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
//
// Glyph text ("<Name>.glyphs.txt"): a template font drawn as pixel art, one
// directive a line ("//" starts a comment), each glyph followed by its rows:
//   typeface NAME            the typeface name (default: none)
//   height N                 line height in texels (required, 1..255)
//   baseline N               baseline in texels (default: the height)
//   scale N                  texels per pixel of the rows (1..8, default 1)
//   sheet W H                size of every page texture in texels (required,
//                            powers of two, 8..1024)
//   monospace N              every glyph advances N pixels (default: each
//                            glyph's own advance)
//   channels                 the font is marked as sharing its pages by colour
//                            channel; drawn glyphs take all four channels (15)
//   page MATERIAL            starts a page (1 to 16): the glyphs that follow
//                            go on it; its texture "MATERIAL.tex" is written
//                            beside the font, white, the rows giving alpha
//   include FILE             the directives of another glyph text (beside this
//                            one) as if written here; its pages are used but
//                            their textures are not written again
//   glyph CODE [YOFF [ADVANCE]]
//                            CODE as in a table; YOFF: pixels from the line's
//                            top to the first row (default 0); ADVANCE in
//                            pixels (default the glyph's width + 1)
//   #..#.                    a row of the last glyph: '#' set, '.' clear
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

// A glyph text read into a font source and its pages' images.
struct GlyphTextPage {
    std::string material;
    bool own = true;            // declared in the file itself (not included)
    std::vector<uint8_t> rgba;  // sheetWidth * sheetHeight * 4
};
struct GlyphText {
    FnbSource font;
    std::vector<GlyphTextPage> pages;
};
// Parses a glyph text and lays its glyphs out on the pages; `dir` is where
// included files are read from. False with "NAME:LINE: why" in *error.
bool GlyphText_Parse(const std::string& text, const std::string& name, const std::string& dir, GlyphText* out,
                     std::string* error);
