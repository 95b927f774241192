// Jumps. SetStateJump fits the jump spline of the actor's type between the
// actor and its goal (a point, or a direction with the stick's length) and
// enters the jump state; the spline jump then moves the actor (move type 8).
// In flight the normal jump is steered by the stick and ends on the ground
// (a landing), in the air (the fallback choice), in a double jump or in a
// ledge grab. An actor with the basic jump takes off and flies its spline
// without steering.
#include <cmath>

#include "game/Animation/Animator.h"
#include "game/Entities/Brains/AIBrain.h"
#include "game/Effects/VISFXManager.h"
#include "game/GameInfo/GlobalData.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/GameUser/SaveGameData.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Abilities/ActorAbilities.h"
#include "game/Entities/Actors/Records/ActorDescriptor.h"
#include "game/Entities/Actors/Movement/ActorSplineJump.h"
#include "game/Entities/Actors/States/ActorStatesGround.h"
#include "game/Entities/Actors/Targets/ActorTargetting.h"
#include "gameplay/TZMath.h"
#include "qv/core/FrameGlobals.h"
#include "qv/math/QVRand.h"
#include "qv/render/QVModel.h"

namespace {

constexpr float kTwoPi = 6.28318530718f;
// Every jump leaves the ground upwards at this speed (cm/s).
constexpr float kTakeOffSpeed = 300.0f;
// A basic jumper jumps as asked within 20° of its facing (cos 20°); further
// off, it jumps 70° (asin of the same value) to that side.
constexpr float kBasicJumpCone = 0.9397f;
constexpr float kBasicJumpTurn = 1.2217f;
// A steered jump toward a target slows down within 50 units of it (squared).
constexpr float kNearTargetSq = 2500.0f;

ActorSplineJump* SplineJump(Actor* a) { return a->pJumpAbility ? a->pJumpAbility->pSplineJump : nullptr; }

// The spline of a pair for the gravity in force.
JumpSpline* PairSpline(const JumpSplinePair& pair) { return pair[gb.bIsLowGravityEnabled ? 1 : 0]; }

// The spline of the type's jump splines, or null when the type has none.
JumpSpline* TypeSpline(Actor* a, JumpSplinePair ActorJumpSplines::*which) {
    ActorDescriptor* d = a->Descriptor();
    return d && d->pJumpSplines ? PairSpline(d->pJumpSplines->*which) : nullptr;
}

JumpSpline* BasicSpline(Actor* a) {
    ActorDescriptor* d = a->Descriptor();
    return d && d->pJumpBasicSplines ? PairSpline(d->pJumpBasicSplines->pJump) : nullptr;
}

// An animation the state waits for has ended, or is not playing (a missing
// animation is not waited for).
bool AnimDone(Actor* a, QVAnim* anim) { return !anim || GroundCurrentAnim(a) != anim || GroundAnimFinished(a); }

bool OnFloor(Actor* a) { return a->pMovementObject && (a->pMovementObject->flags & MOVE_OnFloor); }

QVVector3 Horizontal(QVVector3 v) {
    v.y = 0.0f;
    return v;
}

// The take-off effect: speed lines rising around the actor and a ring of dust.
void TakeOffEffect(Actor* a) {
    VISFXManager* fx = VISFXManager::Get();
    if (!fx) return;
    const QVVector3 pos = a->GetPosition();
    for (int i = 0; i < 10; i++) {
        const float x = QVRand_Float(&gViewSeed, -1.0f, 1.0f);
        const float z = QVRand_Float(&gViewSeed, -1.0f, 1.0f);
        const float velocity = 100.0f * QVRand_Float(&gViewSeed, 2.0f, 6.0f);
        const float length = 100.0f * QVRand_Float(&gViewSeed, 0.25f, 0.5f);
        const float width = 100.0f * QVRand_Float(&gViewSeed, 0.05f, 0.1f);
        const float time = QVRand_Float(&gViewSeed, 0.25f, 0.5f);
        fx->EmitSpeedLine(pos + QVVector3(x, 0.0f, z) * 50.0f, QVVector3::up, velocity, length, width, time);
    }
    fx->BeginParticleEmission(a->actorFX.iJumpDustPSID);
    for (int i = 0; i < 10; i++) {
        const float angle = kTwoPi * (float)i / 10.0f;
        const float spin = QVRand_Float(&gViewSeed, 0.0f, kTwoPi);
        const float drift = QVRand_Float(&gViewSeed, -0.5f, 0.5f);
        fx->EmitParticle(pos, QVVector3(std::sin(angle), 0.0f, std::cos(angle)) * 300.0f,
                         QVVector4(1.0f, 1.0f, 1.0f, 0.2f), 0.35f, spin, drift);
    }
    fx->EndParticleEmission();
}

// How the normal and double jumps end, after their own checks: on the ground
// while coming down (a slope slide, a boost pad under a pending jump, or a
// landing), or in the air once the spline has run out (the fallback choice).
void LandOrFallBack(Actor* a) {
    ActorSplineJump* sj = SplineJump(a);
    const bool touchDown = a->vVelocity.y <= 0.0f && OnFloor(a);
    if (sj && sj->fSplineTime < 1.0f && !touchDown) return;
    if (!touchDown) {
        a->SetState_IdleWalkRunJumpAttackFall();
        return;
    }
    if (a->CheckForSlopeSlideTransition(false)) return;
    if ((a->pBrain && a->pBrain->PeekPressed(GIA_Jump)) || (a->iActorFlags & 0x20)) {
        if (a->CheckBoostStateTransition()) {
            if (a->pBrain) a->pBrain->PopPressed(GIA_Jump);
            return;
        }
    }
    a->SetState_Land();
}

}  // namespace

