// Sound banks (.wsb): the input is "fuzz.wsb", loaded by name as a level
// loads its banks, once whole and once through the asynchronous steps; then
// each of its sounds is played for a few mixer frames.
#include <cstdint>

#include "SoundHarness.h"
#include "qv/sound/Sound.h"

namespace {

void PlayAll(s32 first) {
    if (first <= 0) return;
    for (s32 id = first; id < first + 8; id++) {
        Sound_Play2D(id, 1, 1.5f, 0, nullptr, nullptr, id & 1);
        Sound_DialoguePlay2D(id, nullptr, nullptr, false);
        Sound_WiimotePlay(0, id, nullptr, nullptr, 1, 1);
    }
    for (int i = 0; i < 6; i++) SoundHarness_Frame();
    Sound_StopAll(false);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SoundHarness_Begin("fuzz.wsb", data, size);
    s32 id = Sound_LoadBank("fuzz", false, -1);
    PlayAll(id);
    Sound_GetID("fuzz");
    if (id > 0) Sound_UnloadBank(id);
    Sound_LoadBank("fuzz", true, -1);
    for (int i = 0; i < 64 && Sound_IsBankLoading(); i++) SoundHarness_Frame();
    s32 asyncId = 0;
    if (Sound_IsBankLoaded(&asyncId)) PlayAll(asyncId);
    SoundHarness_End();
    return 0;
}
