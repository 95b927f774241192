#pragma once
// A gun, thrower or launcher: an attached item that fires projectiles from a
// magazine at its rate of fire.
#include "game/Entities/AttachedItems/AttachedItem.h"

class ProjectileWeapon : public AttachedItem {
public:
    // Fire mode bits; 0x40000000: fire at the override rate, and also when empty.
    static constexpr unsigned int kFireModeOverrideRate = 0x40000000;
    unsigned int m_fireMode = 0;
    // The gun's own volley values: while m_bOwnVolley is set they stand for its type's "volleySize",
    // "overrideRateofFire" and "volleyTime". A special combo's volley sets them here, on the gun that
    // fires it, because the type's record is shared by every gun of the type.
    struct Volley {
        int volleySize;
        float overrideRateofFire, volleyTime;
    };
    bool m_bOwnVolley = false;
    Volley m_ownVolley = {0, 0.0f, 0.0f};

    // Rounds in the magazine or clips left (unlimited clips count).
    bool HaveAnyAmmo() const;
    // The weapon's projectile is in flight.
    virtual bool IsFiring() const;
    // Its projectile flies straight (not lobbed).
    bool IsDirectFire() const;
    // The type's "fTimeInSimpleFireStateBeforeFiring": seconds an actor's one-shot fire waits (≤ 0: none).
    float GetTimeInSimpleFireStateBeforeFiring() const;
};
