/*
 * Drives the home menu frame by frame through a fake remote and checks its fade, cursor and final
 * choice. The fixture creates the menu with a fixed frame step, and its helpers feed button
 * triggers to HBMCalc, which advances one frame a call. Buttons count only after the fade-in, so
 * the tests wait for it with Until before they choose.
 */
#include <gtest/gtest.h>

#include "platform/HBM.h"
#include "platform/KPAD.h"
#include "platform/WPAD.h"

namespace {

class Menu : public ::testing::Test {
protected:
    KPADStatus pad{};
    HBMControllerData control{};
    void SetUp() override {
        HBMHostReset();
        HBMDataInfo info{};
        info.frameDelta = 1.2f;
        HBMCreate(&info);
        HBMInit();
        control.wiiCon[0].kpad = &pad;
    }
    void TearDown() override { HBMHostReset(); }  // the menu keeps no pointer to this test's records
    // Runs frames with nothing pressed; returns how many until `done` holds.
    template <typename F>
    int Until(F done) {
        // The cap of 100 turns a menu that never gets there into -1 instead of an endless loop.
        for (int i = 1; i <= 100; i++) {
            pad.trig = 0;
            HBMCalc(&control);
            if (done()) return i;
        }
        return -1;
    }
    void Press(u32 buttons) {
        pad.trig = buttons;
        HBMCalc(&control);
        pad.trig = 0;
    }
};

TEST_F(Menu, FadesInThenReportsTheChoiceOnlyAfterFadingOut) {
    EXPECT_EQ(Until([] { return HBMHostGetState()->alpha >= 1.0f; }), 10);  // 12 units at 1.2 a frame
    Press(WPAD_BUTTON_RIGHT);
    Press(WPAD_BUTTON_RIGHT);
    EXPECT_EQ(HBMHostGetState()->cursor, 2);
    Press(WPAD_BUTTON_A);
    EXPECT_EQ(HBMGetSelectBtnNum(), HBM_SELECT_NULL);
    // The frame that took A is not counted: the fade-out is ten more frames.
    EXPECT_EQ(Until([] { return HBMGetSelectBtnNum() != HBM_SELECT_NULL; }), 10);
    EXPECT_EQ(HBMGetSelectBtnNum(), HBM_SELECT_BTN2);  // reset
}

TEST_F(Menu, HomeOrBClosesAndButtonsWaitForTheFadeIn) {
    Press(WPAD_BUTTON_HOME);  // still fading in: ignored
    Until([] { return HBMHostGetState()->alpha >= 1.0f; });
    Press(WPAD_BUTTON_B);
    Until([] { return HBMGetSelectBtnNum() != HBM_SELECT_NULL; });
    EXPECT_EQ(HBMGetSelectBtnNum(), HBM_SELECT_HOMEBTN);
}

TEST_F(Menu, PointerPicksTheButtonUnderIt) {
    Until([] { return HBMHostGetState()->alpha >= 1.0f; });
    pad.dpd_valid_fg = 1;
    control.wiiCon[0].pos = {0.0f, 0.0f};
    Press(0);
    EXPECT_EQ(HBMHostGetState()->cursor, 1);
    control.wiiCon[0].pos = {0.9f, 0.0f};
    // Position and press arrive in the same frame, and the new position decides: BTN2, not the
    // button at the centre.
    Press(WPAD_BUTTON_A);
    Until([] { return HBMGetSelectBtnNum() != HBM_SELECT_NULL; });
    EXPECT_EQ(HBMGetSelectBtnNum(), HBM_SELECT_BTN2);
}

}  // namespace
