/*
 * Runs PLACEHOLDER in both calls; trap and times go unread.
 */
#include "game/Props/TrapProp.h"

#include "qv/core/Debug.h"

void TrapProp_EnableTrap(GameEntity*, float, float, float) { PLACEHOLDER(); }
void TrapProp_StartTrap(GameEntity*, float, float, float) { PLACEHOLDER(); }
