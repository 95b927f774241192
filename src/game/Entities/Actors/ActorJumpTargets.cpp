/*
 * The constructor ties the object to its actor by storing the raw pointer in pOwner, which must
 * stay valid while it is used.
 */
#include "game/Entities/Actors/ActorJumpTargets.h"

#include "qv/core/Debug.h"

ActorJumpTargets::ActorJumpTargets(Actor* owner) {
    PLACEHOLDER();
    pOwner = owner;
}
void ActorJumpTargets::FreeAll() { PLACEHOLDER(); }
void ActorJumpTargets::Update(Actor*) { PLACEHOLDER(); }
void ActorJumpTargets::FindMoveTarget(Actor*, MsgFindMoveTargetJumpLock*) { PLACEHOLDER(); }
bool ActorJumpTargets::AnyTargetLocked() {
    PLACEHOLDER();
    return false;
}
