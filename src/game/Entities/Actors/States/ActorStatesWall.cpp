// Wall and edge jumps: up onto a 2 m edge, onto a wall where the sword holds
// the actor (the wall stab) and slides it down, and off the wall again:
// backwards, turning round, across to another wall, up onto an edge, to a
// swing, a jump point or a rail, or over the top. A rider's jump reaction
// springs off its robot. Every jump here is a spline jump (move type 8).
#include "game/Animation/Animator.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Abilities/ActorAbilities.h"
#include "game/Entities/Actors/Records/ActorDescriptor.h"
#include "game/Entities/Actors/Movement/ActorSplineJump.h"
#include "game/Entities/Actors/States/ActorStatesGround.h"
#include "game/Entities/Actors/Targets/ActorTargetting.h"
#include "game/GameInfo/GlobalData.h"
#include "game/Messages/GameMessages.h"
#include "game/QVPhysics/QVPhysics.h"
#include "gameplay/TZMath.h"
#include "qv/render/QVAnimScript.h"
#include "qv/core/FrameGlobals.h"

namespace {

constexpr float kPi = 3.14159265359f;
// Within 20 units (horizontally, squared) of the wall point no ledge grab or double jump is tried.
constexpr float kNearWallSq = 400.0f;
// The movement body's jump bits, cleared when a jump settles on an edge.
constexpr unsigned int kJumpBits = 0x40 | 0x80 | 0x100;

ActorSplineJump* Jumper(Actor* a) { return a->pJumpAbility ? a->pJumpAbility->pSplineJump : nullptr; }

// The type's spline of the pair for the gravity in force; null without one.
JumpSpline* WallSpline(Actor* a, JumpSplinePair ActorJumpSplines::*which) {
    ActorDescriptor* d = a->Descriptor();
    if (!d || !d->pJumpSplines) return nullptr;
    return (d->pJumpSplines->*which)[gb.bIsLowGravityEnabled ? 1 : 0];
}

bool JumpEnded(Actor* a) {
    ActorSplineJump* sj = Jumper(a);
    return !sj || sj->fSplineTime == 1.0f;
}

void BladeOn(Actor* a, bool on) {
    MsgBladeOn m(on, true);
    a->Message(&m);
}

bool PopPressed(Actor* a, GameInputAction button) { return a->pBrain && a->pBrain->PopPressed(button); }

void FaceWall(Actor* a) {
    if (ActorSplineJump* sj = Jumper(a)) a->SetYaw(-sj->vTargetNormal);
}

// Plays the landing animation at once (no tween) and shows its first frame.
void PlayLanding(Actor* a, QVAnim* anim) {
    GroundPlay(a, anim, 1.0f, 0.0f);
    if (a->pAnimator) a->pAnimator->Update(gUpdateTimeDelta);
}

// A jump press on the wall: over the top when the flip-up finds one, else backwards off it.
void LeaveWall(Actor* a) {
    if (!a->CheckForWallFlipUpTransition()) a->SetStateJumpFromWallBack(false);
}

// The take-off on the wall is over: the spline's animation starts and the flight state follows.
void TakeOff(Actor* a, int state) {
    if (!StateRowAnimDone(a)) return;
    if (ActorSplineJump* sj = Jumper(a)) sj->SetAnimDelayed(a);
    a->SetState(state, false, false);
}

bool Ray(const QVVector3& from, const QVVector3& to, QVCollisionResult* hit, QVPhysicsActor* ignore) {
    hit->Init();
    return QVPhysics_RayCollide(from, to, hit, ignore, 7, 2) != 0;
}

}  // namespace

// Set-ups.

void Actor::SetStateJumpToWall(const QVVector3& pos, const QVVector3& normal) {
    Detach(false);
    SetFrustumTargetPos(pos);
    ActorSplineJump* sj = Jumper(this);
    if (!sj) return;
    QVVector3 p = pos, n = normal;
    float yaw;
    if (TestStateFlags(ASF_OnWall)) {
        sj->Init(this, 0, WallSpline(this, &ActorJumpSplines::pJumpFromWallToWall), &p, ASJ_ToPoint | ASJ_NoAnim,
                 1.0f, &n);
        SetState(ACTORSTATE_JumpFromWallToWallStart, false, false);
        yaw = fYaw + kPi;  // the back to the wall it leaves
    } else {
        const unsigned int anim = TestStateFlags(ASF_Jumping) ? 1 : 0;
        sj->Init(this, anim, WallSpline(this, &ActorJumpSplines::pJumpToWall), &p, ASJ_ToPoint, 1.0f, &n);
        SetState(ACTORSTATE_JumpToWall, false, false);
        yaw = sj->GetYaw();
    }
    SetYaw(yaw);
    sj->UseTeleport(false);
}

