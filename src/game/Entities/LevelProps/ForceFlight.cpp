/*
 * Supplies the separate steps of a force-thrown prop's flight: picking and locking a target,
 * probing ahead, filtering what was struck, and working out bounce, blast and spin. Apart from
 * ForceTumble, which keeps its angles and rates between steps, the functions hold no state of
 * their own and work on what the caller passes. Some change the actors they are given, as
 * ForceFlight_LockOn does when it marks its target. Target choice comes before locking, because
 * the choice reads the marks that locking sets.
 */
#include "game/Entities/LevelProps/ForceFlight.h"

#include <algorithm>
#include <strings.h>

#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Records/ActorDescriptor.h"
#include "game/Entities/Actors/Records/ActorTemplateReflect.h"
#include "game/Entities/Actors/States/ActorStatesGround.h"
#include "game/Entities/Actors/Targets/ActorTargetting.h"
#include "game/QVPhysics/QVPhysics.h"
#include "qv/math/QVRand.h"

namespace {

constexpr float kTumbleMin = 3.5f, kTumbleMax = 10.5f;
constexpr float kBounceSpeed = 400.0f;
constexpr float kMinUpBounce = 0.5f;
constexpr float kRayTestBounce = 1.6f;

Actor* ActorOf(const GameEntityHandle& h) {
    GameEntity* e = h.IsValid() ? h.pEntity : nullptr;
    return e && e->IsActor() ? static_cast<Actor*>(e) : nullptr;
}
// Vectors shorter than about 1e-6 give zero, which avoids dividing by a vanishing length.
QVVector3 UnitOrZero(const QVVector3& v) { return v.MagSquared() < 1e-12f ? QVVector3::zero : Normalise(v); }

}  // namespace

void ForceTumble::StartTumble() {
    m_fYaw = m_fPitch = m_fRoll = 0.0f;
    // One draw caps all three axes, so some throws spin slowly overall. With r = 7, each rate
    // falls between 0 and 7.
    const float r = QVRand_Float(&gViewSeed, kTumbleMin, kTumbleMax);
    m_fYawValue = QVRand_Float(&gViewSeed, 0.0f, r);
    m_fPitchValue = QVRand_Float(&gViewSeed, 0.0f, r);
    m_fRollValue = QVRand_Float(&gViewSeed, 0.0f, r);
}

Matrix ForceTumble::StepTumble(float dt, const QVVector3& at) {
    m_fYaw += m_fYawValue * dt;
    m_fPitch += m_fPitchValue * dt;
    m_fRoll += m_fRollValue * dt;
    Matrix m = Matrix::identity;
    // The argument order is pitch, yaw, roll, not the order in which the angles are stepped above.
    m.SetRotationPYR(QVVector3(m_fPitch, m_fYaw, m_fRoll));
    m.SetTranslation(at);
    return m;
}

Actor* ForceFlight_HomingTarget(Actor* thrower, bool powered, bool honourMultiple) {
    const ActorTargetting* targetting = thrower ? thrower->pTargetting : nullptr;
    if (!targetting) return nullptr;
    const TargetDataAttack& rec = targetting->targetDataAttack;
    Actor* current = ActorOf(rec.hCurrentForceTarget);
    const ActorTemplateReflect* ct = current ? current->GetTemplateReflect() : nullptr;
    if (!current || !ct || !ct->bForcePropTarget) return nullptr;
    // An unlocked current target wins at once. A locked one is accepted only if the caller honours
    // multiple locks and the target's template allows them.
    if (!current->m_bForcePropSoftLockTarget || (honourMultiple && ct->bAllowMultipleForceTargets)) return current;
    if (!powered) return nullptr;
    // Clamped to the array's capacity so that a larger count cannot read past the list.
    const int n = std::min(rec.iTotalForceTargets, (int)(sizeof rec.hForceTargetList / sizeof rec.hForceTargetList[0]));
    for (int i = 0; i < n; i++) {
        Actor* x = ActorOf(rec.hForceTargetList[i]);
        if (x && !x->m_bForcePropSoftLockTarget) return x;
    }
    return nullptr;
}

// The target must not be null, so test the result of ForceFlight_HomingTarget first. Each call
// adds one to the lock count, even for a repeat by the same prop.
QVVector3 ForceFlight_LockOn(Actor* target, GameActorHandle* lock) {
    target->m_bForcePropSoftLockTarget = true;
    target->m_iTotalForcePropsSoftLockingThisActor++;
    *lock = target;
    return target->GetChestPos();
}

