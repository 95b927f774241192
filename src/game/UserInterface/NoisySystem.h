#pragma once
// Menu roots of the widget library: `NoisySystem` plays the back sound when
// the player leaves a screen with Back; `NoisyCameraShakeSystem` can shake
// for half a second and draws the current screen at its position.
#include "ui/UIScreen.h"

class NoisySystem : public UISystem {
public:
    UI_DESCRIPTOR();
    int screenExitSound = -2;

    void Init() override;
    int Message(UIMessage* msg) override;
};

class NoisyCameraShakeSystem : public NoisySystem {
public:
    UI_DESCRIPTOR();
    float shakeTimer = 0.0f;
    float angle = 0.0f;
    float distance = 3.5f;
    float fallOffMultiplier = 0.0f;
    float origTime = 0.5f;
    float frequency = 85.0f;
    QVVector3 origPos;

    void Init() override;
    void Deinit() override;
    void Update() override;
    void Draw(const RenderContext& context) override;
    void Resolve() override;
    virtual void DoShake();
};
