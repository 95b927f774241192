/*
 * Tests the text form of bitmap fonts: parsing glyphs drawn with '#' and '.', laying them out on
 * texture pages, and building the binary font from the result. The parser fills a GlyphText, whose
 * font part goes to the builder and whose pages hold the pixels; the built bytes then go through
 * the format's own check. Other tests cover the messages for bad texts and the rules for including
 * one text in another.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "FontTool.h"
#include "ToolUtil.h"
#include "qv/render/FontFormat.h"
#include "support/TempFolders.h"

namespace {

// Two pages, so that page numbers and page contents can be told apart. The first number after a
// glyph is its vertical offset and the second its advance, both in unscaled pixels. The space has
// no rows, so its advance must be given.
const char* kTwoPages = R"(typeface Tiny
height 12
scale 2
sheet 32 16
page Tiny_0
glyph '?' 1   // three wide, two high
#.#
.#.
glyph U+0020 0 2
page Tiny_1
glyph U+00E9
##
)";

// The alpha of one texel: four bytes per texel, row after row, alpha last. The width is the
// sheet's width in texels, not the glyph's.
uint8_t Alpha(const GlyphTextPage& p, int width, int x, int y) { return p.rgba[((size_t)y * width + x) * 4 + 3]; }

TEST(FontGlyphText, GlyphsAreScaledAndLaidOutOnTheirPages) {
    GlyphText g;
    std::string error;
    ASSERT_TRUE(GlyphText_Parse(kTwoPages, "t.glyphs.txt", ".", &g, &error)) << error;
    ASSERT_EQ(g.pages.size(), 2u);
    ASSERT_EQ(g.font.glyphs.size(), 3u);
    // Everything is doubled by "scale 2": three by two pixels become 6 by 4 texels and the offset
    // 1 becomes 2. The cell starts at 1 and is 6 wide, so with one free texel the next starts at
    // 8.
    const FnbSourceGlyph& q = g.font.glyphs[0];
    // code, x, y, w, h, xoff, yoff, advance, page: cells start a texel in.
    EXPECT_EQ(q.code, (uint32_t)'?');
    EXPECT_EQ(q.x, 1);
    EXPECT_EQ(q.y, 1);
    EXPECT_EQ(q.width, 6);
    EXPECT_EQ(q.height, 4);
    EXPECT_EQ(q.yoffset, 2);
    EXPECT_EQ(q.xadvance, 8) << "width + 1 pixels, scaled";
    const FnbSourceGlyph& space = g.font.glyphs[1];
    EXPECT_EQ(space.x, 8) << "the next cell a texel after";
    EXPECT_EQ(space.width, 0);
    EXPECT_EQ(space.xadvance, 4);
    EXPECT_EQ(g.font.glyphs[2].page, 1);
    // '#' pixels are opaque white blocks of scale by scale texels.
    const GlyphTextPage& p0 = g.pages[0];
    // The first pixel covers texels 1 and 2 in both directions. The '.' beside it starts at x 3
    // and is clear; the '#' below that one starts at (3, 3).
    EXPECT_EQ(Alpha(p0, 32, 1, 1), 255);
    EXPECT_EQ(Alpha(p0, 32, 2, 2), 255);
    EXPECT_EQ(Alpha(p0, 32, 3, 1), 0);
    EXPECT_EQ(Alpha(p0, 32, 3, 3), 255);
    EXPECT_EQ(p0.rgba[0], 255) << "clear texels are white too";
    std::vector<uint8_t> file;
    ASSERT_TRUE(Fnb_Build(g.font, &file, &error)) << error;
    FnbHeader h;
    EXPECT_EQ(FnbCheck(file.data(), file.size(), &h), nullptr);
    EXPECT_EQ(h.numPages, 2);
}

TEST(FontGlyphText, BadTextsNameTheLine) {
    const std::string head = "height 10\nsheet 16 16\npage P\n";
    struct Case {
        std::string text, message;
    } cases[] = {
        {"height 10\nsheet 16 16\n#.#\n", "t:3: a row that follows no glyph"},
        {"height 10\nsheet 16 16\nglyph 'A'\n", "t:3: a glyph before any page"},
        {head + "glyph 'A'\n#\nscale 2\n#\n", "t:7: a row that follows no glyph"},
        {"height 10\nsheet 24 16\n", "t:2: sheet not two powers of two 8..1024"},
        {head + "glyph 'A'\n################\n", "t: glyph 65 does not fit on page \"P\""},
        {head + "glyph 0x10000\n", "t:4: code point not 0..0xFFFF"},
        {head + "bold\n", "t:4: unknown or malformed directive \"bold\""},
        {head + "channels 2\n", "t:4: unknown or malformed directive \"channels\""},
        {"sheet 16 16\npage P\n", "t: no height"},
        {head + "include missing.glyphs.txt\n", "missing.glyphs.txt"},
    };
    for (const Case& c : cases) {
        GlyphText g;
        std::string error;
        EXPECT_FALSE(GlyphText_Parse(c.text, "t", "/nonexistent", &g, &error)) << c.text;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

TEST(FontGlyphText, IncludedPagesAreSharedAndLaterLinesOverride) {
    TempFolder dir("glyphs");
    std::string error;
    ASSERT_TRUE(Tool_WriteFileAtomic(dir.Path() + "/base.glyphs.txt", kTwoPages, strlen(kTwoPages), &error)) << error;
    GlyphText g;
    // The scale of 2 comes from the included file and still applies here: "monospace 5" gives
    // every glyph an advance of 10, in place of the 8 and 4 it had there.
    ASSERT_TRUE(GlyphText_Parse("include base.glyphs.txt\ntypeface Mono\nmonospace 5\nchannels\n", "mono", dir.Path(), &g,
                                &error))
        << error;
    EXPECT_EQ(g.font.typeface, "Mono");
    ASSERT_EQ(g.pages.size(), 2u);
    EXPECT_FALSE(g.pages[0].own) << "the included file writes its own textures";
    for (const FnbSourceGlyph& glyph : g.font.glyphs) {
        EXPECT_EQ(glyph.xadvance, 10);
        EXPECT_EQ(glyph.channel, 15) << "a glyph of a channel font takes every channel";
    }
    // "channels" marks the built font as sharing its pages by colour channel.
    std::vector<uint8_t> file;
    ASSERT_TRUE(Fnb_Build(g.font, &file, &error)) << error;
    FnbHeader h;
    ASSERT_EQ(FnbCheck(file.data(), file.size(), &h), nullptr);
    EXPECT_TRUE(h.flags & FNB_FLAG_CHANNELS);
    // The dump writes the flag as the same "channels" line that the parser reads.
    std::string text;
    ASSERT_TRUE(Fnb_Dump(file, "mono.FNB", &text, &error)) << error;
    EXPECT_NE(text.find("\nchannels\n"), std::string::npos) << text;
}

}  // namespace
