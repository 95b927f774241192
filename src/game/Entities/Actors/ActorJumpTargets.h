#pragma once
// The points an actor can jump to that other actors offer (types with
// "iJumpTargetCount"). The search comes with jump targets.
#include "qv/core/QVHeap.h"

class Actor;

class ActorJumpTargets : public QVHeapObject {
public:
    Actor* pOwner = nullptr;
    explicit ActorJumpTargets(Actor* owner);
    // Releases every target held.
    void FreeAll();
    // Refreshes the targets offered; once a frame.
    void Update(Actor* actor);
};
