/*
 * Defines the one out-of-line method of the sword hero's class.
 */
#include "game/Entities/Actors/Vardan.h"

#include "qv/core/Debug.h"

void Vardan::TurnBladeOn() { PLACEHOLDER(); }
