#pragma once
// The aiming reticle of a player's actor, bound to the pointer of one
// input device while the player controls the actor.
#include "qv/core/Debug.h"
#include "qv/core/QVHeap.h"
#include "qv/input/QVInput.h"
#include "qv/math/QVVector3.h"
#include "qv/math/QVVector4.h"

class Camera;

enum LockType {
    LockType_None = 0,
};

class Reticle : public QVHeapObject {
public:
    QVVector4 m_reticleColour;
    bool m_isHidden = true;
    bool m_isLocked = false;  // held where it is (a special combo's volley)
    void Lock(LockType) { PLACEHOLDER(); }
    // Moves it to the screen position (the right stick's).
    void SetScreenPos(const QVVector3&) { PLACEHOLDER(); }
    void Update(Camera*) { PLACEHOLDER(); }
    // The world point the reticle aims at.
    QVVector3 GetTargetPos() {
        PLACEHOLDER();
        return QVVector3::zero;
    }
    // Binds the reticle to the device's pointer and adds it to the HUD.
    void Enable(QVInputDevices device) { PLACEHOLDER(); }
    // Removes it from the HUD and releases the pointer.
    void Disable() { PLACEHOLDER(); }
};
