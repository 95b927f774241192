/*
 * Checks text measuring, wrapping, drawing and markup by comparing returned sizes and recorded
 * host draws with positions worked out from the test font. A test mounts font files made in
 * memory, draws or measures, then reads back glyph corners, colours and draw calls from the host
 * log. Plain drawing goes through the free functions, which take a tag sign as an ordinary glyph,
 * while the font's own methods read tags. The log accumulates, so it has to be cleared between
 * draws that are checked separately.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "qv/math/Matrix.h"
#include "qv/math/QVVector3.h"
#include "qv/render/MaterialFixture.h"
#include "qv/render/QVFont.h"
#include "support/TestFont.h"

namespace {

// Plain text and marked-up text over the test font (glyphs 10 wide, cells
// 10 by 16 drawn 2 below the line's top, line height 20 unless changed).
class FontTextTest : public MaterialFixture {
protected:
    // The orthographic view set here makes lines advance toward larger y. The perspective tests
    // replace it in their own bodies, and their signs turn round.
    void SetUp() override {
        MaterialFixture::SetUp();
        QVFont::InitModule();
        QVView_SetOrtho(nullptr);
    }
    // Fonts go before the module they were created under, and the base fixture comes last, the
    // reverse of SetUp.
    void TearDown() override {
        for (QVFont* f : fonts) f->Destroy();
        QVFont::DeinitModule();
        MaterialFixture::TearDown();
    }
    // All files are mounted together before any font is created, and the fonts are created in list
    // order. The first is returned, so the list must not be empty. Clearing the log at the end
    // leaves only the test's own draws to count.
    QVFont* Load(const std::vector<std::pair<std::string, FnbSource>>& list) {
        std::vector<RkvInputFile> files;
        for (auto& [name, src] : list) {
            RkvInputFile f;
            f.name = name + ".FNB";
            f.data = TestFontBytes(src);
            files.push_back(f);
        }
        Mount(files);
        for (auto& entry : list) fonts.push_back(QVFont::Create(entry.first.c_str()));
        GXHostClearLog();
        return fonts[0];
    }
    // The name "T" matters: Limits creates its font again under that name from the files mounted
    // here.
    QVFont* Load(const FnbSource& src = TestFontSource()) { return Load({{"T", src}}); }
    // Restarts the module with other limits and loads "T" again.
    QVFont* Limits(unsigned chars, unsigned runs, unsigned colours) {
        for (QVFont* f : fonts) f->Destroy();
        // Without this, TearDown would destroy the old pointers a second time. A font pointer
        // obtained before this call is dead afterwards, so callers must take the returned one.
        fonts.clear();
        QVFont::DeinitModule();
        // The limits are written while the module is down, so that the InitModule call below
        // starts with them.
        gQVDefaults.font.maxCharsPerString = chars;
        gQVDefaults.font.maxFontChanges = runs;
        gQVDefaults.font.maxColorChanges = colours;
        QVFont::InitModule();
        fonts.push_back(QVFont::Create("T"));
        GXHostClearLog();
        return fonts[0];
    }
    // Every font created by the fixture, owned here until TearDown or Limits destroys it.
    std::vector<QVFont*> fonts;
};

TEST_F(FontTextTest, WidthsSumTheAdvancesAndScaleWithTheSize) {
    QVFont* f = Load();
    EXPECT_EQ(QVFont_CalculateWidth(f, "ABC", 0.0f, 0.0f, 3, nullptr), 30.0f);
    // A size of 0 means the font's own line height of 20, so 40 doubles the 30 units of "ABC" to
    // 60.
    EXPECT_EQ(QVFont_CalculateWidth(f, "ABC", 40.0f, 0.0f, 3, nullptr), 60.0f);
    EXPECT_EQ(QVFont_CalculateWidth(f, "ABC", 0.0f, 0.0f, 2, nullptr), 20.0f) << "maxChars counts characters";
    float height = 0.0f;
    // With maxChars at -1 the whole string counts. The width is that of the widest line, "ABCD" at
    // 4 * 10, and the height is two lines of 20.
    EXPECT_EQ(QVFont_CalculateWidth(f, "AB\nABCD", 0.0f, 0.0f, -1, &height), 40.0f);
    EXPECT_EQ(height, 40.0f);
    // Tab stops every 100: from 130 to 200, from exactly 200 to 300.
    EXPECT_EQ(QVFont_CalculateWidth(f, "AAAAAAAAAAAAA\t", 0.0f, 0.0f, -1, nullptr), 200.0f);
    EXPECT_EQ(QVFont_CalculateWidth(f, "AAAAAAAAAAAAAAAAAAAA\t", 0.0f, 0.0f, -1, nullptr), 300.0f);
    // Wrapping at 65: "hello" then "world" on lines of their own.
    EXPECT_EQ(QVFont_CalculateWidth(f, "hello world", 0.0f, 65.0f, -1, &height), 50.0f);
    EXPECT_EQ(height, 40.0f);
    // One character wider than the wrap width keeps a line of its own.
    EXPECT_EQ(QVFont_CalculateWidth(f, "AB", 0.0f, 5.0f, -1, &height), 10.0f);
    EXPECT_EQ(height, 60.0f);
}

TEST_F(FontTextTest, WrapPointsBreakAfterTheLastSpaceThatFits) {
    QVFont* f = Load();
    // wrap is the index where the next line starts; lineEnd is the index just past the last
    // character that belongs to this line. In "ab  \ncd" the next line starts at 'c' (5), but the
    // line ends at 2, since trailing spaces and the newline are left out.
    struct Case {
        const char* text;
        float width;
        int wrap, lineEnd;
    } cases[] = {
        {"hello world", 65.0f, 6, 5},  // the first word, the space and one letter exceed 65
        {"hello world", 0.0f, 11, 11},
        {"abcdefgh", 35.0f, 3, 3},  // one word: the first character that does not fit
        {"abcdefgh", 5.0f, 1, 1},   // but at least 1
        {"ab  \ncd", 0.0f, 5, 2},
        {"", 10.0f, 0, 0},
    };
    for (const Case& c : cases) {
        // Starts at a value no case expects, so a call that leaves it unwritten fails even for the
        // empty string, whose line end is 0.
        int end = -1;
        EXPECT_EQ(QVFont_GetNextWrapPoint(f, c.text, c.width, 0.0f, &end), c.wrap) << c.text << " " << c.width;
        EXPECT_EQ(end, c.lineEnd) << c.text << " " << c.width;
    }
}

TEST_F(FontTextTest, PlainDrawingTreatsTheLessThanSignAsAGlyph) {
    QVFont* f = Load();
    float h = QVFont_DrawString(f, "A<B\nC", QVVector3(100, 50, 0), 0.0f, QVVector4::one, -1, Matrix::identity);
    EXPECT_EQ(h, 40.0f);
    std::vector<DrawnGlyph> g = DrawnGlyphs();
    ASSERT_EQ(DrawnText(), "A<BC");
    // The second glyph is one advance right of 100, and its top is 50 plus the cell's offset of 2.
    // 'C' returns to x 100 one line lower: 50 + 20 + 2 = 72. The newline yields no glyph, so 'C'
    // is g[3].
    EXPECT_FLOAT_EQ(g[1].x0, 110.0f);
    EXPECT_FLOAT_EQ(g[1].y0, 52.0f);
    EXPECT_FLOAT_EQ(g[3].x0, 100.0f);
    EXPECT_FLOAT_EQ(g[3].y0, 72.0f);
    EXPECT_EQ(GXHostDraws().size(), 1u);
    EXPECT_EQ(GXHostDraws().back().vertices.size(), 24u) << "six vertices a glyph in one strip";
    GXHostClearLog();
    // An empty string still reports one line height, though nothing is drawn.
    EXPECT_EQ(QVFont_DrawString(f, "", QVVector3(0, 0, 0), 0.0f, QVVector4::one, -1, Matrix::identity), 20.0f);
    EXPECT_TRUE(DrawnGlyphs().empty());
}

TEST_F(FontTextTest, PlainDrawingBindsEachPageKeyOnceInOrder) {
    FnbSource src = TestFontSource({"P0", "P1", "P2"});
    for (FnbSourceGlyph& g : src.glyphs)
        if (g.code == 'X' || g.code == 'Y') g.page = 2;
    QVFont* f = Load(src);
    int scanned = 0, next = 0;
    // Keys are whole page-and-channel bytes: page 0 and page 2, all channels.
    EXPECT_EQ(QVFont_GetNumRenderableChars(f, "AXBY", &scanned, 0, &next, -1), 0);
    EXPECT_EQ(next, 0x0F);
    EXPECT_EQ(QVFont_GetNumRenderableChars(f, "AXBY", &scanned, 0x0F, &next, -1), 2);
    EXPECT_EQ(scanned, 4);
    EXPECT_EQ(next, 0x2F);
    EXPECT_EQ(QVFont_GetNumRenderableChars(f, "AXBY", &scanned, -1, &next, -1), 0);
    QVFont_DrawString(f, "AXBY", QVVector3(0, 0, 0), 0.0f, QVVector4::one, -1, Matrix::identity);
    ASSERT_EQ(GXHostDraws().size(), 2u);
    EXPECT_EQ(GXHostDraws()[0].vertices.size(), 12u);
    // The order is by page, not by position in the string: 'A' and 'B' from page 0, then 'X' and
    // 'Y' from page 2.
    EXPECT_EQ(DrawnText(), "ABXY");
    EXPECT_FLOAT_EQ(DrawnGlyphs()[3].x0, 30.0f) << "glyphs of other pages still advance the pen";
}

TEST_F(FontTextTest, PerspectiveViewsMoveDownByANegativeAdvance) {
    QVFont* f = Load();
    QVView_SetProjection(1.0f, 1.0f, 1000.0f);
    EXPECT_EQ(QVFont_DrawString(f, "A\nB", QVVector3(0, 0, 0), 0.0f, QVVector4::one, -1, Matrix::identity), -40.0f);
}

// ---- marked-up text ----

TEST_F(FontTextTest, ColourTagsColourTheirWordAndTakeNoWidth) {
    QVFont* f = Load();
    f->DrawString2dSimple("a <COLOUR=1,0,0,1>red</COLOUR> b", 100, 100, 0x80808080u, 1.0f, FONTJUSTIFY_TOP_LEFT);
    std::vector<DrawnGlyph> g = DrawnGlyphs();
    ASSERT_EQ(DrawnText(), "aredb");
    // Spaces produce no glyph, so indices 1 to 3 are the letters of "red". The tag's 1.0 arrives
    // as 128, the same level as a 0x80 channel of the string's colour.
    for (int i = 1; i <= 3; i++) {
        EXPECT_EQ(g[i].colour.r, 128) << i;
        EXPECT_EQ(g[i].colour.g, 0) << i;
    }
    EXPECT_EQ(g[4].colour.g, 128) << "the rest keeps the string's colour";
    EXPECT_FLOAT_EQ(g[4].x0, 160.0f) << "as if the text were \"a red b\"";
}

TEST_F(FontTextTest, DoubledSignsEscapeAndUnclosedTagsDrawNothing) {
    QVFont* f = Load();
    struct Case {
        const char* text;
        const char* drawn;
    } cases[] = {
        {"a<<b", "a<b"},
        {"a>>b", "a>b"},
        {"a<b", "ab"},
        {"a<unknown>b", "ab"},
        {"</FONT>ab", "ab"},  // an unmatched end of font changes nothing
        {"a<FONT=Missing:0>bc</FONT>d", "ad"},  // an unloaded font draws nothing
        {"x\\\\y", "x\\y"},
    };
    for (const Case& c : cases) {
        // DrawnText reads the whole log, so text from the previous case would otherwise be
        // included.
        GXHostClearLog();
        f->DrawString2dSimple(c.text, 0, 0, 0x80808080u, 1.0f, FONTJUSTIFY_TOP_LEFT);
        EXPECT_EQ(DrawnText(), c.drawn) << c.text;
    }
}

TEST_F(FontTextTest, FontTagsSwitchFontsAndEachPageIsBoundOnce) {
    FnbSource two = TestFontSource({"P0", "P1"}, "X");
    QVFont* f = Load({{"Main", two}, {"Other", TestFontSource({"O0"})}});
    // Static because the capture callback is a lambda without captures and can reach no local
    // variable. It outlives the test body, hence the clear before use.
    static std::vector<std::pair<int, int>> calls;  // (page, quads)
    calls.clear();
    auto capture = [](TextCharStrip** chars, int n, const Matrix&) { calls.push_back({chars[0]->pPage->page, n}); };
    Matrix m = Matrix::identity;
    f->DrawString("AAXAA<FONT=Other:0>BB</FONT>A", 0.0f, 100.0f, &m, 0, 0x80808080u, 1.0f, 1.0f, capture, true);
    // Main page 0 (5 quads: A A A A and the last A), Main page 1 (X), Other page 0 (B B).
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0], std::make_pair(0, 5));
    EXPECT_EQ(calls[1], std::make_pair(1, 1));
    // This page 0 belongs to the other font: a page number alone doesn't identify a page, and the
    // same number in two fonts gives two calls.
    EXPECT_EQ(calls[2], std::make_pair(0, 2));
}

TEST_F(FontTextTest, ShrinkingFitsThreeLinesIntoTheBox) {
    FnbSource src = TestFontSource();
    src.height = 30;
    QVFont* f = Load(src);
    TextLineData out;
    // One scan of the text serves all three builds below, which use the same string.
    f->ScanRuns("A\nB\nC");
    f->BuildLines("A\nB\nC", 0.0f, 80.0f, &out, 1.0f, 1.0f, true);
    EXPECT_EQ(out.nmbrOfLines, 3);
    // Each pass multiplies the scale by 0.9. Three lines of 30 need 90, then 81, both over 80; the
    // second reduction gives 72.9, which fits.
    EXPECT_FLOAT_EQ(out.fontScale, 0.9f * 0.9f);
    EXPECT_FLOAT_EQ(out.totalHeight, 3 * 30 * 0.9f * 0.9f);
    // Without shrinking, building stops at the line that overflows (kept).
    f->BuildLines("A\nB\nC", 0.0f, 80.0f, &out, 1.0f, 1.0f, false);
    EXPECT_EQ(out.nmbrOfLines, 3);
    EXPECT_EQ(out.fontScale, 1.0f);
    // A height of 0 or less is no limit: nothing shrinks.
    f->BuildLines("A\nB\nC", 0.0f, 0.0f, &out, 1.0f, 1.0f, true);
    EXPECT_EQ(out.fontScale, 1.0f);
    EXPECT_EQ(out.nmbrOfLines, 3);
}

TEST_F(FontTextTest, AWordWiderThanTheBoxShrinksOrIsDropped) {
    QVFont* f = Load();
    TextLineData out;
    const char* word = "ABCDEFGHIJKLMNO";  // 150 wide
    f->ScanRuns(word);
    f->BuildLines(word, 100.0f, 100.0f, &out, 1.0f, 1.0f, true);
    EXPECT_EQ(out.nmbrOfLines, 1);
    // Four reductions by 0.9: after three the word is still 109.35 wide, after four it is 98.4 and
    // fits into 100.
    EXPECT_NEAR(out.fontScale, 0.6561f, 1e-5f);
    f->BuildLines(word, 100.0f, 100.0f, &out, 1.0f, 1.0f, false);
    EXPECT_EQ(out.nmbrOfLines, 0);
    // A width nothing fits: shrinking gives up after a bounded number of passes.
    f->BuildLines(word, 0.001f, 100.0f, &out, 1.0f, 1.0f, true);
    EXPECT_EQ(out.nmbrOfLines, 0);
    EXPECT_GT(out.fontScale, 0.0f);
    GXHostClearLog();
    Matrix m = Matrix::identity;
    f->DrawString(word, 100.0f, 100.0f, &m, 0, 0x80808080u, 1.0f, 1.0f, false);
    EXPECT_TRUE(DrawnGlyphs().empty());
}

TEST_F(FontTextTest, TheTwelveJustificationsPlaceTheBlockAndTheLines) {
    QVFont* f = Load();
    // "A B" (30 wide, one line of 20) in a box of 100 by 100 around the origin.
    const float left[4] = {-50.0f, -15.0f, 20.0f, -50.0f};
    // j % 4 picks the column (left, centre, right, full) and j / 4 the row (top, middle, bottom).
    // Centred, the block starts at minus half its size, -15 and -10; at the far edge it starts at
    // 50 - 30 = 20 and 50 - 20 = 30.
    const float top[3] = {-50.0f, -10.0f, 30.0f};
    for (int j = 0; j < FONTJUSTIFY_NMBR_OF_JUSTIFICATIONS; j++) {
        GXHostClearLog();
        Matrix m = Matrix::identity;
        EXPECT_EQ(f->DrawString("A B", 100.0f, 100.0f, &m, j, 0x80808080u, 1.0f, 1.0f, true), 20.0f);
        std::vector<DrawnGlyph> g = DrawnGlyphs();
        ASSERT_EQ(g.size(), 2u) << j;
        EXPECT_FLOAT_EQ(g[0].x0, left[j % 4]) << j;
        EXPECT_FLOAT_EQ(g[0].y0, top[j / 4] + 2.0f) << j;
        // Full justification gives the space all the room left: B ends at the box's edge.
        EXPECT_FLOAT_EQ(g[1].x0, j % 4 == 3 ? 40.0f : left[j % 4] + 20.0f) << j;
    }
}

TEST_F(FontTextTest, TwoDimensionalPlacements) {
    QVFont* f = Load();
    f->DrawString2dSimple("AB", 600, 20, 0x80808080u, 1.0f, FONTJUSTIFY_TOP_RIGHT);
    std::vector<DrawnGlyph> g = DrawnGlyphs();
    ASSERT_EQ(g.size(), 2u);
    EXPECT_FLOAT_EQ(g[1].x0 + 10.0f, 600.0f);
    EXPECT_FLOAT_EQ(g[0].y0, 22.0f);
    GXHostClearLog();
    f->DrawString2dSimple("AB", 100, 300, 0x80808080u, 1.0f, FONTJUSTIFY_BOTTOM_LEFT);
    // The line is 20 high, so its top is at 280, and the cell is drawn 2 below that.
    EXPECT_FLOAT_EQ(DrawnGlyphs()[0].y0, 282.0f) << "the line's bottom at y";
    GXHostClearLog();
    EXPECT_EQ(f->DrawString2dWrapped("AAAA BBBB", 320, 256, 60, 100, 1.0f, FONTJUSTIFY_TOP_LEFT, 0x80808080u), 40.0f);
    g = DrawnGlyphs();
    ASSERT_EQ(g.size(), 8u);
    // Here the point is the centre of the 60 by 100 box: its left edge is 320 - 30 = 290 and its
    // top 256 - 50 = 206, so the second line's glyphs start at 206 + 20 + 2 = 228. DrawWrappedText
    // below takes the box's top left corner instead, giving 60 + 20 + 2 = 82.
    EXPECT_FLOAT_EQ(g[4].x0, 290.0f);
    EXPECT_FLOAT_EQ(g[4].y0, 228.0f);
    GXHostClearLog();
    EXPECT_EQ(f->DrawWrappedText("AAAA BBBB", 50, 60, 60, 100, 1.0f, FONTJUSTIFY_TOP_LEFT, 0x80808080u), 40.0f);
    g = DrawnGlyphs();
    ASSERT_EQ(g.size(), 8u);
    EXPECT_FLOAT_EQ(g[4].x0, 50.0f);
    EXPECT_FLOAT_EQ(g[4].y0, 82.0f);
}

TEST_F(FontTextTest, PerspectiveTextStartsAtTheTopOfTheBox) {
    QVFont* f = Load();
    QVView_SetProjection(1.0f, 1.0f, 1000.0f);
    static std::vector<float> ys;
    ys.clear();
    auto capture = [](TextCharStrip** chars, int n, const Matrix&) {
        // Two values per glyph, the y of two corners 16 apart. With y pointing up the box's top is
        // at +50, so 'A' spans 52 to 68 and 'B' starts 20 lower at 32.
        for (int i = 0; i < n; i++) ys.push_back(chars[i]->verts[0].pos[1]), ys.push_back(chars[i]->verts[2].pos[1]);
    };
    Matrix m = Matrix::identity;
    f->DrawString("A\nB", 100.0f, 100.0f, &m, 0, 0x80808080u, 1.0f, 1.0f, capture, true);
    ASSERT_EQ(ys.size(), 4u);
    EXPECT_FLOAT_EQ(ys[0], 52.0f);
    EXPECT_FLOAT_EQ(ys[1], 68.0f) << "quads extend toward +y";
    EXPECT_FLOAT_EQ(ys[2], 32.0f) << "the next line lies lower";
}

TEST_F(FontTextTest, TablesStopAtTheirLimits) {
    // This load mounts the file for "T"; Limits then destroys the font and replaces the pointer.
    QVFont* f = Load();
    f = Limits(8, 2, 1);
    f->DrawString2dSimple("ABCDEFGHIJ", 0, 0, 0x80808080u, 1.0f, 0);
    EXPECT_EQ(DrawnText(), "ABCDEFG") << "the text is cut at maxCharsPerString - 1 bytes";
    f = Limits(64, 2, 1);
    f->DrawString2dSimple("A<P0>B<P0>C<P0>D", 0, 0, 0x80808080u, 1.0f, 0);
    EXPECT_EQ(DrawnText(), "ABCD") << "past the run table the last run goes on";
    GXHostClearLog();
    f->DrawString2dSimple("A<COLOUR=1,0,0,1>D</COLOUR><COLOUR=0,1,0,1>E</COLOUR>", 0, 0, 0x80808080u, 1.0f, 0);
    std::vector<DrawnGlyph> g = DrawnGlyphs();
    ASSERT_EQ(DrawnText(), "ADE");
    EXPECT_EQ(g[1].colour.g, 0) << "the first range";
    EXPECT_EQ(g[2].colour.g, 128) << "past the range table: the string's colour";
    // Lines stop at 30.
    f = Limits(512, 20, 12);
    std::string many;
    // Forty lines take 80 bytes and 800 units of height, well inside the 512 characters and the
    // box of 10000, so only the line limit can cut the text.
    for (int i = 0; i < 40; i++) many += "A\n";
    GXHostClearLog();
    Matrix m = Matrix::identity;
    f->DrawString(many.c_str(), 0.0f, 10000.0f, &m, 0, 0x80808080u, 1.0f, 1.0f, false);
    EXPECT_EQ(DrawnGlyphs().size(), 30u);
}

}  // namespace