void Actor::SetStateJump(ActorJumpType type, QVVector3* pTargetPos, QVVector3* pNormal) {
    if (pPlayerInfo) {
        PlayerProgressData* progress = pPlayerInfo->GetPlayerProgressData();
        progress->AddIndivualStatistic(STAT_JUMP_COUNT);
        if (type == AJT_Boost) progress->AddIndivualStatistic(STAT_BOOST_JUMP_COUNT);
    }
    // An AI without a point to jump to jumps to the one it has chosen.
    QVVector3 aiJumpPos;
    if (!pTargetPos && !(pBrain && pBrain->IsPlayerBrain()) && pAIBrain && pAIBrain->vJumpPos.MagSquared() > 0.1f) {
        aiJumpPos = pAIBrain->vJumpPos;
        pTargetPos = &aiJumpPos;
    }
    const float m = pTargetPos ? 1.0f : GroundMoveMagnitude(this);
    vVelocity.y = kTakeOffSpeed;
    Detach(type == AJT_Plane2D || type == AJT_Rail);
    ActorSplineJump* sj = SplineJump(this);
    if (!sj) return;

    const QVVector3 facing = GetFacing();
    QVVector3 d;
    if (pTargetPos) {
        d = *pTargetPos - GetPosition();
        SetFrustumTargetPos(*pTargetPos);
    } else if (type == AJT_Rail) {
        d = facing;
        if (m == 0.0f) type = AJT_Normal;
    } else {
        d = GroundMoveDirection(this);
    }
    d = QVMath_Normalize(Horizontal(d));
    // A brain without a direction jumps where the actor faces.
    if (!pTargetPos && d.MagSquared() == 0.0f) d = QVMath_Normalize(Horizontal(facing));
    const bool back = d.Dot(facing) <= 0.0f;
    QVVector3* goal = pTargetPos ? pTargetPos : &d;
    const int toPoint = pTargetPos ? ASJ_ToPoint : 0;

    if (HasAbility(AA_BasicJump, false)) {
        if (!pTargetPos) ClampJumpDirection(&d);
        sj->Init(this, 0, BasicSpline(this), goal, toPoint, m, nullptr);
        SetState(ACTORSTATE_JumpInto);
        return;
    }

    switch (type) {
    case AJT_Normal:
    case AJT_Plane2D: {
        const ActorAnims& an = GroundAnims(this);
        const bool up = m == 0.0f && !pTargetPos && !back && an.pJumpIdle;
        const unsigned int anim = up ? 4 : back ? 1 : 0;
        if (HasAbility2(AA2_JumpLaunch, false) && !back && pSM->iState != ACTORSTATE_Land) {
            GroundPlay(this, up ? an.pJumpLaunchIdle : an.pJumpLaunch, 1.0f, 0.0f);
            sj->Init(this, anim, TypeSpline(this, &ActorJumpSplines::pJump), goal, toPoint | ASJ_NoAnim, m, nullptr);
            SetState(ACTORSTATE_JumpLaunch);
        } else {
            sj->Init(this, anim, TypeSpline(this, &ActorJumpSplines::pJump), goal, toPoint, m, nullptr);
            SetState(ACTORSTATE_Jump);
        }
        break;
    }
    case AJT_BoostTarget: {
        QVVector3 to = pTargetting ? pTargetting->targetDataMove.vTargetPos : GetPosition();
        sj->Init(this, 0, TypeSpline(this, &ActorJumpSplines::pJump), &to, ASJ_ToPoint, 1.0f, nullptr);
        SetState(ACTORSTATE_Jump);
        break;
    }
    case AJT_Boost:
        sj->Init(this, back ? 1 : 0, TypeSpline(this, &ActorJumpSplines::pJumpBoost), goal, toPoint,
                 m > 0.01f ? 1.0f : 0.0f, nullptr);
        SetState(ACTORSTATE_Jump, true);
        break;
    case AJT_Sprint:
        sj->Init(this, back ? 1 : 0, TypeSpline(this, &ActorJumpSplines::pJumpSprint), goal, toPoint, 1.0f, nullptr);
        SetState(ACTORSTATE_Jump);
        break;
    case AJT_Ledge:
        sj->Init(this, 0, TypeSpline(this, &ActorJumpSplines::pJump), goal, toPoint, 1.0f, nullptr);
        break;
    case AJT_Facing:
    case AJT_Rail:
        sj->Init(this, back ? 1 : 0, TypeSpline(this, &ActorJumpSplines::pJump), goal, toPoint, 1.0f, nullptr);
        SetState(ACTORSTATE_Jump);
        break;
    case AJT_DoubleJump:
        sj->Init(this, 0, TypeSpline(this, &ActorJumpSplines::pJumpDouble), goal, toPoint, m, nullptr);
        SetState(ACTORSTATE_DoubleJump);
        break;
    case AJT_2mEdge:
        sj->Init(this, 0, TypeSpline(this, &ActorJumpSplines::pJumpUp), goal, toPoint, 1.0f, pNormal);
        sj->UseTeleport(false);
        SetState(ACTORSTATE_JumpTo2mEdge);
        break;
    case AJT_JumpBack:
        sj->Init(this, 3, TypeSpline(this, &ActorJumpSplines::pJump), goal, toPoint, m, nullptr);
        SetState(ACTORSTATE_Jump);
        break;
    default:  // AJT_WallTo2mEdge, and types past the last: only the turn below
        break;
    }
    if (type != AJT_JumpBack) SetYaw(sj->GetYaw());
}

