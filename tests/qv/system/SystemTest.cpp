/*
 * Drives the engine's system layer: joining arguments, timing updates, starting modules, running
 * the frame loop and leaving it. Below the join cases, StartedSystem gives the tests a running
 * engine whose update entry counts its calls and passes the count to sOnUpdate, so a lambda can
 * quit, raise reset or raise power at a chosen frame. Program exits arrive as a thrown ExitCode,
 * which RunLoop turns into a return value, with -1 for a loop that returned by itself. Tests that
 * need a different start call StopForRestart, change the setup and then call System_InitModule
 * again.
 */
#include "qv/system/System.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <ostream>
#include <string>
#include <vector>

#include "qv/core/QVCommandLine.h"
#include "qv/core/QVDefaults.h"
#include "qv/core/QVHeap.h"
#include "qv/input/QVInput.h"
#include "platform/WPAD.h"
#include "qv/text/Translation.h"
#include "qv/hbm/HBMHelper.h"
#include "qv/system/SystemFixture.h"

namespace {

// One call of the join: size is the whole output buffer including the closing zero, and complete
// is the expected return value, false once an argument had to be dropped.
struct JoinCase {
    std::vector<std::string> args;  // program name first
    int size;
    const char* expected;
    bool complete;
};

// GoogleTest finds this overload by argument-dependent lookup and names a failing case by its
// expected text.
void PrintTo(const JoinCase& c, std::ostream* os) { *os << '"' << c.expected << '"'; }

class CommandLineJoin : public ::testing::TestWithParam<JoinCase> {};

TEST_P(CommandLineJoin, JoinsArgumentsAfterTheProgramName) {
    std::vector<char*> argv;
    // Copied because argv needs writable characters and GetParam returns a const object; the
    // pointers stay valid only while args lives unchanged.
    std::vector<std::string> args = GetParam().args;
    for (std::string& a : args) argv.push_back(a.data());
    // Filled with 'x' so that the string compare below depends on the join writing its own closing
    // zero, also when no argument is joined.
    std::vector<char> out((size_t)GetParam().size, 'x');
    EXPECT_EQ(System_JoinCommandLine((int)argv.size(), argv.data(), out.data(), GetParam().size),
              GetParam().complete);
    EXPECT_STREQ(out.data(), GetParam().expected);
}

// With 8 bytes, "abc" takes 4 with its zero, adding " defgh" would need 10 and is dropped, and
// adding " ij" needs 7 and fits. A dropped argument therefore does not stop later ones. "abcdefgh"
// alone needs 9, one too many, which leaves an empty string.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineJoin,
    ::testing::Values(JoinCase{{"game"}, 256, "", true}, JoinCase{{"game", "a", "b", "c"}, 256, "a b c", true},
                      JoinCase{{"game", "level=x"}, 256, "level=x", true},
                      // What does not fit is left out whole.
                      JoinCase{{"game", "abc", "defgh", "ij"}, 8, "abc ij", false},
                      JoinCase{{"game", "abcdefgh"}, 8, "", false}));

class FrameTime : public StartedSystem {};

