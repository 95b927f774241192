/*
 * Tests how GameInput turns mapping text into button masks, masks into icon markup, and device
 * input into action states. LoadMapping fills a Mapping with one bit per button, pCurrMapping
 * selects the one in use, and ParseTextForIcons and ControlGetState both go through it. Device
 * masks and the icon font are static members shared by all GameInput objects, so tests set them up
 * or put them back.
 */
#include "game/GameUser/GameInput.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/UI/Hud/PZHud.h"
#include "platform/OS.h"
#include "platform/WPAD.h"
#include "qv/core/FrameGlobals.h"
#include "qv/input/QVInput.h"
#include "support/TestIni.h"
#include "support/TestInputHosts.h"

namespace {

class GameInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        memset(GameInput::buttonIconFont, 'p', sizeof GameInput::buttonIconFont);
        input.Init(QVIDEV_Max);
    }
    void TearDown() override { gUpdateTimeDelta = 0.0f; }

    // A mapping read from one section of text.
    Mapping Load(const char* text) {
        // The ini text only has to live through LoadMapping here, as the Mapping is returned by
        // value.
        TestIni ini(text);
        Mapping m{};
        EXPECT_TRUE(GameInput::LoadMapping(ini.Section("M"), &m));
        return m;
    }

    GameInput input;
};

TEST_F(GameInputTest, MappingLinesReplaceTheDefaultMasks) {
    const Mapping m = Load("[M]\njump = a c\nMELEE = cl_b z nothing\nnosuchaction = a\nforce = cl_down\n");
    // A line ORs its buttons together: a is bit 12 and c is bit 16. Action names match in either
    // case, and unknown buttons or actions are skipped without failing the load.
    EXPECT_EQ(m.button[GIA_Jump], (1 << 12) | (1 << 16));
    EXPECT_EQ(m.button[GIA_Melee], (1 << 25) | (1 << 15));
    EXPECT_EQ(m.button[GIA_Force], 0) << "button 32 cannot be mapped";
    EXPECT_EQ(m.button[GIA_Pause], GameInput::defaultMapping.button[GIA_Pause]);
    // The line under [N] must not be taken for one of [M], which is empty and so yields false.
    TestIni empty("[M]\n[N]\njump = a\n");
    Mapping unused{};
    EXPECT_FALSE(GameInput::LoadMapping(empty.Section("M"), &unused)) << "a section without lines";
}

TEST_F(GameInputTest, ButtonTagsBecomeIconMarkup) {
    // Static, because input keeps a pointer to it and outlives the test body's locals.
    static Mapping m;
    m = Load("[M]\njump = a\nsprint = a b\nhover = cl_a\n");
    input.pCurrMapping = &m;
    // Only button 12 gets a code of its own; the others keep the 'p' from SetUp, which never shows
    // in the expected text.
    GameInput::buttonIconFont[12] = 'B';
    EXPECT_STREQ(input.ParseTextForIcons("Press <btn=jump> to jump"),
                 "Press <font=button_icons:0>B</font> to jump");
    // Two buttons: both icons, and the text after the tag is kept whole.
    EXPECT_STREQ(input.ParseTextForIcons("<btn=sprint>!"), "<font=button_icons:0>AB</font>!")
        << "b (11) has no code of its own and takes the command's icon; then a (12)";
    EXPECT_STREQ(input.ParseTextForIcons("<btn=hover>"), "<font=button_icons:0>C</font>")
        << "the tag hover is action 17; a classic button has no icon code";
    EXPECT_STREQ(input.ParseTextForIcons("a <btn=nothing> b"), "a <btn=nothing> b");
    const char* plain = "no tags here";
    // Compares pointers, not text: with no tag to replace, the caller's own string comes back
    // uncopied.
    EXPECT_EQ(input.ParseTextForIcons(plain), plain);

    std::string longText;
    // Each 10-character tag grows to 29 characters of markup, so 200 of them would need 5,800 and
    // overrun the buffer; 2,047 leaves room for the terminator.
    for (int i = 0; i < 200; i++) longText += "<btn=jump>";
    const char* out = input.ParseTextForIcons(longText.c_str());
    EXPECT_EQ(strlen(out), 2047u) << "the output stops at its 2,048 characters";

    EXPECT_STREQ(input.GetButtonIconFont(GIA_Jump, GIA_Hover),
                 "<font=button_icons:0>B</font> + <font=button_icons:0>C</font>");
}

TEST_F(GameInputTest, BanterFixHidesTheHeldJumpOnce) {
    gUpdateTimeDelta = 0.1f;
    input.bBanterJumpFix = true;
    input.Update();
    const ActionState& jump = input.m_pActionStates[GIA_Jump];
    EXPECT_EQ(jump.m_fPrevState, 1.0f);
    // Previous and current state are both 1, so the jump looks already held rather than newly
    // pressed. The flag is used up by this one update.
    EXPECT_EQ(jump.m_fCurrState, 1.0f);
    EXPECT_EQ(jump.m_fPressedTimer, -1.0f) << "no press edge";
    EXPECT_FALSE(input.bBanterJumpFix);
    EXPECT_EQ(input.m_pActionStates[GIA_Interact].m_fCurrState, 0.0f) << "within one update only jump";

    input.SetMapping(-1);
    EXPECT_EQ(input.pCurrMapping, &GameInput::defaultMapping);
    EXPECT_EQ(input.currMappingIdx, 0);
}

TEST_F(GameInputTest, MappedActionsReadZeroWhileTheRatingsScreenShows) {
    TestInputHosts_Start();
    std::string error;
    ASSERT_TRUE(WPADHostLoadScript("1 0 connect\n1 0 press A\n", &error)) << error;
    // The script connects and presses on frame 1, so updates for frames 0 to 2 carry it through to
    // the button state.
    for (int f = 0; f < 3; f++) {
        QVInput_Update();
        QVInput_DespatchEvents();
    }
    Mapping m{};
    m.button[GIA_Jump] = 1 << 12;  // a
    input.Init(QVIDEV_Joy0);
    input.pCurrMapping = &m;
    EXPECT_EQ(input.ControlGetState(GIA_Jump), 1.0f);
    // No update runs between the reads, so the flag acts at the moment of the query and the held
    // button shows again once it is cleared.
    displayRatingsScreen = true;
    EXPECT_EQ(input.ControlGetState(GIA_Jump), 0.0f);
    displayRatingsScreen = false;
    TestInputHosts_Stop();
}

TEST_F(GameInputTest, DeviceMasks) {
    const unsigned int active = GameInput::activeDevices, broken = GameInput::brokenDevices,
                       valid = GameInput::validAttachments;
    GameInput::activeDevices = GameInput::brokenDevices = GameInput::validAttachments = 0;
    GameInput::brokenDevices = 1u << 2;
    GameInput::SetDeviceActive(2, true);
    EXPECT_EQ(GameInput::activeDevices, 1u << 2);
    EXPECT_EQ(GameInput::brokenDevices, 0u);
    EXPECT_EQ(GameInput::validAttachments, 1u << 2) << "the device's own attachment bit";
    // The device is marked broken again by hand, since activating it cleared the bit. Deactivating
    // clears it too, and with no broken device left the answer is 7.
    GameInput::brokenDevices = 1u << 2;
    EXPECT_EQ(GameInput::GetFirstBrokenDevice(), 2);
    GameInput::SetDeviceActive(2, false);
    EXPECT_EQ(GameInput::GetFirstBrokenDevice(), 7);
    GameInput::activeDevices = active;
    GameInput::brokenDevices = broken;
    GameInput::validAttachments = valid;
}

}  // namespace
