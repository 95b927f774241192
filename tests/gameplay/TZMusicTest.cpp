// The music manager's crossfades and ducking, and the sound fader.
#include "SoundEventFixture.h"

namespace {

class TZMusicTest : public SoundEventFixture {
protected:
    void SetUp() override {
        SoundEventFixture::SetUp();
        for (const char* name : {"one", "two", "three"}) {
            std::vector<uint8_t> music;
            std::string err;
            ASSERT_TRUE(SoundTool_BuildMusic(Tone(64000, 300), Tone(64000, 500), &music, &err)) << err;
            WriteFile(std::string(name) + ".mus", music);
        }
        TZMusic_Init();
    }
    // Frames of music manager and sound module, each of gUpdateTimeDelta.
    void Step(int frames) {
        for (int i = 0; i < frames; i++) {
            TZMusic_Update();
            Run(16);
        }
    }
    void PlayAndStart(const char* name, float fadeIn, float fadeOut) {
        TZMusic_Play(name, 1.0f, fadeIn, fadeOut, 0);
        for (int i = 0; i < 100 && !TZMusic_IsPlaying(); i++) Step(1);
        ASSERT_TRUE(TZMusic_IsPlaying()) << name;
    }
    TZMusicState& Track(int i) { return pTzmState[i]; }
};

TEST_F(TZMusicTest, CrossfadesAlternateTracksAndRetargetTheSamePiece) {
    EXPECT_EQ(cTrack, 1);
    EXPECT_FLOAT_EQ(TZMusic_GetMasterVolume(), 0.75f);
    PlayAndStart("one", 0.0f, 0.0f);
    EXPECT_EQ(cTrack, 0);
    EXPECT_EQ(nTrack, 1);
    EXPECT_FLOAT_EQ(Track(0).volume, 1.0f);
    // The same piece again with a fade-in restarts its volume from 0.
    TZMusic_Play("ONE", 1.0f, 1.0f, 0.0f, 0);
    EXPECT_EQ(cTrack, 0);
    EXPECT_FLOAT_EQ(Track(0).volume, 0.0f);
    Step(30);
    EXPECT_NEAR(Track(0).volume, 0.5f, 0.02f);
    Step(40);
    EXPECT_FLOAT_EQ(Track(0).volume, 1.0f);

    // A second piece fades in on the other track while the first fades out.
    PlayAndStart("two", 2.0f, 2.0f);
    EXPECT_EQ(cTrack, 1);
    EXPECT_EQ(Track(0).fadeState, TZMUSIC_FADE_OUT);
    ASSERT_TRUE(Sound_MusicIsPlaying(Track(0).stream));
    s32 first = Track(0).stream;
    // A third piece while the first still fades out cuts the first at once.
    TZMusic_Play("three", 1.0f, 1.0f, 1.0f, 0);
    EXPECT_FALSE(Sound_MusicIsPlaying(first));
    EXPECT_EQ(cTrack, 0);
    EXPECT_STREQ(Track(0).name, "three");
    EXPECT_EQ(Track(1).fadeState, TZMUSIC_FADE_OUT);
    Step(70);  // the second's fade ends and its stream stops
    EXPECT_EQ(Track(1).fadeState, TZMUSIC_FADE_IDLE);
    EXPECT_EQ(Track(1).stream, -1);
    EXPECT_TRUE(TZMusic_IsPlaying());

    TZMusic_Stop(0.0f);
    EXPECT_FALSE(TZMusic_IsPlaying());
    EXPECT_EQ(Track(0).stream, -1);
    EXPECT_EQ(TZMusic_GetResumePosition(), 0);
}

TEST_F(TZMusicTest, DuckingHoldsItsTargetAndPauseFreezesTheRamps) {
    PlayAndStart("one", 0.0f, 0.0f);
    TZSound_SetMasterDialogueVolume(0.0f);
    TZMusic_Duck(0.5f, 1.0f);
    EXPECT_FALSE(TZMusic_IsDucked());  // no dialogue can be heard: nothing to duck for
    TZSound_SetMasterDialogueVolume(1.0f);

    TZMusic_Duck(0.5f, 1.0f);
    EXPECT_TRUE(TZMusic_IsDucked());
    Step(30);
    float halfway = Track(0).duck;
    EXPECT_NEAR(halfway, 0.75f, 0.02f);
    TZMusic_Duck(0.9f, 0.1f);  // while ducking: nothing changes
    EXPECT_FLOAT_EQ(Track(0).duckTarget, 0.5f);
    EXPECT_FLOAT_EQ(Track(0).duck, halfway);
    Step(40);
    EXPECT_EQ(Track(0).duckState, TZMUSIC_DUCKED);
    EXPECT_FLOAT_EQ(TZMusic_GetDuckMultiplier(), 0.5f);
    TZMusic_Duck(0.9f, 0.1f);  // while ducked: nothing changes
    EXPECT_FLOAT_EQ(Track(0).duckTarget, 0.5f);

    TZMusic_SetPaused(true);
    EXPECT_TRUE(TZMusic_IsPaused());
    TZMusic_UnDuck(1.0f);
    EXPECT_EQ(Track(0).duckState, TZMUSIC_RETURNING);
    Step(30);
    EXPECT_FLOAT_EQ(Track(0).duck, 0.5f);  // a paused track stands still
    TZMusic_SetPaused(false);
    Step(70);
    EXPECT_EQ(Track(0).duckState, TZMUSIC_DUCK_NONE);
    EXPECT_FALSE(TZMusic_IsDucked());
    EXPECT_FLOAT_EQ(TZMusic_GetDuckMultiplier(), 1.0f);
    // A ramp of no time reaches its end at once.
    TZMusic_Duck(0.25f, 0.0f);
    EXPECT_FLOAT_EQ(Track(0).duck, 0.75f);
    Step(1);
    EXPECT_EQ(Track(0).duckState, TZMUSIC_DUCKED);

    TZMusic_SetMasterVolume(2.0f);
    EXPECT_FLOAT_EQ(TZMusic_GetMasterVolume(), 1.0f);
}

using TZSoundFaderTest = SoundEventFixture;

TEST_F(TZSoundFaderTest, FadeToSilenceStopsTheFader) {
    LoadStandard();
    TZSoundFader f;
    f.Init();
    f.Play(kLoop, 0, nullptr);
    ASSERT_TRUE(f.IsPlaying());
    EXPECT_FLOAT_EQ(f.originalVolume, 0.8f);
    int voice = f.channel;
    ASSERT_TRUE(TZSound_IsPlaying(voice));
    f.SetVolume(0.0f, 2.0f, true);
    gUpdateTimeDelta = 0.5f;
    for (int i = 0; i < 3; i++) f.Update(nullptr, nullptr);
    EXPECT_TRUE(f.IsPlaying());
    EXPECT_FLOAT_EQ(f.volume, 0.25f);
    EXPECT_NEAR(voiceList[voice & 0xFF].volume, 0.2f, 1e-6f);
    f.Update(nullptr, nullptr);
    EXPECT_FALSE(f.IsPlaying());
    EXPECT_FALSE(TZSound_IsPlaying(voice));
    EXPECT_EQ(f.channel, -1);
    // An immediate volume keeps the stop flag as it was.
    f.Play(kLoop, 0, nullptr);
    f.SetVolume(0.5f, 0.0f, true);
    EXPECT_FALSE(f.stopping);
    EXPECT_NEAR(voiceList[f.channel & 0xFF].volume, 0.4f, 1e-6f);
    f.Deinit();
    EXPECT_FALSE(f.IsPlaying());
}

TEST_F(TZSoundFaderTest, PositionalSoundRestartsInRangeAndStopsOutOfIt) {
    LoadStandard();
    TZSoundFader f;
    f.Init();
    QVVector3 far(50, 0, 0), near(5, 0, 0);
    f.Play(kLoop, 0, &far);
    EXPECT_EQ(f.channel, -1);  // nothing plays before the first update
    f.Update(nullptr, nullptr);
    EXPECT_EQ(f.channel, -1);  // out of range
    f.Update(&near, nullptr);
    ASSERT_NE(f.channel, -1);
    int first = f.channel;
    Run(1200);  // the one-second sound ends
    EXPECT_FALSE(TZSound_IsPlaying(first));
    f.Update(nullptr, nullptr);
    EXPECT_TRUE(TZSound_IsPlaying(f.channel));  // started again
    EXPECT_NE(f.channel, first);
    int second = f.channel;
    f.Update(&far, nullptr);
    EXPECT_FALSE(TZSound_IsPlaying(second));
    EXPECT_EQ(f.channel, -1);
    f.paused = true;
    f.Update(&near, nullptr);
    EXPECT_EQ(f.channel, -1);
    f.Stop();
}

}  // namespace
