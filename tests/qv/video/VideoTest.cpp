/*
 * Checks movie playback: opening files, keeping time, pausing, recovering from a lost disc, volume
 * and the graphics state after a draw. Movies are written to a temporary disc and opened with
 * Video_CreateStreaming. Time passes only when a test advances the host clock, so each
 * Video_Update sees an exact delay and returns false once the movie has ended. Progress is read in
 * two ways: DecodedIndex counts from 0 and looks at the picture, while Video_GetCurrentFrame
 * counts from 1.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>
#include <fstream>

#include "platform/Bink.h"
#include "platform/DVD.h"
#include "platform/GXHost.h"
#include "platform/Host.h"
#include "platform/OS.h"
#include "qv/sound/Sound.h"
#include "qv/system/Display.h"
#include "qv/video/Video.h"
#include "support/MovieFixture.h"
#include "support/TempFolders.h"

namespace {

class VideoTest : public ::testing::Test {
protected:
    TempDisc disc{"video"};
    void SetUp() override {
        OSHostReset();
        Video_InitModule();
    }
    void TearDown() override { Video_DeinitModule(); }
    // Writes a movie into the disc's video folder, from where Video_CreateStreaming opens it by
    // its bare name. A failed ASSERT leaves only this helper.
    void Movie(const char* name, TestMovie movie = TestMovie()) {
        ASSERT_TRUE(Test_WriteMovie(disc.At(std::string("video/") + name + ".bik"), movie));
    }
    // One display frame at 60 Hz, then the movie's update.
    bool Frame(Video* v) {
        OSHostAdvanceTime(OS_TIMER_CLOCK / 60);
        return Video_Update(v);
    }
};

// The test movies carry their frame index in the first byte of the first plane, so this tells
// which picture is in the buffer that was decoded last. It reads through the video's textures and
// needs an open movie.
int DecodedIndex(Video* v) {
    BINKFRAMEBUFFERS& fb = v->fb.bink;
    return v->fb.textures[fb.FrameNum][0].data[0];
}

// With only the _60 file on the disc, the _50 name opens that one; once the _50 file exists, it is
// preferred.
TEST_F(VideoTest, FiftyHertzNameFallsBackToTheSixtyHertzFile) {
    Movie("x_60");
    Video* v = Video_CreateStreaming("x_50", false, 0, nullptr, 0);
    ASSERT_NE(v, nullptr);
    EXPECT_STREQ(Video_GetPath(), "video/x_60.bik");
    Video_Destroy(v, nullptr);

    Movie("x_50");
    v = Video_CreateStreaming("x_50", false, 0, nullptr, 0);
    ASSERT_NE(v, nullptr);
    EXPECT_STREQ(Video_GetPath(), "video/x_50.bik");
    Video_Destroy(v, nullptr);
}

TEST_F(VideoTest, MissingOrDamagedMovieGivesNoneAfterTheAttempts) {
    // The count runs on across tests, so only the difference is compared.
    int before = BinkHostOpenCount();
    EXPECT_EQ(Video_CreateStreaming("missing", false, 0, nullptr, 0), nullptr);
    EXPECT_EQ(BinkHostOpenCount() - before, VIDEO_OPEN_ATTEMPTS);

    Movie("short");
    // Cut to 100 bytes, the file can still be found but no longer holds a whole movie.
    std::filesystem::resize_file(disc.At("video/short.bik"), 100);
    EXPECT_EQ(Video_CreateStreaming("short", false, 0, nullptr, 0), nullptr);
    Movie("../../escape");
    // The movie was written, so the null result comes from the name, which leads out of the video
    // folder.
    EXPECT_EQ(Video_CreateStreaming("../../escape", false, 0, nullptr, 0), nullptr);
}

// At two updates for each movie frame, the picture may stay or move on by one, but never jump or
// go back.
TEST_F(VideoTest, PlaysEveryFrameInTimeAndEnds) {
    TestMovie movie;
    movie.frames = 10;
    movie.rate = 30;
    Movie("intro", movie);
    Video* v = Video_CreateStreaming("intro", false, 0, nullptr, 0);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(DecodedIndex(v), 0);
    int updates = 0, lastShown = 0;
    while (Video_Update(v)) {
        int shown = DecodedIndex(v);
        EXPECT_GE(shown, lastShown);
        EXPECT_LE(shown, lastShown + 1);  // no frame skipped
        lastShown = shown;
        OSHostAdvanceTime(OS_TIMER_CLOCK / 60);
        // Ends the test if the movie never finishes, which would otherwise loop forever.
        ASSERT_LT(++updates, 100);
    }
    // The movie ends once its last frame is due; 10 frames at 30 a second
    // take 18 updates at 60 a second.
    EXPECT_GE(DecodedIndex(v), 8);
    EXPECT_EQ(Video_GetCurrentFrame(v), 10);
    EXPECT_GE(updates, 16);
    Video_Destroy(v, nullptr);
    EXPECT_FALSE(Video_Update(v));
}

// One late update has to catch up on the whole second, so the frame number follows the clock and
// not the number of updates.
TEST_F(VideoTest, FallingBehindSkipsFrames) {
    TestMovie movie;
    movie.frames = 100;
    Movie("long", movie);
    Video* v = Video_CreateStreaming("long", false, 0, nullptr, 0);
    ASSERT_NE(v, nullptr);
    OSHostAdvanceTime(OS_TIMER_CLOCK);  // a second late: 30 frames
    EXPECT_TRUE(Video_Update(v));
    EXPECT_GE(Video_GetCurrentFrame(v), 30);
    EXPECT_LE(Video_GetCurrentFrame(v), 32);
    Video_Destroy(v, nullptr);
}

TEST_F(VideoTest, PauseStopsTheClockAndRemainingTimeFollowsTheFrame) {
    TestMovie movie;
    movie.frames = 900;
    movie.width = 8;
    movie.height = 4;
    Movie("m", movie);
    Video* v = Video_CreateStreaming("m", false, 0, nullptr, 0);
    ASSERT_NE(v, nullptr);
    BinkGoto(v->bink, 300, 0);
    // 900 - 300 leaves 600 frames, which is 20 seconds at 30 a second.
    EXPECT_FLOAT_EQ(Video_GetRemainingTime(v), 20.0f);
    int frame = Video_GetCurrentFrame(v);
    Video_Pause(true);
    // A paused movie still counts as playing, so the updates return true although the frame stands
    // still.
    for (int i = 0; i < 30; i++) EXPECT_TRUE(Frame(v));
    EXPECT_EQ(Video_GetCurrentFrame(v), frame);
    Video_Pause(false);
    for (int i = 0; i < 30; i++) Frame(v);
    // Half a second after the pause is 15 movie frames. If the paused half second had been counted
    // as well, it would be about 30.
    EXPECT_NEAR(Video_GetCurrentFrame(v), frame + 15, 1);
    Video_Destroy(v, nullptr);
    EXPECT_EQ(Video_GetRemainingTime(nullptr), 0.0f);
}

// The Video object outlives its Bink handle: a read error closes the handle, updates go on
// reporting a playing movie, and the handle is opened again at the old position when the disc is
// back.
TEST_F(VideoTest, ReadErrorClosesAndReopensAtTheSameFrame) {
    TestMovie movie;
    movie.frames = 60;
    Movie("m", movie);
    Video* v = Video_CreateStreaming("m", false, 0, nullptr, 0);
    ASSERT_NE(v, nullptr);
    for (int i = 0; i < 20; i++) Frame(v);
    int frame = Video_GetCurrentFrame(v);
    DVDHostSetDriveStatus(DVD_STATE_NO_DISK);  // the disc is pulled
    // The error need not show in the first update, so up to three are allowed; the loop stops as
    // soon as the handle is closed.
    for (int i = 0; i < 3 && v->bink; i++) EXPECT_TRUE(Frame(v));
    ASSERT_EQ(v->bink, nullptr);
    EXPECT_EQ(Video_BinkDiscErrorState, VIDEO_DISC_READ_ERROR);
    for (int i = 0; i < 5; i++) EXPECT_TRUE(Frame(v));  // still playing while the disc is away
    DVDHostSetDriveStatus(DVD_STATE_END);
    // Both are needed: the drive must read again, and the state must say that the disc is back,
    // which the test sets itself.
    Video_BinkDiscErrorState = VIDEO_DISC_BACK;
    EXPECT_TRUE(Video_Update(v));
    ASSERT_NE(v->bink, nullptr);
    EXPECT_EQ(Video_BinkDiscErrorState, VIDEO_DISC_OK);
    EXPECT_NEAR(Video_GetCurrentFrame(v), frame, 1);
    EXPECT_EQ(Video_GetBlackFramesToDraw(), 3);
    // Each draw after the reopening uses up one of the three black frames.
    for (int i = 0; i < 3; i++) Video_Draw(v, 0, 0, 640, 480, 0);
    EXPECT_EQ(Video_GetBlackFramesToDraw(), 0);
    Video_Destroy(v, nullptr);
}

// The skipped numbers are those one below a multiple of six: 5, 11, 17 and so on, counting from 1.
TEST_F(VideoTest, FiftyHertzDisplaySkipsEverySixthFrame) {
    TestMovie movie;
    movie.frames = 40;
    movie.rate = 25;
    Movie("m", movie);
    float refresh = gDisplay.refreshHz;
    gDisplay.refreshHz = 50.0f;
    Video* v = Video_CreateStreaming("m", false, 0, nullptr, 0);
    ASSERT_NE(v, nullptr);
    std::vector<int> shown;
    for (int i = 0; i < 200 && Video_Update(v); i++) {
        int f = DecodedIndex(v) + 1;
        // A movie frame stays up for more than one update at this rate, so repeats are folded into
        // one entry and a shown frame counts exactly once.
        if (shown.empty() || shown.back() != f) shown.push_back(f);
        OSHostAdvanceTime(OS_TIMER_CLOCK / 50);
    }
    // The refresh rate is a global shared with the other tests, so it goes back as soon as
    // playback is done.
    gDisplay.refreshHz = refresh;
    for (int skipped : {5, 11, 17, 23, 29, 35}) EXPECT_EQ(std::count(shown.begin(), shown.end(), skipped), 0) << skipped;
    for (int kept : {4, 6, 10, 12, 16}) EXPECT_EQ(std::count(shown.begin(), shown.end(), kept), 1) << kept;
    Video_Destroy(v, nullptr);
}

TEST_F(VideoTest, VolumeAndMute) {
    EXPECT_EQ(Video_KitVolume(127), 32768);
    EXPECT_EQ(Video_KitVolume(101), 26059);
    EXPECT_EQ(Video_KitVolume(0), 0);
    Movie("m");
    Video* v = Video_CreateStreaming("m", false, 0, nullptr, 0);
    ASSERT_NE(v, nullptr);
    VideMute(true);
    EXPECT_EQ(BinkHostGetVolume(v->bink), 0);
    f32 effects = 0.5f, music = 0.8f, one = 1.0f;
    Sound_SetMasterVolume(&effects, nullptr, &music);
    // The movie follows the music volume, not the effects: 0.8 * 127 is 101.6, cut to 101.
    EXPECT_EQ(GetVideoVolume(), 101);
    VideMute(false);
    EXPECT_EQ(BinkHostGetVolume(v->bink), 26059);
    Sound_SetMasterVolume(&one, nullptr, &one);
    // Called again although nothing is muted, because it hands the current volume to the open
    // movie.
    VideMute(false);
    EXPECT_EQ(BinkHostGetVolume(v->bink), 32768);
    Video_Destroy(v, nullptr);
}

// A draw, with or without a movie, leaves every colour stage with constant
// selection 0 and swap tables 0, whatever the movie's conversion set.
TEST_F(VideoTest, DrawResetsTheColourStagesConstantsAndSwaps) {
    // A video without an open movie, to go with the null pointer as the second way of drawing no
    // picture.
    Video stopped = {};
    for (Video* v : {(Video*)nullptr, &stopped}) {
        GXHostReset();
        // Every stage first gets values other than 0, so the zeros found afterwards must have been
        // set by the draw and not left from the reset.
        for (u32 st = 0; st < GX_MAX_TEVSTAGE; st++) {
            GXSetTevKColorSel(st, GX_TEV_KCSEL_K2);
            GXSetTevKAlphaSel(st, GX_TEV_KASEL_K0_A);
            GXSetTevSwapMode(st, GX_TEV_SWAP2, GX_TEV_SWAP3);
        }
        Video_Draw(v, 0, 0, 640, 480, 0);
        const GXHostState* s = GXHostGetState();
        for (u32 st = 0; st < GX_MAX_TEVSTAGE; st++) {
            SCOPED_TRACE(st);
            EXPECT_EQ(s->tev[st].kColorSel, 0u);
            EXPECT_EQ(s->tev[st].kAlphaSel, 0u);
            EXPECT_EQ(s->tev[st].rasSwap, 0u);
            EXPECT_EQ(s->tev[st].texSwap, 0u);
        }
    }
    GXHostReset();
}

}  // namespace
