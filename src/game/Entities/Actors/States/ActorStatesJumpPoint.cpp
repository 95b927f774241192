// Jump points and jump lock. A jump point is a prop a hero jumps onto and
// balances on; it answers where its point is, whether it can be used and
// whether it moves. The actor jumps to it on a spline, lands, stands and
// turns on it (attached to the point while in a state marked
// ASF_OnJumpPoint) and jumps on from it. The jump-lock button gives the
// block stance on the ground, the locked fall in the air and, from a double
// jump, the straight flight onto a locked target: a jump point, an actor or
// a hover platform.
#include <algorithm>
#include <cmath>

#include "game/Animation/Animator.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Abilities/ActorAbilities.h"
#include "game/Entities/Actors/Mounts/MountSetupTable.h"
#include "game/Entities/Actors/Records/ActorDescriptor.h"
#include "game/Entities/Actors/Movement/ActorSplineJump.h"
#include "game/Entities/Actors/States/ActorStatesGround.h"
#include "game/Entities/Actors/States/ActorStatesJumpToActor.h"
#include "game/Entities/Actors/Targets/ActorTargetting.h"
#include "game/Entities/AttachedItems/AttachedItem.h"
#include "game/Entities/Core/GameMessageQueries.h"
#include "game/GameInfo/GlobalData.h"
#include "game/Messages/GameMessages.h"
#include "gameplay/TZMath.h"
#include "qv/core/FrameGlobals.h"
#include "qv/core/QVString.h"
#include "qv/render/QVAnimScript.h"
#include "qv/render/QVModel.h"

