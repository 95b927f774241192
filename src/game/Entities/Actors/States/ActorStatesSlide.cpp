// Slides: the targeted ground slide along the vector the targetting handed
// over, and the slope slides that start by themselves on sliding floors (a
// shallow one while the player presses jump-lock, a steep one always), with
// their ends and the slide back of an actor that met the steep slope facing
// uphill. These states move the body themselves. Their changes to the body's
// collision (a halved capsule, the ground-only mode) are the actor's own and
// are undone by their exits; the type's collision record is never edited.
#include <algorithm>
#include <cmath>

#include "game/Animation/Animator.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Abilities/ActorAbilities.h"
#include "game/Entities/Actors/Records/ActorDescriptor.h"
#include "game/Entities/Actors/States/ActorStatesGround.h"
#include "game/Entities/Actors/States/ActorStatesLedge.h"
#include "game/Entities/Actors/Targets/ActorTargetting.h"
#include "gameplay/TZMath.h"
#include "qv/core/FrameGlobals.h"

namespace {

constexpr unsigned int kMatSlideMetal = 0x2000;  // QVCID_SlideMetal: only such floors start slope slides
constexpr unsigned int kNoSlopeSlide = 0x100000;  // movement-body flag: no slope slide starts

// The shallow slide: its start speed, its loss per second of the state, the
// wind-down's length and the slope below which it winds down.
constexpr float kShallowStartSpeed = 2000.0f;
constexpr float kWindDown = 0.25f;
constexpr float kFlatSlope = 5.0f;
// The steep slide: its entry speed range, its speed-up and cap, the braking
// of its end, its time allowed off the ground and the slope that ends it.
constexpr float kSteepMinSpeed = 200.0f, kSteepMaxEntrySpeed = 500.0f;
constexpr float kSteepSpeedUp = 1000.0f, kSteepMaxSpeed = 2000.0f, kSteepBrake = 2000.0f;
constexpr float kSteepAirTime = 0.2f;
constexpr float kSteepEndSlope = 30.0f;
// The slide back loses this much speed a second.
constexpr float kSlideBackBrake = 500.0f;

const QVVector3 kUp = QVVector3::up;

// A surface's slope in degrees.
float SlopeAngle(const QVVector3& n) { return std::acos(std::clamp(n.y, -1.0f, 1.0f)) * 57.2957802f; }

// The slope's fall line: along the surface, downhill. On level ground (no
// fall line) the actor's facing.
QVVector3 Downhill(Actor* a, const QVVector3& n) {
    Matrix m;
    if (!TZMath_BuildMatrixFromFwd(&m, -n.Cross(kUp))) return a->GetFacing();
    return n.Cross(m.ZAxis3());
}

void Play(Actor* a, QVAnim* anim, float blend) { GroundPlay(a, anim, 1.0f, blend); }

QVVector3 BodyPos(Actor* a) { return a->pMovementObject->GetPosition(); }

}  // namespace

int Actor::CheckForSlopeSlideTransition(bool a_onRail) {
    MovementObject* body = pMovementObject;
    if (!body || !(body->flags & MOVE_OnFloor) || (body->flags & kNoSlopeSlide)) return 0;
    const QVCollisionResult* floor = body->GetFloorContact();
    if (!floor || !(floor->matID & kMatSlideMetal)) return 0;
    const QVVector3 n = body->GetGroundNormal();
    const float angle = SlopeAngle(n);
    const ActorTemplateReflect* t = GetTemplateReflect();
    const float shallow = t ? t->shallowSlope : 5.0f, sharpMin = t ? t->sharpSlopeMin : 40.0f,
                sharpMax = t ? t->sharpSlopeMax : 60.0f;
    const bool canSlide = HasAbility(AA_Slide);

    if (GetFacing().Dot(n) > 0.0f && canSlide && pBrain && pBrain->PeekPressed(GIA_JumpLock)) {
        if (angle < shallow || angle >= sharpMin) return 0;
        pBrain->PopPressed(GIA_JumpLock);
        SetState(ACTORSTATE_SlopeSlide);
        return 1;
    }
    if (!canSlide || angle < sharpMin || angle > sharpMax) return 0;
    if (a_onRail) {
        SetState(ACTORSTATE_RailSlopeSlide);
        return 1;
    }
    // Only where the slope goes on steeply just ahead downhill.
    const QVVector3 from = GetPos() + Downhill(this, n) * 50.0f;
    QVCollisionResult hit;
    if (!LedgeRay(this, from, from - kUp * 80.0f, &hit, QVCM_All) || SlopeAngle(hit.normal) < sharpMin) return 0;
    SetState(ACTORSTATE_SteepSlopeSlide);
    return 1;
}