void Actor::ClampJumpDirection(QVVector3* a_pDir) {
    if (!a_pDir) return;
    const float len = a_pDir->Magnitude();
    const QVVector3 n = QVMath_Normalize(*a_pDir);
    const QVVector3 facing = GetFacing();
    if (n.Dot(facing) >= kBasicJumpCone) return;
    const Matrix* m = pModel ? QVModel_GetWorldMatrix(pModel) : pLocalToWorld;
    const QVVector3 right = m ? m->XAxis3() : QVVector3(1.0f, 0.0f, 0.0f);
    const float side = n.Dot(right) >= 0.0f ? 1.0f : -1.0f;
    *a_pDir = TZMath_GetDirection(TZMath_GetYaw(facing) + side * kBasicJumpTurn) * len;
}

void Actor::NormalJumpSplineScaleAndRotate(GameEntity* a_pTarget) {
    ActorSplineJump* sj = SplineJump(this);
    const ActorTemplateReflect* t = GetTemplateReflect();
    if (!sj || !t) return;
    if (!a_pTarget && sj->bJumpingToTarget) return;  // a jump to a point is not steered
    const float dt = gUpdateTimeDelta;
    bool near = false;
    if (a_pTarget) {
        const QVVector3 d = Horizontal(a_pTarget->GetPos() - GetPosition());
        near = d.MagSquared() < kNearTargetSq;
    }
    const QVVector3 move = GroundMoveDirection(this);
    const float a = GetFacing().Dot(move);
    if (!a_pTarget && Horizontal(move).MagSquared() > 0.0f)
        SetYaw(TZMath_TurnToAngle(fYaw, TZMath_GetYaw(QVMath_Normalize(move)), t->fNormalJumpTurnSpeed, dt));
    // Held early, the jump button lifts the rest of the jump.
    const bool boosted = pSM->fTimeInState < t->fNormalJumpBoostTime && pBrain && pBrain->Held(GIA_Jump);
    if (boosted) sj->fJumpBoostYOffset += dt * t->fNormalJumpBoostYVelocity;
    float mag = GroundMoveMagnitude(this), f;
    if (near || a < 0.0f || mag == 0.0f) {
        mag = 1.0f;
        f = t->fNormalJumpSlowDownFactor;
    } else {
        f = a;
        if (sj->vScale.z < t->fNormalJumpSpeedUpScalePos && a > t->fNormalJumpArcCosAngleSpeedUp)
            f *= t->fNormalJumpScaleSpeedUpFactor;
        else if (boosted)
            f *= t->fNormalJumpBoostSpeedUpFactor;
    }
    sj->SetRotationYawAboutCurrentSplinePos(fYaw, dt * mag * f * t->fNormalJumpHorizontalVel);
}