namespace {

constexpr float kPi = 3.14159265359f;
// iActorFlags bits of these jumps.
constexpr unsigned long long kSoftLock = 0x8000;      // land on the ground at the point, not on it
constexpr unsigned long long kAltJumpAnim = 0x20000;  // toggled by every hop from point to point
constexpr unsigned long long kLockTimedOut = 0x200;   // the locked fall became a fall
constexpr unsigned long long kNoJumpLock = 0x80000;   // the sword is disabled: no block stance
// The locked flight gains this many times fJumpLockedMoveToTargetVel each second.
constexpr float kLockedAcceleration = 20.0f;
// A turn on a jump point starts with the stick this far off the facing (cos of about 66°).
constexpr float kTurnDot = 0.4f;

ActorSplineJump* Jumper(Actor* a) { return a->pJumpAbility ? a->pJumpAbility->pSplineJump : nullptr; }

JumpSpline* NormalJumpSpline(Actor* a) {
    ActorDescriptor* d = a->Descriptor();
    return d && d->pJumpSplines ? d->pJumpSplines->pJump[gb.bIsLowGravityEnabled ? 1 : 0] : nullptr;
}

GameEntity* Valid(GameEntityHandle& h) { return h.IsValid() ? h.pEntity : nullptr; }

bool PopPressed(Actor* a, GameInputAction button) { return a->pBrain && a->pBrain->PopPressed(button); }

// The entity answers that it is of the asked kind.
bool IsOfType(GameEntity* e, GameMessageType type) {
    MsgIsType ask(type);
    e->Message(&ask);
    return ask.m_pEntity != nullptr;
}

// A jump-target group or reference point index naming no point.
bool NoGroup(int group) { return group < 0 || group == 0xFFFF; }

bool PrevOnJumpPoint(const Actor* a) {
    return a->pSM->iLastState >= 0 && (a->GetPrevStateFlags() & ASF_OnJumpPoint);
}
bool NextOnJumpPoint(const Actor* a) {
    return a->pSM->iNextState >= 0 && (a->GetNextStateFlags() & ASF_OnJumpPoint);
}

void AttachToJumpPoint(Actor* a, GameEntity* point, int uid) {
    if (!point) return;
    MsgJumpPointAttach msg(a, uid);
    point->Message(&msg);
}

// Leaving the on-point states: the point the jump ability holds lets go.
void DetachFromJumpPointOnExit(Actor* a) {
    if (NextOnJumpPoint(a) || !a->pJumpAbility || !a->pJumpAbility->m_hAttachProp.IsValid()) return;
    MsgJumpPointDetach msg(a, a->pJumpAbility->m_iAttachpropertyUID);
    a->pJumpAbility->m_hAttachProp.Message(&msg);
}

// Entering an on-point state from elsewhere: the point the jump ability holds takes the actor.
void AttachOnEnter(Actor* a) {
    if (PrevOnJumpPoint(a) || !a->pJumpAbility) return;
    AttachToJumpPoint(a, Valid(a->pJumpAbility->m_hAttachProp), a->pJumpAbility->m_iAttachpropertyUID);
}

// What standing on a point shares (the landing and the idle): true when a
// state was requested. Jump with the stick exactly idle hops up onto the same
// point (then `hopAnim` plays), the target actions may jump on to another
// point, any other jump press jumps off where the actor faces.
bool OnJumpPointChoices(Actor* a, QVAnim* hopAnim) {
    if (GroundMoveMagnitude(a) == 0.0f && PopPressed(a, GIA_Jump)) {
        JumpAbility* j = a->pJumpAbility;
        if (j) a->SetStateJumpToJumpPoint(Valid(j->m_hAttachProp), a->GetPosition(), j->m_iAttachpropertyUID, false);
        GroundPlay(a, hopAnim, 1.0f, 0.0f);
        return true;
    }
    if (a->UpdateTargetActions(false, false, false)) return true;
    if (PopPressed(a, GIA_Jump)) {
        a->SetStateJump(AJT_Facing, nullptr, nullptr);
        return true;
    }
    return false;
}

// The idle's update on a point; true when a state was requested.
bool JumpPointIdleUpdate(Actor* a) {
    if (OnJumpPointChoices(a, GroundAnims(a).pJumpIdle)) return true;
    const float m = GroundMoveMagnitude(a);
    // (The turn itself goes on turning with the stick.)
    const bool turning = a->pSM->iState == ACTORSTATE_JumpPointIdleTurn;
    if (m > 0.0f && GroundMoveDirection(a).Dot(a->GetFacing()) < kTurnDot && !turning) {
        a->SetState(ACTORSTATE_JumpPointIdleTurn, false, false);
        return true;
    }
    return false;
}

// The locked flight has reached an actor (placed on its goal already), locked on `group`.
void ArriveOnActor(Actor* a, Actor* t, int group) {
    if (JumpShieldBounce(a, t, group)) return;
    const char* name = a->m_mount.pSetup ? a->m_mount.pSetup->pName : nullptr;
    int state = ACTORSTATE_JumpToActorLand;
    if (name && QVString_CaseCompare(name, "GLYDSetup") == 0) state = ACTORSTATE_JumpToGlydLand;
    else if (name && QVString_CaseCompare(name, "GLYDTakeoverSetup") == 0) state = ACTORSTATE_JumpToGlydFrontLand;
    a->SetState(state, false, false);
}

}  // namespace

// Set-ups.

void Actor::SetStateJumpToJumpPoint(GameEntity* point, const QVVector3& pos, int uid, bool soft) {
    Detach(false);
    iActorFlags = soft ? iActorFlags | kSoftLock : iActorFlags & ~kSoftLock;
    SetFrustumTargetPos(pos);
    ActorSplineJump* sj = Jumper(this);
    if (!sj) return;
    QVVector3 p = pos;
    if (TestStateFlags(ASF_OnWall)) {
        // The back to the wall first: the take-off on the wall starts the flight.
        sj->Init(this, 2, NormalJumpSpline(this), &p, ASJ_ToPoint | ASJ_NoAnim, 1.0f, nullptr);
        sj->hTarget = point;
        sj->iJumpTargetGroup = uid;
        SetState(ACTORSTATE_JumpFromWallToJumpPointStart, false, false);
        SetYaw(fYaw + kPi);
        sj->UseTeleport(false);
        return;
    }
    unsigned int anim = 0;
    if (TestStateFlags(ASF_OnJumpPoint)) {
        iActorFlags ^= kAltJumpAnim;
        anim = (iActorFlags & kAltJumpAnim) ? 5 : 6;
    }
    sj->Init(this, anim, NormalJumpSpline(this), &p, ASJ_ToPoint, 1.0f, nullptr);
    sj->hTarget = point;
    sj->iJumpTargetGroup = uid;
    SetYaw(sj->GetYaw());
    sj->UseTeleport(false);
    SetState(ACTORSTATE_JumpToJumpPoint, false, false);
}