// Slide: the targeted ground slide.

void Actor::State_Slide_Enter() {
    Play(this, GroundAnims(this).pGroundSlide, 0.1f);
    bDisablePushOut = true;
    pMovementObject->flags |= MOVE_LowPushOut;
    pMovementObject->SetCollisionModeOverride(QVCM_Ground);
}
void Actor::State_Slide_Exit() {
    pMovementObject->flags &= ~MOVE_LowPushOut;
    pMovementObject->SetCollisionModeOverride(-1);
}
void Actor::State_Slide_Update() {
    if (UpdateTargetActions(false, false, false)) return;
    const bool enemyAhead = pTargetting && pTargetting->targetDataSlideEnemy.hCurrentTarget.IsValid();
    if (pBrain && pBrain->PeekPressed(GIA_Jump) && !enemyAhead) {
        pBrain->PopPressed(GIA_Jump);
        SetStateJump(AJT_Normal, nullptr, nullptr);
        return;
    }
    SlideAbility* s = pSlideAbility;
    if (!s) {  // nothing to slide along
        SetState(ACTORSTATE_Idle);
        return;
    }
    pMovementObject->Move(Normalise(s->vSlideEnd) * (s->fSlideSpeed * gUpdateTimeDelta), false);
    if ((BodyPos(this) - s->vOrigSlidePos).MagSquared() >= s->vSlideEnd.MagSquared()) SetState(ACTORSTATE_Idle);
}

// SlopeSlide: the shallow slope slide, 2 s at most, slowing from 2000.

void Actor::State_SlopeSlide_Enter() {
    Play(this, GroundAnims(this).pGroundSlideStart, 0.1f);
    m_slopeSlide.Reset();
    pMovementObject->flags |= MOVE_NoEdgeTest;
    pMovementObject->SetCapsuleScale(0.5f);
    m_slopeSlide.vSlideDir = GetFacing();
    SetYaw(m_slopeSlide.vSlideDir);
    m_slopeSlide.vSlideDir = Normalise(m_slopeSlide.vSlideDir);
}
void Actor::State_SlopeSlide_Exit() {
    pMovementObject->flags &= ~MOVE_NoEdgeTest;
    pMovementObject->SetCapsuleScale(1.0f);
}
void Actor::State_SlopeSlide_Update() {
    if (UpdateTargetActions(false, false, false)) return;
    if (pBrain && pBrain->PopPressed(GIA_Jump)) {
        SetStateJump(AJT_Normal, nullptr, nullptr);
        return;
    }
    if (ChangeToFallStateIfInAir(0.2f)) return;
    const ActorAnims& anims = GroundAnims(this);
    if (GroundCurrentAnim(this) != anims.pGroundSlide && GroundAnimDone(this, anims.pGroundSlideStart))
        Play(this, anims.pGroundSlide, 0.1f);
    SlopeSlide& s = m_slopeSlide;
    const float angle = SlopeAngle(pMovementObject->GetGroundNormal());
    pMovementObject->Move(s.vSlideDir * (s.fCurentSlideSpeed * gUpdateTimeDelta), false);

    // The end request leaves the rest of this update to run on the record.
    if (s.fFinishSlideTimer == 0.0f) {
        const float speed = kShallowStartSpeed * (1.0f - 0.5f * pSM->fTimeInState);
        s.fCurentSlideSpeed = s.fLastSpeed = speed;
        if (speed <= 0.0f) SetState(ACTORSTATE_SlopeSlideEnd);
    }
    if (s.fFinishSlideTimer > 0.0f) {
        s.fFinishSlideTimer -= gUpdateTimeDelta;
        s.fCurentSlideSpeed = s.fLastSpeed * (1.0f - (kWindDown - s.fFinishSlideTimer) / kWindDown);
        if (s.fFinishSlideTimer <= 0.0f) SetState(ACTORSTATE_SlopeSlideEnd);
    } else if ((pBrain && pBrain->Released(GIA_JumpLock)) || angle < kFlatSlope) {
        s.fFinishSlideTimer = kWindDown;
    }
}

