#include "game/Entities/Actors/ActorJumpTargets.h"

#include "qv/core/Debug.h"

ActorJumpTargets::ActorJumpTargets(Actor* owner) : pOwner(owner) { PLACEHOLDER(); }
void ActorJumpTargets::FreeAll() { PLACEHOLDER(); }