void Actor::SetStateJumpFromWallToEdge(const QVVector3& pos, const QVVector3& normal) {
    Detach(false);
    SetFrustumTargetPos(pos);
    ActorSplineJump* sj = Jumper(this);
    if (!sj) return;
    QVVector3 p = pos, n = normal;
    sj->Init(this, 1, WallSpline(this, &ActorJumpSplines::pJumpUp), &p, ASJ_ToPoint | ASJ_NoAnim, 1.0f, &n);
    SetState(ACTORSTATE_JumpFromWallToEdgeStart, false, false);
    SetYaw(fYaw + kPi);
    sj->UseTeleport(false);
}

void Actor::SetStateJumpToRail(const QVVector3& pos) {
    QVVector3 p = pos;
    if (!TestStateFlags(ASF_OnWall)) {
        SetStateJump(AJT_Plane2D, &p, nullptr);
        return;
    }
    Detach(true);
    SetFrustumTargetPos(pos);
    ActorSplineJump* sj = Jumper(this);
    if (!sj) return;
    sj->Init(this, 2, WallSpline(this, &ActorJumpSplines::pJump), &p, ASJ_ToPoint | ASJ_NoAnim, 1.0f, nullptr);
    SetState(ACTORSTATE_JumpFromWallToRailStart, false, false);
    SetYaw(fYaw + kPi);
    sj->UseTeleport(false);
}

void Actor::SetStateJumpFrom2mEdge() {
    if (UpdateTargetActions(false, false, false)) return;
    if (GroundMoveMagnitude(this) > 0.01f && GroundMoveDirection(this).Dot(GetFacing()) > 0.0f)
        SetStateJump(AJT_Normal, nullptr, nullptr);
    else
        SetStateJumpFromWallBack(false);
}

int Actor::SetStateJumpFromWallBack(bool) {
    if (int acted = UpdateTargetActions(false, false, false)) return acted;
    QVVector3 f = TZMath_GetDirection(fYaw);
    const bool turn = GroundMoveDirection(this).Dot(f) < 0.0f ||
                      (pTargetting && pTargetting->targetDataMove.iType == TMT_WallJump180);
    if (ActorSplineJump* sj = Jumper(this))
        sj->Init(this, turn ? 1 : 0, WallSpline(this, &ActorJumpSplines::pJumpFromWallBack), &f, 0, 1.0f, nullptr);
    const int state = turn ? ACTORSTATE_JumpFromWallBack180 : ACTORSTATE_JumpFromWallBack;
    SetState(state, false, false);
    return pSM->iState == state ? 1 : 0;
}

// Up onto an edge.

void Actor::State_JumpTo2mEdge_Enter() {}
void Actor::State_JumpTo2mEdge_Exit() {}

void Actor::State_JumpTo2mEdge_Update() {
    if (CheckForDoubleJumpTransition()) return;
    if (JumpEnded(this)) SetState(ACTORSTATE_JumpTo2mEdgeLand, false, false);
}

void Actor::State_JumpTo2mEdgeLand_Enter() {
    pMovementObject->flags &= ~kJumpBits;
    pMovementObject->Move(QVVector3::zero, false);
    FaceWall(this);
    PlayLanding(this, GroundAnims(this).pJumpEdgeLand);
}

void Actor::State_JumpTo2mEdgeLand_Exit() {}

void Actor::State_JumpTo2mEdgeLand_Update() {
    if (pBrain && pBrain->PeekPressed(GIA_Jump)) {
        SetStateJumpFrom2mEdge();
        pBrain->PopPressed(GIA_Jump);
        return;
    }
    if (GroundAnimDone(this, GroundAnims(this).pJumpEdgeLand)) SetState_IdleWalkRunJumpAttackFall();
}

// Onto a wall, holding on with the sword.

void Actor::State_JumpToWall_Enter() {}
void Actor::State_JumpToWall_Exit() {}

