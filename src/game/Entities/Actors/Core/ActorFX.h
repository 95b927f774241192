#pragma once
// Per-actor effect state: hit flash, the electricity target, the outline
// flag and the hero's respawn, death and power-up effects. Only the parts
// the actor touches so far.
#include "game/Effects/ElectricityFX.h"
#include "qv/core/Debug.h"

// The hero's respawn flare.
class VardanRespawnFX {
public:
    // Starts (or stops) the flare.
    void Enable(bool) { PLACEHOLDER(); }
};
// The hero's death effect.
class VardanDeathFX {
public:
    void Enable(bool) { PLACEHOLDER(); }
};
class Property_ElectricityFX;
class VardanPowerupFX;

struct ActorFX {
    bool bPayAttention = false;  // draw the attention outline
    int iHitFlashEffectID = -1;  // the effect the actor's own weapon hits flash with
    QVVector4 vHitFlashColor = QVVector4(1.0f, 0.1f, 0.1f, 1.0f);  // the hit flash's colour
    QVVector4 vOutlineColor = QVVector4(1.0f, 1.0f, 0.4f, 1.0f);   // the outline while ridden
    float fHitFlashIntensity = 0.0f;  // the hit flash, 0 to 1
    Property_ElectricityFX* pElectrocutedProperty = nullptr;  // null when the actor has none
    float fElectrocutedTimer = 0.0f;  // seconds the electrocution lasts
    ElectricityFXTargetManager electricityTarget;
    VardanRespawnFX* respawnFX = nullptr;
    VardanDeathFX* deathFX = nullptr;
    VardanPowerupFX* powerupFX = nullptr;
    int iJumpDustPSID = -1;  // the particle type of the take-off dust
    bool bStunFXEnabled = false;  // show the stun model over the head
    // The lightning the actor draws this frame and its two followed ends.
    QVVector3 vElecStart, vElecEnd;
    ElectricityFXTree* pTree = nullptr;
};

class PlayerProgressData;
// True while the respawn effect is at its first step (entering, initialised).
inline bool ActorFX_RespawnEntering(const ActorFX&) {
    PLACEHOLDER();
    return false;
}
// True while the death effect runs (not in its None state, and active).
inline bool ActorFX_DeathRunning(const ActorFX&) {
    PLACEHOLDER();
    return false;
}
// The hero power-up effect takes the colour of each active timed power-up
// (VISFXManager::GetPowerupData) and is enabled while any is active.
inline void ActorFX_UpdatePowerupFX(ActorFX&, const PlayerProgressData*) { PLACEHOLDER(); }
