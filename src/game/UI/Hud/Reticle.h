#pragma once
// The aiming reticle of a player's actor, bound to the pointer of one
// input device while the player controls the actor.
#include "game/Reflection/ReflectTables.h"
#include "qv/core/Debug.h"
#include "qv/core/QVHeap.h"
#include "qv/input/QVInput.h"
#include "qv/math/QVVector3.h"
#include "qv/math/QVVector4.h"

class Camera;

enum LockType {
    LockType_None = 0,
};

// The look of the reticle for one kind of item (its materials come with the reticle's drawing).
struct ReticleMaterialSet {
    bool m_showOnSecondary = false;  // the targeting marks show while this set is current
};

class Reticle : public QVHeapObject {
public:
    QVVector4 m_reticleColour;
    bool m_isHidden = true;
    bool m_isLocked = false;  // held where it is (a special combo's volley)
    AttachItemReticle m_currentSet = AIR_Normal;
    bool m_ShowTargetting = false;
    bool m_ownerShootingSecondary = false;
    float m_reticleAlpha = 0.0f;
    bool m_isEnabled = false;   // bound to a pointer and shown (Enable / Disable)
    QVVector3 m_worldPos;       // the world point under the reticle
    float m_DeadZone = 0.4f;    // the pointer's dead zone (the hover widens it)
    ReticleMaterialSet m_reticleSets[AIR_Max];  // one per AttachItemReticle value
    // Makes the item kind's set current; a value outside the sets shows no targeting marks.
    void SetReticleSet(AttachItemReticle set);
    // The owner is firing its secondary weapon (the reticle shows fully while it does).
    void SetOwnerShootingSecondary(bool shooting);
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
