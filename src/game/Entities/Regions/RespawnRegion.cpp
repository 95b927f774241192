#include "game/Entities/Regions/RespawnRegion.h"

#include "qv/core/Debug.h"

bool RespawnRegion_IsWithinEnabledOrDisabled(GameEntity*, const QVVector3&) {
    PLACEHOLDER();
    return false;
}
bool RespawnRegion_CanRespawn(GameEntity*) {
    PLACEHOLDER();
    return false;
}
