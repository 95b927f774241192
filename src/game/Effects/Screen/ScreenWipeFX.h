#pragma once
// The screen wipes: the frame is captured (softly blurred) and held, then
// over a set time the live scene is revealed from under the still picture by
// a directional wipe with a feathered edge, a cross-fade or a shrinking
// circle. The one instance is the game systems' member; the captured picture
// is the game capture's texture.
#include "game/Tools/Singleton.h"
#include "gameplay/TZSound.h"
#include "qv/math/QVVector3.h"

struct QVMaterial;

class ScreenWipeFX : public Singleton<ScreenWipeFX> {
public:
    TZSoundFader soundFader{};
    QVVector3 vDir;  // a directional wipe's direction on screen; its length scales the quad
    int iType = 0;   // 1 directional, 2 cross-fade, 3 circle
    int iState = 0;  // 0 idle, 1 armed (waiting for Wipe), 2 running
    float fMaxWipeTime = 0.0f;  // seconds
    float fWipeTimer = 0.0f;    // counts down from fMaxWipeTime while running
    QVMaterial* pWipeMat = nullptr;     // "ScreenWipeCapture": the held picture
    QVMaterial* pWipeMatEnv = nullptr;  // "ScreenWipeCaptureEnv": the same, mapped by screen position
    // Set by a Begin that does not capture: the screen is cleared to black
    // instead of drawing the wipe until it ends.
    bool bPostCutsceneQueuedWipe = false;
    QVMaterial* pMotionBlurMat = nullptr;  // "MotionBlurCapture"
    float fMotionBlurAlpha = 0.0f;
    float fMotionBlurFader = 0.0f;  // per second

    ScreenWipeFX() {
        pInstance = this;
        soundFader.Init();
    }

    // The game set-up state's start-up and the game's shut-down.
    static void InitModule();
    static void DeinitModule();
    // Every frame in every game state: the motion-blur step and the running
    // wipe's countdown.
    static void Update();
    // Over everything else: the armed or running wipe; nothing when idle.
    static void Draw();

    // Each prepares a wipe of its kind lasting `time` seconds, unless one is
    // armed or running already (then nothing changes). Unless `postCutscene`,
    // the current frame is captured at once; with it the screen stays black
    // until the wipe ends.
    void BeginCrossFade(float time, bool postCutscene);
    void BeginCircleWipe(float time, bool postCutscene);
    void BeginDirectionalWipe(const QVVector3& direction, float time, bool postCutscene);
    // Starts an armed wipe; anything else is ignored.
    void Wipe();
    // Idle, no motion blur, the fader silenced at once, no queued wipe.
    void ResetState() {
        iState = 0;
        fMotionBlurAlpha = fMotionBlurFader = 0.0f;
        soundFader.SetVolume(0.0f, 0.0f, true);
        bPostCutsceneQueuedWipe = false;
    }

private:
    void Begin(int type, float time, bool postCutscene);
    void DoCapture();
    void DrawBlurScreenRect(float alpha, const QVVector3& offset);
    void DrawCrossFade();
    void DrawCircularWipe();
    void DrawDirectionalWipe();
};
