#pragma once
// The weapon that lays mines where its owner stands.
#include "game/Entities/AttachedItems/ProjectileWeapon.h"

class PlacementWeapon : public ProjectileWeapon {
public:
    // A mine may be laid now.
    bool IsReadyToPlace();
};
