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
