// The music stack over the real music manager and sound module: what plays is
// read from the music manager's own track records.
#include "game/GameInfo/Music.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "IniCompiler.h"
#include "gameplay/SoundEventFixture.h"
#include "qv/core/FrameGlobals.h"
#include "qv/ini/QVIni.h"

namespace {

const char* kMusic = R"(
Early
{
    filename = early
}
defaults
{
    volume = 50
    fadeInTime = 0.5
    fadeOutTime = 2
}
Level
{
    filename = level
    volume = 80
}
Menu
{
    filename = menu
}
Sting
{
    filename = sting
    musicType = STING
    stingMusicTime = 1
    fadeOutTime = 0.5
}
Fanfare
{
    filename = fanfare
    musicType = sting
    stingMusicTime = 1
    fadeOutTime = 0
    playGameMusicAfterSting = true
}
)";

class MusicTest : public SoundEventFixture {
protected:
    void SetUp() override {
        SoundEventFixture::SetUp();
        for (const char* name : {"early", "level", "menu", "sting", "fanfare"}) {
            std::vector<uint8_t> music;
            std::string err;
            ASSERT_TRUE(SoundTool_BuildMusic(Tone(320000, 300), Tone(320000, 500), &music, &err)) << err;
            WriteFile(std::string(name) + ".mus", music);
        }
        TZMusic_Init();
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
        SoundEventFixture::TearDown();
    }
    // Quarter-second frames of the music stack, the music manager and the sound module.
    void Frames(int n) {
        for (int i = 0; i < n; i++) {
            Music_Update();
            TZMusic_Update();
            Run(250);
        }
    }
    // The sound module opens a requested stream over its next updates: the
    // music manager's current track plays once that is done.
    void Settle() {
        for (int i = 0; i < 100 && pTzmState[cTrack].stream != -1 && !TZMusic_IsPlaying(); i++) Run(16);
    }
    // The music manager's current track and the one beside it.
    static const TZMusicState& Current() { return pTzmState[cTrack]; }
    static const TZMusicState& Other() { return pTzmState[1 - cTrack]; }
    std::string Playing() {
        Settle();
        return TZMusic_IsPlaying() ? Current().name : "";
    }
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
    EXPECT_STREQ(menu->pFileName, "menu");
    EXPECT_FLOAT_EQ(Music_FindTrack("Level")->volume, 0.8f);
    EXPECT_EQ(Music_FindTrack("Sting")->musicType, MUSICTYPE_Sting);
    EXPECT_EQ(Music_FindTrack("nothing"), nullptr);
    EXPECT_FALSE(Music_Play("nothing", true));
}

TEST_F(MusicTest, StingStopsItselfAndTheTrackBeneathRestartsAfterTheFade) {
    ASSERT_TRUE(Music_Play("Level", true));
    EXPECT_EQ(Playing(), "level");
    EXPECT_FLOAT_EQ(Current().volumeTarget, 0.8f);
    const int track = cTrack;
    EXPECT_TRUE(Music_Play("Level", true));  // already on top: nothing new
    EXPECT_EQ(cTrack, track);
    Frames(20);  // past the first stream buffer, so the track has a place to resume from
    ASSERT_TRUE(Music_Play("Sting", true));
    // The sting fades in over the level track, which fades out with the sting's crossfade.
    EXPECT_EQ(Playing(), "sting");
    EXPECT_FLOAT_EQ(Current().volumeTarget, 0.5f);
    EXPECT_STREQ(Other().name, "level");
    EXPECT_EQ(Other().fadeState, TZMUSIC_FADE_OUT);
    const int yielded = Music_FindTrack("Level")->resumeMusicPosition;
    EXPECT_GT(yielded, 0);  // where the level track stood when it yielded
    Frames(3);
    EXPECT_EQ(Music_GetTopTrack(), Music_FindTrack("Sting"));
    Frames(1);  // one second of sting: it stops with its own half-second fade
    EXPECT_EQ(Music_GetTopTrack(), Music_FindTrack("Level"));
    EXPECT_EQ(Current().fadeState, TZMUSIC_FADE_OUT);
    Frames(2);  // the fade is over: the level track resumes where it yielded
    EXPECT_EQ(Playing(), "level");
    EXPECT_EQ(Current().resumePosition, yielded);
}

