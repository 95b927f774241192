#pragma once
// Respawn regions. Not built yet: what other parts of the game call on a
// region does the least until the region module lands.
#include "qv/math/QVVector3.h"

class GameEntity;

// True when the position lies inside the region's volume, whether the region
// is enabled or not (RespawnRegion::IsWithinEnabledOrDisabled).
bool RespawnRegion_IsWithinEnabledOrDisabled(GameEntity* region, const QVVector3& pos);
// The region's "bCanRespawn" (RespawnRegion::CanRespawn).
bool RespawnRegion_CanRespawn(GameEntity* region);