void Actor::State_JumpToWall_Update() {
    ActorSplineJump* sj = Jumper(this);
    if (sj) {
        QVVector3 d = sj->vTargetPos - GetPosition();
        d.y = 0.0f;
        if (d.MagSquared() > kNearWallSq) {
            if (CheckForLedgeGrabTransition()) return;
            if (CheckForDoubleJumpTransition()) return;
        }
    }
    if (JumpEnded(this)) SetState(ACTORSTATE_WallStab, false, false);
}

void Actor::State_JumpToWallLand_Enter() {
    FaceWall(this);
    PlayLanding(this, GroundAnims(this).pJumpWallLand);
}

void Actor::State_JumpToWallLand_Exit() {}

void Actor::State_JumpToWallLand_Update() {
    if (UpdateTargetActions(false, false, false)) return;
    if (PopPressed(this, GIA_Melee)) {
        SetState(ACTORSTATE_WallStab, false, false);
        return;
    }
    if (PopPressed(this, GIA_Jump)) {
        LeaveWall(this);
        return;
    }
    // An AI actor stays until it presses a button.
    if (GroundAnimDone(this, GroundAnims(this).pJumpWallLand) && IsPlayerBrainActive())
        SetState(ACTORSTATE_WallStab, false, false);
}

void Actor::State_WallStab_Enter() {
    FaceWall(this);
    BladeOn(this, true);
}

void Actor::State_WallStab_Exit() {}

void Actor::State_WallStab_Update() {
    if (UpdateTargetActions(false, false, false)) {
        BladeOn(this, false);
        return;
    }
    if (PopPressed(this, GIA_Jump)) {
        BladeOn(this, false);
        LeaveWall(this);
        return;
    }
    if (StateRowAnimDone(this)) SetState(ACTORSTATE_WallSlide, false, false);
}

void Actor::State_WallSlide_Enter() {}
void Actor::State_WallSlide_Exit() { BladeOn(this, false); }

void Actor::State_WallSlide_Update() {
    if (UpdateTargetActions(false, false, false)) return;
    if (PopPressed(this, GIA_Jump)) {
        LeaveWall(this);
        return;
    }
    const QVVector3 p = GetPosition(), f = GetFacing(), up = QVVector3::up;
    QVPhysicsActor* own = pCollisionData ? pCollisionData->PhysicsData : nullptr;
    QVCollisionResult hit;
    // A floor near below, here or 50 behind: the slide ends.
    const QVVector3 behind = p - f * 50.0f;
    if (Ray(p, p - up * 100.0f, &hit, own) || Ray(behind, behind - up * 100.0f, &hit, own)) {
        BladeOn(this, false);
        SetState(ACTORSTATE_FallFromWallBack, false, false);
        return;
    }
    if (Ray(p, p + f * 100.0f, &hit, nullptr)) {
        ApplyWallSlideDecal(hit);
        return;
    }
    // The wall may go on a little lower; when it has ended the actor falls off.
    if (Ray(behind - up * 20.0f, p + f * 100.0f - up * 20.0f, &hit, nullptr)) return;
    BladeOn(this, false);
    SetState(ACTORSTATE_FallFromWallBack, false, false);
}

// Off the wall.

void Actor::State_FallFromWallBack_Enter() {
    ActorSplineJump* sj = Jumper(this);
    if (!sj) return;
    QVVector3 f = GetFacing();
    sj->Init(this, 0, WallSpline(this, &ActorJumpSplines::pWallDrop), &f, 0, 1.0f, nullptr);
    sj->UseTeleport(true);
}

void Actor::State_FallFromWallBack_Exit() {}

void Actor::State_FallFromWallBack_Update() {
    if (JumpEnded(this)) SetState(ACTORSTATE_Fall, false, false);
}

void Actor::State_JumpFromWallBack_Enter() {}
void Actor::State_JumpFromWallBack_Exit() {}
void Actor::State_JumpFromWallBack_Update() {
    if (JumpEnded(this)) SetState_IdleWalkRunJumpAttackFall();
}

void Actor::State_JumpFromWallBack180_Enter() {}
void Actor::State_JumpFromWallBack180_Exit() {}
void Actor::State_JumpFromWallBack180_Update() {
    if (JumpEnded(this)) SetState_IdleWalkRunJumpAttackFall();
}

