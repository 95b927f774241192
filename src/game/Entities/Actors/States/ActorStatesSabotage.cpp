// The sabotage robot's states: hover, landing, take-off, the charge along its
// authored spline, the glide after it, the blade spin and the swarm round its
// target. All of them work on the robot's SabotageMekkanAbility.
#include <algorithm>
#include <cmath>

#include "game/Animation/Animator.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Abilities/ActorAbilities.h"
#include "game/Entities/Actors/Records/ActorDescriptor.h"
#include "game/Entities/Actors/Records/ActorTemplateReflect.h"
#include "game/Entities/Actors/Movement/MovementObject.h"
#include "game/Entities/Actors/Abilities/SabotageMekkanAbility.h"
#include "game/Entities/Actors/Core/IBrain.h"
#include "game/QVPhysics/CollisionData.h"
#include "game/QVPhysics/QVPhysics.h"
#include "gameplay/TZMath.h"
#include "gameplay/TZSpline.h"
#include "qv/core/Debug.h"
#include "qv/core/FrameGlobals.h"
#include "qv/math/QVRand.h"
#include "qv/math/QVVector4.h"
#include "qv/render/QVAnimScript.h"

namespace {

constexpr float kMaxPitchUp = 0.55f, kMaxPitchDown = -0.33f;
// The swarm: the fly to the entry point, its arrival, the obstacle sphere
// and the wait before another entry point may be picked.
constexpr float kMoveToSplineSpeed = 700.0f;
// Compared with the squared length of one frame's step, not with the distance left, so arrival
// means the step has shrunk below about 0.0007 units.
constexpr float kMoveToSplineArrivedSqr = 5e-7f;
constexpr float kSwarmObstacleRadius = 150.0f;
constexpr int kSwarmObstacleContacts = 32;
constexpr float kMoveToSplineWait = 5.0f;
constexpr float kSwarmHeightBand = 25.0f;
constexpr float kSwarmClimbSpeed = 150.0f;
// How fast the orbit's spline step eases toward the wanted step.
constexpr float g_RotationSmoothingFactor = 10.0f;
// The charge: its start speed, its acceleration over the first half, the
// glide's damping and its slowest speed.
constexpr float kChargeStartSpeed = 300.0f, kChargeAcceleration = 1600.0f;
constexpr float kChargeEndDivisor = 5.7f, kGlideMinSpeed = 100.0f;
constexpr float kSpinAttackTime = 2.0f;

const ActorTemplateReflect* TemplateOf(const Actor* a) { return a ? a->GetTemplateReflect() : nullptr; }

ActorAnims* AnimsOf(Actor* a) {
    ActorDescriptor* d = a->Descriptor();
    return d ? &d->anims : nullptr;
}

// Does nothing without an animation or an animator, so callers can pass an entry straight from the
// descriptor even when it is null.
void Play(Actor* a, QVAnim* anim) {
    if (!anim || !a->pAnimator || !a->pAnimator->pAnimScr) return;
    a->pAnimator->pCurrentSequencer = nullptr;
    a->pAnimator->pAnimScr->SetAnim(anim, 1.0f, 0.1f, 0, -1);
}

// An actor without an animator counts as finished, so a state that waits for an animation to end
// can still move on.
bool Finished(Actor* a) { return !a->pAnimator || a->pAnimator->IsFinished(); }

QVAnim* Current(Actor* a) {
    return a->pAnimator && a->pAnimator->pAnimScr ? a->pAnimator->pAnimScr->currAnim.pQVAnim : nullptr;
}

// The frame's root motion in world axes.
QVVector3 RootMotion(Actor* a) {
    const QVVector3 lve = a->pAnimator && a->pAnimator->pLVE ? *a->pAnimator->pLVE : QVVector3::zero;
    return a->pLocalToWorld ? ApplyRotMatrix(lve, a->pLocalToWorld) : lve;
}

// v is the frame's displacement, not a speed. The stored velocity is worked back from it: 3 units
// over 0.02 s gives 150 per second. A zero time step leaves the old velocity alone, which avoids
// dividing by zero.
void HoverMove(Actor* a, const QVVector3& v) {
    a->pMovementObject->Jump();
    a->pMovementObject->Move(v, false);
    if (gUpdateTimeDelta > 0.0f) a->vVelocity = v / gUpdateTimeDelta;
}

// Without a floor contact the floor is taken to be at world height 0, and both landing and
// take-off measure against that.
float FloorY(Actor* a) {
    const QVCollisionResult* floor = a->pMovementObject->GetFloorContactAlways();
    return floor ? floor->pos.y : 0.0f;
}

Actor* BrainTargetActor(Actor* a) {
    GameEntity* t = a->pBrain ? a->pBrain->GetTarget() : nullptr;
    return t && t->IsActor() ? static_cast<Actor*>(t) : nullptr;
}

// A random orbit speed between -range and range, at least 0.005 either way.
float SpinSpeed(float range) {
    float r = QVRand_Float(&gViewSeed, -range, range);
    // Keeps the sign of the draw while pushing it away from zero: -0.002 becomes -0.005 and 0.003
    // becomes 0.005. An exact zero counts as positive.
    if (r < 0.0f && r > -0.005f) r = -0.005f;
    else if (r >= 0.0f && r < 0.005f) r = 0.005f;
    return r;
}

// One line of the run's output for each move of the robot's fight: it
// hovers, sets down, charges, spins its blades, swarms its target, reaches
// its orbit round it or rebuilds that orbit round a target that left it.
void ReportMove(const Actor* a, const char* what, const Actor* target) {
    if (target)
        OSReport("Sabotage: %s %d %s %s %d\n", QVProp_TypeName(a), a->uniqueID, what, QVProp_TypeName(target), target->uniqueID);
    else
        OSReport("Sabotage: %s %d %s\n", QVProp_TypeName(a), a->uniqueID, what);
}

// Height is left out, so ring and charge distances do not change when the robot climbs or sinks.
float HorizontalDistance(const QVVector3& a, const QVVector3& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

// The hover's look ahead for a wall to walk on: a kinematic body hit.
bool KinematicHit(QVCollisionResult& r) {
    CollisionData* data = CollisionData::Get(r);
    return data && data->PhysicsData && QVPhysicsActor_IsKinematic(data->PhysicsData);
}

// Two probes run in turn: first for a wall in front, then for a drop ahead whose face can be
// climbed down. The states it sets read the wall data from pWallWalkAbility, so that is filled in
// before each SetState.
void WallLookAhead(Actor* a) {
    if (!a->pWallWalkAbility) return;
    const Matrix* m = a->pLocalToWorld;
    if (!m) return;
    QVVector3 up = m->YAxis3(), forward = -m->ZAxis3();
    up.w = forward.w = 0.0f;
    const QVVector3 pos = a->GetPosition();
    QVPhysicsActor* own = a->OwnPhysicsBody();
    QVCollisionResult r;
    r.Init();
    // The start is raised along world up, not the robot's own up axis, so the ray clears low bumps
    // on the floor.
    const QVVector3 start = pos + QVVector3(0.0f, 50.0f, 0.0f);
    if (QVPhysics_RayCollide(start, start + forward * 225.0f, &r, own, 7, 2) && KinematicHit(r)) {
        a->pWallWalkAbility->vWallNormal = r.normal;
        a->pWallWalkAbility->vWallLockOnPos = r.pos;
        a->SetState(ACTORSTATE_WallMountInternal);
        return;
    }
    // A ray down through a point 225 ahead, from 50 above the robot to 150 below it. For an
    // upright robot at height 100 it runs from 150 down to -50.
    const QVVector3 edgeStart = pos + forward * 225.0f + up * 50.0f, edgeEnd = edgeStart - up * 200.0f;
    r.Init();
    // Ground under that point means there is no edge to go over.
    if (QVPhysics_RayCollide(edgeStart, edgeEnd, &r, own, 7, 2)) return;
    r.Init();
    // With nothing below, a ray from the low end back toward the robot looks for the outer face of
    // whatever it is standing on.
    if (QVPhysics_RayCollide(edgeEnd, edgeEnd - forward * 100.0f, &r, own, 7, 2) && KinematicHit(r)) {
        a->pWallWalkAbility->vWallNormal = r.normal;
        a->SetState(ACTORSTATE_WallMountExternal);
    }
}

bool WallWalker(Actor* a) {
    Actor* mount = a->GetMount();
    // When there is a mount, its template alone decides; the actor's own wall-walk bit is then not
    // looked at.
    const ActorTemplateReflect* t = TemplateOf(mount ? mount : a);
    return t && (t->defaultAbilities2 & AA2_WallWalk);
}

// The charge frame: the robot's yaw now, at the origin given.
Matrix ChargeFrame(Actor* a, const QVVector3& origin) {
    // Only yaw is taken, so a pitched robot does not tilt its charge path into the floor or the
    // air.
    const float yaw = a->pLocalToWorld ? a->pLocalToWorld->GetRotationPYR().y : a->fYaw;
    Matrix f = Matrix::identity;
    f.SetRotationPYR(QVVector3(0.0f, yaw, 0.0f));
    f.SetTranslation(origin);
    return f;
}

}  // namespace

// ---------------------------------------------------------------------------
// Hover, landing, take-off

void Actor::State_QKHover_Enter() {
    ReportMove(this, "hovers", nullptr);
    if (ActorAnims* an = AnimsOf(this)) Play(this, an->pRun);
    m_iMoveTypeOverride = 0;
}

void Actor::State_QKHover_Update() {
    SabotageMekkanAbility* s = pSabotageMekkanAbility;
    ActorAnims* an = AnimsOf(this);
    if (!s || !an) return;
    if (Finished(this)) Play(this, an->pRun);
    // The null check matters: Current gives null without an animator, which would otherwise match
    // a missing run animation.
    if (an->pRun && Current(this) == an->pRun) {
        const float dt = gUpdateTimeDelta;
        const ActorTemplateReflect* t = GetTemplateReflect();
        // Used as a climb rate in units per second: 700 over a 0.02 s frame is at most 14 units.
        const float rate = t ? t->fHover_LiftAcceleration : 700.0f;
        const float h = GetPosition().y - s->BaseHeight(), want = s->m_fDesiredHoverHeight;
        QVVector3 v = RootMotion(this);
        if (h < want) {
            // The rise is cut to the gap that is left, so it cannot pass the wanted height: 5
            // units short moves 5, not 14.
            v.y = std::min(rate * dt, want - h);
            HoverMove(this, v);
        } else if (h > want) {
            v.y = -rate * dt;
            HoverMove(this, v);
        }
    }
    // Comes last because it may change the state.
    if (WallWalker(this)) WallLookAhead(this);
}

void Actor::State_QKHover_Exit() {}

void Actor::State_QKHoverLand_Enter() {
    ReportMove(this, "sets down", nullptr);
    if (ActorAnims* an = AnimsOf(this)) Play(this, an->pWalk);
    // Update tells descent from touchdown by this flag, so it has to be cleared on each entry.
    if (pSabotageMekkanAbility) pSabotageMekkanAbility->m_bLanding = false;
}

void Actor::State_QKHoverLand_Update() {
    SabotageMekkanAbility* s = pSabotageMekkanAbility;
    ActorAnims* an = AnimsOf(this);
    if (!s || !an) return;
    // Three phases: sink at 200 units per second until within 2 units of the floor, play the
    // landing once, then go idle when it ends. The flag stops the landing from being restarted
    // every frame, which would keep it from finishing.
    if (GetPosition().y > FloorY(this) + 2.0f) {
        HoverMove(this, QVVector3(0.0f, -200.0f * gUpdateTimeDelta, 0.0f));
        if (Finished(this)) Play(this, an->pWalk);
    } else if (!s->m_bLanding) {
        s->m_bLanding = true;
        Play(this, an->pLand);
    } else if (Finished(this)) {
        SetState(ACTORSTATE_Idle);
    }
}

void Actor::State_QKHoverLand_Exit() {}

void Actor::State_QKHoverTakeOff_Enter() {
    if (ActorAnims* an = AnimsOf(this)) Play(this, an->pRunStart);
}

void Actor::State_QKHoverTakeOff_Update() {
    SabotageMekkanAbility* s = pSabotageMekkanAbility;
    if (!s) return;
    QVVector3 v = RootMotion(this);
    if (GetPosition().y - FloorY(this) < s->m_fDesiredHoverHeight) {
        v.y = kSwarmClimbSpeed * gUpdateTimeDelta;
        HoverMove(this, v);
    }
    // The end of the animation decides, not the height. If the robot is still low, the hover state
    // climbs the rest.
    if (Finished(this)) SetState(ACTORSTATE_QKHover);
}

void Actor::State_QKHoverTakeOff_Exit() {}

// ---------------------------------------------------------------------------
// The charge, its glide and the blade spin

void Actor::State_QKChargeAttack_Enter() {
    SabotageMekkanAbility* s = pSabotageMekkanAbility;
    if (!s) return;
    Actor* target = BrainTargetActor(this);
    ReportMove(this, "charges", target);
    const QVVector3 pos = GetPosition();
    s->m_fChargeDistanceMultiplier = 1.0f;
    s->m_fChargeSplineTime = 0.0f;
    s->SwarmTarget_bLeavingChargeAttack = false;
    s->SwarmTarget_fChargeSpeed = kChargeStartSpeed;
    // The path is stretched by how far away the target stands. Without a target actor the
    // multiplier stays 1.
    if (target)
        s->m_fChargeDistanceMultiplier =
            SabotageMekkan_ChargeMultiplier(HorizontalDistance(target->GetPosition(), pos), s->m_fMaxSplineDistance);
    s->SwarmTarget_vChargeStart = pos;
    // The path's first point becomes the previous position, so the first update moves only by the
    // progress made since. Left unset, the first move would jump by a stale offset.
    QVVector3 w = QVMath_ApplyMatrix(s->ChargePoint(0.0f), ChargeFrame(this, pos));
    w.y -= pos.y;
    s->SwarmTarget_vPreviousPosition = w;
    s->fChargeBladeRotationSpeed = 25.0f;
    // Both this flag and the radius override below last for the charge only; Exit undoes them.
    pMovementObject->flags |= MOVE_EdgeTestOff;
    m_JumpLock_fTargetSphereRadiusOverride = 1.5f;
    GameEntity* brainTarget = pBrain ? pBrain->GetTarget() : nullptr;
    s->SwarmTarget_vOriginalTargetPosition = brainTarget ? brainTarget->GetPos() : pos;
}

void Actor::State_QKChargeAttack_Update() {
    SabotageMekkanAbility* s = pSabotageMekkanAbility;
    // Once the leaving flag is set the charge no longer moves, and it also stands still while the
    // brain has no target.
    if (!s || s->SwarmTarget_bLeavingChargeAttack || !pBrain || !pBrain->GetTarget()) return;
    const float dt = gUpdateTimeDelta;
    float& t = s->m_fChargeSplineTime;
    if (s->m_fMaxSplineDistance > 0.0f && s->m_pChargeSpline) {
        // Turns speed into a fraction of the path. With speed 300, a 0.02 s frame, length 600 and
        // multiplier 1, t grows by 0.01; multiplier 2 halves that to 0.005.
        t += s->SwarmTarget_fChargeSpeed * dt / s->m_fMaxSplineDistance / s->m_fChargeDistanceMultiplier;
        if (t < 0.5f) s->SwarmTarget_fChargeSpeed += kChargeAcceleration * dt;
        // Clamped before sampling, so the last move ends exactly at the end of the spline.
        t = std::min(t, 1.0f);
        const QVVector3 start = s->SwarmTarget_vChargeStart;
        // The frame uses the present yaw but the fixed start, so turning during the charge swings
        // the rest of the path about that start.
        QVVector3 w = QVMath_ApplyMatrix(s->ChargePoint(t), ChargeFrame(this, start));
        w.y -= start.y;
        // The robot moves by the difference between two path points, so being pushed off the path
        // shifts the rest of the charge instead of pulling it back.
        const QVVector3 move = w - s->SwarmTarget_vPreviousPosition;
        s->SwarmTarget_vPreviousPosition = w;
        pMovementObject->Move(move, false);
        if (Finished(this)) s->SpinBladesStep();
    } else {
        // No charge spline on the disc: the charge ends where it began.
        t = 1.0f;
    }
    // Runs once, because the leaving flag makes later updates return early. The glide starts from
    // a cut speed: 1140 becomes 200.
    if (t >= 1.0f) {
        m_AttackSystem_bStartNextTransition = true;
        s->SwarmTarget_bLeavingChargeAttack = true;
        s->fChargeEndSpeed = s->SwarmTarget_fChargeSpeed / kChargeEndDivisor;
    }
}

void Actor::State_QKChargeAttack_Exit() {
    bAttackSystem_HoldCurrentAttackState_NoTime = false;
    pMovementObject->flags &= ~MOVE_EdgeTestOff;
    // The last target must be released here, or it would stay marked as being attacked after the
    // charge.
    if (m_AttackSystem_hLastTargetAttacked.IsValid()) {
        m_AttackSystem_hLastTargetAttacked.pActor->m_AttackSystem_bBeingAttacked = false;
        m_AttackSystem_hLastTargetAttacked = nullptr;
    }
    m_JumpLock_fTargetSphereRadiusOverride = -1.0f;
}

void Actor::State_QKChargeAttackEnd_Enter() {}

void Actor::State_QKChargeAttackEnd_Update() {
    SabotageMekkanAbility* s = pSabotageMekkanAbility;
    if (!s) return;
    const float dt = gUpdateTimeDelta;
    // The damping is applied as two half steps. At 0.02 s k is about 0.0127, so speed 200 drops to
    // about 195. The cap at 1 keeps a very long frame from making the factor negative, which
    // squaring would turn into growth.
    const float k = std::min(0.5f * 4.7f * dt / 3.7f, 1.0f);
    s->fChargeEndSpeed = std::max(s->fChargeEndSpeed * (1.0f - k) * (1.0f - k), kGlideMinSpeed);
    // The direction and base length come from the root motion, so an animation without any gives
    // no glide, whatever the speed.
    pMovementObject->Move(RootMotion(this) * (s->fChargeEndSpeed * dt / 3.7f), false);
}

void Actor::State_QKChargeAttackEnd_Exit() {
    const ActorTemplateReflect* t = GetTemplateReflect();
    // A value of -1 in either bound leaves the cool-down as it is.
    if (t && t->AttackSystem_fMinCoolDownTime != -1.0f && t->AttackSystem_fMaxCoolDownTime != -1.0f)
        m_AttackSystem_fCoolDownTime =
            QVRand_Float(&gViewSeed, t->AttackSystem_fMinCoolDownTime, t->AttackSystem_fMaxCoolDownTime);
}

void Actor::State_QKSpinAttack_Enter() {
    if (!pSabotageMekkanAbility) return;
    ReportMove(this, "spins its blades at", BrainTargetActor(this));
    pSabotageMekkanAbility->StartBlades();
    // The spin borrows the charge's spline time as its clock; the charge resets it on entry, so
    // the two do not disturb each other.
    pSabotageMekkanAbility->m_fChargeSplineTime = 0.0f;
}

void Actor::State_QKSpinAttack_Update() {
    SabotageMekkanAbility* s = pSabotageMekkanAbility;
    if (!s) return;
    s->m_fChargeSplineTime += gUpdateTimeDelta;
    // Passing the time only asks the blades to stop. The transition waits until they report that
    // they have.
    if (s->m_fChargeSplineTime > kSpinAttackTime) s->StopBlades();
    if (s->GetBladesStopped()) m_AttackSystem_bStartNextTransition = true;
}

void Actor::State_QKSpinAttack_Exit() {
    // Repeated here for a spin that is cut short before its time is up.
    if (pSabotageMekkanAbility) pSabotageMekkanAbility->StopBlades();
    bAttackSystem_HoldCurrentAttackState_NoTime = false;
    SetWeaponDamageEnable(ItemLocation_Slot4, false, 1.0f, 0, 0, nullptr);
}

// ---------------------------------------------------------------------------
// The swarm

void Actor::State_SabotageSwarmTarget_Enter() {
    if (ActorAnims* an = AnimsOf(this)) Play(this, an->pAttackIdle);
    SabotageMekkanAbility* s = pSabotageMekkanAbility;
    if (!s) return;
    ReportMove(this, "swarms", s->m_hTargetActor.IsValid() ? s->m_hTargetActor.pActor : BrainTargetActor(this));
    const float r = SpinSpeed(0.011f);
    // Starts slow on the same side as the drawn speed: a draw of -0.008 begins at -0.002 and
    // builds toward -0.008.
    s->SwarmTarget_fSpinRotation = r < 0.0f ? -0.002f : 0.002f;
    s->SwarmTarget_bSpeedUp = true;
    s->SwarmTarget_fSpeedUpTarget = s->SwarmTarget_fPreviousSpinSpeed = r;
    s->SwarmTarget_bLockedOn = false;
    s->m_fMoveToSplineTimer = kMoveToSplineWait;
}

void Actor::State_SabotageSwarmTarget_Exit() {
    // Cleared so that the next swarm does not resume a fly to an old entry point.
    if (pSabotageMekkanAbility) pSabotageMekkanAbility->m_bMoveToSpline = false;
}

void Actor::State_SabotageSwarmTarget_Update() {
    SabotageMekkanAbility* s = pSabotageMekkanAbility;
    // Both targets must exist, but all distances below are measured to the ability's target, not
    // the brain's.
    if (!s || !BrainTargetActor(this) || !s->m_hTargetActor.IsValid()) return;
    Actor* T = s->m_hTargetActor.pActor;
    const float dt = gUpdateTimeDelta;
    const QVVector3 tpos = T->GetPosition();
    const float R = SabotageMekkan_RingRadius(s->m_iSwarmTargetPosition), Rmin = R - 200.0f;
    QVVector3 pos = GetPosition();
    const ActorTemplateReflect* tmpl = GetTemplateReflect();

    // Drops the present orbit before asking for a new one, and starts a fly only if that succeeds.
    // Callers return right after it, since the values they hold belong to the old ring.
    auto rebuild = [&] {
        ReportMove(this, "rebuilds its ring round", T);
        s->m_bMoveToSpline = false;
        s->m_fSplineTime = 0.0f;
        s->m_bSplineCreated = false;
        if (s->CreateSwarmSpline(R)) s->StartMovingToSpline(tpos);
    };

    if (s->m_bMoveToSpline) {
        // The entry point is an offset from the target position stored when it was picked, so the
        // destination does not follow a moving target.
        const QVVector3 dest = s->m_vLastTargetPosition +
                               QVVector3(0.0f, SabotageMekkanAbility::MAX_SWARM_HOVER_HEIGHT, 0.0f) +
                               s->m_vMoveToSplinePosition;
        const QVVector3 diff = dest - pos;
        const float dist = diff.Magnitude(), reach = kMoveToSplineSpeed * dt;
        QVVector3 step = QVVector3::zero;
        // At 0.02 s the reach is 14 units: 140 away covers a tenth of the gap, 10 away covers it
        // all.
        if (dist >= 1e-6f) step = dist <= reach ? diff : diff * (reach / dist);
        // The orbit later holds this height, so it has to keep up with the fly.
        s->m_fSwarmStartY = pos.y + step.y;
        pMovementObject->Jump();
        pMovementObject->Move(step, false);
        if (step.MagSquared() < kMoveToSplineArrivedSqr) {
            s->m_bMoveToSpline = false;
            s->SwarmTarget_bLockedOn = true;
            ReportMove(this, "circles", T);
        }
        const QVVector3 toT = tpos - pos;
        const float c = std::clamp(TZMath_GetPitch(toT), kMaxPitchDown, kMaxPitchUp);
        if (fPitch != c && pos.y > tpos.y)
            fPitch = TZMath_TurnToAngle(fPitch, std::fabs(c), tmpl ? tmpl->fTurnSpeed : 3.14159f, dt);
        SetTargetYaw(toT);
        // If the target has left the ring the entry point is useless, so this comes before the
        // search for obstacles.
        if (!s->IsSplineStillValid(tpos, R + 200.0f, Rmin)) {
            rebuild();
            return;
        }
        QVPhysicsActor* own = OwnPhysicsBody();
        QVCollisionResult hits[kSwarmObstacleContacts];
        for (QVCollisionResult& h : hits) h.Init();
        int n;
        {
            // The robot's own body is off only inside these braces, so the query does not find it
            // and the rest of the frame has it back.
            QVPhysicsBodyOff off(own);
            n = QVPhysics_SphereCollide(QVVector4(pos.x, pos.y, pos.z, kSwarmObstacleRadius), hits,
                                        kSwarmObstacleContacts, own, QVCM_Dynamic, 0, nullptr);
        }
        // Something dynamic is close and the wait has run out, so a random new entry point is
        // taken. The spline time is set to the same t, so the orbit begins where the fly ends.
        if (n > 0 && s->m_fMoveToSplineTimer < 0.0f) {
            const float t = QVRand_Float(&gViewSeed, 0.0f, 1.0f);
            s->m_vMoveToSplinePosition = s->GetPosition(t);
            s->m_fSplineTime = t;
            s->m_fSwarmStartY = pos.y;
            s->m_vLastTargetPosition = tpos;
            s->m_fMoveToSplineTimer = kMoveToSplineWait;
        }
        s->m_fMoveToSplineTimer -= dt;
        return;
    }

    const QVVector3 toT = tpos - pos;
    const float D = HorizontalDistance(tpos, pos);
    // Decided once here; the lock may be dropped further down without turning this frame into an
    // approach.
    const bool approaching = !s->SwarmTarget_bLockedOn && D > R - 50.0f;
    if (approaching) {
        QVVector3 flat(toT.x, 0.0f, toT.z);
        flat = QVMath_Normalize(flat);
        // Closing speed falls with distance: 600 away at 0.02 s moves 10 units, 350 away moves 5.
        pMovementObject->Move(flat * ((D - 100.0f) * dt), false);
        SetTargetYaw(toT);
        SabotageMekkan_PitchRule(this, toT);
        s->m_fSplineTime = 0.0f;
        s->m_bSplineCreated = false;
    } else if (s->SwarmTarget_bLockedOn) {
        SetTargetYaw(toT);
        SabotageMekkan_PitchRule(this, toT);
    }

    const float hd = pos.y - tpos.y;
    bool tooLow = false, tooHigh = false;
    if (hd < 0.0f) {
        tooLow = true;
        s->SwarmTarget_bLockedOn = false;
    } else {
        tooLow = hd < SabotageMekkanAbility::MAX_SWARM_HOVER_HEIGHT - kSwarmHeightBand;
        tooHigh = hd > SabotageMekkanAbility::MAX_SWARM_HOVER_HEIGHT + kSwarmHeightBand;
    }
    // A locked robot whose height is off by less than 350 goes on orbiting instead of climbing or
    // sinking. The lock dropped here is set again by the orbit step if the ring still fits.
    if (s->SwarmTarget_bLockedOn && (tooLow || tooHigh) &&
        std::fabs(hd - SabotageMekkanAbility::MAX_SWARM_HOVER_HEIGHT) < 350.0f) {
        tooLow = tooHigh = false;
        s->SwarmTarget_bLockedOn = false;
    }

    // A new spline ends the frame; the fly to it begins on the next update.
    if (!approaching && s->CreateSwarmSpline(R)) {
        s->m_vLastTargetPosition = tpos;
        s->StartMovingToSpline(tpos);
        return;
    }

    bool moved = approaching;
    if ((tooHigh || tooLow) && !s->m_bMoveToSpline) {
        SetTargetYaw(toT);
        SabotageMekkan_PitchRule(this, toT);
        QVVector3 v = RootMotion(this);
        v.y = (tooHigh ? -kSwarmClimbSpeed : kSwarmClimbSpeed) * dt;
        HoverMove(this, v);
        s->m_fSplineTime = 0.0f;
        s->m_bSplineCreated = false;
        moved = true;
    } else if (!approaching) {
        // The orbit speed speeds up to its target, then decays to 0, by turns.
        const float goal = s->SwarmTarget_bSpeedUp ? s->SwarmTarget_fSpeedUpTarget : 0.0f;
        s->SwarmTarget_fSpinRotation = LinearApproach(s->SwarmTarget_fSpinRotation, goal, dt);
        if (s->SwarmTarget_fSpinRotation == goal) {
            if (s->SwarmTarget_bSpeedUp) {
                float r = SpinSpeed(0.05f);
                // The burst keeps the direction of the last speed: after -0.008 a draw of 0.03
                // becomes -0.03. It takes effect at once and then decays to 0.
                if ((r < 0.0f) != (s->SwarmTarget_fPreviousSpinSpeed < 0.0f)) r = -r;
                s->SwarmTarget_fPreviousSpinSpeed = r;
                s->SwarmTarget_fSpinRotation = r;
                s->SwarmTarget_bSpeedUp = false;
                s->SwarmTarget_fSpeedUpTarget = 0.0f;
            } else {
                // The direction can change only here, where the speed has come down to 0.
                const float r = SpinSpeed(0.011f);
                s->SwarmTarget_fPreviousSpinSpeed = r;
                s->SwarmTarget_bSpeedUp = true;
                s->SwarmTarget_fSpeedUpTarget = r;
            }
        }
        // For a ring of radius 500 the robot may be between 300 and 800 from the target before the
        // orbit is rebuilt.
        if (D > R + 300.0f || D < Rmin) {
            rebuild();
            return;
        }
        const QVVector3 p = s->GetPosition(s->m_fSplineTime);
        const float length = s->m_pSwarmSpline ? s->m_pSwarmSpline->maxDistance : 0.0f;
        // Dividing by the length makes the step a fraction of the spline, so large and small rings
        // are circled at the same speed: 0.01 on a length of 2000 is 0.005, or 10 units per
        // update.
        s->m_fSplineSpeed = length > 0.0f ? s->SwarmTarget_fSpinRotation * 1000.0f / length : 0.0f;
        // Two half steps again: at 0.02 s k is 0.1, which closes 19 percent of the gap to the
        // wanted step each frame.
        const float k = std::min(0.5f * g_RotationSmoothingFactor * dt, 1.0f);
        for (int i = 0; i < 2; i++) s->m_fSplineTimeIncrement += (s->m_fSplineSpeed - s->m_fSplineTimeIncrement) * k;
        const QVVector3 centre = s->m_vLastTargetPosition;
        // The circle is centred on the stored target position, and only the spline's horizontal
        // part is used; the height is the one kept from the fly.
        const QVVector3 orbit(p.x + centre.x, s->m_fSwarmStartY, p.z + centre.z);
        s->m_fSplineTime += s->m_fSplineTimeIncrement;
        // The orbit runs either way round, so the time wraps at both ends.
        if (s->m_fSplineTime > 1.0f) s->m_fSplineTime = 0.0f;
        else if (s->m_fSplineTime < 0.0f) s->m_fSplineTime = 1.0f;
        fTurnSpeedOverride = 5.0f;
        SetTargetYaw(toT);
        SabotageMekkan_PitchRule(this, toT);
        // Measured from where the target is now to the orbit point, height included, so a target
        // that moves off loses the lock.
        s->SwarmTarget_bLockedOn = (tpos - orbit).Magnitude() <= R + 300.0f;
        // Unlike the charge, this moves toward an absolute point, so a robot pushed aside is
        // brought back to its orbit.
        pMovementObject->Move(orbit - pos, false);
        moved = true;
    }
    if (moved && Finished(this))
        if (ActorAnims* an = AnimsOf(this)) Play(this, an->pAttackIdle);
}
