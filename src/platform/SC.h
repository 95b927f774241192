#pragma once
// Console settings (only the sound mode so far): defaults, changeable by the
// host for tests.
#include "platform/Types.h"

#define SC_SOUND_MODE_MONO 0
#define SC_SOUND_MODE_STEREO 1
#define SC_SOUND_MODE_SURROUND 2

u8 SCGetSoundMode();

// Host: sets the sound mode the console reports (stereo by default).
void SCHostSetSoundMode(u8 mode);
