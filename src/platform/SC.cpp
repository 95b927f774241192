#include "platform/SC.h"

#include <atomic>

#include "platform/Host.h"

namespace {
std::atomic<u8> sLanguage{SC_LANG_ENGLISH};
std::atomic<u8> sAspect{SC_ASPECT_RATIO_4x3};
std::atomic<u8> sProgressive{SC_PROGRESSIVE_MODE_OFF};
std::atomic<u8> sSoundMode{SC_SOUND_MODE_STEREO};
std::atomic<u8> sEuRgb60{0};
}  // namespace

u8 SCGetLanguage() { return sLanguage; }
u8 SCGetAspectRatio() { return sAspect; }
u8 SCGetProgressiveMode() { return sProgressive; }
u8 SCGetSoundMode() { return sSoundMode; }
u8 SCGetEuRgb60Mode() { return sEuRgb60; }

void SCHostSetLanguage(u8 language) { sLanguage = language; }
void SCHostSetAspectRatio(u8 aspect) { sAspect = aspect; }
void SCHostSetProgressiveMode(u8 mode) { sProgressive = mode; }
void SCHostSetSoundMode(u8 mode) { sSoundMode = mode; }
void SCHostSetEuRgb60Mode(u8 on) { sEuRgb60 = on; }

void SCHostReset() {
    sLanguage = SC_LANG_ENGLISH;
    sAspect = SC_ASPECT_RATIO_4x3;
    sProgressive = SC_PROGRESSIVE_MODE_OFF;
    sSoundMode = SC_SOUND_MODE_STEREO;
    sEuRgb60 = 0;
}

void SCHostInitFromOptions() {
    SCHostReset();
    if (gHostOptions.language >= 0) sLanguage = (u8)gHostOptions.language;
    if (gHostOptions.aspect >= 0) sAspect = (u8)gHostOptions.aspect;
    if (gHostOptions.progressive) sProgressive = SC_PROGRESSIVE_MODE_ON;
    if (gHostOptions.soundMode >= 0) sSoundMode = (u8)gHostOptions.soundMode;
}
