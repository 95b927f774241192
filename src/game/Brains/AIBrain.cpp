/*
 * Both static calls run only the PLACEHOLDER macro and keep no state.
 */
#include "game/Brains/AIBrain.h"

#include "qv/core/Debug.h"

void AIBrain::CreateActionTable() { PLACEHOLDER(); }
void AIBrain::DestroyActionTable() { PLACEHOLDER(); }
