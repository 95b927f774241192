// The hero on the menus: the blade's progress through a transition on and
// off, its smooth extension curve, and the refusals (no hilt past the table,
// nothing drawn without the hero's model).
#include <gtest/gtest.h>

#include "game/UserInterface/HeroModel/UIVardan.h"

// Its own namespace: the test files are compiled together.
namespace vardantest {
namespace {

TEST(UIVardan, TheBladeFollowsItsTransitionAlongTheSmoothCurve) {
    UIVardan v;
    v.pDescriptor = &UIVardan::descriptor;
    v.Init();
    // Right after loading, no event: the blade is retracted.
    EXPECT_FLOAT_EQ(v.BladeProgress(), 0.0f);
    // Switching on over 0.5 s: half-way is half out, the ends 1 % and 90 %.
    v.bBladeOn = true;
    v.transTime = 0.5f;
    v.transCount = 0.25f;
    EXPECT_FLOAT_EQ(v.BladeProgress(), 0.5f);
    EXPECT_FLOAT_EQ(UIVardan::BladeExtension(0.5f), 0.45f);
    EXPECT_FLOAT_EQ(UIVardan::BladeExtension(1.0f), 0.9f);
    EXPECT_FLOAT_EQ(UIVardan::BladeExtension(0.0f), 0.0f);
    v.transCount = -0.01f;  // ended slightly below 0: fully out
    EXPECT_FLOAT_EQ(v.BladeProgress(), 1.0f);
    // Switching off runs the same curve backwards.
    v.bBladeOn = false;
    v.transCount = 0.125f;
    EXPECT_FLOAT_EQ(v.BladeProgress(), 0.25f);
    v.transCount = 0.0f;
    EXPECT_FLOAT_EQ(v.BladeProgress(), 0.0f);
    v.Deinit();
}

TEST(UIVardan, NoHiltPastTheTableAndNothingDrawnWithoutTheHero) {
    UIVardan v;
    v.pDescriptor = &UIVardan::descriptor;
    v.Init();
    EXPECT_EQ(v.hiltNum, 1);
    EXPECT_STREQ(UIVardan::pHiltNames[1], "W0026_BladeHilt02");
    v.SetBladeHilt(22);
    EXPECT_EQ(v.hiltNum, 1);
    EXPECT_EQ(v.pBladeHiltModel, nullptr);
    v.Draw(RenderContext());  // no model loaded: draws nothing
    EXPECT_TRUE(v.bResetCloth);
    v.Deinit();
}

}  // namespace
}  // namespace vardantest
