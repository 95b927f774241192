/*
 * Takes a platform and a speed and uses neither argument.
 */
#include "game/Entities/PlatformEntity.h"

#include "qv/core/Debug.h"

void PlatformEntity_SetSpeed(GameEntity*, float) { PLACEHOLDER(); }