void Actor::SetState_JumpLockJumpToJumpPoint(GameEntity* point, const QVVector3& pos, int uid, bool soft) {
    Detach(false);
    iActorFlags = soft ? iActorFlags | kSoftLock : iActorFlags & ~kSoftLock;
    ActorSplineJump* sj = Jumper(this);
    if (!sj) return;
    sj->iJumpTargetGroup = uid;
    sj->hTarget = point;
    sj->vTargetPos = pos;
    SetYaw(pos - GetPosition());
}

void Actor::SetState_JumpLockJumpToTarget(TargetDataMove& td) {
    GameEntity* e = Valid(td.hCurrentTarget);
    ActorSplineJump* sj = Jumper(this);
    if (!sj) return;
    sj->hTarget = e;
    sj->iJumpTargetGroup = td.iTargetRefPointIndex;
    sj->vTargetPos = td.vTargetPos;
    ReserveJumpTarget(e, td.iTargetRefPointIndex);
    vVelocity = QVVector3::zero;
    SetYaw(td.vTargetPos - GetPosition());
    if (!td.pSetup) return;
    SetMountData(td.pSetup);
    MountSetup_RunJumpLock(td.pSetup, this, EntityActor(e), &td.vTargetPos);
}

void Actor::SetState_JumpLockIdle(bool bForward) {
    if (iActorFlags & kNoJumpLock) return;
    if (bForward) GroundPlay(this, GroundAnims(this).pBlockIdleStartForw, 1.0f, 0.1f);
    SetState(ACTORSTATE_JumpLockIdle, false, false);
}

// The jump to a jump point (move type 8), following a moving point.

void Actor::State_JumpToJumpPoint_Enter() {}
void Actor::State_JumpToJumpPoint_Exit() {}

void Actor::State_JumpToJumpPoint_Update() {
    if (CheckForDoubleJumpTransition()) return;
    ActorSplineJump* sj = Jumper(this);
    GameEntity* t = SplineJumpTarget(this);
    if (t && IsOfType(t, MSG_IsTypeJumpPoint)) {
        MsgGetJumpPoint q(sj->iJumpTargetGroup);
        t->Message(&q);
        if (!q.m_bIsActive) {
            SetState(ACTORSTATE_Fall, false, false);
            return;
        }
        if (q.m_bIsDynamicTarget) sj->UpdateDynamicTargetPos(q.m_vTargetPos);
    } else if (t && IsOfType(t, MSG_IsTypeBoost)) {
        // A boost prop on the way: the jump bends onto where it sends the actor.
        MsgFindMoveTarget m;
        ActorTargetting_FillAnyDirectionQuery(m, MSG_FindMoveTarget, this, GetPosition(), 1000.0f, false);
        t->Message(&m);
        if (m.vTargetPos.MagSquared() > 0.1f) sj->UpdateDynamicTargetPos(m.vTargetPos);
    }
    if (!SplineJumpEnded(this)) return;
    if (iActorFlags & kSoftLock) SetState_Land();
    else SetState(ACTORSTATE_JumpToJumpPointLand, false, false);
}

// The landing on the point: the actor attaches to it here.

void Actor::State_JumpToJumpPointLand_Enter() {
    ActorSplineJump* sj = Jumper(this);
    GameEntity* t = SplineJumpTarget(this);
    const int uid = sj ? sj->iJumpTargetGroup : -1;
    AttachToJumpPoint(this, t, uid);
    if (!pJumpAbility) return;
    pJumpAbility->m_hAttachProp = t;
    pJumpAbility->m_iAttachpropertyUID = uid;
}

