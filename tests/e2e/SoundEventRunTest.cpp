// A sound event of the sample level played through the frame loop into the
// headless audio output (--wav).
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "SoundTool.h"
#include "gameplay/TZSound.h"
#include "gameplay/TZSoundGlobalData.h"
#include "platform/AX.h"
#include "qv/system/SystemFixture.h"
#include "support/TempFolders.h"

namespace {

// The frame callback captures nothing, so it hands its results to the test body through these. The
// handle starts at -2, so a play that never happened fails the later check for a handle above 0.
u64 sPlayFrame = 0;
int sHandle = -2;
int sEvents = 0;

class SoundEventRun : public StartedSystem {};

TEST_F(SoundEventRun, SampleLevelEventReachesTheWavOutput) {
    const std::string sample = std::string(QV_BINARY_DIR) + "/disc";
    ASSERT_TRUE(std::filesystem::exists(sample + "/Data_WI.rkv")) << "the default build makes the sample disc";
    TempFolder out("soundrun");
    const std::string wav = out.At("run.wav");
    // The fixture's system is stopped first, and the disc path and the wav path are set before the
    // system is initialised again for this run.
    StopForRestart();
    DVDHostSetDiscPath(sample.c_str());
    gHostOptions.wav = wav;
    static char text[] = "";
    System_InitModule(nullptr, text);
    initialisationComplete = true;
    const u64 wavStart = AXHostFramesMixed();  // the output starts with the mixer

    // Frame 1 loads the level's sounds, frame 30 plays one and frame 60 shuts the sound down and
    // raises the power event that ends the loop. The 29 frames before the play give the silence
    // that is measured below.
    sOnUpdate = [](int frame) {
        if (frame == 1) {
            TZSound_InitModule();
            TZSound_Init("TS1_01");
            TZSound_ResolveSoundIDs();
            sEvents = gsData.numSoundEvents;
        }
        if (frame == 30) {
            sPlayFrame = AXHostFramesMixed();
            sHandle = TZSound_Play(TZSound_ResolveSound("MenuSelect", nullptr), 0, 1.0f, 0.0f);
        }
        if (frame == 60) {
            TZSound_Deinit();
            TZSound_DeinitModule();
            OSHostRaisePower();
        }
        return 0;
    };
    EXPECT_EQ(RunLoop(), OSHOST_EXIT_SHUTDOWN);
    // The output is closed before it is read back, so that the file is complete.
    AXHostCloseWav();
    EXPECT_EQ(sEvents, 3);
    ASSERT_GT(sHandle, 0);

    SoundToolWav w;
    std::string err;
    ASSERT_TRUE(SoundTool_ReadWav(wav.c_str(), &w, &err)) << err;
    ASSERT_EQ(w.channels, 2);
    // Mixer frames since the output began, turned into an offset in left and right sample pairs.
    // The samples are interleaved, hence the division by 2 in the bounds check, which keeps both
    // loops inside the data.
    size_t at = (size_t)(sPlayFrame - wavStart) * AX_SAMPLES_PER_FRAME;
    // menu_select is 0.12 s: look at the first 0.1 s after the play.
    size_t span = (size_t)(0.1 * w.rate);
    ASSERT_GE(w.samples.size() / 2, at + span);
    // Before the play the left channel must be exactly silent. After it, both channels are summed
    // and divided by 2 * span, giving the mean absolute sample: at a rate of 32000, span is 3200,
    // so the sum over 6400 samples must exceed 6.4 million.
    double before = 0, after = 0;
    for (size_t i = 0; i < at; i++) before += std::abs(w.samples[2 * i]);
    for (size_t i = at; i < at + span; i++) after += std::abs(w.samples[2 * i]) + std::abs(w.samples[2 * i + 1]);
    EXPECT_EQ(before, 0.0);
    EXPECT_GT(after / (2.0 * span), 1000.0);  // a tone near full volume
}

}  // namespace
