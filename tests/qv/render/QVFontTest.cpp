/*
 * Checks how fonts are loaded by name, shared, measured and drawn. A font comes either from one
 * .FNB template or from a run of numbered .fnt page files, and the tests write both kinds in
 * memory, mount them and call QVFont::Create. Fonts are counted, so each successful Create is
 * paired with a Destroy. Damaged files are made by spoiling good ones; Create still returns an
 * object for them, but with no template and no pages.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "qv/math/Matrix.h"
#include "qv/math/QVVector3.h"
#include "qv/render/MaterialFixture.h"
#include "qv/render/QVFont.h"
#include "support/TestFont.h"

namespace {

class QVFontTest : public MaterialFixture {
protected:
    void SetUp() override {
        MaterialFixture::SetUp();
        QVFont::InitModule();
    }
    // The fonts go first, because they hold materials that belong to the layer below.
    void TearDown() override {
        QVFont::DeinitModule();
        MaterialFixture::TearDown();
    }
    // Mounts template fonts by name (and any other files).
    void MountFonts(const std::vector<std::pair<std::string, FnbSource>>& fonts, std::vector<RkvInputFile> more = {}) {
        for (auto& [name, src] : fonts) {
            RkvInputFile f;
            f.name = name + ".FNB";
            f.data = TestFontBytes(src);
            // A failed ASSERT leaves just this helper, not the test that called it, so the test
            // goes on with nothing mounted.
            ASSERT_FALSE(f.data.empty());
            more.push_back(f);
        }
        Mount(more);
    }
    // Builds one page file holding 'A', 12 wide, and 'B', 14 wide. Any other character is missing
    // from it and so tests the fallback.
    static RkvInputFile Page(const std::string& file, float space, float charSpace = 0.0f) {
        FntSource s;
        s.height = 24;
        s.space = space;
        s.charSpace = charSpace;
        s.sheetWidth = 256;
        s.sheetHeight = 256;
        s.chars.push_back({'A', 0, 0, 12, -1});
        s.chars.push_back({'B', 16, 0, 14, -1});
        RkvInputFile f;
        f.name = file;
        std::string error;
        EXPECT_TRUE(Fnt_Build(s, &f.data, &error)) << error;
        return f;
    }
};

// A well-formed sequence joins the low bits of its bytes: C3 A9 gives 3 * 64 + 0x29 = 0xE9, and E2
// 82 AC gives 0x2000 + 0x80 + 0x2C = 0x20AC. Stray bytes, cut sequences and four-byte forms yield
// their first byte with length 1, so a loop over the text always moves on and does not step over
// the end.
TEST(FontUTF8, DecodesOneToThreeByteFormsAndTakesAnythingElseAlone) {
    struct Case {
        const char* bytes;
        int code, length;
    } cases[] = {
        {"A", 'A', 1},
        {"\xC3\xA9", 0xE9, 2},
        {"\xE2\x82\xAC", 0x20AC, 3},
        {"\x80", 0x80, 1},
        {"\xF0\x9F\x98\x80", 0xF0, 1},
        {"\xC3", 0xC3, 1},      // cut short by the end of the text
        {"\xE2\x82", 0xE2, 1},  // likewise
    };
    for (const Case& c : cases) {
        int length = 0;
        EXPECT_EQ(Font_GetUTF8Char(c.bytes, length), c.code) << c.bytes;
        EXPECT_EQ(length, c.length) << c.bytes;
    }
    // The four-byte form steps as four single bytes.
    const char* s = "\xF0\x9F\x98\x80";
    int steps = 0;
    for (const char* p = s; *p; p = Font_NextChar(p)) steps++;
    EXPECT_EQ(steps, 4);
}

TEST_F(QVFontTest, FontsAreSharedByNameIgnoringCaseAndFreedAtTheLastDestroy) {
    MountFonts({{"Font_Arial", TestFontSource()}});
    QVFont* a = QVFont::Create("Font_Arial");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(a->pTemplate, nullptr);
    EXPECT_EQ(QVFont::Create("font_arial"), a);
    // The second Create added a reference instead of loading again, so the font must survive the
    // first Destroy below and go with the second.
    EXPECT_EQ(a->referenceCount, 2);
    EXPECT_EQ(a->GetHeight(), 20.0f);
    EXPECT_STREQ(a->pTemplate->GetTypeface(), "Test");
    QVMaterial* page = a->pTemplate->ppPages[0];
    ASSERT_NE(page, nullptr);
    // A template font sets these on its page material itself. Clamping keeps glyphs at the sheet's
    // border from picking up texels of the opposite edge.
    EXPECT_EQ(QVMaterial_GetParameter(page, QVMP_ClampU), 1);
    EXPECT_EQ(QVMaterial_GetParameter(page, QVMP_ClampV), 1);
    EXPECT_EQ(QVMaterial_GetParameter(page, QVMP_CullMode), 0);
    EXPECT_EQ(QVMaterial_GetParameter(page, QVMP_BlendMode), 3);
    EXPECT_EQ(page->pParams->materialType, 3);
    a->Destroy();
    EXPECT_EQ(QVFont::Find("FONT_ARIAL"), a);
    a->Destroy();
    EXPECT_EQ(QVFont::Find("Font_Arial"), nullptr);
}

TEST_F(QVFontTest, GlyphLookupFallsBackToTheQuestionMark) {
    FnbSource src = TestFontSource();
    // 120 is the code of 'x', so 'z' at 122 falls outside although it may have a glyph.
    src.maxChar = 120;
    MountFonts({{"F", src}});
    QVFont* f = QVFont::Create("F");
    ASSERT_NE(f, nullptr);
    const QVFontTemplate* t = f->pTemplate;
    const uint8_t* question = t->FindGlyph('?');
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(FnbReadChar(question).id, '?');
    EXPECT_EQ(FnbReadChar(t->FindGlyph('A')).id, 'A');
    // A block covers 512 codes: 0x20AC is 8364, and 8364 / 512 gives block 16. 0xFFFF would lie in
    // block 127.
    EXPECT_EQ(t->FindGlyph(0x20AC), question) << "block 16 is not in the file";
    EXPECT_EQ(t->FindGlyph(0xFFFF), question) << "a block past numBlocks";
    EXPECT_EQ(t->FindGlyph('z'), question) << "at or above maxChar";
    EXPECT_EQ(f->GetAdvance(0, 'A'), 10.0f);
    f->Destroy();
}

TEST_F(QVFontTest, AFontWithoutBlockZeroHasNoGlyphsAndDrawsNothing) {
    std::vector<uint8_t> bytes = TestFontBytes(TestFontSource());
    FnbHeader h;
    ASSERT_EQ(FnbCheck(bytes.data(), bytes.size(), &h), nullptr);
    // A zero in the first mapping entry takes block 0 away. Both 'A' and the fallback '?' lie in
    // that block, so the lookup has nothing left to return and gives null; measuring and drawing
    // must cope with it.
    WriteBE32(&bytes[(size_t)h.mapping], 0);
    RkvInputFile file;
    file.name = "Blockless.FNB";
    file.data = bytes;
    Mount({file});
    QVFont* f = QVFont::Create("Blockless");
    ASSERT_NE(f->pTemplate, nullptr);
    EXPECT_EQ(f->pTemplate->FindGlyph('A'), nullptr);
    EXPECT_EQ(QVFont_CalculateWidth(f, "AB", 0.0f, 0.0f, 2, nullptr), 0.0f);
    GXHostClearLog();
    QVFont_DrawString(f, "AB", QVVector3(0, 0, 0), 0.0f, QVVector4::one, -1, Matrix::identity);
    f->DrawString2dSimple("AB", 10, 10, 0x80808080u, 1.0f, 0);
    EXPECT_TRUE(DrawnGlyphs().empty());
    f->Destroy();
}

TEST_F(QVFontTest, PageFontsCountPagesToTheFirstGapAndShareTheFirstSpace) {
    // Page 2 is missing, so counting stops at two pages and Pg3 is not reached. Page 1 asks for a
    // space of 99 but takes the 7 of page 0.
    Mount({Page("Pg0.fnt", 7.0f, 1.0f), Page("Pg1.fnt", 99.0f), Page("Pg3.fnt", 5.0f)});
    QVFont* f = QVFont::Create("Pg");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->pTemplate, nullptr);
    EXPECT_EQ(f->numPages, 2);
    EXPECT_EQ(f->ppFontData[1]->sizeOfASpace, 7.0f);
    EXPECT_EQ(f->GetHeight(), 24.0f);
    // 12 for the glyph plus the page's charSpace of 1 makes 13. The missing 'Z' takes the plain
    // space width, without that extra.
    EXPECT_EQ(f->GetAdvance(0, 'A'), 13.0f) << "width plus the extra advance";
    EXPECT_EQ(f->GetAdvance(0, 'Z'), 7.0f) << "a character the page lacks";
    EXPECT_EQ(f->GetAdvance(1, ' '), 7.0f);
    QVMaterial* m = f->ppFontMaterials[1];
    ASSERT_NE(m, nullptr);
    EXPECT_STREQ(QVMaterial_GetName(m), "Pg1");
    EXPECT_NE(QVMaterial_GetParameter(m, QVMP_BlendMode), 3) << "page fonts keep their material's blending";
    f->Destroy();
    EXPECT_EQ(QVFont::Find("Pg"), nullptr);
}

TEST_F(QVFontTest, AFullListRefusesWithAMessage) {
    gQVDefaults.font.maxFonts = 2;
    // SetUp has already started the module with the old limit, so it must be restarted for the new
    // one to count.
    QVFont::DeinitModule();
    QVFont::InitModule();
    MountFonts({{"A", TestFontSource()}, {"B", TestFontSource()}, {"C", TestFontSource()}});
    QVFont* a = QVFont::Create("A");
    QVFont* b = QVFont::Create("B");
    ASSERT_TRUE(a && b);
    testing::internal::CaptureStdout();
    EXPECT_EQ(QVFont::Create("C"), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("\"C\""), std::string::npos);
    EXPECT_EQ(QVFont::Create("a"), a) << "sharing still works when full";
    // "A" was created twice, the second time as "a", so its place becomes free for "C" only after
    // two calls.
    a->Destroy();
    a->Destroy();
    QVFont* c = QVFont::Create("C");
    EXPECT_NE(c, nullptr);
    c->Destroy();
    b->Destroy();
}

// One good template font and the damage its loader must refuse.
TEST_F(QVFontTest, DamagedTemplateFontsAreRefusedNamingTheFile) {
    const std::vector<uint8_t> good = TestFontBytes(TestFontSource({"P0", "P1"}, "XYZ"));
    FnbHeader h;
    ASSERT_EQ(FnbCheck(good.data(), good.size(), &h), nullptr);
    // The tables hold big-endian offsets from the start of the file, so a value read from one can
    // index the bytes directly.
    const uint32_t firstBlock = ReadBE32(&good[(size_t)h.mapping]);
    const uint32_t firstName = ReadBE32(&good[(size_t)h.pages]);
    struct Damage {
        const char* what;
        size_t at;     // where a word is written (SIZE_MAX: the file is cut to `value` bytes)
        uint32_t value;
        // Writes one byte instead of a word and leaves its neighbours whole. The value 0x2F puts
        // the glyph on page 2, while two pages are numbered 0 and 1.
        bool byte = false;
    } damages[] = {
        {"cut inside the header", SIZE_MAX, FNB_HEADER_SIZE - 1},
        {"cut inside the last block", SIZE_MAX, (uint32_t)good.size() - 2},
        {"typeface past the end", FNB_OFF_TYPEFACE, (uint32_t)good.size()},
        {"no pages", FNB_OFF_NUM_PAGES, 0},
        {"17 pages", FNB_OFF_NUM_PAGES, 17},
        {"page table past the end", FNB_OFF_PAGES, (uint32_t)good.size() - 4},
        {"page table missing", FNB_OFF_PAGES, 0},
        {"page name past the end", (size_t)h.pages, (uint32_t)good.size() + 8},
        {"page name unterminated", (size_t)h.pages, (uint32_t)good.size() - 1},
        {"negative glyph count", FNB_OFF_NUM_CHARS, 0xFFFFFFFFu},
        {"glyph table past the end", FNB_OFF_NUM_CHARS, 0x10000000u},
        {"glyph table offset negative", FNB_OFF_CHARS, 0x80000000u},
        {"glyph on page 2 of 2", (size_t)h.chars + FNB_CHAR_PAGE_CHANNEL, 0x2F, true},
        {"129 blocks", FNB_OFF_NUM_BLOCKS, 129},
        {"negative block count", FNB_OFF_NUM_BLOCKS, 0xFFFFFFFFu},
        {"mapping table past the end", FNB_OFF_MAPPING, (uint32_t)good.size()},
        {"block past the end", (size_t)h.mapping, (uint32_t)good.size() - 100},
        {"glyph index past the table", (size_t)firstBlock + 2 * 'A', 0xFFFF0000u},
    };
    (void)firstName;
    std::vector<RkvInputFile> files;
    for (size_t i = 0; i < sizeof damages / sizeof damages[0]; i++) {
        // Every case starts from a fresh copy, so each refusal is owed to a single fault. The
        // file's number is the index of its case, which lets the second loop report the right one.
        std::vector<uint8_t> bad = good;
        const Damage& d = damages[i];
        if (d.at == SIZE_MAX)
            bad.resize(d.value);
        else if (d.byte)
            bad[d.at] = (uint8_t)d.value;
        else
            WriteBE32(&bad[d.at], d.value);
        FnbHeader unused;
        EXPECT_NE(FnbCheck(bad.data(), bad.size(), &unused), nullptr) << d.what;
        RkvInputFile f;
        f.name = "Bad" + std::to_string(i) + ".FNB";
        f.data = bad;
        files.push_back(f);
    }
    Mount(files);
    for (size_t i = 0; i < files.size(); i++) {
        std::string name = "Bad" + std::to_string(i);
        // Captured separately for each font, so the message must name this very file.
        testing::internal::CaptureStdout();
        QVFont* f = QVFont::Create(name.c_str());
        std::string out = testing::internal::GetCapturedStdout();
        ASSERT_NE(f, nullptr) << damages[i].what;
        EXPECT_EQ(f->pTemplate, nullptr) << damages[i].what;
        EXPECT_EQ(f->numPages, 0) << damages[i].what;
        EXPECT_NE(out.find("\"" + name + ".FNB\""), std::string::npos) << damages[i].what << ": " << out;
        EXPECT_EQ(QVFont_CalculateWidth(f, "ABC", 0.0f, 0.0f, -1, nullptr), 0.0f);
        EXPECT_EQ(f->DrawString2dSimple("ABC", 0, 0, 0x80808080u, 1.0f, 0), 0.0f);
        f->Destroy();
    }
}

// One bad page refuses the whole font. "Cut" has a single page that ends too early. "Off" has a
// good page 0, but page 1 holds an offset close to the top of 32 bits, where adding a size could
// wrap round; numPages must be 0 there, not 1. A page that is simply absent, by contrast, just
// ends the count.
TEST_F(QVFontTest, DamagedPageFilesRefuseTheFont) {
    RkvInputFile short0 = Page("Cut0.fnt", 7.0f);
    short0.data.resize(FNT_HEADER_SIZE + 100);
    RkvInputFile badOffset = Page("Off1.fnt", 7.0f);
    WriteBE32(&badOffset.data[FNT_OFF_CHARS], 0xFFFFFFF0u);
    Mount({short0, Page("Off0.fnt", 7.0f), badOffset});
    for (const char* name : {"Cut", "Off"}) {
        testing::internal::CaptureStdout();
        QVFont* f = QVFont::Create(name);
        std::string out = testing::internal::GetCapturedStdout();
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->numPages, 0) << name;
        EXPECT_NE(out.find(".fnt\" refused"), std::string::npos) << out;
        f->Destroy();
    }
}

}  // namespace