// The steps depend on each other: each update measures from the one before it, so moving or
// removing a step changes the frame time expected by the next.
TEST_F(FrameTime, ClampedBetweenATenThousandthAndTenDisplayPeriods) {
    const float maxTime = 10.0f * gDisplay.refreshPeriod;
    // The first update measures from time 0: the largest frame time.
    System_Update_Normal();
    EXPECT_FLOAT_EQ(gUpdateTimeDelta, maxTime);
    System_Update_Normal();  // no time passed
    EXPECT_FLOAT_EQ(gUpdateTimeDelta, 0.0001f);
    // One display period is 16,666.67 microseconds, counted in whole ones.
    OSHostAdvanceTime(OS_TIMER_CLOCK / 60);
    // 16,666.67 microseconds are cut to 16,666 rather than rounded, hence the expected 0.016666 s.
    System_Update_Normal();
    EXPECT_FLOAT_EQ(gUpdateTimeDelta, 16666.0f * 0.000001f);
    // Just over the smallest frame time: 0.0001 s is 6,075 ticks.
    OSHostAdvanceTime(6075 + 486 / 8 + 1);
    // 6075 + 60 + 1 is 6,136 ticks; at 60.75 ticks a microsecond that is just over 101
    // microseconds. One tick less would count as 100 and could not be told from the lower clamp.
    System_Update_Normal();
    EXPECT_FLOAT_EQ(gUpdateTimeDelta, 101.0f * 0.000001f);
    OSHostAdvanceTime(OS_TIMER_CLOCK);
    System_Update_Normal();
    EXPECT_FLOAT_EQ(gUpdateTimeDelta, maxTime);
    // A pause far longer than the 32-bit tick counter's range still gives
    // the largest frame time, not a wrapped small one.
    OSHostAdvanceTime(OS_TIMER_CLOCK * 100 + OS_TIMER_CLOCK / 60);
    System_Update_Normal();
    EXPECT_FLOAT_EQ(gUpdateTimeDelta, maxTime);
    // Exactly one wrap of a 32-bit counter plus one display period: a difference kept in 32 bits
    // would read as 16,666 microseconds, so only a wider one reaches the upper clamp.
    OSHostAdvanceTime(((OSTime)1 << 32) + OS_TIMER_CLOCK / 60);
    System_Update_Normal();
    EXPECT_FLOAT_EQ(gUpdateTimeDelta, maxTime);
    // The first update after the home-button menu closed takes 1/30 s.
    exitedHbmMenu = 1;
    OSHostAdvanceTime(OS_TIMER_CLOCK / 60);
    // One period has passed, which would give 0.016666 s, so 1/30 can only come from the menu
    // flag. The update sets the flag back to -1, so the fixed time applies once.
    System_Update_Normal();
    EXPECT_FLOAT_EQ(gUpdateTimeDelta, 1.0f / 30.0f);
    EXPECT_EQ(exitedHbmMenu, -1);
}

// A non-zero result from the game's update is handed on by System_Update_Normal, which returns
// before it counts the frame.
TEST_F(FrameTime, QuitRequestSkipsTheRestOfTheUpdate) {
    sOnUpdate = [](int) { return 1; };
    int before = gFrameCounter;
    EXPECT_EQ(System_Update_Normal(), 1);
    EXPECT_EQ(gFrameCounter, before);
}

TEST_F(FrameTime, OneHeldWithRightPressedTogglesTheProfileDisplay) {
    std::string error;
    // The first number of each script line is the frame in which it takes effect: button 1 goes
    // down in frame 1 and stays down, Right follows in frame 3.
    ASSERT_TRUE(WPADHostLoadScript("1 1 connect\n1 1 press 1\n3 1 press Right\n", &error)) << error;
    const bool before = gQVDefaults.sys.showProfileInfo;
    for (int frame = 1; frame <= 4; frame++) {
        // The input is read before the update, since the update acts on the button state of the
        // current frame.
        QVInput_Update();
        System_Update_Normal();
        // Right goes down in frame 3 only; holding it toggles nothing more.
        EXPECT_EQ(gQVDefaults.sys.showProfileInfo, frame >= 3 ? !before : before) << "frame " << frame;
    }
    gQVDefaults.sys.showProfileInfo = before;
}

class StartUp : public StartedSystem {};

