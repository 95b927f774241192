#include "game/Entities/AttachedItems/ProjectileWeapon.h"

#include "qv/core/Debug.h"

bool ProjectileWeapon::HaveAnyAmmo() const {
    PLACEHOLDER();
    return false;
}

bool ProjectileWeapon::IsFiring() const {
    PLACEHOLDER();
    return false;
}

bool ProjectileWeapon::IsDirectFire() const {
    PLACEHOLDER();
    return false;
}

float ProjectileWeapon::GetTimeInSimpleFireStateBeforeFiring() const {
    PLACEHOLDER();
    return -1.0f;
}
