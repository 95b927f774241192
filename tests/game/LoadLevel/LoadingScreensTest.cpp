#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/LoadLevel/LoadLevel.h"
#include "platform/GXHost.h"
#include "qv/core/FrameGlobals.h"
#include "qv/math/Matrix.h"
#include "qv/render/MaterialFixture.h"
#include "qv/render/QVFont.h"
#include "qv/render/QVMaterial.h"
#include "qv/text/Translation.h"
#include "support/TestFont.h"

namespace {

// The translations of the quads' position matrices loaded since the log was
// cleared (the matrices loaded at the origin between them left out).
std::vector<std::pair<float, float>> Translations() {
    std::vector<std::pair<float, float>> out;
    for (const GXHostCommand& c : GXHostLog())
        if (c.type == GXCMD_LoadPosMtx && (c.mtx[0][3] != 0.0f || c.mtx[1][3] != 0.0f))
            out.push_back({c.mtx[0][3], c.mtx[1][3]});
    return out;
}

// The loading screens draw with a real font: the test font, whose glyphs
// the drawn quads' texture coordinates name.
class LoadingScreensTest : public MaterialFixture {
protected:
    void SetUp() override {
        MaterialFixture::SetUp();
        RkvInputFile font;
        font.name = "Loading.FNB";
        font.data = TestFontBytes(TestFontSource());
        Mount({font});
        QVFont::InitModule();
        pLoadingFont = QVFont::Create("Loading");
        GXHostClearLog();
        savedLanguage = gCurrentLanguage;
        fade = 1.0f;
        progress = progress2 = progress3 = 0.0f;
    }
    void TearDown() override {
        pLoadingFont->Destroy();
        pLoadingFont = nullptr;
        QVFont::DeinitModule();
        gCurrentLanguage = savedLanguage;
        fade = fadeTimer = textFade = 0.0f;
        loadingTextIdx = nextLoadingTextIdx = 1;
        fGrummelTipTimer = 5.0f;
        MaterialFixture::TearDown();
    }
    // The glyphs of a translated text as the test font draws them (spaces draw nothing).
    static std::string Glyphs(const char* key) {
        std::string out;
        for (const char* p = Translation_GetString(key); *p; p++)
            if (*p != ' ') out += *p;
        return out;
    }
    TranslationLanguage savedLanguage;
};

TEST_F(LoadingScreensTest, FrontEndIconQuadsSitOnTheDiagonal) {
    pLoadingMat[2] = QVMaterial_Create("LoadingIcon");
    LoadFrontEnd_DrawLoadingIcon();
    QVMaterial_Destroy(&pLoadingMat[2]);
    const auto t = Translations();
    ASSERT_EQ(t.size(), 4u);
    // The three quads on the diagonal, then the word placed beside them at (c.x + 5, c.y - 12).
    const float c[4][2] = {{565.7071f, 463.7071f}, {564.2929f, 462.2929f}, {565.0f, 463.0f}, {570.0f, 451.0f}};
    for (int i = 0; i < 4; i++) {
        EXPECT_FLOAT_EQ(t[i].first, c[i][0]) << i;
        EXPECT_FLOAT_EQ(t[i].second, c[i][1]) << i;
    }
    const std::vector<DrawnGlyph> glyphs = DrawnGlyphs();
    EXPECT_EQ(DrawnText(), Glyphs("TEXT_LOADING"));
    ASSERT_FALSE(glyphs.empty());
    // Right-justified at 0.75: the word ends at its placement point.
    EXPECT_FLOAT_EQ(glyphs.back().x0 + 0.75f * 10.0f, 570.0f);
    EXPECT_EQ(glyphs[0].colour.r, 128) << "white in the two-dimensional colour range";
    EXPECT_EQ(glyphs[0].colour.a, 255);
}

// Each picture of the loading screens is drawn only with its material: a disc
// without one gets nothing there, not plain white quads or quads sampling
// whatever texture the last drawing left. The level load's background is
// centred at (320, 256) and its icon's three layers at (320, 128); the front
// end's icon is three quads round (565, 463).
TEST_F(LoadingScreensTest, EachPictureNeedsItsMaterial) {
    struct Case {
        int material;
        void (*draw)();
        float x, y;  // where one of its quads is placed
        long quads;  // quads placed there with the material
    };
    const Case cases[] = {
        {0, LoadLevel_DrawLoadingIcon, 320.0f, 256.0f, 1},
        {1, LoadLevel_DrawLoadingIcon, 320.0f, 128.0f, 3},
        {2, LoadFrontEnd_DrawLoadingIcon, 565.0f, 463.0f, 1},
    };
    for (const Case& c : cases) {
        auto placed = [&] {
            const auto t = Translations();
            return std::count(t.begin(), t.end(), std::make_pair(c.x, c.y));
        };
        QVMaterial* saved = pLoadingMat[c.material];
        pLoadingMat[c.material] = nullptr;
        GXHostClearLog();
        c.draw();
        EXPECT_EQ(placed(), 0) << c.material;
        pLoadingMat[c.material] = QVMaterial_Create("LoadingPicture");
        ASSERT_NE(pLoadingMat[c.material], nullptr);
        GXHostClearLog();
        c.draw();
        EXPECT_EQ(placed(), c.quads) << c.material;
        QVMaterial_Destroy(&pLoadingMat[c.material]);
        pLoadingMat[c.material] = saved;
    }
}

// The quads are drawn as four-vertex triangle strips: the first and last
// corners (and the second and third) must be opposite, or the strip's two
// triangles leave a quarter of the quad out (a black wedge in the background,
// a cut in each layer of the icon). Each corner also takes its own texture
// corner, so the picture is not skewed. (The text's glyphs are such strips too.)
TEST_F(LoadingScreensTest, EveryQuadIsAWholeStrip) {
    for (int i = 0; i < 3; i++) pLoadingMat[i] = QVMaterial_Create("LoadingPicture");
    LoadLevel_DrawLoadingIcon();
    LoadFrontEnd_DrawLoadingIcon();
    int quads = 0;
    for (const GXHostDraw& d : GXHostDraws()) {
        if (d.primitive != GX_TRIANGLESTRIP || d.vertices.size() != 4) continue;
        const GXHostVertex* v = d.vertices.data();
        quads++;
        for (int k = 0; k < 2; k++) {
            EXPECT_EQ(v[0].pos[k] + v[3].pos[k], v[1].pos[k] + v[2].pos[k]) << "quad " << quads;
            EXPECT_EQ(v[0].tex[0][k] + v[3].tex[0][k], v[1].tex[0][k] + v[2].tex[0][k]) << "quad " << quads;
        }
        EXPECT_NE(v[0].pos[0], v[3].pos[0]);
        EXPECT_NE(v[0].pos[1], v[3].pos[1]);
    }
    EXPECT_GE(quads, 7);  // the background, the icon's three layers, the front end's three, the glyphs
    for (int i = 0; i < 3; i++) QVMaterial_Destroy(&pLoadingMat[i]);
}

TEST_F(LoadingScreensTest, TipCrossFadesAndThePromptShowsDuringTheChange) {
    gUpdateTimeDelta = 0.05f;
    textFade = 1.0f;
    loadingTextIdx = 3;
    nextLoadingTextIdx = 7;
    std::vector<int> alphas;
    const std::string prompt = Glyphs("TEXT_CONFIRMCHANGE_BUTTON");
    for (int frame = 0; frame < 8; frame++) {
        GXHostClearLog();
        LoadLevel_DrawLoadingIcon();
        const std::string tip = Glyphs(frame < 3 ? "LOADING_SCREEN_03" : "LOADING_SCREEN_07");
        const std::string text = DrawnText();
        EXPECT_EQ(text, frame < 4 ? tip + prompt : tip) << frame;  // the prompt only while changing
        const std::vector<DrawnGlyph> glyphs = DrawnGlyphs();
        ASSERT_FALSE(glyphs.empty());
        alphas.push_back(glyphs[0].colour.a);
    }
    // The tip's alpha 0.75, 0.5, ... as a colour word's byte (of 128) and then a vertex byte.
    EXPECT_EQ(alphas, (std::vector<int>{191, 127, 63, 0, 63, 127, 191, 255}));
    EXPECT_EQ(loadingTextIdx, 7);
}

TEST_F(LoadingScreensTest, IntroCardFadesInAndKoreanDrawsAtScaleZero) {
    fade = 0.0f;
    gCurrentLanguage = LANGUAGE_ENGLISH;
    fadeTimer = 0.3f;
    LoadLevel_IntroScreenDraw();
    EXPECT_TRUE(DrawnGlyphs().empty());
    fadeTimer = 1.0f;
    LoadLevel_IntroScreenDraw();
    std::vector<DrawnGlyph> glyphs = DrawnGlyphs();
    EXPECT_EQ(DrawnText(), Glyphs("TEXT_LOADING_PL1") + Glyphs("TEXT_LOADING_PL2"));
    ASSERT_FALSE(glyphs.empty());
    EXPECT_EQ(glyphs[0].colour.r, 0);
    EXPECT_EQ(glyphs[0].colour.g, 32);  // (0, 0.25, 0.25, 1)
    EXPECT_EQ(glyphs[0].colour.a, 255);
    // Left-justified at the placement point, each glyph 10 wide at the layout's scale.
    EXPECT_FLOAT_EQ(glyphs[0].x0, 27.0f + 0.05f * (360.0f - 27.0f));
    EXPECT_NEAR(glyphs[0].x1 - glyphs[0].x0, 10.0f * 0.846f * 0.95f, 1e-4f);
    GXHostClearLog();
    gCurrentLanguage = LANGUAGE_KOREAN;
    LoadLevel_IntroScreenDraw();
    glyphs = DrawnGlyphs();
    ASSERT_FALSE(glyphs.empty());
    for (const DrawnGlyph& g : glyphs) EXPECT_EQ(g.x1, g.x0) << "scale 0 draws glyphs of no size";
    // While the loading screen still fades out, it is drawn instead.
    fade = 0.5f;
    GXHostClearLog();
    LoadLevel_IntroScreenDraw();
    EXPECT_EQ(GXHostCount(GXCMD_CopyTex), 2u) << "the screen's clear and the swirls' clear";
}

}  // namespace
