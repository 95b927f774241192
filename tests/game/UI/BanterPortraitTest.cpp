// The banter window's portraits on the sample disc's data: a speaker whose
// actor record names a model gets the model, bound to the animation script of
// its name, and its talk animation; one whose name is only a material is drawn
// flat. While a model speaker's line is heard the talk animation plays, and the
// window shows the model drawn live into the capture target, kept by the depth
// masks to the portrait box (the right box mirrored), with the lighting and
// the view as they were afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "game/GameUser/PlayerManager.h"
#include "game/UI/Banter/BanterSystem.h"
#include "qv/core/FrameGlobals.h"
#include "qv/render/GP.h"
#include "qv/render/OmniLight.h"
#include "support/SampleDiscModels.h"

namespace {

class BanterPortrait : public ::testing::Test {
protected:
    Display savedDisplay;

    void SetUp() override {
        savedDisplay = gDisplay;
        gDisplay.displayWidth = 640;
        gDisplay.displayHeight = 480;
        ASSERT_TRUE(StartSampleDiscModels(true));
        gUpdateTimeDelta = 1.0f / 60.0f;
    }
    void TearDown() override {
        StopSampleDiscModels();
        gDisplay = savedDisplay;
        gUpdateTimeDelta = 0.0f;
    }

    // The turn of the jaw (node 3 of the warden's skeleton): its up axis's
    // lean from the model's up.
    static float JawLean(QVModel* model) {
        Matrix m;
        QVModel_CalculateNodeWorldMatrix(model, 3, &m);
        const QVVector3 up(m.m[1][0], m.m[1][1], m.m[1][2]);
        return 1.0f - up.y / up.Magnitude();
    }
};

TEST_F(BanterPortrait, AModelSpeakerGetsItsModelScriptAndTalkAndAMaterialSpeakerIsFlat) {
    BanterActors* actors = PlayerManager_LoadNew<BanterActors>("Banter_Actors.ini", "BanterActors");
    ASSERT_NE(actors, nullptr);
    struct Case {
        const char* code;
        bool model, talk, material;
    };
    const Case cases[] = {
        {"WD", true, true, false},    // "T88Warden": a model, its script and "Talk"
        {"he", false, false, true},   // "HUD_Biped01": no such model, a material (codes ignore case)
        {"ZZ", false, false, false},  // no record: nothing to draw
    };
    for (const Case& c : cases) {
        BanterActor a;
        a.Init(c.code, actors);
        EXPECT_EQ(a.pModel != nullptr, c.model) << c.code;
        EXPECT_EQ(a.pMaterial != nullptr, c.material) << c.code;
        EXPECT_EQ(a.pAnim != nullptr, c.talk) << c.code;
        if (a.pModel) {
            EXPECT_EQ(a.animScr.pModel, a.pModel) << c.code;
            EXPECT_EQ(a.animScr.pAnimation, QVModel_GetAnimation(a.pModel)) << "the script moves the model's skeleton";
            EXPECT_STREQ(a.pAnim->pName, "Talk");
            EXPECT_FLOAT_EQ(a.vOffset.y, -8.5f);
        }
        a.Deinit();
        EXPECT_EQ(a.pModel, nullptr);
        EXPECT_EQ(a.pMaterial, nullptr);
        EXPECT_EQ(a.animScr.pTemplate, nullptr) << "the script is let go";
    }
    PlayerManager_DestroyRecord(actors);
}

TEST_F(BanterPortrait, TheWardenTalksInTheRightBoxWhileItsLineIsHeard) {
    BanterSystem banter;
    banter.Init();
    ASSERT_TRUE(banter.InitObjects("Banter_t88.ini"));
    banter.PlayBanter("T88_Hello");
    // The hero's line first, flat, on the left; its end starts the warden's.
    banter.Update();
    ASSERT_EQ(banter.fsm.current, BanterSystem::STATE_UIPlaying);
    ASSERT_STREQ(banter.current.pPhraseName, "T88_HelloHE");
    BanterSystem::BanterPhraseCallback(3);
    banter.Update();
    ASSERT_STREQ(banter.current.pPhraseName, "T88_HelloWD");
    BanterActor* warden = banter.current.pBanterActor;
    ASSERT_NE(warden, nullptr);
    ASSERT_NE(warden->pModel, nullptr);
    EXPECT_EQ(banter.current.side, 1) << "another speaker answers in the other box";

    // Not while the line's bank loads; from when it plays.
    BanterSystem::BanterPhraseCallback(1);
    for (int i = 0; i < 10; i++) banter.Update();
    EXPECT_EQ(warden->animScr.currAnim.pQVAnim, nullptr);
    BanterSystem::BanterPhraseCallback(2);
    float lean = 0.0f;
    for (int i = 0; i < 12; i++) {
        banter.Update();
        lean = std::max(lean, JawLean(warden->pModel));
    }
    EXPECT_EQ(warden->animScr.currAnim.pQVAnim, warden->pAnim);
    EXPECT_GT(lean, 0.01f) << "the jaw opens";

    // The picture: white and far first, then the window.
    QVView_Clear(7, QVVector4(1.0f, 1.0f, 1.0f, 1.0f), 1.0f, 255);
    const int depth = QVView_GetDepth();
    const QVVector4 ambient = *QVView_GetAmbientColor(), light0 = *QVView_GetLightColor(0);
    const bool omni = OmniLight_SuspendAll(false);
    OmniLight_SuspendAll(omni);
    banter.Draw();
    EXPECT_EQ(QVView_GetDepth(), depth);
    EXPECT_EQ(memcmp(QVView_GetAmbientColor(), &ambient, sizeof ambient), 0);
    EXPECT_EQ(memcmp(QVView_GetLightColor(0), &light0, sizeof light0), 0);
    EXPECT_EQ(memcmp(QVModel_GetColor(warden->pModel), &QVVector4::White, sizeof(QVVector4)), 0);
    EXPECT_EQ(OmniLight_SuspendAll(omni), omni);

    // The banter view (-108 .. 748 by 0 .. 512) over the 640 by 480 picture.
    auto pixel = [](float x, float y) {
        u8 c[4] = {};
        EXPECT_TRUE(GXHostReadEfb((u32)((x + 108.0f) * 640.0f / 856.0f), (u32)(y * 480.0f / 512.0f), c, nullptr));
        return std::vector<int>{c[0], c[1], c[2]};
    };
    auto white = [](const std::vector<int>& c) { return c[0] > 240 && c[1] > 240 && c[2] > 240; };
    auto skin = [](const std::vector<int>& c) { return c[0] > 90 && c[0] > c[1] + 20 && c[1] > c[2] + 10; };
    const QVRect& L = BanterSystem::leftWindow;
    const QVRect& R = BanterSystem::rightWindow;
    int faceInRight = 0, faceInLeft = 0, backInLeft = 0;
    for (float y = 24.0f; y < 104.0f; y += 4.0f)
        for (float x = 24.0f; x < 104.0f; x += 4.0f) {
            faceInRight += skin(pixel(R.x + x, R.y + y));
            const std::vector<int> left = pixel(L.x + x, L.y + y);
            faceInLeft += skin(left);
            backInLeft += left[0] < 60 && left[1] < 60 && left[2] < 70;
        }
    EXPECT_GT(faceInRight, 40) << "the warden's face fills the middle of the right box";
    EXPECT_EQ(faceInLeft, 0);
    EXPECT_EQ(backInLeft, 400) << "the left box shows its dark back";
    // The corner towards the dialogue box is cut from both boxes: top right
    // of the left one, top left of the mirrored right one; the opposite
    // corners are the boxes' own.
    EXPECT_TRUE(white(pixel(L.x + L.width - 4.0f, L.y + 4.0f)));
    EXPECT_TRUE(white(pixel(R.x + 4.0f, R.y + 4.0f)));
    EXPECT_FALSE(white(pixel(L.x + 6.0f, L.y + 6.0f)));
    EXPECT_FALSE(white(pixel(R.x + R.width - 6.0f, R.y + 6.0f)));
    banter.Deinit();
}

}  // namespace
