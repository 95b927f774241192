// The music facade's test seam (TestTZMusic.h).
// Stands in for: src/gameplay/TZMusic.cpp
#include "support/game/TestTZMusic.h"

#include <cstdio>

// No state is made here, so the pointer stays null unless a test sets it.
TZMusicState* pTzmState = nullptr;
s32 cTrack = 1;
s32 nTrack = 0;

TestMusicCalls& TestMusic() {
    static TestMusicCalls c;
    return c;
}

void TestMusic_Reset() { TestMusic() = TestMusicCalls(); }

// Restores the duck multiplier only; logged calls and the pause flag survive.
void TZMusic_Init() { TestMusic().duck = 1.0f; }
void TZMusic_Update() {}
void TZMusic_Play(const char* name, float volume, float fadeIn, float fadeOut, s32 resumePosition) {
    char text[128];
    // Volume 0.5, fades 1 and 0 and position 0 for "theme" give "play theme 0.50 1.00 0.00 0";
    // text past 127 characters is cut off.
    snprintf(text, sizeof text, "play %s %.2f %.2f %.2f %d", name, volume, fadeIn, fadeOut, resumePosition);
    TestMusic().calls.push_back(text);
}
void TZMusic_Stop(float fadeOut) {
    char text[32];
    snprintf(text, sizeof text, "stop %.2f", fadeOut);
    TestMusic().calls.push_back(text);
}
void TZMusic_SetPaused(bool pause, bool) {
    TestMusic().paused = pause;
    // Logged on each call, even when the pause state doesn't change.
    TestMusic().calls.push_back(pause ? "hold" : "release");
}
bool TZMusic_IsPaused() { return TestMusic().paused; }
bool TZMusic_IsPlaying() { return false; }
s32 TZMusic_GetResumePosition() { return TestMusic().resumePosition; }
void TZMusic_SetMasterVolume(float) {}
float TZMusic_GetMasterVolume() { return 0.75f; }
// An amount of 0.25 leaves a multiplier of 0.75 at once, whatever the fade time.
void TZMusic_Duck(float amount, float) { TestMusic().duck = 1.0f - amount; }
void TZMusic_UnDuck(float) { TestMusic().duck = 1.0f; }
bool TZMusic_IsDucked() { return TestMusic().duck < 1.0f; }
float TZMusic_GetDuckMultiplier() { return TestMusic().duck; }
