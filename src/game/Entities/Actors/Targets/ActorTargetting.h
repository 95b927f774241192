#pragma once
// The actor's target finder: one record per purpose (where a jump press goes,
// what to slide to, whom to hit, shoot or push, what to use or slice), each
// refilled every frame by a query message broadcast to one category of the
// world's props. Which kinds are searched is the type mask; a bit of the lock
// mask freezes that kind's locked target while the current one keeps tracking.
#include "game/Tools/GameEntityHandle.h"
#include "qv/core/QVHeap.h"
#include "qv/math/QVVector3.h"

class Actor;
class MountSetup;
struct LineFindResult;
struct MsgFindMoveTarget;

// Kinds of move target, as stored in the move records and the query answers.
enum TargetMoveType {
    TMT_None = -1,
    TMT_AutoVault = 0,
    TMT_AutoVaultUp = 1,
    TMT_BoostTarget = 2,
    TMT_WallTarget = 3,
    TMT_RailTarget = 4,
    TMT_Plane2DTarget = 5,
    TMT_2MetreEdgeTarget = 6,
    TMT_SwingTarget = 7,
    TMT_DriverTarget = 8,
    TMT_GunnerTarget = 9,
    TMT_PassengerTarget = 10,
    TMT_JumpPoint = 11,
    TMT_JumpPointSoftLock = 12,
    TMT_StepupTarget = 13,
    TMT_ThrowTarget = 14,
    TMT_WallJump180 = 15,
    TMT_LedgeGrabWallTarget = 16,
};

// Target kind bits of the type and lock masks.
enum TargetTypeMask : unsigned int {
    TTM_Move = 0x001,  // the move and jump-lock records
    TTM_Slide = 0x002,
    TTM_Attack = 0x004,
    TTM_Force = 0x008,
    TTM_Interact = 0x010,
    TTM_SliceProp = 0x020,
    TTM_SlideEnemy = 0x040,
    TTM_Ranged = 0x080,
    TTM_AutoMove = 0x100,  // wall and vault targets
};

// A target held for one purpose: the one found this frame and the one a lock holds.
class TargetData {
public:
    GameEntityHandle hCurrentTarget;
    GameEntityHandle hLockedTarget;
    virtual ~TargetData() {}
    virtual void Reset() { hCurrentTarget = nullptr; }
};

// Where a jump press goes: the point, its normal and the kind of target (-1
// none). A reset keeps the point and normal of the last target.
class TargetDataMove : public TargetData {
public:
    QVVector3 vTargetPos;
    QVVector3 vTargetNormal;
    int iType = TMT_None;
    int iTargetRefPointIndex = 0;
    MountSetup* pSetup = nullptr;  // the mount entry of a jump target on an actor
    void Reset() override {
        iType = TMT_None;
        hCurrentTarget = nullptr;
        pSetup = nullptr;
    }
};

// A vault over or up an obstacle, scaled to its distance.
class TargetDataAutoMove : public TargetDataMove {
public:
    float fScale = 0.0f;
};

class TargetDataSlide : public TargetData {
public:
    QVVector3 vTargetPos;
    QVVector3 vSlidePos;  // where the slide ends
    float fSlideSpeed = 0.0f;
};

class TargetDataSlideEnemy : public TargetDataSlide {
public:
    bool bIsEnemy = false;
};

class TargetDataInteract : public TargetData {
public:
    QVVector3 vTargetPos;
};

class TargetDataForce : public TargetData {};
class TargetDataSliceProp : public TargetData {};

// Whom to hit: the melee target with those in reach, and the force targets.
// A reset keeps the counts and lists of the last search.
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
    // Switches the current target to the candidate of the last search (force
    // list or melee list, first four entries) nearest in angle to vDirection
    // seen from vPosition, other than the current one and within the limit
    // (acos of fAngleOverride, or of 0.5235988 when it is -1); true when it did.
    bool FindNewTarget(QVVector3& vPosition, QVVector3& vDirection, float fAngleOverride, bool bForceTarget);
};

class ActorTargetting : public QVHeapObject {
public:
    TargetDataMove targetDataMoveJumpLock;  // jump targets on other actors, jump points
    TargetDataMove targetDataMove;          // where a jump press goes
    TargetDataAutoMove targetDataAutoMove;  // a vault over or up
    TargetDataSlide targetDataSlide;
    TargetDataForce targetDataForce;
    TargetDataInteract targetDataInteract;
    TargetDataAttack targetDataAttack;  // melee target and force-attack targets
    TargetDataSliceProp targetDataSliceProp;
    TargetDataSlideEnemy targetDataSlideEnemy;
    TargetDataAttack targetDataRanged;
    float fAttack_AdditionalRange = 0.0f;  // added to the melee search range
    unsigned int targetTypeMask = 0;       // which records are searched at all (TTM_ bits)
    unsigned int lockMask = 0;             // a set bit freezes that record's locked target

    explicit ActorTargetting(unsigned int _targetTypeMask) : targetTypeMask(_targetTypeMask) {}

    // The per-frame refresh, before the state machine runs. An actor steered
    // by its AI brain mirrors the brain's target and searches force targets
    // only; a player searches every kind of its mask.
    void Update(Actor* pActor);
    // One search each; each resets its record first and finds nothing while
    // its kind is not in the type mask.
    void UpdateMoveTarget(Actor* pActor);
    void UpdateSlideTarget(Actor* pActor);
    void UpdateSlideEnemyTarget(Actor* pActor);
    void UpdateForceTarget(Actor* pActor);
    void UpdateInteractTarget(Actor* pActor);
    void UpdateSlicePropTarget(Actor* pActor);
    void UpdateRangedTarget(Actor* pActor);
    // The melee and force-attack search (also run by the attack system for a
    // fresh target): bUseYawDirection searches along the current yaw,
    // bForceBlast widens the force search and fills the force list,
    // fUpgradeAngle above 0 replaces the blast angle, bForceOnly skips melee.
    void UpdateAttackTarget(Actor* pActor, bool bUseYawDirection, bool bForceBlast, float fUpgradeAngle,
                            bool bForceOnly);
    // A walk line to jump to along the stick (bForwardOnly) or back to it.
    bool FindRailTarget(Actor* pActor, LineFindResult& linePoint, unsigned long long iFlags, bool bForwardOnly);
    // A 2D-plane line to jump to.
    bool FindPlane2DTarget(Actor* pActor, LineFindResult& linePoint, unsigned long long iFlags);

private:
    // hCurrentTarget takes the target; hLockedTarget too unless the kind's lock bit is set.
    void Take(TargetData& record, GameEntity* target, unsigned int bit);
};

// A move query (message `id`) from the actor at `pos` that takes a target in
// any direction out to `maxDist`: facing and stick along the actor's facing at
// full stick, no state flags, no answer yet.
void ActorTargetting_FillAnyDirectionQuery(MsgFindMoveTarget& msg, int id, Actor* a, const QVVector3& pos,
                                           float maxDist, bool ignoreJumpLockButton);
