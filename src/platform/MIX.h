#pragma once
// Mixer: per-voice channel settings over the voice library. Levels are in
// tenths of a decibel, -960 meaning silence; pan 0 is full left, 64 centre,
// 127 full right; surround pan 0 to 127 (front to back of the listener as the
// caller computes it; the host output is stereo). Settings take effect when
// MIXUpdateSettings runs (from the audio-frame callback).
#include "platform/AX.h"

#define MIX_SOUND_MODE_MONO 0
#define MIX_SOUND_MODE_STEREO 1
#define MIX_SOUND_MODE_SURROUND 2
#define MIX_SOUND_MODE_DPL2 3

#define MIX_MODE_NORMAL 0
#define MIX_SILENCE (-960)

void MIXInit();
void MIXQuit();
void MIXSetSoundMode(u32 mode);
u32 MIXGetSoundMode();

void MIXInitChannel(AXVPB* vpb, u32 mode, int input, int auxA, int auxB, int auxC, int pan, int span, int fader);
void MIXReleaseChannel(AXVPB* vpb);
// Back to the channel's initial settings, keeping its levels.
void MIXResetControls(AXVPB* vpb);

void MIXSetInput(AXVPB* vpb, int dB);
void MIXSetAuxA(AXVPB* vpb, int dB);
void MIXSetPan(AXVPB* vpb, int pan);
void MIXSetSPan(AXVPB* vpb, int span);
void MIXSetFader(AXVPB* vpb, int dB);
// Keeps the voice out of the television mix (remote-speaker voices).
void MIXSetTvMute(AXVPB* vpb, BOOL mute);

int MIXGetInput(const AXVPB* vpb);
int MIXGetAuxA(const AXVPB* vpb);
int MIXGetPan(const AXVPB* vpb);
int MIXGetSPan(const AXVPB* vpb);
int MIXGetFader(const AXVPB* vpb);

// Applies the settings made since the last call.
void MIXUpdateSettings();

// ---- host: what the voice library mixes with ----------------------------
struct MIXHostGains {
    f32 left, right;        // main bus
    f32 auxLeft, auxRight;  // auxiliary bus A
    f32 auxSurround;
    bool active;            // false when the channel is not in use or silent
};
void MIXHostGetGains(const AXVPB* vpb, MIXHostGains* out);
// Linear gain of a level in tenths of a decibel.
f32 MIXHostLevelToGain(int dB);
