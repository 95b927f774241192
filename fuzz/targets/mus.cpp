// Music streams (.mus): the input is "fuzz.mus", played as the game plays
// music (streamed through the two ring buffers into the mixer) for a few
// seconds of game time, looping, from the start or from a resume position.
#include <cstdint>

#include "SoundHarness.h"
#include "qv/sound/Sound.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SoundHarness_Begin("fuzz.mus", data, size);
    s32 resume = (size & 1) ? 0 : (s32)(size / 2);
    s32 s = Sound_MusicPlay("fuzz", (size & 2) == 0, resume);
    for (int i = 0; i < 240; i++) {
        SoundHarness_Frame();
        if (i == 100) Sound_MusicPause(s, true);
        if (i == 104) Sound_MusicPause(s, false);
    }
    Sound_MusicGetResumePosition(s);
    SoundHarness_End();
    return 0;
}