// Compares the whole list, so a module that is added, missing or moved fails the test. A
// deliberate change of the start order has to be made here too.
TEST_F(StartUp, ModulesStartInTheFixedOrder) {
    std::vector<std::string> started;
    for (int i = 0; i < System_GetStartedModuleCount(); i++) started.push_back(System_GetStartedModule(i));
    const std::vector<std::string> expected = {
        "idle function", "engine defaults", "QVHeap",        "memory card",   "command line",
        "heaps",         "remotes",         "debug",         "input",         "file",
        "archives",      "packages",        "home-button module", "engine settings",
        "fonts",         "views",           "textures",      "materials",     "models",
        "animation",     "animation scripts", "translation", "language",     "collision",
        "sound",         "visibility tests", "video",
        "debug font",    "shapes",          "shadows",       "grass",         "omni lights",
        "soft bodies",   "dynamic bones",   "cloth",         "metadata",      "home-button menu",
        "depth of field"};  // on in the built-in engine settings
    EXPECT_EQ(started, expected);
    EXPECT_TRUE(inputInitialised);
    EXPECT_EQ(gFrameCounter, 0);
    // "Main" is the current heap with "MainHeapMem2" as its partner.
    ASSERT_NE(QVHeap::Current(), nullptr);
    EXPECT_STREQ(QVHeap::Current()->GetName(), "Main(mem1)");
    // An ASSERT, because the next line reads through the pointer.
    ASSERT_NE(QVHeap::Current()->pPartnerHeap, nullptr);
    EXPECT_STREQ(QVHeap::Current()->pPartnerHeap->GetName(), "MainHeapMem2(mem2)");
}

// The started-module count seen by the InitSystem entry; -1 means that the entry was not called.
int gStartedAtInitSystem = -1;
void RecordInitSystem() { gStartedAtInitSystem = System_GetStartedModuleCount(); }

// The fixture has already started the engine without an InitSystem entry, so the test stops it,
// installs the recorder and starts again. The recorded 1 shows that the entry runs after the idle
// function and before the heaps are set up.
TEST_F(StartUp, GameDefaultsComeBeforeTheHeaps) {
    StopForRestart();
    gSystemGame.InitSystem = RecordInitSystem;
    static char text[] = "";
    System_InitModule(nullptr, text);
    EXPECT_EQ(gStartedAtInitSystem, 1);  // only the idle function before it
}

// Follows the arguments from the join into the parsed command line: the text becomes "a b
// level=Cave", in which bare words are found as parameters and a key gives the text after its
// equals sign. The program name must not turn up as a parameter.
TEST_F(StartUp, JoinedArgumentsBecomeTheCommandLine) {
    StopForRestart();
    std::string a = "game", b = "a", c = "b", d = "level=Cave";
    char* argv[] = {a.data(), b.data(), c.data(), d.data()};
    // Static storage outlasts the test body, so the text still exists when TearDown stops the
    // engine.
    static char text[256];
    ASSERT_TRUE(System_JoinCommandLine(4, argv, text, (int)sizeof text));
    System_InitModule(nullptr, text);
    EXPECT_NE(System_GetCommandLineParameter("a", false), nullptr);
    EXPECT_NE(System_GetCommandLineParameter("b", false), nullptr);
    EXPECT_EQ(System_GetCommandLineParameter("game", false), nullptr);
    ASSERT_NE(System_GetCommandLineParameter("level", false), nullptr);
    EXPECT_STREQ(System_GetCommandLineParameter("level", false), "Cave");
}

TEST_F(StartUp, LanguagesWithoutTheirOwnStartInEnglish) {
    std::string sample = std::string(QV_BINARY_DIR) + "/disc";
    if (access((sample + "/Data_WI.rkv").c_str(), R_OK) != 0) GTEST_SKIP() << "the sample disc is not built";
    EXPECT_EQ(Translation_GetLanguage(), LANGUAGE_NONE);  // the empty test disc has no tables
    StopForRestart();
    // The disc and the console language are set between the stop and the new start, because the
    // start reads both.
    DVDHostSetDiscPath(sample.c_str());
    SCHostSetLanguage(SC_LANG_JAPANESE);
    static char text[] = "";
    System_InitModule(nullptr, text);
    EXPECT_EQ(Translation_GetLanguage(), LANGUAGE_ENGLISH);
    // Back to the fixture's own disc before TearDown stops the engine.
    DVDHostSetDiscPath(disc->Path().c_str());
}