// SlopeSlideEnd.

void Actor::State_SlopeSlideEnd_Enter() { Play(this, GroundAnims(this).pGroundSlideEnd, 0.1f); }
void Actor::State_SlopeSlideEnd_Exit() {}
void Actor::State_SlopeSlideEnd_Update() {
    if (GroundAnimDone(this, GroundAnims(this).pGroundSlideEnd)) SetState_IdleWalkRunJumpAttackFall();
}

// SteepSlopeSlide: down the fall line, speeding up, until the ground levels out.

void Actor::State_SteepSlopeSlide_Enter() {
    Play(this, GroundAnims(this).pSteepSlideStart, 0.0f);
    m_slopeSlide.Reset();
    pMovementObject->flags |= MOVE_NoEdgeTest | MOVE_LowPushOut;
    SlopeSlide& s = m_slopeSlide;
    const QVVector3 n = pMovementObject->GetGroundNormal();
    s.bWasFacingUphill = GetFacing().Dot(n) < 0.0f;
    s.vSlideDir = Downhill(this, n);
    SetYaw(s.vSlideDir);
    s.fAirSlideTime = kSteepAirTime;
    s.fCurentSlideSpeed = s.bWasFacingUphill
                              ? kSteepMinSpeed
                              : std::clamp(GetVelocity().Magnitude(), kSteepMinSpeed, kSteepMaxEntrySpeed);
}
void Actor::State_SteepSlopeSlide_Exit() { pMovementObject->flags &= ~(MOVE_NoEdgeTest | MOVE_LowPushOut); }
void Actor::State_SteepSlopeSlide_Update() {
    SlopeSlide& s = m_slopeSlide;
    const ActorAnims& anims = GroundAnims(this);
    MovementObject* body = pMovementObject;
    if (!s.bStartPlayed && GroundAnimDone(this, anims.pSteepSlideStart)) {
        Play(this, anims.pSteepSlide, 0.0f);
        s.bStartPlayed = true;
    }
    // Met facing uphill, the slide cannot be jumped out of.
    if (!s.bWasFacingUphill && pBrain && pBrain->PopPressed(GIA_Jump)) {
        SetStateJump(AJT_Sprint, nullptr, nullptr);
        return;
    }
    const QVVector3 foot = GetPos() + GetFacing() * 5.0f;
    QVCollisionResult hit;
    if (LedgeRay(this, foot, foot - kUp * 40.0f, &hit, QVCM_All) && SlopeAngle(hit.normal) < kSteepEndSlope) {
        SetState(ACTORSTATE_SteepSlopeSlideEnd);
        return;
    }
    const bool onFloor = (body->flags & MOVE_OnFloor) != 0;
    if (onFloor && SlopeAngle(body->GetGroundNormal()) < kFlatSlope && s.fFinishSlideTimer == 0.0f) {
        if (s.bWasFacingUphill) {
            SetState(ACTORSTATE_SlideBackFromSlope);
            return;
        }
        s.fFinishSlideTimer = 0.05f;
        Play(this, anims.pSteepSlideEnd, 0.0f);
    }
    const int state = pSM->iState;
    if (s.fFinishSlideTimer > 0.0f) {
        s.fCurentSlideSpeed = std::max(0.0f, s.fCurentSlideSpeed - kSteepBrake * gUpdateTimeDelta);
        if (GroundAnimDone(this, anims.pSteepSlideEnd)) {
            if (s.fCurentSlideSpeed <= 0.0f) SetState_IdleWalkRunJumpAttackFall();
            else SetState(ACTORSTATE_SlideBackFromSlope);
        }
    } else {
        s.fCurentSlideSpeed = std::min(kSteepMaxSpeed, s.fCurentSlideSpeed + kSteepSpeedUp * gUpdateTimeDelta);
    }
    // The frame's move is made even when the slide just ended.
    body->Move(s.vSlideDir * (s.fCurentSlideSpeed * gUpdateTimeDelta), false);
    if (pSM->iState != state) return;
    if (onFloor) {
        s.fAirSlideTime = kSteepAirTime;
    } else {
        s.fAirSlideTime -= gUpdateTimeDelta;
        if (s.fAirSlideTime <= 0.0f) SetState(ACTORSTATE_Fall);
    }
}

