#include "platform/SC.h"

#include <atomic>

namespace {
std::atomic<u8> sLanguage{SC_LANG_ENGLISH};
std::atomic<u8> sAspect{SC_ASPECT_RATIO_4x3};
std::atomic<u8> sProgressive{SC_PROGRESSIVE_MODE_OFF};
std::atomic<u8> sSoundMode{SC_SOUND_MODE_STEREO};
}  // namespace

u8 SCGetLanguage() { return sLanguage; }
u8 SCGetAspectRatio() { return sAspect; }
u8 SCGetProgressiveMode() { return sProgressive; }
u8 SCGetSoundMode() { return sSoundMode; }

void SCHostSetLanguage(u8 language) { sLanguage = language; }
void SCHostSetAspectRatio(u8 aspect) { sAspect = aspect; }
void SCHostSetProgressiveMode(u8 mode) { sProgressive = mode; }
void SCHostSetSoundMode(u8 mode) { sSoundMode = mode; }

void SCHostReset() {
    sLanguage = SC_LANG_ENGLISH;
    sAspect = SC_ASPECT_RATIO_4x3;
    sProgressive = SC_PROGRESSIVE_MODE_OFF;
    sSoundMode = SC_SOUND_MODE_STEREO;
}