// The remote library's allocator must take its block from the second heap without leaving that
// heap current, or later allocations would land there as well.
TEST_F(StartUp, RemoteMemoryComesFromTheMem2Heap) {
    void* p = WPadAllocator(64);
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(QVHeap::FindHeapOf(p)->GetName(), "MainHeapMem2(mem2)");
    EXPECT_STREQ(QVHeap::Current()->GetName(), "Main(mem1)");
    EXPECT_EQ(WPadFree(p), 1);
}

// Both blocks are looked up by address, which shows the heap they really came from whatever heap
// is current now.
TEST_F(StartUp, HomeMenuBlocksComeFromTheMem2Heap) {
    const HomeButtonData* d = HBMHelper_GetData();
    QVHeap* mem2 = QVHeap::GetHeapByName("MainHeapMem2(mem2)");
    ASSERT_NE(mem2, nullptr);
    for (const void* block : {d->info.mem, d->soundBuffer}) {
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(QVHeap::FindHeapOf(block), mem2);
    }
}

class GameLoop : public StartedSystem {};

// The frame limit makes the host press power at the end of frame 5. The vibration is started first
// so that the checks after the exit can show that the shutdown stops the motor.
TEST_F(GameLoop, PowerAtTheEndOfFrameNShutsDownThroughTheLoop) {
    gHostOptions.frames = 5;
    QVInput_Vibrate(QVIDEV_Joy1, 1.0f, 0.0f);
    EXPECT_EQ(RunLoop(), OSHOST_EXIT_SHUTDOWN);
    EXPECT_EQ(sUpdates, 5);
    EXPECT_EQ(gFrameCounter, 5);
    EXPECT_EQ(gDrawCounter, 5);  // the frame with the power press is still drawn
    EXPECT_TRUE(VIHostGetState()->black);
    EXPECT_EQ(VIHostGetState()->gamma, VI_GM_1_0);
    EXPECT_EQ(QVInput_HostVibrationAmount(1), 0.0f);
    EXPECT_FALSE(WPADHostMotorOn(1));
}

// The reset raised during update 2 is acted on before a third update runs.
TEST_F(GameLoop, ResetRestartsWithADisc) {
    sOnUpdate = [](int frame) {
        if (frame == 2) OSHostRaiseReset();
        return 0;
    };
    EXPECT_EQ(RunLoop(), OSHOST_EXIT_RESTART);
    EXPECT_EQ(sUpdates, 2);
}

// Same reset as above, but the drive fails first, so the loop leaves for the console's menu
// instead of restarting.
TEST_F(GameLoop, ResetGoesToTheMenuWhenTheDiscCheckCannotStart) {
    sOnUpdate = [](int frame) {
        if (frame == 2) {
            DVDHostSetDriveStatus(DVD_STATE_FATAL_ERROR);
            OSHostRaiseReset();
        }
        return 0;
    };
    EXPECT_EQ(RunLoop(), OSHOST_EXIT_MENU);
    EXPECT_EQ(sUpdates, 2);
}

// Reset is raised first, so taking the requests in order of arrival would restart; the loop has to
// prefer power.
TEST_F(GameLoop, PowerWinsOverAResetInTheSameFrame) {
    sOnUpdate = [](int frame) {
        if (frame == 1) {
            OSHostRaiseReset();
            OSHostRaisePower();
        }
        return 0;
    };
    EXPECT_EQ(RunLoop(), OSHOST_EXIT_SHUTDOWN);
}

// Calls the loop directly because RunLoop would hide the difference between returning and exiting.
// The quitting update is not counted as a frame, which leaves 2 counted frames against 3 updates
// and 3 draws.
TEST_F(GameLoop, QuitFromTheGameStillDrawsThatFrame) {
    sOnUpdate = [](int frame) { return frame == 3 ? 1 : 0; };
    try {
        System_DoGameLoop();
    } catch (const ExitCode&) {
        FAIL() << "the loop should return";
    }
    EXPECT_EQ(sUpdates, 3);
    EXPECT_EQ(gFrameCounter, 2);
    EXPECT_EQ(gDrawCounter, 3);
}

