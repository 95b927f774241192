/*
 * Checks scripted remotes, the video retrace and the host's frame limit. A script is loaded as a
 * whole and then played by KPADRead, whose calls for each remote serve as that remote's frame
 * numbers. VIWaitForRetrace moves the simulated clock, and GXSetDrawSync counts frames. Script,
 * clock, options and frame count are global, so the tests reset what they use.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/GXHost.h"
#include "platform/Host.h"
#include "platform/KPAD.h"
#include "platform/OS.h"
#include "platform/VI.h"
#include "platform/WPAD.h"

namespace {

// The message is only a part to be found in the error, so a row may leave out the line number.
struct BadScript {
    const char* text;
    const char* message;
};

class RemoteScriptErrors : public ::testing::TestWithParam<BadScript> {};

TEST_P(RemoteScriptErrors, NameTheLineAndLeaveNoRemote) {
    WPADHostReset();
    std::string error;
    EXPECT_FALSE(WPADHostLoadScript(GetParam().text, &error));
    EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
    KPADStatus s[16];
    EXPECT_EQ(KPADRead(0, s, 16), 0);
    WPADHostReset();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RemoteScriptErrors,
    ::testing::Values(BadScript{"1 0 connect\n\n2 4 connect\n", "line 3: bad remote '4'"},
                      BadScript{"0 0 connect\n", "line 1: bad frame number"},
                      BadScript{"1 0 press A Q\n", "unknown button 'Q'"},
                      BadScript{"1 0 stick 1\n", "stick takes 2 numbers"},
                      BadScript{"1 0 stick 1 x\n", "bad number 'x'"},
                      BadScript{"1 0 samples 17\n", "samples takes one whole number"},
                      BadScript{"1 0 extension wheel\n", "extension takes"},
                      BadScript{"1 0 jump\n", "unknown command 'jump'"},
                      BadScript{"1 0\n", "expected FRAME REMOTE COMMAND"}));

TEST(RemoteScript, FramesCountEachRemotesReadsAndChangesComeWithTheOldestSample) {
    WPADHostReset();
    std::string error;
    ASSERT_TRUE(WPADHostLoadScript("# comment\n2 1 connect  # trailing comment\n2 1 samples 3\n"
                                   "3 1 press A Z\n4 1 release Z\n",
                                   &error))
        << error;
    KPADStatus s[16];
    EXPECT_EQ(KPADRead(1, s, 16), 0);  // read 1: not connected yet
    EXPECT_EQ(KPADRead(1, s, 16), 3);
    // Read 3 delivers the press. Samples come newest first, so of three the oldest is s[2]; the
    // trigger shows there and not in s[0], where the buttons are merely held.
    EXPECT_EQ(KPADRead(1, s, 16), 3);
    EXPECT_EQ(s[2].trig, (u32)(WPAD_BUTTON_A | WPAD_BUTTON_Z));  // oldest
    EXPECT_EQ(s[0].trig, 0u);
    EXPECT_EQ(s[0].hold, (u32)(WPAD_BUTTON_A | WPAD_BUTTON_Z));
    // Only two of the three samples are asked for, and the release comes with s[1], the oldest one
    // returned.
    EXPECT_EQ(KPADRead(1, s, 2), 2);  // never more than asked for
    EXPECT_EQ(s[1].release, (u32)WPAD_BUTTON_Z);
    EXPECT_EQ(s[1].hold, (u32)WPAD_BUTTON_A);
    EXPECT_EQ(KPADRead(0, s, 16), 0);  // remote 0 has no script lines
    WPADHostReset();
}

int gIdleRuns = 0;
void CountIdle(void*) { gIdleRuns++; }
bool gPowered = false;
void OnPower() { gPowered = true; }

TEST(Retrace, AdvancesTheClockByOneDisplayPeriodAndRunsTheIdleFunction) {
    OSHostReset();
    VIHostReset();
    gIdleRuns = 0;
    OSSetIdleFunction(CountIdle, nullptr, nullptr, 0);
    OSTime t0 = OSGetTime();
    VIWaitForRetrace();
    EXPECT_EQ(OSGetTime() - t0, OS_TIMER_CLOCK / 60);
    EXPECT_EQ(gIdleRuns, 1);
    const GXRenderModeObj* pal = GXHostRenderMode(VI_PAL, false);
    VIConfigure(pal);
    // Read again so that the 1/60 s of the first wait stays out of the 1/50 s measured for PAL.
    t0 = OSGetTime();
    VIWaitForRetrace();
    EXPECT_EQ(OSGetTime() - t0, OS_TIMER_CLOCK / 50);
    EXPECT_EQ(VIHostFrameBufferSize(), 640u * pal->xfbHeight * 2u);
    EXPECT_EQ(VIHostFrameBufferLuma(10, 10), 16);  // black
    OSHostReset();
    VIHostReset();
}

TEST(HostFrames, PowerIsPressedOnceAtTheEndOfFrameN) {
    OSHostReset();
    Host_ResetFrameCount();
    gPowered = false;
    OSSetPowerCallback(OnPower);
    gHostOptions.frames = 3;
    // Each call ends one frame: the third reaches the limit of 3 and presses power, and the fourth
    // must not press it again.
    GXSetDrawSync(1);
    GXSetDrawSync(1);
    EXPECT_FALSE(gPowered);
    GXSetDrawSync(1);
    EXPECT_TRUE(gPowered);
    gPowered = false;
    GXSetDrawSync(1);
    EXPECT_FALSE(gPowered);
    gHostOptions = HostOptions();
    Host_ResetFrameCount();
    GXHostClearLog();
    OSHostReset();
}

}  // namespace
