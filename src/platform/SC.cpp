#include "platform/SC.h"

namespace {
u8 sSoundMode = SC_SOUND_MODE_STEREO;
}

u8 SCGetSoundMode() { return sSoundMode; }
void SCHostSetSoundMode(u8 mode) { sSoundMode = mode <= SC_SOUND_MODE_SURROUND ? mode : SC_SOUND_MODE_STEREO; }