void Actor::State_JumpToJumpPointLand_Exit() { DetachFromJumpPointOnExit(this); }

void Actor::State_JumpToJumpPointLand_Update() {
    if (OnJumpPointChoices(this, GroundAnims(this).pJump)) return;
    if (StateRowAnimDone(this)) SetState(ACTORSTATE_JumpPointIdle, false, false);
}

// Standing on the point.

void Actor::State_JumpPointIdle_Enter() { AttachOnEnter(this); }
void Actor::State_JumpPointIdle_Exit() { DetachFromJumpPointOnExit(this); }
void Actor::State_JumpPointIdle_Update() { JumpPointIdleUpdate(this); }

// Turning on the point (rotate type 4): the turn lasts the idle turn's
// animation; one without it (or of no length) turns at once.

void Actor::State_JumpPointIdleTurn_Enter() {
    AttachOnEnter(this);
    const ActorAnims& an = GroundAnims(this);
    const float T = an.pIdleTurnLeft ? (float)an.pIdleTurnLeft->totalFrames / 30.0f : 0.0f;
    SetTargetYaw(GroundMoveDirection(this));
    const float a = TZMath_GetSmallestAngle(fYaw, fTargetYaw);
    if (T > 0.0f) fTurnSpeedOverride = std::fabs(a / T);
    else SetYaw(fTargetYaw);
    GroundPlay(this, a < 0.0f ? an.pRailIdleTurnRight : an.pRailIdleTurnLeft, 1.0f, 0.1f);
}

void Actor::State_JumpPointIdleTurn_Exit() { DetachFromJumpPointOnExit(this); }

void Actor::State_JumpPointIdleTurn_Update() {
    if (JumpPointIdleUpdate(this)) return;
    const ActorAnims& an = GroundAnims(this);
    if (GroundAnimDone(this, an.pRailIdleTurnLeft) && GroundAnimDone(this, an.pRailIdleTurnRight))
        SetState(ACTORSTATE_JumpPointIdle, false, false);
    else
        SetTargetYaw(GroundMoveDirection(this));
}

// The block stance while the jump-lock button is held.

void Actor::State_JumpLockIdle_Enter() {
    TurnBladeOn();
    const ActorAnims& an = GroundAnims(this);
    // The forward start (SetState_JumpLockIdle(true)) carries the actor on.
    if (an.pBlockIdleStartForw && GroundCurrentAnim(this) == an.pBlockIdleStartForw) m_iMoveTypeOverride = 2;
    else GroundPlay(this, an.pBlockIdleStart, 1.0f, 0.1f);
}

void Actor::State_JumpLockIdle_Exit() { TurnBladeOff(false); }

void Actor::State_JumpLockIdle_Update() {
    if (ChangeToFallStateIfInAir(0.2f)) return;
    if (UpdateTargetActions(false, false, false)) return;
    const ActorAnims& an = GroundAnims(this);
    const bool idle = an.pBlockIdle && GroundCurrentAnim(this) == an.pBlockIdle;
    // A start that is not playing (the type lacks it) is not waited for.
    const bool started = GroundAnimDone(this, an.pBlockIdleStart) && GroundAnimDone(this, an.pBlockIdleStartForw);
    if (!(pBrain && pBrain->Held(GIA_JumpLock))) {
        if (idle || started) SetState_IdleWalkRunJumpAttackFall();
        return;
    }
    if (idle || !started) return;
    m_iMoveTypeOverride = -1;
    GroundPlay(this, an.pBlockIdle, 1.0f, 0.1f);
}

// The locked fall: forward and steeply down until the ground, or an ordinary
// fall once it has lasted fJumpLockTimeBeforeFall.

void Actor::State_JumpLock_Enter() {
    GroundPlay(this, GroundAnims(this).pJumpLockForw, 1.0f, 0.0f);
    const ActorTemplateReflect* t = GetTemplateReflect();
    if (!t) return;
    vVelocity = GetFacing() * t->fJumpLockFwdVel;
    vVelocity.y = t->fJumpLockFallYVel;
}

