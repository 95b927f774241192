#pragma once
// The points of an actor's model that other actors can jump onto to drive,
// man a gun, ride along or step up (types with "pJumpTarget" entries): each
// point's world matrix, refreshed every frame, and whether it is reserved.
// They answer other actors' jump-lock searches; a jumping actor reserves a
// point's whole group when it commits to it and frees it when it leaves.
#include "qv/core/QVHeap.h"
#include "qv/math/Matrix.h"

class Actor;
class ActorJumpTarget;
class MountSetup;
struct MsgFindMoveTargetJumpLock;

// One point, in the order of the template's entries.
struct ActorJumpTargetData {
    Matrix mAttachMatrix = Matrix::identity;  // the point's world matrix
    MountSetup* pSetup = nullptr;  // the mount entry the entry's "pSetupFunc" names
    bool bReserved = false;
};

class ActorJumpTargets : public QVHeapObject {
public:
    int iRefPointID = 0xFFFF;  // the ref point index of the point reserved last; 0xFFFF none
    ActorJumpTargetData* pInstances = nullptr;
    int iInstanceCount = 0;

    // One point per template entry; an entry with bEnableWhenOtherPointsInUse
    // starts reserved.
    explicit ActorJumpTargets(Actor* pActor);
    ~ActorJumpTargets();
    // Recomputes every point's world matrix from the model.
    void Update(Actor* pActor);
    // Reserves (or frees) the group of the first entry on that ref point; the
    // flagged entries of every other group take the opposite value. A ref
    // point no entry sits on changes nothing.
    void Reserve(Actor* pActor, int iRefPointIndex, bool bReserved);
    // Frees every entry.
    void FreeAll(Actor* pActor);
    bool AnyTargetLocked(Actor* pActor = nullptr);
    // Offers the free points to a jump-lock search.
    void FindMoveTarget(Actor* pActor, MsgFindMoveTargetJumpLock* pMsg);
    // Offers one point when it beats the answer held (drivers and gunners
    // rank above step-ups, then the nearer wins).
    void FindMoveTarget(Actor* pActor, ActorJumpTarget* pTemplate, ActorJumpTargetData* pInstance,
                        MsgFindMoveTargetJumpLock* pMsg);
};
