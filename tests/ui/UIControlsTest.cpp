// Menu input read from the scripted remotes: auto-repeat of held directions,
// the stick's dominant axis, button tags turned into glyphs, and the pointer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qv/core/FrameGlobals.h"
#include "support/TestInputHosts.h"
#include "ui/UIControls.h"

namespace {

class UIControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestInputHosts_Start();
        UIControls_Setup();
    }
    void TearDown() override {
        UIControls_Shutdown();
        TestInputHosts_Stop();
        gUpdateTimeDelta = 1.0f / 60.0f;
    }
    void Script(const std::string& text) {
        std::string error;
        ASSERT_TRUE(WPADHostLoadScript(text.c_str(), &error)) << error;
    }
    // The frames (from 1) on which `c` fired, over `frames` frames.
    std::vector<int> Fired(FrontEndControls c, int frames) {
        std::vector<int> out;
        for (int f = 1; f <= frames; f++) {
            QVInput_Update();
            UIControls_Update();
            if (UIControls_DirectionPressed(c, 0)) out.push_back(f);
        }
        return out;
    }
};

TEST_F(UIControlsTest, HeldRightRepeatsAfterThreeEighthsThenEveryEighth) {
    gUpdateTimeDelta = 0.125f;
    // Frame 1 with nothing held releases the timers; the press comes on frame 2.
    Script("1 0 connect\n2 0 press Right\n10 0 release Right\n11 0 press Right\n");
    EXPECT_EQ(Fired(FC_Right, 11), (std::vector<int>{2, 5, 6, 7, 8, 9, 11}));
}

TEST_F(UIControlsTest, PadAgainstTheStickFiresNothingAndTheSticksDominantAxisWins) {
    Script("1 0 connect\n1 0 extension nunchuk\n3 0 press Down\n3 0 stick 0 1\n10 0 release Down\n10 0 stick 0.3 -0.9\n");
    std::vector<int> down, up, right;
    for (int f = 1; f <= 12; f++) {
        QVInput_Update();
        UIControls_Update();
        if (UIControls_DirectionPressed(FC_Down, 0)) down.push_back(f);
        if (UIControls_DirectionPressed(FC_Up, 0)) up.push_back(f);
        if (UIControls_DirectionPressed(FC_Right, 0)) right.push_back(f);
    }
    EXPECT_TRUE(up.empty());
    EXPECT_TRUE(right.empty());
    ASSERT_FALSE(down.empty());
    EXPECT_GE(down.front(), 10);  // only once the pad let go; the stick's x is not tested
}

TEST(UIIcons, TagsBecomeGlyphsOfTheButtonFont) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"<btn=Confirm> go", "<font=button_icons:0>A</font> go"},
        {"<btn=R>", "<font=button_icons:0>I</font>"},  // the first name beginning with R is R3
        {"a <btn=Nothing>b", "a b"},
        {"open <btn=Back", "open <btn=Back"},  // no closing ">": kept as text
    };
    for (const Case& c : cases) EXPECT_STREQ(UIControls_ParseTextForIcons(c.in), c.out) << c.in;
    const char* plain = "no tags";
    EXPECT_EQ(UIControls_ParseTextForIcons(plain), plain);
    // Many tags stop at the buffer's end instead of running past it.
    std::string many;
    for (int i = 0; i < 200; i++) many += "<btn=Confirm>";
    const std::string out = UIControls_ParseTextForIcons(many.c_str());
    EXPECT_LT(out.size(), (size_t)UI_ICON_BUFFER_SIZE);
    EXPECT_EQ(out.size() % 29, 0u);
}

TEST_F(UIControlsTest, PointersSwitchPerControllerAndTheCurrentControllerReadsItsRemote) {
    UIControls_EnablePointer(1);
    EXPECT_FALSE(UITracker(0)->screenPoint);
    EXPECT_TRUE(UITracker(1)->screenPoint);
    UIControls_EnablePointer(-1);
    EXPECT_TRUE(UITracker(0)->screenPoint);
    UIControls_SetDevice(QVIDEV_Joy1);
    EXPECT_EQ(UIInput(-1)->device, QVIDEV_Joy1);
    Script("1 1 connect\n2 1 press A\n");
    QVInput_Update();
    QVInput_Update();
    EXPECT_TRUE(UIControls_Pressed(FC_Confirm, -1));
    EXPECT_FALSE(UIControls_Pressed(FC_Confirm, 0));
    UIInput(1)->bNull = true;
    EXPECT_FALSE(UIControls_Pressed(FC_Confirm, -1));
}

TEST(UICursorSpace, PointerEdgesMapToTheMenuSpace) {
    QVVector3 left(0.0f, 0.5f, 0.0f), right(1.0f, 1.0f, 0.0f);
    EXPECT_FLOAT_EQ(ConvertCursorSpaceToScreenSpace(left).x, 0.0f);
    EXPECT_FLOAT_EQ(ConvertCursorSpaceToScreenSpace(right).x, 640.0f);
    EXPECT_FLOAT_EQ(ConvertCursorSpaceToScreenSpace(right).y, 512.0f);
}

}  // namespace