TEST_F(MusicTest, StopWithoutFadeRestartsNothing) {
    Music_Play("Level", true);
    Music_Play("Menu", false);  // over the level track, which yields
    EXPECT_EQ(Music_GetStackDepth(), 2);
    EXPECT_EQ(Playing(), "menu");
    Music_Stop(0.0f);
    EXPECT_EQ(Playing(), "");
    Frames(20);
    EXPECT_EQ(Playing(), "");
    EXPECT_EQ(Music_GetTopTrack(), Music_FindTrack("Level"));
    Music_Stop(0.0f);
    Music_Stop(0.0f);  // empty stack: nothing
    EXPECT_EQ(Music_GetStackDepth(), 0);
}

TEST_F(MusicTest, PauseHoldsEverythingAndResumeLiftsIt) {
    Music_Play("Level", true);
    Music_Pause(true);
    EXPECT_TRUE(TZMusic_IsPaused());
    Music_Play("Sting", true);
    // The sting takes the other track, unpaused; the level track beneath stays
    // held, and so does the stack: the sting does not run out.
    EXPECT_FALSE(TZMusic_IsPaused());
    EXPECT_STREQ(Other().name, "level");
    EXPECT_TRUE(Other().paused);
    Frames(10);
    EXPECT_TRUE(Other().paused);
    EXPECT_EQ(Music_GetTopTrack(), Music_FindTrack("Sting"));
    Music_Resume();
    EXPECT_FALSE(TZMusic_IsPaused());
    EXPECT_EQ(Playing(), "sting");
}

TEST_F(MusicTest, RequestsDuringAFadeAreOnlyStackedAndTheStackHoldsThree) {
    Music_Play("Level", true);
    Music_Stop(1.0f);
    EXPECT_FALSE(Music_Play("Menu", true));
    EXPECT_STRNE(Current().name, "menu");
    Frames(4);
    EXPECT_EQ(Playing(), "menu");
    EXPECT_FLOAT_EQ(Current().volumeTarget, 0.5f);
    Music_AddToStack("Sting", false);
    Music_AddToStack("Fanfare", false);
    Music_AddToStack("Early", false);  // dropped: the stack is full
    EXPECT_EQ(Music_GetStackDepth(), 3);
    EXPECT_EQ(Music_GetTopTrack(), Music_FindTrack("Fanfare"));
}

TEST_F(MusicTest, StingThatAsksForTheGameMusicResumesItAtOnce) {
    Music_Play("Level", true);
    Frames(2);
    Music_Play("Fanfare", true);
    const int yielded = Music_FindTrack("Level")->resumeMusicPosition;
    EXPECT_EQ(Playing(), "fanfare");
    Frames(4);  // one second; no fade-out of its own, so the level track restarts in that frame
    EXPECT_EQ(Playing(), "level");
    EXPECT_EQ(Current().resumePosition, yielded);
    EXPECT_EQ(Music_GetTopTrack(), Music_FindTrack("Level"));
}

TEST_F(MusicTest, StopAllEmptiesTheTopAtOnce) {
    Music_Play("Level", true);
    Music_Play("Menu", false);
    TZMusic_SetPaused(true);
    StopAllSoundsAndMusic();
    // The paused music is let go, the menu stops with its fade and the level
    // track beneath comes back once that fade has run out.
    EXPECT_FALSE(TZMusic_IsPaused());
    EXPECT_EQ(Playing(), "level");
    EXPECT_EQ(Music_GetTopTrack(), Music_FindTrack("Level"));
}

}  // namespace
