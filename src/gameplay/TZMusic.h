#pragma once
// The music manager: one named piece at a time on the two music streams,
// crossfading from the old piece to the new one by alternating between two
// track records, and ducking (lowering) the music while dialogue plays.
// Updated once per frame with gUpdateTimeDelta; times are in seconds.
#include "platform/Types.h"

#define TZMUSIC_NAME_SIZE 32

enum : s32 {
    TZMUSIC_FADE_IDLE = 0,
    TZMUSIC_FADE_OUT = 1,  // the stream is stopped when the fade ends
    TZMUSIC_PLAYING = 2,
};
enum : s32 {
    TZMUSIC_DUCK_NONE = 0,
    TZMUSIC_DUCKING = 1,
    TZMUSIC_DUCKED = 2,
    TZMUSIC_RETURNING = 3,
};

// One music track record.
struct TZMusicState {
    s32 fadeState;
    s32 duckState;
    f32 masterVolume;
    f32 duck;
    f32 duckTarget;
    f32 duckRate;
    f32 unDuckTime;  // the time of the last duck or un-duck request
    f32 volume;
    f32 volumeTarget;
    f32 volumeRate;
    f32 fadeTime;
    char name[TZMUSIC_NAME_SIZE];
    u8 paused;
    s32 resumePosition;
    s32 stream;  // -1 for none
};

// The two records (null before TZMusic_Init), the current track and the
// track the next piece goes to.
extern TZMusicState* pTzmState;
extern s32 cTrack;
extern s32 nTrack;

void TZMusic_Init();
void TZMusic_Update();
void TZMusic_Play(const char* name, float volume, float fadeIn, float fadeOut, s32 resumePosition);
void TZMusic_Stop(float fadeOut);
void TZMusic_SetPaused(bool pause, bool unused = false);
bool TZMusic_IsPaused();
bool TZMusic_IsPlaying();
s32 TZMusic_GetResumePosition();
void TZMusic_SetMasterVolume(float volume);
float TZMusic_GetMasterVolume();
void TZMusic_Duck(float amount, float time);
void TZMusic_UnDuck(float time);
bool TZMusic_IsDucked();
float TZMusic_GetDuckMultiplier();
