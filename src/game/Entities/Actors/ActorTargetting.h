#pragma once
// The actor's target finder: which kinds of target it looks for (a mask of
// target types) and the targets it holds. The searches come with targetting.
#include "game/Tools/GameEntityHandle.h"
#include "qv/core/Debug.h"
#include "qv/core/QVHeap.h"
#include "qv/math/QVVector3.h"

class Actor;
class MountSetup;

// A target held for one purpose: the one found this frame and the one a lock holds.
class TargetData {
public:
    GameEntityHandle hCurrentTarget;
    GameEntityHandle hLockedTarget;
    virtual ~TargetData() {}
    virtual void Reset() { hCurrentTarget = nullptr; }
};

// Where a jump press goes: the point, its normal and the kind of target (-1 none).
class TargetDataMove : public TargetData {
public:
    QVVector3 vTargetPos;
    QVVector3 vTargetNormal;
    int iType = -1;
    int iTargetRefPointIndex = 0;
    MountSetup* pSetup = nullptr;
    void Reset() override {
        iType = -1;
        hCurrentTarget = nullptr;
        pSetup = nullptr;
    }
};

// Whom to hit: the melee target with those in reach, and the force targets.
class TargetDataAttack : public TargetData {
public:
    int iTotalTargetsInRadius = 0;
    GameEntityHandle hTargetList[4];
    int iTotalForceTargets = 0;
    GameEntityHandle hForceTargetList[16];
    GameEntityHandle hCurrentForceTarget;
    GameEntityHandle hLockedForceTarget;
    void Reset() override {
        hCurrentForceTarget = nullptr;
        hCurrentTarget = nullptr;
    }
};

class ActorTargetting : public QVHeapObject {
public:
    TargetDataMove targetDataMove;      // the move target (where a jump press goes)
    TargetDataAttack targetDataAttack;  // the melee target
    unsigned int targetTypeMask = 0;
    unsigned int lockMask = 0;
    float fAttack_AdditionalRange = 0.0f;

    explicit ActorTargetting(unsigned int _targetTypeMask) : targetTypeMask(_targetTypeMask) {}
    // Refreshes the targets held; once a frame.
    void Update(Actor*) { PLACEHOLDER(); }
};
