/*
 * Loads the sample disc's fonts by name and checks their glyph lookup, page textures, widths and
 * drawn output. The fixture remembers the fonts it created and destroys them before the font
 * module closes, which itself happens before the material fixture's teardown. One test inspects
 * the loaded fonts; the other draws a string and counts vertices and bound textures from the
 * host's records.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "qv/render/MaterialFixture.h"
#include "qv/render/QVFont.h"
#include "qv/render/QVMat_QV2_Standard.h"
#include "support/SampleDisc.h"

namespace {

// The fonts of the sample disc: the template fonts built from their glyph
// texts and the debug font, a page font; each finds its pages' textures and
// draws real glyphs.
class SampleDiscFonts : public MaterialFixture {
protected:
    void SetUp() override {
        MaterialFixture::SetUp();
        ASSERT_TRUE(UseSampleDiscData());
        QVFont::InitModule();
    }
    void TearDown() override {
        // One Destroy answers each successful Load, so a name loaded twice, as UIFont is in the
        // first test, is also released twice.
        for (QVFont* f : fonts) f->Destroy();
        QVFont::DeinitModule();
        MaterialFixture::TearDown();
    }
    QVFont* Load(const char* name) {
        QVFont* f = QVFont::Create(name);
        // A failed load is returned but not recorded, so teardown does not call Destroy through
        // null.
        if (f) fonts.push_back(f);
        return f;
    }
    std::vector<QVFont*> fonts;
};

TEST_F(SampleDiscFonts, EachFontHasItsPagesAndTheirTextures) {
    struct Case {
        const char* name;
        int pages;
    } cases[] = {{"UIFont", 2}, {"button_icons", 1}};
    for (const Case& c : cases) {
        QVFont* f = Load(c.name);
        ASSERT_NE(f, nullptr) << c.name;
        ASSERT_NE(f->pTemplate, nullptr) << c.name << " is a template font";
        EXPECT_EQ(f->pTemplate->header.numPages, c.pages) << c.name;
        for (int p = 0; p < c.pages; p++) {
            QVMaterial* m = f->GetPageMaterial(p);
            ASSERT_NE(m, nullptr) << c.name << " page " << p;
            EXPECT_NE(static_cast<QVMat_QV2_Standard*>(m)->pBaseTexture, nullptr) << c.name << " page " << p;
        }
    }
    QVFont* ui = Load("UIFont");
    // An unknown code yields the glyph of '?', so comparing pointers with it tells whether a code
    // has its own glyph. The accented letters must differ from it; the euro sign, 0x20AC, must
    // not.
    const uint8_t* fallback = ui->pTemplate->FindGlyph('?');
    for (uint32_t code : {(uint32_t)'A', (uint32_t)'z', 0xE9u, 0xDFu, 0xC9u})
        EXPECT_NE(ui->pTemplate->FindGlyph(code), fallback) << std::hex << code;
    EXPECT_EQ(ui->pTemplate->FindGlyph(0x20AC), fallback);
    // The debug font is one page of single-byte glyphs (its material is the
    // page's texture), every glyph and the space advancing alike; the icons
    // have their buttons.
    QVFont* debug = Load("CourierNew20");
    ASSERT_EQ(debug->pTemplate, nullptr);
    ASSERT_EQ(debug->numPages, 1);
    ASSERT_NE(debug->GetPageMaterial(0), nullptr);
    EXPECT_NE(static_cast<QVMat_QV2_Standard*>(debug->GetPageMaterial(0))->pBaseTexture, nullptr);
    EXPECT_EQ(debug->GetHeight(), 22.0f);
    const float il = QVFont_CalculateWidth(debug, "il", 0.0f, 0.0f, -1, nullptr);
    EXPECT_GT(il, 0.0f);
    EXPECT_EQ(il, QVFont_CalculateWidth(debug, "WM", 0.0f, 0.0f, -1, nullptr));
    EXPECT_EQ(il, QVFont_CalculateWidth(debug, "a ", 0.0f, 0.0f, -1, nullptr));
    QVFont* icons = Load("button_icons");
    for (char c : std::string("BEAD12+-UWLR"))
        EXPECT_NE(icons->pTemplate->FindGlyph((uint8_t)c), icons->pTemplate->FindGlyph('?')) << c;
}

TEST_F(SampleDiscFonts, LoadingScreenTextDrawsGlyphsFromBothPages) {
    QVFont* f = Load("UIFont");
    ASSERT_NE(f, nullptr);
    QVView_SetOrtho(nullptr);
    // Cleared after the switch to orthographic mode, so the counts below come from the text alone.
    GXHostClearLog();
    // The escaped bytes are UTF-8 pairs that must each give one glyph. That makes 11 for the first
    // word with its colon, 4 for the second and 2 for the last: 17 quads, or 68 vertices.
    f->DrawString2dSimple("Chargement: d\xC3\xA9j\xC3\xA0 vu", 320.0f, 256.0f, 0xFFFFFFFFu, 1.0f, FONTJUSTIFY_CENTRE);
    size_t vertices = 0;
    std::set<const void*> pages;
    for (const GXHostDraw& d : GXHostDraws()) vertices += d.vertices.size();
    // A set counts a texture once however often the drawing switches back to it.
    for (const GXHostCommand& c : GXHostLog())
        if (c.type == GXCMD_LoadTexObj) pages.insert(c.ptr);
    EXPECT_EQ(vertices, 4u * 17u) << "a quad for every glyph but the spaces";
    EXPECT_GE(pages.size(), 2u) << "both pages bound";
}

}  // namespace