bool Actor::CheckForDoubleJumpTransition() {
    if (!pAnimator || !pAnimator->GetEventState("DoubleJump") || !pBrain || !pBrain->PopPressed(GIA_Jump))
        return false;
    SetStateJump(AJT_DoubleJump, nullptr, nullptr);
    return true;
}

// The launch: the launch animation started by SetStateJump plays out on the spot.

void Actor::State_JumpLaunch_Enter() {}
void Actor::State_JumpLaunch_Exit() {}

void Actor::State_JumpLaunch_Update() {
    const ActorAnims& an = GroundAnims(this);
    if (!AnimDone(this, an.pJumpLaunch) || !AnimDone(this, an.pJumpLaunchIdle)) return;
    if (ActorSplineJump* sj = SplineJump(this)) sj->SetAnimDelayed(this);
    SetState(ACTORSTATE_Jump);
}

// The normal jump.

void Actor::State_Jump_Enter() {
    pMovementObject->Jump();
    vVelocity.y = kTakeOffSpeed;
    TakeOffEffect(this);
}

void Actor::State_Jump_Exit() {}

void Actor::State_Jump_Update() {
    GameEntity* face = nullptr;
    if (pTargetting && pTargetting->targetDataAttack.hCurrentTarget.IsValid())
        face = pTargetting->targetDataAttack.hCurrentTarget.pEntity;
    else if (pBrain)
        face = pBrain->GetTarget();
    if (face) {
        const QVVector3 d = Horizontal(face->GetPos() - GetPosition());
        if (d.MagSquared() > 0.0f) SetTargetYaw(d);
    }
    NormalJumpSplineScaleAndRotate(nullptr);
    if (CheckForDoubleJumpTransition()) return;
    if (CheckForLedgeGrabTransition()) return;
    LandOrFallBack(this);
}

