#include "game/GameInfo/Music.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "IniCompiler.h"
#include "qv/core/FrameGlobals.h"
#include "qv/core/QVHeap.h"
#include "qv/ini/QVIni.h"
#include "support/TestHeap.h"
#include "support/game/TestTZMusic.h"

namespace {

// What the game asked of the music facade.
std::vector<std::string>& gCalls = TestMusic().calls;

const char* kMusic = R"(
Early
{
    filename = early.mus
}
defaults
{
    volume = 50
    fadeInTime = 0.5
    fadeOutTime = 2
}
Level
{
    filename = level.mus
    volume = 80
}
Menu
{
    filename = menu.mus
}
Sting
{
    filename = sting.mus
    musicType = STING
    stingMusicTime = 1
    fadeOutTime = 0.5
}
Fanfare
{
    filename = fanfare.mus
    musicType = sting
    stingMusicTime = 1
    fadeOutTime = 0
    playGameMusicAfterSting = true
}
)";

class MusicTest : public ::testing::Test {
protected:
    static constexpr int kSize = 64 * 1024;
    void SetUp() override {
        heap.Start(kSize, 4, "Music");
        TestMusic_Reset();

        std::vector<uint8_t> image;
        std::string err;
        ASSERT_TRUE(Ini_Compile(kMusic, "music.ini", &image, &err)) << err;
        void* copy = malloc(image.size());
        memcpy(copy, image.data(), image.size());
        QVIni ini;
        memset((void*)&ini, 0, sizeof ini);
        ASSERT_EQ(ini.InitFromImage("music.ini", copy, (int)image.size(), 0, nullptr), 1);
        Music_InitFrom(&ini);
        ini.Deinit();  // names and file names are the module's own copies
        gUpdateTimeDelta = 0.25f;
    }
    void TearDown() override {
        Music_Deinit();
        TestMusic_Reset();
        heap.Stop();
    }
    void Frames(int n) {
        for (int i = 0; i < n; i++) Music_Update();
    }
    TestHeap heap;
};

TEST_F(MusicTest, TracksTakeTheDefaultsAboveThem) {
    EXPECT_EQ(Music_GetTrackCount(), 5);
    MusicTrack* early = Music_FindTrack("EARLY");
    MusicTrack* menu = Music_FindTrack("menu");
    ASSERT_TRUE(early && menu);
    EXPECT_EQ(early->volume, 0.0f);
    EXPECT_EQ(early->fadeOutTime, 0.0f);
    EXPECT_FLOAT_EQ(menu->volume, 0.5f);
    EXPECT_FLOAT_EQ(menu->fadeOutTime, 2.0f);
    EXPECT_STREQ(menu->pFileName, "menu.mus");
    EXPECT_FLOAT_EQ(Music_FindTrack("Level")->volume, 0.8f);
    EXPECT_EQ(Music_FindTrack("Sting")->musicType, MUSICTYPE_Sting);
    EXPECT_EQ(Music_FindTrack("nothing"), nullptr);
    EXPECT_FALSE(Music_Play("nothing", true));
}

TEST_F(MusicTest, StingStopsItselfAndTheTrackBeneathRestartsAfterTheFade) {
    ASSERT_TRUE(Music_Play("Level", true));
    EXPECT_TRUE(Music_Play("Level", true));  // already on top: nothing new
    TestMusic().resumePosition = 1234;
    ASSERT_TRUE(Music_Play("Sting", true));
    EXPECT_EQ(gCalls, (std::vector<std::string>{"play level.mus 0.80 0.50 0.00 0", "stop 2.00",
                                                "play sting.mus 0.50 0.50 2.00 0"}));
    gCalls.clear();
    Frames(3);
    EXPECT_TRUE(gCalls.empty());
    Frames(1);  // one second of sting: stops with its own fade
    EXPECT_EQ(gCalls, (std::vector<std::string>{"stop 0.50"}));
    EXPECT_EQ(Music_GetTopTrack(), Music_FindTrack("Level"));
    gCalls.clear();
    Frames(1);  // the half-second fade (counted from the stop's frame) is over: the level track resumes where it yielded
    EXPECT_EQ(gCalls, (std::vector<std::string>{"play level.mus 0.80 0.50 0.00 1234"}));
}

TEST_F(MusicTest, StopWithoutFadeRestartsNothing) {
    Music_Play("Level", true);
    Music_Play("Menu", false);  // over the level track, which yields
    EXPECT_EQ(Music_GetStackDepth(), 2);
    gCalls.clear();
    Music_Stop(0.0f);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"stop 0.00"}));
    Frames(20);
    EXPECT_EQ(gCalls.size(), 1u);
    EXPECT_EQ(Music_GetTopTrack(), Music_FindTrack("Level"));
    Music_Stop(0.0f);
    Music_Stop(0.0f);  // empty stack: nothing
    EXPECT_EQ(gCalls.size(), 2u);
}

TEST_F(MusicTest, PauseHoldsEverythingAndResumeLiftsIt) {
    Music_Play("Level", true);
    gCalls.clear();
    Music_Pause(true);
    Music_Play("Sting", true);
    gCalls.clear();
    Frames(10);  // held: the sting does not run out
    EXPECT_TRUE(gCalls.empty());
    Music_Resume();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"release"}));
}

TEST_F(MusicTest, RequestsDuringAFadeAreOnlyStackedAndTheStackHoldsThree) {
    Music_Play("Level", true);
    Music_Stop(1.0f);
    gCalls.clear();
    EXPECT_FALSE(Music_Play("Menu", true));
    EXPECT_TRUE(gCalls.empty());
    Frames(4);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"play menu.mus 0.50 0.50 0.00 0"}));
    Music_AddToStack("Sting", false);
    Music_AddToStack("Fanfare", false);
    Music_AddToStack("Early", false);  // dropped: the stack is full
    EXPECT_EQ(Music_GetStackDepth(), 3);
    EXPECT_EQ(Music_GetTopTrack(), Music_FindTrack("Fanfare"));
}

TEST_F(MusicTest, StingThatAsksForTheGameMusicResumesItAtOnce) {
    Music_Play("Level", true);
    TestMusic().resumePosition = 77;
    Music_Play("Fanfare", true);
    gCalls.clear();
    Frames(4);  // one second; no fade-out of its own, so the level track restarts in that frame
    EXPECT_EQ(gCalls, (std::vector<std::string>{"stop 0.00", "play level.mus 0.80 0.50 0.00 77"}));
    EXPECT_EQ(Music_GetTopTrack(), Music_FindTrack("Level"));
}

TEST_F(MusicTest, StopAllEmptiesTheTopAtOnce) {
    Music_Play("Level", true);
    Music_Play("Menu", false);
    TestMusic().paused = true;
    gCalls.clear();
    StopAllSoundsAndMusic();
    // The paused music is let go, the menu stops with its fade and the level
    // track beneath comes back once that fade has run out.
    ASSERT_GE(gCalls.size(), 3u);
    EXPECT_EQ(gCalls[0], "release");
    EXPECT_EQ(gCalls[1], "stop 2.00");
    EXPECT_EQ(gCalls[2], "play level.mus 0.80 0.50 0.00 0");
}

}  // namespace
