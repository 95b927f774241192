#pragma once
// System configuration: the console's settings (language, aspect ratio,
// progressive scan, sound mode). The host keeps them in memory with the
// defaults of an English console; tests and host options change them.
#include "platform/Types.h"

enum {
    SC_LANG_JAPANESE = 0,
    SC_LANG_ENGLISH = 1,
    SC_LANG_GERMAN = 2,
    SC_LANG_FRENCH = 3,
    SC_LANG_SPANISH = 4,
    SC_LANG_ITALIAN = 5,
    SC_LANG_DUTCH = 6,
    SC_LANG_SIMP_CHINESE = 7,
    SC_LANG_TRAD_CHINESE = 8,
    SC_LANG_KOREAN = 9,
};

enum { SC_ASPECT_RATIO_4x3 = 0, SC_ASPECT_RATIO_16x9 = 1 };
enum { SC_PROGRESSIVE_MODE_OFF = 0, SC_PROGRESSIVE_MODE_ON = 1 };
enum { SC_SOUND_MODE_MONO = 0, SC_SOUND_MODE_STEREO = 1, SC_SOUND_MODE_SURROUND = 2 };

u8 SCGetLanguage();
u8 SCGetAspectRatio();
u8 SCGetProgressiveMode();
u8 SCGetSoundMode();
// PAL consoles: 1 when the console is set to 60 Hz (EURGB60).
u8 SCGetEuRgb60Mode();

// ---- host controls ------------------------------------------------------
// Takes the settings from the host options (--language, --aspect,
// --progressive, --sound-mode); the defaults where an option is not given.
void SCHostInitFromOptions();
void SCHostSetLanguage(u8 language);
void SCHostSetAspectRatio(u8 aspect);
void SCHostSetProgressiveMode(u8 mode);
void SCHostSetSoundMode(u8 mode);
void SCHostSetEuRgb60Mode(u8 on);
// Back to the defaults: English, 4:3, interlaced, stereo, 50 Hz on PAL.
void SCHostReset();
