/*
 * Tests the helper that sits between the engine and the console's home menu. Plain calls check
 * symbol lookup, the choice of layout archive and the prohibition flag; a disc archive with a
 * failing read checks the loading of the menu's files; the rest plays scripted remotes against the
 * whole helper. In that last group a frame is input, then update, then draw, then a clock step of
 * a sixtieth of a second, so fades are counted in frames. The helper's state is global, so each
 * HBMHelper_Init here is paired with a Deinit before the next one.
 */
#include <gtest/gtest.h>

#include "platform/HBM.h"
#include "qv/hbm/HBMHelper.h"

namespace {

TEST(HBMHelper, MenuFunctionsAreBoundByName) {
    EXPECT_TRUE(HBMHelper_InitRSOModule(false));
    EXPECT_TRUE(HBMHelper_InitRSOModule(true));  // once per run
    EXPECT_EQ(HBMHostFindSymbol("HBMCalc"), (void*)&HBMCalc);
    EXPECT_EQ(HBMHostFindSymbol("NoSuchFunction"), nullptr);
}

TEST(HBMHelper, LayoutArchiveFollowsTheConsoleLanguage) {
    struct Case {
        int language;
        const char* archive;
        int region;
    } cases[] = {{0, "homeBtn.arc", 0},     {1, "homeBtn_ENG.arc", 1}, {2, "homeBtn_GER.arc", 2},
                 {3, "homeBtn_FRA.arc", 3}, {4, "homeBtn_SPA.arc", 4}, {5, "homeBtn_ITA.arc", 5},
                 {6, "homeBtn_NED.arc", 6}, {9, "homeBtn.arc", 0},     {-1, "homeBtn.arc", 0}};
    // Languages 0 to 6 have their own row; 9 and -1 lie outside that range and must fall back to
    // the plain archive and region 0.
    for (const Case& c : cases) {
        // -5 is a region that no case expects, so a call that forgets to write the region fails
        // here.
        int region = -5;
        EXPECT_STREQ(HBMHelper_LayoutArchive(c.language, &region), c.archive) << c.language;
        EXPECT_EQ(region, c.region) << c.language;
    }
}

TEST(HBMHelper, ProhibitionAndBackground) {
    HBMHelper_Init();
    EXPECT_TRUE(HBMHelper_IsProhibited());  // not enabled yet
    HBMHelper_Enable();
    EXPECT_FALSE(HBMHelper_IsProhibited());
    HBMHelper_Prohibit(true);
    // Prohibiting twice and lifting it once must leave the menu permitted, which a counter would
    // not do.
    HBMHelper_Prohibit(true);
    EXPECT_TRUE(HBMHelper_IsProhibited());
    HBMHelper_Prohibit(false);  // a flag, not a count
    EXPECT_FALSE(HBMHelper_IsProhibited());
    EXPECT_TRUE(HBMHelper_IsGameBackgroundDrawn());
    HBMHelper_DrawGameBackground(false);
    EXPECT_FALSE(HBMHelper_IsGameBackgroundDrawn());
    EXPECT_EQ(HBMHelper_GetData()->info.backFlag, 1);
    EXPECT_EQ(HBMHelper_GetData()->prohibitionIconX, 32.0f);
    // 1.3684211 is 832 / 608, the ratio of the wide and the normal view width that the drawing
    // test further down expects.
    EXPECT_FLOAT_EQ(HBMHelper_GetData()->info.adjust.x, 1.3684211f);
    HBMHelper_Deinit();
}

}  // namespace

// ---- the menu's data files ----------------------------------------------------

#include "qv/DiscFixture.h"

#ifdef __SANITIZE_ADDRESS__
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

class HomeMenuFiles : public DiscFixture {};

