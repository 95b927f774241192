#pragma once
// A gun, thrower or launcher: an attached item that fires projectiles from a
// magazine at its rate of fire.
#include "game/Entities/AttachedItems/AttachedItem.h"

class ProjectileWeapon : public AttachedItem {
public:
    // Fire mode bits; 0x40000000: fire at the override rate, and also when empty.
    static constexpr unsigned int kFireModeOverrideRate = 0x40000000;
    unsigned int m_fireMode = 0;

    // Rounds in the magazine or clips left (unlimited clips count).
    bool HaveAnyAmmo() const;
    // The weapon's projectile is in flight.
    virtual bool IsFiring() const;
};
