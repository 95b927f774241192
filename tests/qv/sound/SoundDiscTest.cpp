// Banks and music read from the disc's data archive, and from the sample disc.
#include "SoundFixture.h"

namespace {

class SoundDiscTest : public SoundFixture {
protected:
    // Runs the sound module a frame at a time until `done` holds.
    template <class Done>
    bool Pump(Done done) {
        // Gives up after 2000 frames of 16 ms, 32 seconds on the fake clock, so a load that never
        // finishes fails the test instead of hanging it.
        for (int i = 0; i < 2000 && !done(); i++) {
            OSHostAdvanceTime(OSMillisecondsToTicks(16));
            Sound_Update();
        }
        // Asks once more after the loop, so a predicate that has come true must stay true when
        // called again.
        return done();
    }
};

TEST_F(SoundDiscTest, BanksAndMusicComeFromTheArchives) {
    std::vector<uint8_t> music;
    std::string err;
    ASSERT_TRUE(SoundTool_BuildMusic(Tone(80000, 300), Tone(80000, 500), &music, &err)) << err;
    // Ids run on in load order: the global bank takes 1 and 2, "level" then takes 3 to 5, so "lv2"
    // is 5.
    Archive({{"sfx_global.wsb", Bank({{"hit", Tone(3000), 32000, false}, {"zap", Tone(500), 22050, true}})},
             {"level.wsb", Bank("lv", 3, 5000)},
             {"theme.mus", music}});
    EXPECT_EQ(Sound_LoadBank("absent", false, -1), 0);
    ASSERT_EQ(Sound_LoadBank("sfx_global", false, -1), 1);
    EXPECT_EQ(Sound_GetID("zap"), 2);
    // With true the load goes on in the background: 0 is no failure here, as it is for the absent
    // bank, and the first id comes later through Sound_IsBankLoaded.
    EXPECT_EQ(Sound_LoadBank("level", true, -1), 0);
    s32 id = 0;
    ASSERT_TRUE(Pump([&] { return Sound_IsBankLoaded(&id); }));
    EXPECT_EQ(id, 3);
    EXPECT_EQ(Sound_GetID("lv2"), 5);
    s32 h = Sound_Play2D(Sound_GetID("lv1"), 1, 1, 0, nullptr, nullptr, false);
    EXPECT_TRUE(Sound_IsVoicePlaying(h));

    EXPECT_EQ(Sound_MusicPlay("nothing", true, 0), -1);
    ASSERT_EQ(Sound_MusicPlay("theme", true, 0), 0);
    ASSERT_TRUE(Pump([] { return Sound_MusicIsPlaying(0); }));
    EXPECT_TRUE(AXIsVoiceRunning(SoundMusic_Voice(0, 1)));
    Sound_MusicStop(0);
    EXPECT_FALSE(Sound_MusicIsPlaying(0));
}

TEST_F(SoundDiscTest, SampleDiscHasTheGlobalBankAndMusic) {
    const std::string sample = std::string(QV_BINARY_DIR) + "/disc";
    // Must come before the archive is registered, since it moves the drive from the fixture's
    // temporary folder to the sample disc in the build folder.
    DVDHostSetDiscPath(sample.c_str());
    ASSERT_TRUE(QVArchive_RegisterArchive("Media_WI.rkv", false));
    ASSERT_EQ(Sound_LoadBank("sfx_global", false, -1), 1);
    for (const char* name : {"menu_select", "menu_back", "hit", "hum"}) EXPECT_GT(Sound_GetID(name), 0) << name;
    s32 h = Sound_Play2D(Sound_GetID("hit"), 1, 1, 0, nullptr, nullptr, false);
    EXPECT_TRUE(Sound_IsVoicePlaying(h));
    ASSERT_EQ(Sound_MusicPlay("Theme", true, 0), 0);
    ASSERT_TRUE(Pump([] { return Sound_MusicIsPlaying(0); }));
    Sound_MusicStop(0);
}

}  // namespace