// The read of "home.csv" (the first file of the menu that the disc holds)
// fails: the file is left out and the block taken for it goes back; the files
// after it still load. Without the engine's heaps the blocks come from the C
// library, whose count of bytes in use shows a block that was kept.
TEST_F(HomeMenuFiles, AFileThatCannotBeReadIsLeftOutAndItsBlockFreed) {
    // One MiB, so that a block kept by mistake stands out from the small allocations made along
    // the way.
    const size_t big = 1 << 20;
    WriteArchive("Data_WI.rkv", {File("home.csv", std::string(big, 'h')), File("config.txt", "cfg=1")});
    ASSERT_TRUE(QVArchive_RegisterArchive("Data_WI.rkv", false));
    // Injected after the archive is registered, so that registering does not use up the single
    // error and the first file read of HBMHelper_Init meets it.
    DVDHostInjectReadErrors(1, DVD_RESULT_FATAL_ERROR);
    testing::internal::CaptureStdout();
#ifdef __SANITIZE_ADDRESS__
    const size_t before = __sanitizer_get_current_allocated_bytes();
#endif
    HBMHelper_Init();
    const HomeButtonData* d = HBMHelper_GetData();
    EXPECT_EQ(d->info.msgBuf, nullptr);
    ASSERT_NE(d->info.configBuf, nullptr);
    // "cfg=1" is five characters, so the size counts the file's bytes without a terminator.
    EXPECT_EQ(d->info.configBufSize, 5u);
    HBMHelper_Deinit();
#ifdef __SANITIZE_ADDRESS__
    // A kept block would add 1048576 bytes and break the limit of 524288; the half left over is
    // room for what else may still be allocated, such as the captured output.
    EXPECT_LT(__sanitizer_get_current_allocated_bytes(), before + big / 2);
#endif
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("home.csv cannot be read"), std::string::npos) << out;
}

}  // namespace

// ---- the menu driven by scripted remotes -------------------------------------

#include <filesystem>
#include <string>
#include <vector>

#include "platform/DVD.h"
#include "platform/GXHost.h"
#include "platform/OS.h"
#include "platform/WPAD.h"
#include "qv/input/QVInput.h"
#include "qv/render/GP.h"
#include "qv/sound/Sound.h"
#include "qv/system/System.h"
#include "qv/video/Video.h"
#include "support/MovieFixture.h"
#include "support/TempFolders.h"

namespace {

// Thrown by the exit handler that SetUp installs, so that a request to leave the program unwinds
// to the test with its code instead of ending the test run.
struct ExitCode {
    int code;
};

// The open and close calls in the order they came, true for open. It is a global because the
// callback gets no user pointer; SetUp empties it.
std::vector<bool> sActivations;
void RecordActivation(bool open) { sActivations.push_back(open); }

// Runs the helper on host versions of the clock and the remotes. Some tests call TearDown and
// SetUp themselves to begin a second session, so the pair has to leave nothing behind that changes
// a replay.
class HomeMenu : public ::testing::Test {
protected:
    // The number of the last frame run. The first call of Frame makes it 1, which keeps it in step
    // with the frame numbers at the start of the script lines.
    int frame = 0;

