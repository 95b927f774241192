#include "game/Effects/Screen/ScreenWipeFX.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/Effects/Screen/GameCapture.h"
#include "game/GameSystems/GameSystems.h"
#include "gameplay/GameplayFixture.h"
#include "platform/GXHost.h"
#include "qv/core/FrameGlobals.h"
#include "qv/render/QVView.h"

namespace {

// The game's wipe over the material module, its capture object at hand and
// the frame time under the test's control.
class ScreenWipeFXTest : public GameplayTest {
protected:
    ScreenWipeFX& wipe = gameSystems.screenWipeFX;
    GameCapture& capture = gameSystems.gameCapture;
    float savedDelta = 0.0f;
    void SetUp() override {
        GameplayTest::SetUp();
        savedDelta = gUpdateTimeDelta;
        // Tests that made and dropped instances of their own left the links empty.
        GameCapture::pInstance = &capture;
        ScreenWipeFX::pInstance = &wipe;
        wipe.ResetState();
        wipe.iType = 0;
        capture.bPersistLocked = capture.bLocked = false;
        GXHostClearLog();
    }
    void TearDown() override {
        wipe.ResetState();
        capture.DisablePS2PersistentTexture();
        gUpdateTimeDelta = savedDelta;
        GameplayTest::TearDown();
    }
    static void Frame(float seconds) {
        gUpdateTimeDelta = seconds;
        ScreenWipeFX::Update();
    }
    // The vertices of the draws one ScreenWipeFX::Draw makes.
    static std::vector<std::vector<GXHostVertex>> DrawnStrips() {
        GXHostClearLog();
        ScreenWipeFX::Draw();
        std::vector<std::vector<GXHostVertex>> out;
        for (const GXHostDraw& d : GXHostDraws()) out.push_back(d.vertices);
        return out;
    }
};

TEST_F(ScreenWipeFXTest, ACrossFadeHoldsOneCaptureFadesItOutAndEndsIdle) {
    wipe.BeginCrossFade(1.0f, false);
    EXPECT_EQ(wipe.iState, 1);
    EXPECT_TRUE(capture.bPersistLocked) << "the frame is captured at once";
    EXPECT_EQ(GXHostDraws().size(), 9u) << "the capture is softened by nine full-screen quads";
    wipe.Wipe();
    EXPECT_EQ(wipe.iState, 2);

    // A second request while one runs changes nothing and captures nothing.
    GXHostClearLog();
    capture.DisablePS2PersistentTexture();
    wipe.BeginCircleWipe(5.0f, false);
    EXPECT_EQ(GXHostDraws().size(), 0u);
    EXPECT_FALSE(capture.bPersistLocked);
    EXPECT_EQ(wipe.iType, 2);
    EXPECT_EQ(wipe.fMaxWipeTime, 1.0f);
    capture.CapturePersist();

    Frame(0.5f);
    auto strips = DrawnStrips();
    ASSERT_EQ(strips.size(), 1u);
    ASSERT_EQ(strips[0].size(), 4u);
    for (const GXHostVertex& v : strips[0]) EXPECT_NEAR(v.clr[0].a, 128, 1) << "half-way: alpha 0.5";

    Frame(0.5f);
    EXPECT_EQ(wipe.iState, 0);
    EXPECT_EQ(wipe.fWipeTimer, 0.0f);
    EXPECT_FALSE(capture.bPersistLocked) << "the held picture is released at the end";
    EXPECT_TRUE(DrawnStrips().empty());
    wipe.Wipe();  // nothing armed: ignored
    EXPECT_EQ(wipe.iState, 0);
}

TEST_F(ScreenWipeFXTest, AnArmedWipeShowsThePictureUntilWipeAndAZeroTimeEndsAtOnce) {
    wipe.BeginCrossFade(1.0f, false);
    for (int i = 0; i < 3; i++) {
        Frame(0.25f);
        auto strips = DrawnStrips();
        ASSERT_EQ(strips.size(), 1u);
        for (const GXHostVertex& v : strips[0]) EXPECT_EQ(v.clr[0].a, 255) << "armed: the full picture";
    }
    EXPECT_EQ(wipe.fWipeTimer, 1.0f);
    wipe.ResetState();
    wipe.BeginCrossFade(0.0f, false);
    wipe.Wipe();
    Frame(0.0f);
    EXPECT_EQ(wipe.iState, 0);
}

TEST_F(ScreenWipeFXTest, WithoutAHeldPictureTheScreenIsClearedToBlackInstead) {
    struct Case {
        bool postCutscene;
        bool releaseElsewhere;
    } cases[] = {{true, false}, {false, true}};
    for (const Case& c : cases) {
        wipe.ResetState();
        wipe.BeginCrossFade(1.0f, c.postCutscene);
        EXPECT_EQ(capture.bPersistLocked, !c.postCutscene);
        wipe.Wipe();
        if (c.releaseElsewhere) capture.DisablePS2PersistentTexture();
        EXPECT_TRUE(DrawnStrips().empty());
        EXPECT_EQ(GXHostCount(GXCMD_CopyTex), 1u) << "one clearing copy";
        Frame(1.0f);
        EXPECT_EQ(wipe.iState, 0);
        EXPECT_FALSE(wipe.bPostCutsceneQueuedWipe);
    }
}

// A wipe along +x: the quad covers the screen, its feathered edge (alpha 0,
// a tenth of its half-size wide) on the left; half-way it has moved right by
// 1, its edge at x -0.1..0. The picture stays put on screen: u = (x + 1) / 2.
TEST_F(ScreenWipeFXTest, ADirectionalWipeSlidesItsFeatheredEdgeAcrossTheScreen) {
    wipe.BeginDirectionalWipe(QVVector3(1.0f, 0.0f, 0.0f), 2.0f, false);
    wipe.Wipe();
    struct Case {
        float seconds;
        float shift;
    } cases[] = {{0.0f, 0.0f}, {1.0f, 1.0f}};
    for (const Case& c : cases) {
        Frame(c.seconds);
        auto strips = DrawnStrips();
        ASSERT_EQ(strips.size(), 1u);
        ASSERT_EQ(strips[0].size(), 6u);
        const auto& v = strips[0];
        for (int i : {0, 1}) {
            EXPECT_EQ(v[i].clr[0].a, 0);
            EXPECT_NEAR(v[i].pos[0], -1.1f + c.shift, 1e-4f);
        }
        for (int i : {2, 3}) EXPECT_NEAR(v[i].pos[0], -1.0f + c.shift, 1e-4f);
        for (int i : {4, 5}) EXPECT_NEAR(v[i].pos[0], 1.0f + c.shift, 1e-4f);
        for (const GXHostVertex& x : v) {
            EXPECT_NEAR(x.tex[0][0], (x.pos[0] + 1.0f) * 0.5f, 1e-4f);
            EXPECT_NEAR(x.pos[2], 0.5f, 1e-4f);
        }
        EXPECT_NEAR(v[4].pos[1], 1.0f, 1e-4f);
        EXPECT_NEAR(v[5].pos[1], -1.0f, 1e-4f);
    }
}

// A diagonal of unit length (as the script command gives it) is scaled by
// |x| + |y| so that the quad still reaches the screen's corners.
TEST_F(ScreenWipeFXTest, ADiagonalWipeStillCoversTheCorners) {
    const float h = 0.70710678f;
    wipe.BeginDirectionalWipe(QVVector3(h, h, 0.0f), 1.0f, false);
    wipe.Wipe();
    auto strips = DrawnStrips();
    ASSERT_EQ(strips.size(), 1u);
    // The opaque quad's corners (vertices 2..5) lie on or outside the screen's.
    for (int i = 2; i < 6; i++) {
        const float* p = strips[0][i].pos;
        EXPECT_GE(std::fabs(p[0]) + std::fabs(p[1]), 2.0f - 1e-3f) << i;
    }
}

TEST_F(ScreenWipeFXTest, TheCircleShrinksToNothing) {
    wipe.BeginCircleWipe(1.0f, false);
    wipe.Wipe();
    auto strips = DrawnStrips();
    ASSERT_EQ(strips.size(), 1u);
    ASSERT_EQ(strips[0].size(), 40u);
    EXPECT_NEAR(strips[0][1].pos[1], 1.5f * QVView_GetAspectRatio(), 1e-4f) << "the rim at angle 0";
    Frame(1.0f);
    EXPECT_TRUE(DrawnStrips().empty());
}

}  // namespace
