/*
 * Keeps the global frame time equal to the stack's top entry after each push or pop that takes
 * effect.
 */
#include "game/GameInfo/DeltaManager.h"

#include "qv/core/FrameGlobals.h"

void DeltaManager::Reset() {
    for (float& d : delta) d = 0.0f;
    desiredMultiplier[0] = desiredMultiplier[1] = 1.0f;
    currDelta = 0;
}

void DeltaManager::PushScaled() {
    if (currDelta + 1 >= 5) return;
    currDelta++;
    // Scales entry 0, not the current top, so nested pushes don't compound: 0.02 at 0.5 gives 0.01
    // at every depth.
    delta[currDelta] = delta[0] * desiredMultiplier[0];
    gUpdateTimeDelta = delta[currDelta];
}

void DeltaManager::Pop() {
    if (currDelta <= 0) return;
    currDelta--;
    gUpdateTimeDelta = delta[currDelta];
}
