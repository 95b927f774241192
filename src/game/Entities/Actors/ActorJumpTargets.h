#pragma once
// The points an actor can jump to that other actors offer (types with
// "iJumpTargetCount"). The search comes with jump targets.
#include "qv/core/QVHeap.h"

class Actor;
struct MsgFindMoveTargetJumpLock;

class ActorJumpTargets : public QVHeapObject {
public:
    Actor* pOwner = nullptr;
    explicit ActorJumpTargets(Actor* owner);
    // Releases every target held.
    void FreeAll();
    // Refreshes the targets offered; once a frame.
    void Update(Actor* actor);
    // Answers a jump-lock target search with the targets the actor offers.
    void FindMoveTarget(Actor* actor, MsgFindMoveTargetJumpLock* msg);
    // Whether any target the actor offers is reserved.
    bool AnyTargetLocked();
};
