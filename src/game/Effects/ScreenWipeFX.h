#pragma once
// The screen wipes: cross-fades, circle and directional wipes over the screen.
#include "gameplay/TZSound.h"
#include "qv/core/Debug.h"
#include "qv/math/QVVector3.h"

class ScreenWipeFX {
public:
    int iState = 0;  // 0 idle, 1 armed (waiting for Wipe), 2 running
    float fMotionBlurAlpha = 0.0f;
    float fMotionBlurFader = 0.0f;  // per second
    bool bPostCutsceneQueuedWipe = false;
    TZSoundFader soundFader;

    ScreenWipeFX() { soundFader.Init(); }
    void Init() { PLACEHOLDER(); }
    void Deinit() { PLACEHOLDER(); }

    static void InitModule();
    static void DeinitModule();
    // Once per frame, and the wipe's draw over the screen.
    static void Update();
    static void Draw();
    static ScreenWipeFX* Get();
    void BeginCrossFade(float time, bool keepScreen);
    void BeginCircleWipe(float time, bool keepScreen);
    void BeginDirectionalWipe(const QVVector3& direction, float time, bool keepScreen);
    void Wipe();
    // Idle, no motion blur, the fader silenced at once, no queued wipe.
    void ResetState() {
        iState = 0;
        fMotionBlurAlpha = fMotionBlurFader = 0.0f;
        soundFader.SetVolume(0.0f, 0.0f, true);
        bPostCutsceneQueuedWipe = false;
    }
};
