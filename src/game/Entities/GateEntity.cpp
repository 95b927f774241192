/*
 * Accepts the force on/off request for a gate, ignoring both arguments.
 */
#include "game/Entities/GateEntity.h"

#include "qv/core/Debug.h"

void GateEntity_EnableForce(GameEntity*, bool) { PLACEHOLDER(); }
