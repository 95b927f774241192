/*
 * Holds the console settings in one static record that the getters read and the host setters
 * overwrite. Each field is atomic by itself, so a thread reading during a reset may see some
 * settings already changed and others not.
 */
#include "platform/SC.h"

#include <atomic>

#include "platform/Host.h"

namespace {
// The console settings; tests set them from other threads.
struct SCState {
    std::atomic<u8> language{SC_LANG_ENGLISH};
    std::atomic<u8> aspect{SC_ASPECT_RATIO_4x3};
    std::atomic<u8> progressive{SC_PROGRESSIVE_MODE_OFF};
    std::atomic<u8> soundMode{SC_SOUND_MODE_STEREO};
    std::atomic<u8> euRgb60{0};
};
SCState sSC;
}  // namespace

u8 SCGetLanguage() { return sSC.language; }
u8 SCGetAspectRatio() { return sSC.aspect; }
u8 SCGetProgressiveMode() { return sSC.progressive; }
u8 SCGetSoundMode() { return sSC.soundMode; }
u8 SCGetEuRgb60Mode() { return sSC.euRgb60; }

void SCHostSetLanguage(u8 language) { sSC.language = language; }
void SCHostSetAspectRatio(u8 aspect) { sSC.aspect = aspect; }
void SCHostSetProgressiveMode(u8 mode) { sSC.progressive = mode; }
void SCHostSetSoundMode(u8 mode) { sSC.soundMode = mode; }
void SCHostSetEuRgb60Mode(u8 on) { sSC.euRgb60 = on; }

// These values repeat the initialisers in SCState; change both together.
void SCHostReset() {
    sSC.language = SC_LANG_ENGLISH;
    sSC.aspect = SC_ASPECT_RATIO_4x3;
    sSC.progressive = SC_PROGRESSIVE_MODE_OFF;
    sSC.soundMode = SC_SOUND_MODE_STEREO;
    sSC.euRgb60 = 0;
}

// The reset discards earlier setter calls. A negative number means the option was not given, so
// language 0 still selects Japanese. No option covers euRgb60, which stays 0.
void SCHostInitFromOptions() {
    SCHostReset();
    if (gHostOptions.language >= 0) sSC.language = (u8)gHostOptions.language;
    if (gHostOptions.aspect >= 0) sSC.aspect = (u8)gHostOptions.aspect;
    if (gHostOptions.progressive) sSC.progressive = SC_PROGRESSIVE_MODE_ON;
    if (gHostOptions.soundMode >= 0) sSC.soundMode = (u8)gHostOptions.soundMode;
}
