// The widget library's small pieces: the menus' orthographic view, the
// pointer's menu space on a wide display, the shaking menu root, the damped
// springs and the named colours.
#include <gtest/gtest.h>

#include <cmath>

#include "game/Tools/Colours.h"
#include "game/Tools/Spring.h"
#include "game/UserInterface/ErrorMessage.h"
#include "game/UserInterface/NoisySystem.h"
#include "game/UserInterface/UITools.h"
#include "platform/GXHost.h"
#include "platform/SC.h"
#include "qv/core/FrameGlobals.h"
#include "qv/math/QVRect.h"
#include "qv/render/QVView.h"

namespace {

// The display's aspect ratio and the frame time are globals that outlive a test, so both are put
// back before and after each one.
class UIToolsTest : public ::testing::Test {
protected:
    void SetUp() override {
        SCHostReset();
        QVView_InitModule();
        gUpdateTimeDelta = 1.0f / 60.0f;
    }
    void TearDown() override {
        SCHostReset();
        gUpdateTimeDelta = 1.0f / 60.0f;
    }
};

TEST_F(UIToolsTest, OrthoWidensOnAWideDisplayOnly) {
    const QVRect menu{0.0f, 0.0f, 640.0f, 512.0f};
    // The pushed view takes the changes below and is popped again, so the caller's view keeps its
    // own rectangle.
    QVView_Push();
    QVView_SetOrtho(&menu);
    UITools_SetOrtho();
    EXPECT_FLOAT_EQ(QVView_GetOrthoRect()->x, 0.0f);  // 4:3: unchanged
    EXPECT_FLOAT_EQ(QVView_GetOrthoRect()->width, 640.0f);
    SCHostSetAspectRatio(SC_ASPECT_RATIO_16x9);
    UITools_SetOrtho();
    // The width grows by 4/3, from 640 to 853.33, and the extra 213.33 is split between the two
    // sides, which puts the left edge at -106.67. The height stays as it was.
    EXPECT_NEAR(QVView_GetOrthoRect()->x, -106.67f, 0.01f);
    EXPECT_NEAR(QVView_GetOrthoRect()->width, 853.33f, 0.01f);
    EXPECT_FLOAT_EQ(QVView_GetOrthoRect()->height, 512.0f);
    QVView_Pop();
    // The pointer's edges reach the wide display's decorations.
    EXPECT_FLOAT_EQ(ConvertCursorSpaceToScreenSpace(QVVector3(0.0f, 0.0f, 0.0f)).x, -108.0f);
    // The display is still 16:9 here. The pointer's 0 to 1 maps to -108 to 748, which is 856 units
    // centred on 320 and so slightly wider than the view above.
    EXPECT_FLOAT_EQ(ConvertCursorSpaceToScreenSpace(QVVector3(1.0f, 0.0f, 0.0f)).x, 748.0f);
}

TEST_F(UIToolsTest, TheErrorBoxDrawsNothingWithoutTheMenuFont) {
    GXHostClearLog();
    ErrorMessage_Draw("Please connect Remote 1.");
    EXPECT_TRUE(GXHostLog().empty());
}

TEST_F(UIToolsTest, AShakeMovesTheRootAndEndsAtRest) {
    UIStringTable strings;
    strings.Init(256);
    UIStringTable* previous = UIStringTable_SetCurrent(&strings);
    NoisyCameraShakeSystem* root =
        ui_cast<NoisyCameraShakeSystem*>(NoisyCameraShakeSystem::descriptor.CreateInstance());
    ASSERT_NE(root, nullptr);
    EXPECT_NE(ui_cast<UISystem*>(root), nullptr);
    // The resting place is not the origin, so that coming back to it differs from being zeroed.
    root->attributes.position = QVVector3(10.0f, 20.0f, 0.0f);
    root->Resolve();
    root->DoShake();
    root->Update();
    EXPECT_NE(root->attributes.position.y, 20.0f);
    EXPECT_LE(std::fabs(root->attributes.position.y - 20.0f), 3.5f);
    // Forty frames are two thirds of a second, enough for the shake to end. The comparisons after
    // it are exact: an offset left over from each shake would make the menu drift.
    for (int i = 0; i < 40; i++) root->Update();
    EXPECT_EQ(root->attributes.position.x, 10.0f);
    EXPECT_EQ(root->attributes.position.y, 20.0f);
    // The root is destroyed while its string table is still current; the table goes last.
    root->Destroy();
    UIStringTable_SetCurrent(previous);
    strings.Deinit();
}

TEST_F(UIToolsTest, SpringsStepLongFramesInSixtieths) {
    Spring s;
    s.Init();
    s.SetCenter(10.0f);
    // Update returns the number of steps it took. A frame of 0.1 s gives 6 sixtieths, one of 1/30
    // s is still taken whole as 1 step, and 0.04 s is 2.4 sixtieths and gives 2.
    gUpdateTimeDelta = 0.1f;
    EXPECT_EQ(s.Update(20.0f, 2.0f), 6);
    gUpdateTimeDelta = 1.0f / 30.0f;
    EXPECT_EQ(s.Update(20.0f, 2.0f), 1);
    gUpdateTimeDelta = 0.04f;
    EXPECT_EQ(s.Update(20.0f, 2.0f), 2);
    // Without stiffness and damping the velocity is kept: a straight line.
    Spring free;
    free.Init();
    free.vel = 6.0f;
    gUpdateTimeDelta = 0.5f;
    // From position 0 at velocity 6, half a second leads to 3, however many steps the frame is cut
    // into.
    free.Update(0.0f, 0.0f);
    EXPECT_FLOAT_EQ(free.GetPosition(), 3.0f);
    EXPECT_FLOAT_EQ(free.GetVelocity(), 6.0f);
    // A spring at its centre at rest stays there; the 3-D spring copies its axes.
    Spring3D s3;
    s3.Init();
    s3.SetPosition(QVVector3(1.0f, 2.0f, 3.0f));
    s3.SetCenter(QVVector3(1.0f, 2.0f, 3.0f));
    // With position and centre equal, the stiffness has no distance to act on and the damping no
    // velocity.
    s3.Update(50.0f, 5.0f);
    EXPECT_FLOAT_EQ(s3.pos.z, 3.0f);
    EXPECT_FLOAT_EQ(s3.vel.x, 0.0f);
}

TEST(UIColours, WhiteAndBlackAreSoftened) {
    EXPECT_FLOAT_EQ(vColorWhite.x, 0.917f);
    EXPECT_FLOAT_EQ(vColorWhite.w, 1.0f);
    EXPECT_FLOAT_EQ(vColorBlack.y, 0.0625f);
    EXPECT_FLOAT_EQ(vColourPurple.z, 1.0f);
}

}  // namespace