// SteepSlopeSlideEnd: the end animation's root motion carries the body.

void Actor::State_SteepSlopeSlideEnd_Enter() { Play(this, GroundAnims(this).pSteepSlideEnd, 0.0f); }
void Actor::State_SteepSlopeSlideEnd_Exit() {}
void Actor::State_SteepSlopeSlideEnd_Update() {
    MovementObject* body = pMovementObject;
    const QVVector3 root = LedgeRootMotion(this);
    const QVVector3 pos = body->GetPosition();
    QVVector3 target = pos + GetFacing() * -root.z;
    target.y += root.y;
    if (gUpdateTimeDelta > 0.0f) vVelocity = (target - pos) * (1.0f / gUpdateTimeDelta);
    if (LedgeAnimPos(this) < 0.5f) body->Teleport(target, 0x1ff);
    else body->Move(target - pos, false);
    if (LedgeEvent(this, "Exit") && CheckForFallJumpRunTransition()) return;
    if (GroundAnimDone(this, GroundAnims(this).pSteepSlideEnd)) SetState_IdleWalkRunJumpAttackFall();
}

// RailSlopeSlide: only its exit is built here.

void Actor::State_RailSlopeSlide_Enter() {}
void Actor::State_RailSlopeSlide_Exit() { m_slopeSlide.Reset(); }
void Actor::State_RailSlopeSlide_Update() {}

// SlideBackFromSlope: an actor that met the steep slope facing uphill slides
// on from the steep slide's speed, braking, and stops.

void Actor::State_SlideBackFromSlope_Enter() {
    Play(this, GroundAnims(this).pSprintStop, 0.05f);
    const QVVector3 dir = m_slopeSlide.vSlideDir;
    const float speed = m_slopeSlide.fCurentSlideSpeed;
    m_slopeSlide.Reset();
    m_slopeSlide.vSlideDir = dir;
    m_slopeSlide.fCurentSlideSpeed = speed;
}
void Actor::State_SlideBackFromSlope_Exit() {}
void Actor::State_SlideBackFromSlope_Update() {
    SlopeSlide& s = m_slopeSlide;
    s.fCurentSlideSpeed -= kSlideBackBrake * gUpdateTimeDelta;
    if (s.fCurentSlideSpeed < 0.0f) {
        SetState_IdleWalkRunJumpAttackFall();
        return;
    }
    pMovementObject->Move(s.vSlideDir * (s.fCurentSlideSpeed * gUpdateTimeDelta), false);
}
