#pragma once
// The aiming reticle of a player's actor, bound to the pointer of one
// input device while the player controls the actor.
#include "qv/core/Debug.h"
#include "qv/core/QVHeap.h"
#include "qv/input/QVInput.h"

class Reticle : public QVHeapObject {
public:
    // Binds the reticle to the device's pointer and adds it to the HUD.
    void Enable(QVInputDevices device) { PLACEHOLDER(); }
    // Removes it from the HUD and releases the pointer.
    void Disable() { PLACEHOLDER(); }
};
