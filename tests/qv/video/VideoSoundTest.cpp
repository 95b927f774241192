// Movie sound through the voice library.
#include "platform/Bink.h"
#include "platform/DVD.h"
#include "qv/sound/SoundFixture.h"
#include "qv/video/Video.h"
#include "support/MovieFixture.h"

namespace {

// The video module starts after the sound fixture and stops before it, so sound is up for as long
// as a movie can play.
class VideoSound : public SoundFixture {
protected:
    void SetUp() override {
        SoundFixture::SetUp();
        Video_InitModule();
    }
    void TearDown() override {
        Video_DeinitModule();
        SoundFixture::TearDown();
    }
    // Advances the clock by one sixtieth of a second before each update, so 30 frames are half a
    // second of sound.
    void Run(Video* v, int frames) {
        for (int i = 0; i < frames; i++) {
            OSHostAdvanceTime(OS_TIMER_CLOCK / 60);
            Video_Update(v);
        }
    }
    // Loudest sample of the last audio frame over both channels; 0 means complete silence.
    static int Peak() {
        const s16* s = AXHostLastFrame();
        int peak = 0;
        for (int i = 0; i < 2 * AX_SAMPLES_PER_FRAME; i++) peak = std::max(peak, std::abs((int)s[i]));
        return peak;
    }
};

TEST_F(VideoSound, SoundPlaysPausesAndFollowsAJump) {
    TestMovie movie;
    movie.frames = 60;
    movie.soundRate = 32000;
    movie.soundSeconds = 2;
    ASSERT_TRUE(Test_WriteMovie(disc->At("video/m.bik"), movie));
    Video* v = Video_CreateStreaming("m", false, 0, nullptr, 0);
    ASSERT_NE(v, nullptr);
    ASSERT_TRUE(BinkHostHasSound(v->bink));
    Run(v, 30);  // half a second
    EXPECT_NEAR(BinkHostSoundSeconds(v->bink), 0.5, 0.05);
    EXPECT_GT(Peak(), 3000);  // the tone is heard

    Video_Pause(true);
    Run(v, 30);
    // Half a second passed on the clock, but the position must not move. Had the pause been
    // counted, the 6 frames after it would end near 1.1 s instead of 0.6 s.
    EXPECT_NEAR(BinkHostSoundSeconds(v->bink), 0.5, 0.05);
    EXPECT_EQ(Peak(), 0);
    Video_Pause(false);
    Run(v, 6);
    EXPECT_NEAR(BinkHostSoundSeconds(v->bink), 0.6, 0.05);

    VideMute(true);
    Run(v, 2);
    EXPECT_EQ(Peak(), 0);
    VideMute(false);

    // Back to the first frame: the sound must follow within one update instead of playing on from
    // where it was.
    BinkGoto(v->bink, 1, 0);
    Run(v, 1);
    EXPECT_LT(BinkHostSoundSeconds(v->bink), 0.05);
    Video_Destroy(v, nullptr);
}

}  // namespace
