/*
 * Menu roots that sound a cue on leaving with Back and can shake the whole menu: DoShake starts a
 * timer, Update turns it into an offset from the resting position, and Draw applies that position
 * to what the base system draws.
 */
#include "game/UserInterface/NoisySystem.h"

#include <cmath>

#include "game/GameInfo/Music.h"
#include "gameplay/TZSound.h"
#include "qv/core/FrameGlobals.h"
#include "qv/math/QVRand.h"
#include "ui/UIControls.h"

UI_DEFINE_DESCRIPTOR(NoisySystem, &UISystem::descriptor);
UI_DEFINE_DESCRIPTOR(NoisyCameraShakeSystem, &NoisySystem::descriptor);

void NoisySystem::Init() {
    UISystem::Init();
    screenExitSound = TZSound_ResolveSound("MenuFail", nullptr);
    // A failed lookup becomes -2, which Message reads as the built-in GS_MenuFail.
    if (screenExitSound == -1) screenExitSound = -2;
}

int NoisySystem::Message(UIMessage* msg) {
    if ((msg->message == UIMSG_ChangeScreen || msg->message == UIMSG_PopScreen) && UIControls_Pressed(FC_Back, -1))
        TZSound_Play(screenExitSound == -2 ? GS_MenuFail : screenExitSound, 0, 1.0f, 0.0f);
    return UISystem::Message(msg);
}

void NoisyCameraShakeSystem::Init() {
    NoisySystem::Init();
    origTime = 0.5f;
    distance = 3.5f;
    frequency = 85.0f;
    shakeTimer = 0.0f;
}

void NoisyCameraShakeSystem::Resolve() {
    UIContainer::Resolve();
    origPos = attributes.position;
}

void NoisyCameraShakeSystem::Deinit() { UISystem::Deinit(); }

void NoisyCameraShakeSystem::DoShake() {
    shakeTimer = origTime;
    angle = (float)M_PI;
}

void NoisyCameraShakeSystem::Update() {
    UISystem::Update();
    if (shakeTimer > 0.0f) {
        shakeTimer -= gUpdateTimeDelta;
        // The swing dies away with the time left: at 0.25 s, k is 0.5 and y moves by at most 1.75.
        const float k = shakeTimer / origTime;
        angle = frequency * (origTime - shakeTimer);
        if (angle > 2.0f * (float)M_PI) angle -= 2.0f * (float)M_PI;
        attributes.position.y = origPos.y + distance * sinf(angle) * k;
        attributes.position.x = origPos.x + 0.1f * k * QVRand_Float(&gViewSeed, -distance, distance);
    } else {
        // Outside a shake the position is reset to origPos each frame, so other changes to it do
        // not last.
        attributes.position = origPos;
    }
}

void NoisyCameraShakeSystem::Draw(const RenderContext& context) {
    RenderContext ctx = context;
    ctx.transform.SetTranslation(attributes.position.x, attributes.position.y, attributes.position.z, 1.0f);
    UISystem::Draw(ctx);
}
