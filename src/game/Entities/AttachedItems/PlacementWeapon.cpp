#include "game/Entities/AttachedItems/PlacementWeapon.h"

#include "qv/core/Debug.h"

bool PlacementWeapon::IsReadyToPlace() {
    PLACEHOLDER();
    return false;
}