    // The hosts are reset before the input module starts, and the menu functions are bound before
    // HBMHelper_Init uses the helper.
    void SetUp() override {
        OSHostReset();
        WPADHostReset();
        gSystemPowerOff = gSystemReset = false;
        QVInput_InitModule();
        ASSERT_TRUE(HBMHelper_InitRSOModule(false));
        HBMHelper_Init();
        sActivations.clear();
        HBMHelper_RegisterActivationCallback(RecordActivation);
        OSHostSetExitHandler([](int code) { throw ExitCode{code}; });
    }
    void TearDown() override {
        HBMHelper_Deinit();
        HBMHelper_RegisterActivationCallback(nullptr);
        QVInput_DeinitModule();
        WPADHostReset();
        OSHostSetExitHandler(nullptr);
        OSHostReset();
    }
    // ASSERT_TRUE leaves just this function, so after a script that does not parse the calling
    // test goes on with the failure recorded.
    void Script(const std::string& text) {
        std::string error;
        ASSERT_TRUE(WPADHostLoadScript(text.c_str(), &error)) << error;
    }
    // One frame of the loop: input, the menu's update, its drawing.
    MenuState Frame() {
        frame++;
        QVInput_Update();
        HBMHelper_Update();
        HBMHelper_Draw();
        // The clock moves after the drawing, so update and draw of one frame see the same time.
        OSHostAdvanceTime(OS_TIMER_CLOCK / 60);
        return HBMHelper_GetData()->menuState;
    }
    // Frames until the state is `state`; returns the frame it was reached in.
    int FrameUntil(MenuState state, int limit = 200) {
        for (int i = 0; i < limit; i++)
            if (Frame() == state) return frame;
        ADD_FAILURE() << "state " << state << " not reached";
        return -1;
    }
};

TEST_F(HomeMenu, HomeOpensTheMenuNextFrameAndNotBeforeTwentyFramesAfterClosing) {
    // Home at frame 2 opens the menu at 3; Home in the menu at 30 closes it
    // once it has faded out; Home again one frame after the close.
    HBMHelper_Enable();
    // Measured in the first session and used to place the third press in the script of the second
    // one.
    int closeFrame;
    {
        Script("1 0 connect\n2 0 press Home\n3 0 release Home\n30 0 press Home\n31 0 release Home\n");
        EXPECT_EQ(Frame(), MenuState_Inactive);
        EXPECT_EQ(Frame(), MenuState_WaitingToActivate);
        EXPECT_EQ(Frame(), MenuState_Active);
        EXPECT_TRUE(HBMHelper_IsMenuActive());
        closeFrame = FrameUntil(MenuState_Inactive);
        // The closing press comes at frame 30 and its release at 31; a later frame shows that the
        // menu fades out first instead of closing at once.
        ASSERT_GT(closeFrame, 31);
    }
    // The second session starts from frame 0 with the same script plus one press, so its menu must
    // close in the same frame as before.
    TearDown();
    SetUp();
    frame = 0;
    HBMHelper_Enable();
    Script("1 0 connect\n2 0 press Home\n3 0 release Home\n30 0 press Home\n31 0 release Home\n" +
           std::to_string(closeFrame + 1) + " 0 press Home\n" + std::to_string(closeFrame + 2) + " 0 release Home\n");
    FrameUntil(MenuState_Active);
    ASSERT_EQ(FrameUntil(MenuState_Inactive), closeFrame);
    // The press right after the close is accepted at once, but the state stays at waiting until
    // enough frames have passed since the close.
    EXPECT_EQ(Frame(), MenuState_WaitingToActivate);
    int opened = FrameUntil(MenuState_Active);
    EXPECT_EQ(opened, closeFrame + HBM_REOPEN_FRAMES);
}

TEST_F(HomeMenu, WithoutEnableHomeOnlyShowsTheIcon) {
    Script("1 0 connect\n2 0 press Home\n3 0 release Home\n10 0 press Home\n11 0 release Home\n");
    Frame();
    Frame();  // Home
    EXPECT_EQ(HBMHelper_GetData()->iconState, IconState_FadeIn);
    // Kept to show that the second press, at frame 10 and so within the loop below, does not start
    // the icon anew.
    u32 started = HBMHelper_GetData()->iconTime;
    float last = 0.0f;
    // Twelve frames are 200 ms, short of the 250 ms fade, so the alpha must still rise in each of
    // them.
    for (int i = 0; i < 12; i++) {  // fading in over 250 ms
        Frame();
        EXPECT_GT(HBMHelper_GetIconAlpha(), last);
        last = HBMHelper_GetIconAlpha();
    }
    EXPECT_EQ(HBMHelper_GetData()->iconTime, started);  // the press at frame 10 did not restart it
    // 0 stands for "not hidden yet", which works because frames count from 1; it also ends the
    // loop below.
    int hiddenAt = 0;
    bool shown = false;
    for (int i = 0; i < 200 && !hiddenAt; i++) {
        EXPECT_EQ(Frame(), MenuState_Inactive);
        shown = shown || (HBMHelper_GetData()->iconState == IconState_Display && HBMHelper_GetIconAlpha() == 1.0f);
        if (HBMHelper_GetData()->iconState == IconState_Hidden) hiddenAt = frame;
    }
    EXPECT_TRUE(shown);
    // 250 ms in, 1 s shown, 250 ms out: 90 frames at 60 a second.
    EXPECT_NEAR(hiddenAt - 2, 90, 2);
    EXPECT_TRUE(sActivations.empty());
}

TEST_F(HomeMenu, ProhibitionBetweenPressAndOpeningCancels) {
    HBMHelper_Enable();
    Script("1 0 connect\n2 0 press Home\n3 0 release Home\n");
    Frame();
    EXPECT_EQ(Frame(), MenuState_WaitingToActivate);
    // Set while the press is waiting, so the helper has to look at the prohibition again when it
    // would open and not just when Home is pressed.
    HBMHelper_Prohibit(true);
    EXPECT_EQ(Frame(), MenuState_Inactive);
    // Thirty quiet frames show that the press was dropped and not merely put off. Prohibition
    // stays set throughout.
    for (int i = 0; i < 30; i++) EXPECT_EQ(Frame(), MenuState_Inactive);
}

TEST_F(HomeMenu, OpeningFadesTheSoundAndClosingBringsItBack) {
    // Three different volumes, so that a fade using one channel's volume for another would show.
    f32 sfx = 0.5f, dialogue = 0.75f, music = 1.0f;
    Sound_SetMasterVolume(&sfx, &dialogue, &music);
    HBMHelper_Enable();
    Script("1 0 connect\n2 0 press Home\n3 0 release Home\n40 0 press Home\n41 0 release Home\n");
    FrameUntil(MenuState_Active);
    // Reaching the active state just marks the fade; the next frame calls the activation callback
    // and starts turning the volumes down. Closing follows the same two steps.
    EXPECT_EQ(HBMHelper_GetData()->audioState, AudioState_BeginFadeOut);
    Frame();
    EXPECT_EQ(sActivations, std::vector<bool>{true});
    EXPECT_EQ(HBMHelper_GetData()->audioState, AudioState_FadingOut);
    for (int i = 0; i < 9; i++) Frame();  // 150 ms: half way
    f32 e, d, m;
    Sound_GetMasterVolume(&e, &d, &m);
    // Half of 0.5, 0.75 and 1.0. A frame moves a volume by about 1/18 of its full value, 0.028 for
    // the first, and the tolerances are about one such step.
    EXPECT_NEAR(e, 0.25f, 0.03f);
    EXPECT_NEAR(d, 0.375f, 0.04f);
    EXPECT_NEAR(m, 0.5f, 0.06f);
    for (int i = 0; i < 9; i++) Frame();  // 300 ms
    EXPECT_EQ(HBMHelper_GetData()->audioState, AudioState_EndFadeOut);
    Sound_GetMasterVolume(&e, &d, &m);
    // Volumes are not negative, so a sum of exactly 0 means that the three of them are silent.
    EXPECT_EQ(e + d + m, 0.0f);
    EXPECT_GT(HBMHostGetState()->soundFrames, 10);  // the menu's own sound runs
    FrameUntil(MenuState_Inactive);
    EXPECT_EQ(HBMHelper_GetData()->audioState, AudioState_BeginFadeIn);
    Frame();
    EXPECT_EQ(sActivations, (std::vector<bool>{true, false}));
    // Twenty frames are about 333 ms, a little more than the 300 ms that the fade out took.
    for (int i = 0; i < 20; i++) Frame();
    EXPECT_EQ(HBMHelper_GetData()->audioState, AudioState_None);
    Sound_GetMasterVolume(&e, &d, &m);
    EXPECT_FLOAT_EQ(e, 0.5f);
    EXPECT_FLOAT_EQ(d, 0.75f);
    EXPECT_FLOAT_EQ(m, 1.0f);
    // The fixture does not reset the master volumes, so the test puts them to full for those that
    // run after it.
    f32 one = 1.0f;
    Sound_SetMasterVolume(&one, &one, &one);
}

TEST_F(HomeMenu, PointersAreHandedBackAsTheyWere) {
    HBMHelper_Enable();
    Script("1 0 connect\n1 1 connect\n12 0 press Home\n13 0 release Home\n50 0 press B\n51 0 release B\n");
    QVInput_EnableDPD(QVIDEV_Joy0, true);  // remote 0 uses its pointer, remote 1 not
    // Ten frames, ending before the Home press at frame 12, let the pointer finish switching on;
    // the menu must find it on to remember it.
    for (int i = 0; i < 10; i++) Frame();
    ASSERT_TRUE(QVInput_DPDEnabled(QVIDEV_Joy0));
    ASSERT_FALSE(QVInput_DPDEnabled(QVIDEV_Joy1));
    FrameUntil(MenuState_Active);
    // The helper notes per remote whether the game had its pointer on, which is what it goes back
    // to on closing.
    EXPECT_TRUE(HBMHelper_GetData()->dpadEnabled[0]);
    EXPECT_FALSE(HBMHelper_GetData()->dpadEnabled[1]);
    // The menu's controller data is filled by the first update after opening, hence one more frame
    // before the checks.
    Frame();
    // Both connected remotes are handed to the menu, including remote 1, whose pointer the game
    // did not use.
    EXPECT_NE(HBMHelper_GetData()->control.wiiCon[0].kpad, nullptr);
    EXPECT_NE(HBMHelper_GetData()->control.wiiCon[1].kpad, nullptr);
    EXPECT_EQ(HBMHelper_GetData()->control.wiiCon[2].kpad, nullptr);  // not connected
    FrameUntil(MenuState_Inactive);
    // Switching a pointer takes more than one frame, so the checks wait until it has settled.
    for (int i = 0; i < 10; i++) Frame();
    EXPECT_TRUE(QVInput_DPDEnabled(QVIDEV_Joy0));
    EXPECT_FALSE(QVInput_DPDEnabled(QVIDEV_Joy1));
}

TEST_F(HomeMenu, MenuChoicesLeaveTheProgram) {
    struct Case {
        const char* presses;
        int code;
    } cases[] = {{"press Right\n31 0 release Right\n32 0 press A\n33 0 release A\n", OSHOST_EXIT_MENU},
                 {"press Left\n31 0 release Left\n32 0 press A\n33 0 release A\n", OSHOST_EXIT_RESTART}};
    for (const Case& c : cases) {
        // An exit leaves the menu open in mid-frame, so each case starts a fresh session. TearDown
        // comes first because the test framework has already run SetUp once.
        TearDown();
        SetUp();
        HBMHelper_Enable();
        // The shared part ends with "30 0 ", which the first press of the case completes.
        Script(std::string("1 0 connect\n2 0 press Home\n3 0 release Home\n30 0 ") + c.presses);
        // Stays -1 if 200 frames pass without an exit, which then fails the comparison.
        int code = -1;
        try {
            for (int i = 0; i < 200; i++) Frame();
        } catch (const ExitCode& e) {
            code = e.code;
        }
        EXPECT_EQ(code, c.code) << c.presses;
    }
}

TEST_F(HomeMenu, APlayingMovieIsPausedWhileTheMenuIsOpen) {
    TempDisc disc("hbmvideo");
    TestMovie movie;
    // Long enough that the movie does not end by itself before the menu has opened and closed.
    movie.frames = 300;
    ASSERT_TRUE(Test_WriteMovie(disc.At("video/m.bik"), movie));
    Video_InitModule();
    Video* v = Video_CreateStreaming("m", false, 0, nullptr, 0);
    ASSERT_NE(v, nullptr);
    HBMHelper_Enable();
    Script("1 0 connect\n2 0 press Home\n3 0 release Home\n30 0 press Home\n31 0 release Home\n");
    FrameUntil(MenuState_Active);
    EXPECT_TRUE(BinkHostIsPaused(v->bink));
    FrameUntil(MenuState_Inactive);
    EXPECT_FALSE(BinkHostIsPaused(v->bink));
    // Destroyed here by hand, while the disc folder holding its file still exists.
    Video_Destroy(v, nullptr);
}

// While the menu draws: 2D positions in format 4, matrix slot 3 and the
// library's orthographic view, wider on a 16:9 screen; afterwards the
// engine's formats 0, 1, 2, 4 and its vertex descriptor are back.
TEST_F(HomeMenu, MenuDrawsInItsOwnGraphicsStateAndTheEngineGetsItsOwnBack) {
    HBMHelper_Enable();
    Script("1 0 connect\n2 0 press Home\n3 0 release Home\n");
    FrameUntil(MenuState_Active);
    for (bool wide : {false, true}) {
        SCOPED_TRACE(wide);
        HBMHelper_SetWideScreen(wide);
        // Empties the log, so that what is searched below comes from a single frame.
        GXHostReset();
        GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_TEX0, GX_TEX_ST, GX_F32, 0);  // as a foreign library may leave it
        ASSERT_EQ(Frame(), MenuState_Active);
        const GXHostCommandLog& log = GXHostLog();
        // The size of the log stands for "not found", which the ASSERT_LT checks below turn into a
        // failure.
        size_t projection = log.size(), restored = log.size(), twoD = log.size();
        for (size_t i = 0; i < log.size(); i++) {
            // The first projection in the frame is taken as the menu's and the last as the
            // engine's. With just one in the log, restored keeps the log's size and its check
            // fails.
            if (log[i].type == GXCMD_SetProjection) (projection == log.size() ? projection : restored) = i;
            if (log[i].type == GXCMD_SetVtxAttrFmt && log[i].a == GX_VTXFMT4 && log[i].b == GX_VA_POS &&
                log[i].c == GX_POS_XY)
                twoD = i;
        }
        ASSERT_LT(projection, log.size());
        ASSERT_LT(twoD, log.size());
        EXPECT_EQ(log[projection].a, (u32)GX_ORTHOGRAPHIC);
        // An orthographic view maps its width to the range -1 to 1, so the scale is 2 / width: 832
        // units on a wide screen, 608 otherwise.
        EXPECT_FLOAT_EQ(log[projection].x[0], 2.0f / (wide ? 832.0f : 608.0f));
        EXPECT_FLOAT_EQ(log[projection].x[2], 2.0f / 456.0f);  // 228 at the top
        // The engine's own view again: the projection it last loaded and the
        // current matrix it draws through.
        ASSERT_LT(restored, log.size());
        const GPLoadedView& view = GPGetLoadedView();
        EXPECT_EQ(log[restored].a, view.projectionType);
        EXPECT_FLOAT_EQ(log[restored].x[0], view.projection[0][0]);
        const GXHostState* s = GXHostGetState();
        EXPECT_EQ(s->currentMtx, (u32)GX_PNMTX0);
        EXPECT_EQ(s->zFunc, (u32)GX_LEQUAL);
        EXPECT_EQ(s->vtxAttrFmt[GX_VTXFMT4][GX_VA_POS].count, (u32)GX_POS_XYZ);
        EXPECT_EQ(s->vtxAttrFmt[GX_VTXFMT4][GX_VA_NRM].type, (u32)GX_F32);
        EXPECT_EQ(s->vtxAttrFmt[GX_VTXFMT0][GX_VA_TEX0].type, (u32)GX_S16);
        // Twelve fraction bits mean that 1.0 is stored as 4096. The F32 format set before the
        // frame must be gone, or texture coordinates would be read wrongly.
        EXPECT_EQ(s->vtxAttrFmt[GX_VTXFMT0][GX_VA_TEX0].frac, 12);
        // Immediate mode's format as the material module sets it, not the
        // start-up default the menu's restore first puts back.
        EXPECT_EQ(s->vtxAttrFmt[GX_VTXFMT1][GX_VA_TEX0].type, (u32)GX_F32);
        EXPECT_EQ(s->vtxAttrFmt[GX_VTXFMT1][GX_VA_NRM].type, (u32)GX_F32);
        // The engine's preset 0 again, and the renderer knows it: asking
        // for it sends nothing.
        EXPECT_EQ(s->vtxDesc[GX_VA_TEX0], (u32)GX_DIRECT);
        EXPECT_EQ(s->vtxDesc[GX_VA_CLR0], (u32)GX_DIRECT);
        // The count is taken before asking for the preset the renderer should believe is loaded.
        // If its record were stale, the call would clear and send the descriptor again.
        const size_t clears = GXHostCount(GXCMD_ClearVtxDesc);
        QV_SetVDMode(QV_VD_POS_CLR_TEX);
        EXPECT_EQ(GXHostCount(GXCMD_ClearVtxDesc), clears);
    }
    GXHostReset();
}

}  // namespace
