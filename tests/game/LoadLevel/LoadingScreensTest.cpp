#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/LoadLevel/LoadLevel.h"
#include "platform/GXHost.h"
#include "qv/core/FrameGlobals.h"
#include "qv/math/Matrix.h"
#include "qv/text/Translation.h"
#include "support/game/TestQVFont.h"

namespace {

// The texts the loading screens drew.
std::vector<TestText>& gTexts = TestFonts().texts;

// The translations of the quads' position matrices loaded since the log was
// cleared (the matrices loaded at the origin between them left out).
std::vector<std::pair<float, float>> Translations() {
    std::vector<std::pair<float, float>> out;
    for (const GXHostCommand& c : GXHostLog())
        if (c.type == GXCMD_LoadPosMtx && (c.mtx[0][3] != 0.0f || c.mtx[1][3] != 0.0f))
            out.push_back({c.mtx[0][3], c.mtx[1][3]});
    return out;
}

class LoadingScreensTest : public ::testing::Test {
protected:
    void SetUp() override {
        gTexts.clear();
        GXHostReset();
        pLoadingFont = TestFont();
        savedLanguage = gCurrentLanguage;
        savedDelta = gUpdateTimeDelta;
        fade = 1.0f;
        progress = progress2 = progress3 = 0.0f;
    }
    void TearDown() override {
        pLoadingFont = nullptr;
        GXHostReset();
        gCurrentLanguage = savedLanguage;
        gUpdateTimeDelta = savedDelta;
        fade = fadeTimer = textFade = 0.0f;
        loadingTextIdx = nextLoadingTextIdx = 1;
        fGrummelTipTimer = 5.0f;
    }
    TranslationLanguage savedLanguage;
    float savedDelta;
};

TEST_F(LoadingScreensTest, FrontEndIconQuadsSitOnTheDiagonal) {
    LoadFrontEnd_DrawLoadingIcon();
    const auto t = Translations();
    ASSERT_EQ(t.size(), 3u);
    const float c[3][2] = {{565.7071f, 463.7071f}, {564.2929f, 462.2929f}, {565.0f, 463.0f}};
    for (int i = 0; i < 3; i++) {
        EXPECT_FLOAT_EQ(t[i].first, c[i][0]) << i;
        EXPECT_FLOAT_EQ(t[i].second, c[i][1]) << i;
    }
    ASSERT_EQ(gTexts.size(), 1u);
    EXPECT_FLOAT_EQ(gTexts[0].x, 570.0f);
    EXPECT_FLOAT_EQ(gTexts[0].y, 451.0f);
    EXPECT_EQ(gTexts[0].justify, 6);
    EXPECT_EQ(gTexts[0].colour, 0x80808080u);
}

TEST_F(LoadingScreensTest, TipCrossFadesAndThePromptShowsDuringTheChange) {
    gUpdateTimeDelta = 0.05f;
    textFade = 1.0f;
    loadingTextIdx = 3;
    nextLoadingTextIdx = 7;
    std::vector<float> alphas;
    for (int frame = 0; frame < 8; frame++) {
        gTexts.clear();
        LoadLevel_DrawLoadingIcon();
        ASSERT_EQ(gTexts.size(), frame < 4 ? 2u : 1u) << frame;  // the prompt only while changing
        alphas.push_back((float)(gTexts[0].colour >> 24) / 128.0f);
        EXPECT_NE(gTexts[0].text.find(frame < 3 ? "LOADING_SCREEN_03" : "LOADING_SCREEN_07"), std::string::npos)
            << frame << gTexts[0].text;
    }
    EXPECT_EQ(alphas, (std::vector<float>{0.75f, 0.5f, 0.25f, 0.0f, 0.25f, 0.5f, 0.75f, 1.0f}));
    EXPECT_EQ(loadingTextIdx, 7);
}

TEST_F(LoadingScreensTest, IntroCardFadesInAndKoreanDrawsAtScaleZero) {
    fade = 0.0f;
    gCurrentLanguage = LANGUAGE_ENGLISH;
    fadeTimer = 0.3f;
    LoadLevel_IntroScreenDraw();
    EXPECT_TRUE(gTexts.empty());
    fadeTimer = 1.0f;
    LoadLevel_IntroScreenDraw();
    ASSERT_EQ(gTexts.size(), 2u);
    EXPECT_EQ(gTexts[0].colour, 0x80202000u);  // (0, 0.25, 0.25, 1)
    EXPECT_FLOAT_EQ(gTexts[0].sx, 0.846f * 0.95f);
    EXPECT_FLOAT_EQ(gTexts[0].x, 27.0f + 0.05f * (360.0f - 27.0f));
    EXPECT_FLOAT_EQ(gTexts[1].y, 282.0f + 0.05f * (256.0f - 282.0f) + 60.0f);
    gTexts.clear();
    gCurrentLanguage = LANGUAGE_KOREAN;
    LoadLevel_IntroScreenDraw();
    ASSERT_EQ(gTexts.size(), 2u);
    EXPECT_EQ(gTexts[0].sx, 0.0f);
    EXPECT_EQ(gTexts[1].sy, 0.0f);
    // While the loading screen still fades out, it is drawn instead.
    fade = 0.5f;
    GXHostClearLog();
    LoadLevel_IntroScreenDraw();
    EXPECT_EQ(GXHostCount(GXCMD_CopyTex), 2u) << "the screen's clear and the swirls' clear";
}

}  // namespace
