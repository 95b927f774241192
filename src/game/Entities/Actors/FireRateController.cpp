/*
 * Takes a fire-control message and leaves its contents untouched.
 */
#include "game/Entities/Actors/FireRateController.h"

#include "qv/core/Debug.h"

void FireRateController::FireControlMessage(MsgFireControl*) { PLACEHOLDER(); }