void Actor::State_JumpFromWallToWall_Enter() {
    if (ActorSplineJump* sj = Jumper(this)) sj->SetAnimDelayed(this);
}

void Actor::State_JumpFromWallToWall_Exit() {}

void Actor::State_JumpFromWallToWall_Update() {
    if (JumpEnded(this)) SetState(ACTORSTATE_WallStab, false, false);
}

// The take-offs on the wall: the state's own animation plays, the flight follows.

void Actor::State_JumpFromWallToWallStart_Enter() {}
void Actor::State_JumpFromWallToWallStart_Exit() {}
void Actor::State_JumpFromWallToWallStart_Update() {
    // The wall-to-wall flight starts the spline's animation itself.
    if (StateRowAnimDone(this)) SetState(ACTORSTATE_JumpFromWallToWall, false, false);
}

void Actor::State_JumpFromWallToEdgeStart_Enter() {}
void Actor::State_JumpFromWallToEdgeStart_Exit() {}
void Actor::State_JumpFromWallToEdgeStart_Update() { TakeOff(this, ACTORSTATE_JumpTo2mEdge); }

void Actor::State_JumpFromWallToSwingStart_Enter() {}
void Actor::State_JumpFromWallToSwingStart_Exit() {}
void Actor::State_JumpFromWallToSwingStart_Update() { TakeOff(this, ACTORSTATE_JumpToSwingProp); }

void Actor::State_JumpFromWallToJumpPointStart_Enter() {}
void Actor::State_JumpFromWallToJumpPointStart_Exit() {}
void Actor::State_JumpFromWallToJumpPointStart_Update() { TakeOff(this, ACTORSTATE_JumpToJumpPoint); }

void Actor::State_JumpFromWallToRailStart_Enter() {}
void Actor::State_JumpFromWallToRailStart_Exit() {}
void Actor::State_JumpFromWallToRailStart_Update() { TakeOff(this, ACTORSTATE_Jump); }

// Over the top of the wall.

void Actor::State_JumpFromWallFlipUp_Enter() {}
void Actor::State_JumpFromWallFlipUp_Exit() {}
void Actor::State_JumpFromWallFlipUp_Update() {
    if (JumpEnded(this)) SetState(ACTORSTATE_JumpFromWallFlipUpLand, false, false);
}

void Actor::State_JumpFromWallFlipUpLand_Enter() {}
void Actor::State_JumpFromWallFlipUpLand_Exit() {}
void Actor::State_JumpFromWallFlipUpLand_Update() {
    if (StateRowAnimDone(this)) SetState_IdleWalkRunJumpAttackFall();
}

// A rider springs off its robot: with the step-up set's jump animation it
// waits for the animation's "StartJump" before it moves.

void Actor::State_JumpReaction_Enter() {
    QVVector3 d = TZMath_GetDirection(fYaw);
    QVAnim* anim = GroundAnims(this).pFallLand;
    const ActorDescriptor* desc = Descriptor();
    const int set = m_mount.stepupAnimSet;
    if (desc && desc->m_pStepUpJumpAnims && set < 3 && desc->m_pStepUpJumpAnims->iCount[set] > 2 &&
        desc->m_pStepUpJumpAnims->pAnim[set] && desc->m_pStepUpJumpAnims->pAnim[set][2]) {
        anim = desc->m_pStepUpJumpAnims->pAnim[set][2];
        m_iMoveTypeOverride = 0;
    }
    ActorSplineJump* sj = Jumper(this);
    if (!sj) return;
    sj->Init(this, 0, WallSpline(this, &ActorJumpSplines::pJumpReact), &d, ASJ_NoAnim, 1.0f, nullptr);
    if (anim) GroundPlay(this, anim, sj->GetAnimSpeed(anim), 0.0f);
}

void Actor::State_JumpReaction_Exit() {}

void Actor::State_JumpReaction_Update() {
    if (pAnimator && pAnimator->GetEventState("StartJump")) {
        m_iMoveTypeOverride = 8;
        Actor* mount = m_mount.hActor.IsValid() ? m_mount.hActor.pActor : nullptr;
        if (mount && mount->m_health > 0.0f && mount->pMountableAbility) {
            MountableAbility_RemoveRiders(mount);
            m_mount.hActor = nullptr;
        }
    }
    if (JumpEnded(this)) SetState_IdleWalkRunJumpAttackFall();
}