// Counts the sync commands with value 1 in the graphics log: two frames must give two.
TEST_F(GameLoop, GameDrawMarksTheDrawSyncEachFrame) {
    gHostOptions.frames = 2;
    RunLoop();
    int syncs = 0;
    for (const GXHostCommand& c : GXHostLog())
        if (c.type == GXCMD_SetDrawSync && c.a == 1) syncs++;
    EXPECT_EQ(syncs, 2);
}

// The first two arguments of System_DoReset and the exit code they lead to.
struct ResetCase {
    bool toMenu, leave;
    int code;
};

void PrintTo(const ResetCase& c, std::ostream* os) {
    *os << "toMenu " << c.toMenu << " leave " << c.leave << " -> " << c.code;
}

// StartedSystem already derives from Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class GameReset : public StartedSystem, public ::testing::WithParamInterface<ResetCase> {};

TEST_P(GameReset, LeavesTheWayTheGameAsks) {
    // Stays -1 if System_DoReset returns without leaving the program, which matches none of the
    // expected codes.
    int code = -1;
    try {
        System_DoReset(GetParam().toMenu, GetParam().leave, true);
    } catch (const ExitCode& e) {
        code = e.code;
    }
    EXPECT_EQ(code, GetParam().code);
    EXPECT_TRUE(resetSoundDeinit);
    EXPECT_TRUE(VIHostGetState()->black);
}

// toMenu decides first: with it set, leave makes no difference. leave alone goes to the data
// manager, and neither of them restarts the game.
INSTANTIATE_TEST_SUITE_P(Cases, GameReset,
                         ::testing::Values(ResetCase{false, false, OSHOST_EXIT_RESTART},
                                           ResetCase{true, true, OSHOST_EXIT_MENU},
                                           ResetCase{true, false, OSHOST_EXIT_MENU},
                                           ResetCase{false, true, OSHOST_EXIT_DATA_MANAGER}));

// Each drawn frame: whether the menu was open and whether the loop was locked
// to 30 frames a second.
std::vector<std::pair<bool, bool>> sDrawnFrames;
// Installed as the game's draw entry, so it samples both flags while a frame is being drawn.
void RecordDrawnFrame() { sDrawnFrames.push_back({HBMHelper_IsMenuActive(), gQVDefaults.sys.lockTo30}); }

// The lock is switched off while the menu is open and comes back when it closes. The callbacks are
// tried directly first, then the same is checked through the loop with scripted button presses.
TEST_F(GameLoop, HomeButtonMenuNeverRunsLockedToThirty) {
    gQVDefaults.sys.lockTo30 = true;
    System_ActivateHBMCallback();
    EXPECT_FALSE(gQVDefaults.sys.lockTo30);
    System_DeactivateHBMCallback();
    EXPECT_TRUE(gQVDefaults.sys.lockTo30);

    // Through the loop: Home opens the menu, Home in the menu closes it.
    std::string error;
    ASSERT_TRUE(WPADHostLoadScript("1 0 connect\n2 0 press Home\n3 0 release Home\n"
                                   "30 0 press Home\n31 0 release Home\n",
                                   &error))
        << error;
    HBMHelper_Enable();
    // The list is a global, so frames of an earlier run in the same process have to go.
    sDrawnFrames.clear();
    gSystemGame.Draw = RecordDrawnFrame;
    // The second Home press comes in frame 30, which leaves 60 frames for the menu to close and
    // for unlocked and locked frames to be seen.
    gHostOptions.frames = 90;
    EXPECT_EQ(RunLoop(), OSHOST_EXIT_SHUTDOWN);
    int open = 0, closedAfter = 0;
    for (const auto& [menu, locked] : sDrawnFrames) {
        // Exactly one of the two must hold: menu open and unlocked, or menu closed and locked.
        EXPECT_NE(menu, locked);
        if (menu) open++;
        // Counts only frames after the menu was first seen open; the closed frames before it prove
        // nothing about closing.
        if (open && !menu) closedAfter++;
    }
    EXPECT_GT(open, 0);
    EXPECT_GT(closedAfter, 0);
    gQVDefaults.sys.lockTo30 = false;
}

}  // namespace