void Actor::State_JumpLock_Exit() {}

void Actor::State_JumpLock_Update() {
    const ActorTemplateReflect* t = GetTemplateReflect();
    if (!t) return;
    const float dt = gUpdateTimeDelta;
    vVelocity.y = std::max(vVelocity.y - dt * t->fJumpLockFallGravity, t->fJumpLockTerminalFallYVel);
    pMovementObject->Move(IceSlideUpdateVelocity(LineEdgeRedirectMove(vVelocity * dt)), false);
    if (pMovementObject->flags & MOVE_OnFloor) {
        SetState_Land();
    } else if (pSM->fTimeInState > t->fJumpLockTimeBeforeFall) {
        iActorFlags |= kLockTimedOut;
        SetState(ACTORSTATE_Fall, false, false);
    }
}

// The straight flight onto a locked target, placed each frame and gaining
// speed (vVelocity.y holds the speed).

void Actor::State_JumpLockJumpToTarget_Enter() { GroundPlay(this, GroundAnims(this).pJumpLockDown, 1.0f, 0.0f); }
void Actor::State_JumpLockJumpToTarget_Exit() {}

void Actor::State_JumpLockJumpToTarget_Update() {
    ActorSplineJump* sj = Jumper(this);
    GameEntity* t = SplineJumpTarget(this);
    if (!t || (t->IsActor() && t->GetHealth() <= 0.0f)) {
        SetState(ACTORSTATE_Fall, false, false);
        return;
    }
    const int group = sj->iJumpTargetGroup;
    if (t->IsActor() && t->IsCloaked()) {
        SetState(ACTORSTATE_Fall, false, false);
        ReleaseJumpTarget(t, group, true);
        return;
    }
    QVVector3 goal = sj->vTargetPos;
    Actor* onto = nullptr;
    if (IsOfType(t, MSG_IsTypeJumpPoint)) {
        MsgGetJumpPoint q(group);
        t->Message(&q);
        if (!q.m_bIsActive) {
            SetState(ACTORSTATE_Fall, false, false);
            return;
        }
        goal = q.m_vTargetPos;
    } else if (t->IsActor()) {
        onto = static_cast<Actor*>(t);
        // The target turns to face the jumper, unless it faces the way the jump goes.
        float y = sj->GetYaw();
        if (t->GetFacing().Dot(sj->mInitialMatrix.ZAxis3()) < 0.0f) y -= kPi;
        const ActorTemplateReflect* tt = onto->GetTemplateReflect();
        if (!(tt && tt->JumpTarget_DisableYawRotationFromJump)) {
            MsgActorJumpGrappleEnter grapple(this, y);
            t->Message(&grapple);
        }
        // A group naming no point leaves the goal where the target was locked.
        if (!NoGroup(group) && onto->pModel && group < QVModel_GetNmbrOfRefPoints(onto->pModel)) {
            Matrix m;
            QVModel_CalculateRefPointWorldMatrix(onto->pModel, group, &m);
            goal = m.Translation3();
        }
    }
    const QVVector3 pos = GetPosition();
    QVVector3 d = goal - pos;
    const float dist = d.Magnitude();
    d = QVMath_Normalize(d);
    const ActorTemplateReflect* tmpl = GetTemplateReflect();
    vVelocity.y += gUpdateTimeDelta * kLockedAcceleration * (tmpl ? tmpl->fJumpLockedMoveToTargetVel : 0.0f);
    const float step = vVelocity.y * gUpdateTimeDelta;
    if (dist > step) {
        pMovementObject->Teleport(pos + d * step, 0x1FF);
        return;
    }
    pMovementObject->Teleport(goal, 0x1FF);
    if (onto) ArriveOnActor(this, onto, group);
    else if (iActorFlags & kSoftLock) SetState_Land();
    else SetState(ACTORSTATE_JumpToJumpPointLand, false, false);
}