// The double jump, steered toward the spline jump's target when it has one.

void Actor::State_DoubleJump_Enter() {
    pMovementObject->Jump();
    if (ActorSplineJump* sj = SplineJump(this)) sj->hTarget = nullptr;
    UpdateJumpLockTargetActions(true);
}

void Actor::State_DoubleJump_Exit() {}

void Actor::State_DoubleJump_Update() {
    ActorSplineJump* sj = SplineJump(this);
    GameEntity* target = sj && sj->hTarget.IsValid() ? sj->hTarget.pEntity : nullptr;
    NormalJumpSplineScaleAndRotate(target);
    if (target && pAnimator && pAnimator->GetEventState("CheckJumpTargets")) {
        const QVVector3 h = QVMath_Normalize(Horizontal(target->GetPos() - GetPosition()));
        if (target->IsActor() || h.Dot(GetFacing()) > 0.0f) {
            SetState(ACTORSTATE_JumpLockJumpToTarget);
            return;
        }
    }
    if (pAnimator && pAnimator->GetEventState("CheckLedge") && CheckForLedgeGrabTransition()) return;
    LandOrFallBack(this);
}

// The roll out of a landing.

void Actor::State_JumpRollLand_Enter() { GroundPlay(this, GroundAnims(this).pJumpRoll, 1.0f, 0.1f); }
void Actor::State_JumpRollLand_Exit() {}

void Actor::State_JumpRollLand_Update() {
    if (AnimDone(this, GroundAnims(this).pJumpRoll)) SetState_IdleWalkRunJumpAttackFall();
}

// The basic jump: a take-off, then the spline flown without steering.

void Actor::State_JumpInto_Enter() { GroundPlay(this, GroundAnims(this).pJumpInto, 1.0f, 0.05f); }
void Actor::State_JumpInto_Exit() {}

void Actor::State_JumpInto_Update() {
    if (AnimDone(this, GroundAnims(this).pJumpInto)) SetState(ACTORSTATE_BasicJump);
}

void Actor::State_BasicJump_Enter() {
    pMovementObject->Jump();
    ActorSplineJump* sj = SplineJump(this);
    QVAnim* jump = GroundAnims(this).pJump;
    // Played at the speed at which it lasts the jump.
    if (jump && sj) GroundPlay(this, jump, sj->GetAnimSpeed(jump), 0.0f);
    SyncDriverAnims(ADF_Jump, 0.1f, 0.0f);
    if (pIKAbility) pIKAbility->m_Enabled = false;
    if (sj) {
        const QVVector3 d = Horizontal(sj->vTargetPos - GetPosition());
        if (d.MagSquared() > 0.1f) SetTargetYaw(d);
    }
}

void Actor::State_BasicJump_Exit() {
    if (pIKAbility) pIKAbility->m_Enabled = true;
}

void Actor::State_BasicJump_Update() {
    ActorSplineJump* sj = SplineJump(this);
    if (sj && sj->fSplineTime != 1.0f) return;
    if (vVelocity.y <= 0.0f && OnFloor(this)) {
        SetState(ACTORSTATE_Land);
        return;
    }
    GroundPlay(this, GroundAnims(this).pFall, 1.0f, 0.1f);
    SetState_IdleWalkRunJumpAttackFall();
}

// A slide that ends in an attack: the slide's target carries the attacker.

void Actor::State_SpecialSlideAttack_Enter() {
    if (!pSlideAbility || !pSlideAbility->hSlideTarget.IsValid()) return;
    GameEntity* e = pSlideAbility->hSlideTarget.pEntity;
    if (!e->IsActor()) return;
    if (SlideAttackAbility* carrier = static_cast<Actor*>(e)->pSlideAttackAbility) carrier->AttachActor(this, 0);
}

void Actor::State_SpecialSlideAttack_Exit() {}
void Actor::State_SpecialSlideAttack_Update() {}