QVVector3 ForceFlight_RayEnd(const QVVector3& next, const QVVector3& dir, float radius) {
    return next + dir * (radius - kFlightRayShorten);
}

QVVector3 ForceFlight_Bounce(const QVVector3& normal) {
    QVVector3 n = normal;
    // Walls and ceilings would give little or no lift, so the upward part is raised. Normal (1, 0,
    // 0) with a draw of 0.5 becomes about (0.89, 0.45, 0), hence a velocity near (358, 179, 0).
    if (n.y < kMinUpBounce) n.y = QVRand_Float(&gViewSeed, kMinUpBounce, 1.0f);
    return Normalise(n) * kBounceSpeed;
}

int ForceFlight_Struck(const QVVector3& at, float radius, QVPhysicsActor* body, const QVProp* self,
                       QVCollisionResult* hits) {
    const float reach = std::max(radius - kFlightSphereShrink, 0.0f);
    int count;
    {
        // The inner braces end this guard's scope before the results are filtered.
        QVPhysicsBodyOff off(body);
        count = QVPhysics_SphereCollide(QVVector4(at.x, at.y, at.z, reach), hits, kFlightHits, body,
                                        QVCM_Static | QVCM_Dynamic, 0, nullptr);
    }
    int kept = 0;
    // The reported count may exceed the buffer, so only kFlightHits entries are read.
    for (int i = 0; i < std::min(count, kFlightHits); i++) {
        const QVProp* struck = hits[i].pInfo ? hits[i].pInfo->pProp : nullptr;
        if (!struck || struck == self) continue;
        const char* name = struck->pDescriptor ? struck->pDescriptor->pName : nullptr;
        if (name && strcasecmp(name, "TerrainCollision") == 0) continue;
        // Kept hits are packed to the front; entries beyond the returned count are leftovers.
        if (kept != i) hits[kept] = hits[i];
        kept++;
    }
    return kept;
}

QVVector3 ForceFlight_BlastDirection(const QVVector3& prop, const QVVector3& sender) {
    // The lift is added before normalising, so it tilts nearby blasts upward more than distant
    // ones.
    return UnitOrZero(prop - sender + QVVector3(0.0f, kForceExplosionLift, 0.0f));
}

void ForceFlight_Pulse(Actor* actor) {
    GroundPlay(actor, GroundAnims(actor).pForce_PushForward, 1.0f, 0.1f);
    actor->SetState(ACTORSTATE_ForceUsing, false, false);
    actor->m_ForceSystem_bForcePulse = true;
}

bool ForceFlight_RayTest(const QVVector3& p0, const QVVector3& velocity, float dt, QVPhysicsActor* body, bool bodyOff,
                         ForceRayTestPart part, QVVector3* out) {
    // Also protects the division by dt at the end. On every false return, out is left untouched.
    if (dt <= 0.0f) return false;
    const QVVector3 p1 = p0 + velocity * dt * 2.0f;
    QVCollisionResult hit;
    hit.Init();
    int found;
    if (bodyOff) {
        QVPhysicsBodyOff off(body);
        found = QVPhysics_RayCollide(p0, p1, &hit, nullptr, QVCM_Static, 0);
    } else {
        found = QVPhysics_RayCollide(p0, p1, &hit, body, QVCM_Static, -1);
    }
    if (!found || !hit.bCollide) return false;
    const QVVector3 d = p1 - p0;
    const float nn = hit.normal.MagSquared();
    if (nn <= 0.0f) return false;
    QVVector3 bounced;
    if (part == FRT_UpToHit) {
        bounced = d * hit.time;
    } else {
        const float len = d.Magnitude();
        if (len <= 0.0f) return false;
        bounced = d * (1.0f - hit.time / len);
    }
    // Dividing by nn makes this work for a normal of any length. The factor 1.6 cancels the motion
    // into the surface and returns 0.6 of it: if bounced were all of d, with -10 along the normal,
    // the result would have +6.
    const QVVector3 end = p1 - hit.normal * (kRayTestBounce * bounced.Dot(hit.normal) / nn);
    *out = (end - p0) / (2.0f * dt);
    return true;
}
