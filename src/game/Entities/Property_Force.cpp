/*
 * Offers a prop as a target for force powers, throws it along a spline and gives it back to
 * physics. A search message may pick the prop; a force message from an actor then starts the throw
 * through ForcePushProp and CreateSpline, and Update moves the prop until ReleaseProp ends the
 * flight. eStatus tells whether it is flying, m_hActorUsingThisProp who threw it and
 * m_hSoftLockActorTarget whom it homes on; ReleaseProp resets them together. The prop must also
 * touch a surface before it accepts another throw.
 */
#include "game/Entities/Property_Force.h"

#include <algorithm>
#include <strings.h>

#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Abilities/ActorAbilities.h"
#include "game/Entities/Actors/Records/ActorDescriptor.h"
#include "game/Entities/Actors/States/ActorStatesGround.h"
#include "game/Entities/Actors/Targets/ActorTargetting.h"
#include "game/Entities/ForceProp.h"
#include "game/Entities/Actors/Records/ActorTemplateReflect.h"
#include "game/Entities/Actors/Records/JumpSplineManager.h"
#include "game/Entities/GameEntity.h"
#include "game/Entities/GameEntityFlags.h"
#include "game/Entities/GameMessageQueries.h"
#include "game/QVPhysics/CollisionData.h"
#include "game/QVPhysics/QVPhysics.h"
#include "qv/math/QVRand.h"
#include "qv/render/QVModel.h"

namespace {

constexpr float kDefaultRange = 20.0f;
constexpr float kThrowRise = 15.000001f;      // the fixed rise of a throw's direction
constexpr float kReleaseTime = 0.5f;          // a prop flies the first half of its path
constexpr float kBounceSpeed = 400.0f;
constexpr float kRayShorten = 20.0f, kSphereShrink = 25.0f;
constexpr int kFlightHits = 32;
constexpr float kMinUpBounce = 0.5f;
constexpr float kTumbleMin = 3.5f, kTumbleMax = 10.5f;
constexpr float kRayTestMinSpeedSq = 0.5f;
constexpr float kRayTestBounce = 1.6f;
constexpr float kExplosionLift = 100.0f;

// Goes through IsValid first, so a thrower whose handle has gone stale reads as null.
Actor* ValidActor(const GameActorHandle& h) { return h.IsValid() ? h.pActor : nullptr; }
Actor* AsActor(GameEntity* e) { return e && e->IsActor() ? static_cast<Actor*>(e) : nullptr; }

QVPhysicsActor* PhysicsOf(CollisionData* body) { return body ? body->PhysicsData : nullptr; }

// A damage message of world collision from the prop (or its thrower while it
// has one) through the contact.
void DamageStruck(QVProp* struck, GameEntity* prop, Actor* thrower, QVCollisionResult* contact, float amount,
                  const QVVector3& direction) {
    MsgDamage msg(DamageType_WorldCollision, prop, contact, prop);
    msg.SetDamageAmount(amount);
    msg.vDamageDirection = direction;
    msg.fForce = 0.0f;
    // The thrower replaces the prop as the sender, so the damage is put down to that actor.
    if (thrower) msg.pSender = thrower;
    struck->Message(&msg);
}

}  // namespace

Property_Force::~Property_Force() { m_spline.Deinit(); }

CollisionData* Property_Force::Body() const {
    // The entity's own body comes first; the custom one is only a fallback.
    CollisionData* own = pEntity ? pEntity->GetPhysicsActor() : nullptr;
    return own ? own : pCustomPhysicsActor;
}

bool Property_Force::CreateReflect() { return MakeReflect<PropertyReflect_Force>(); }

void Property_Force::Init() {
    const PropertyReflect_Force* r = Record();
    fRange = r && r->fRange != 0.0f ? r->fRange : kDefaultRange;
    // Starts as if already landed and released, otherwise the first MSG_ForceApplied would be
    // refused.
    bEnableForceProp = bHitSurface = bPropReleased = true;
    eStatus = ForcePropStatus_Ready;
    pCustomPhysicsActor = nullptr;
    m_hActorUsingThisProp = nullptr;
    JumpSplineManager* m = JumpSplineManager::pInstance;
    // This is the template path; each throw builds its own curve from it into m_spline. A missing
    // manager or spline leaves it null.
    m_pLocalSpline = m ? m->GetSpline("ForceProp") : nullptr;
    m_fSplineLength = ForceSpline_Length(m_pLocalSpline);
    m_fSplineTime = 0.0f;
    m_fYaw = m_fPitch = m_fRoll = 0.0f;
    m_fYawValue = m_fPitchValue = m_fRollValue = 0.0f;
    m_hSoftLockActorTarget = nullptr;
    const int points = m_pLocalSpline && m_pLocalSpline->pSpline ? m_pLocalSpline->pSpline->nodeIndex : 0;
    m_spline.Deinit();
    // Asks for two nodes more than the template has, so a missing template still gives two. Deinit
    // comes first in case the spline is already in use from an earlier Init.
    m_spline.Init(points + 2, false);
}

void Property_Force::Deinit() { m_spline.Deinit(); }

void Property_Force::Message(QVMessage* msg) {
    switch (msg->eType) {
        case MSG_FindForceTarget:
            MessageHandler_FindForceTarget(static_cast<MsgFindForceTarget*>(msg));
            break;
        case MSG_ForceApplied:
            MessageHandler_ForceApplied(static_cast<MsgForceApplied*>(msg));
            break;
        case MSG_Damage:
            MessageHandler_Damage(static_cast<MsgDamage*>(msg));
            break;
        default:
            break;
    }
    Property::Message(msg);
}

void Property_Force::MessageHandler_FindForceTarget(MsgFindForceTarget* msg) {
    const PropertyReflect* r = pReflect;
    // The prop answers only in the entity states that its record's mask allows.
    if (!pEntity || !r || !(r->entityStateMask & entityStateBit)) return;
    if (!bEnableForceProp || eStatus == ForcePropStatus_Thrown) return;
    const QVVector3 d = pEntity->GetPos() - msg->vPos;
    const float dist = d.Magnitude();
    // Written as a negated test, so a distance that is not a number is refused too.
    if (!(dist < msg->fMaxDist)) return;
    const float dirLength = msg->vDir.Magnitude();
    // fArcAngle is compared with a cosine, so a larger value means a narrower arc: a prop 45
    // degrees off the direction gives about 0.71 and passes a limit of 0.5. A zero distance or
    // direction counts as straight ahead.
    const float cosine = dist > 0.0f && dirLength > 0.0f ? d.Dot(msg->vDir) / (dist * dirLength) : 1.0f;
    if (!(cosine > msg->fArcAngle)) return;
    Actor* searcher = AsActor(msg->pSender);
    // The best target so far travels in the message, and the nearest prop wins. If one at distance
    // 8 answers first and one at 5 follows, the second takes its place and the first moves to the
    // searcher's list of other targets.
    if (dist < msg->fBestWeight) {
        GameEntity* displaced = msg->pBestTarget;
        msg->pBestTarget = pEntity;
        msg->fBestWeight = dist;
        if (displaced && searcher) searcher->ForceSystem_AddForcePropTarget(displaced);
    } else if (searcher) {
        searcher->ForceSystem_AddForcePropTarget(pEntity);
    }
}

void Property_Force::MessageHandler_ForceApplied(MsgForceApplied* msg) {
    // Refused while another valid actor has the prop, and after a throw until it has been both
    // released and touched by a contact.
    if (ValidActor(m_hActorUsingThisProp) || !bHitSurface || !bPropReleased || !pEntity) return;
    Actor* a = AsActor(msg->pSender);
    if (!a) return;
    const bool powered = ForcePush_Powered(a, false);
    const unsigned int throwable = GEFLAG_ForcePushedTarget | GEFLAG_DynamicCollision;
    // Comparing with the whole mask requires both flags, not just one of them.
    if ((pEntity->gameEntityFlags & throwable) == throwable) {
        // Must be set before the call, as ForcePushProp takes the thrower from this handle.
        m_hActorUsingThisProp = a;
        ForcePushProp(powered);
    } else if (bEnableForceProp) {
        // A pulse of force at a prop that cannot fly.
        GroundPlay(a, GroundAnims(a).pForce_PushForward, 1.0f, 0.1f);
        a->SetState(ACTORSTATE_ForceUsing);
        a->m_ForceSystem_bForcePulse = true;
    }
}

void Property_Force::ForcePushProp(bool powered) {
    Actor* thrower = ValidActor(m_hActorUsingThisProp);
    if (!thrower || !pEntity) return;
    const ActorTemplateReflect* tt = thrower->GetTemplateReflect();
    // The actor's own push power runs only if its template grants it; the prop is thrown either
    // way.
    if (tt && (tt->forcePowers.ability & FP_ForcePush) && thrower->pForcePushPower)
        ForcePushPower_ForcePush(thrower->pForcePushPower);
    eStatus = ForcePropStatus_Thrown;
    const QVVector3 p = pEntity->GetPos(), u = thrower->GetPos();
    // The rise is fixed while the horizontal part keeps its length, so nearby props go up more
    // steeply: 15 units away gives 45 degrees, 60 units about 14. A prop right above or below the
    // thrower goes straight up.
    vThrowDirection = Normalise(QVVector3(p.x - u.x, kThrowRise, p.z - u.z));
    bPropReleased = bHitSurface = false;

    // Homing: the thrower's force target while nothing homes on it, else (on
    // a powered push) the first actor of its force-target list that nothing homes on.
    Actor* homing = nullptr;
    if (const ActorTargetting* targetting = thrower->pTargetting) {
        const TargetDataAttack& rec = targetting->targetDataAttack;
        Actor* current = rec.hCurrentForceTarget.IsValid() ? AsActor(rec.hCurrentForceTarget.pEntity) : nullptr;
        const ActorTemplateReflect* ct = current ? current->GetTemplateReflect() : nullptr;
        // This also gates the list search below: without a current target that accepts props,
        // nothing is homed on, even by a powered push.
        if (current && ct && ct->bForcePropTarget) {
            if (!current->m_bForcePropSoftLockTarget) {
                homing = current;
            } else if (powered) {
                // The stored total is capped at the array's size to keep the loop inside the list.
                const int n = std::min(rec.iTotalForceTargets, (int)(sizeof rec.hForceTargetList / sizeof rec.hForceTargetList[0]));
                for (int i = 0; i < n && !homing; i++) {
                    Actor* x = rec.hForceTargetList[i].IsValid() ? AsActor(rec.hForceTargetList[i].pEntity) : nullptr;
                    if (x && !x->m_bForcePropSoftLockTarget) homing = x;
                }
            }
        }
    }
    QVVector3 aim, start = p;
    if (homing) {
        aim = homing->GetChestPos();
        // The flag makes later throws pass over this actor. The handle is kept so that
        // ReleaseSoftLockTarget can undo the lock when the flight ends.
        homing->m_bForcePropSoftLockTarget = true;
        homing->m_iTotalForcePropsSoftLockingThisActor++;
        m_hSoftLockActorTarget = homing;
    }
    CreateSpline(start, vThrowDirection, homing ? &aim : nullptr);
}

void Property_Force::CreateSpline(QVVector3& start, QVVector3& direction, QVVector3* end) {
    if (eStatus != ForcePropStatus_Ready && eStatus != ForcePropStatus_Thrown) return;
    QVVector3 D = direction, E;
    if (end) {
        // With a target, the caller's direction is dropped for the straight line to the target;
        // without one, the end lies the template's length along the given direction.
        D = Normalise(*end - start);
        E = *end;
    } else {
        E = start + D * m_fSplineLength;
    }
    ForceSpline_Build(&m_spline, m_pLocalSpline ? m_pLocalSpline->pSpline : nullptr, start, D, E, m_fSplineLength);
    m_fSplineTime = 0.0f;
    m_fYaw = m_fPitch = m_fRoll = 0.0f;
    // First draws a common ceiling, then a rate for each axis below it: with a ceiling of 6, yaw,
    // pitch and roll each get between 0 and 6 per second.
    const float r = QVRand_Float(&gViewSeed, kTumbleMin, kTumbleMax);
    m_fYawValue = QVRand_Float(&gViewSeed, 0.0f, r);
    m_fPitchValue = QVRand_Float(&gViewSeed, 0.0f, r);
    m_fRollValue = QVRand_Float(&gViewSeed, 0.0f, r);
}

void Property_Force::Update() {
    if (eStatus != ForcePropStatus_Thrown) return;
    const PropertyReflect_Force* r = Record();
    CollisionData* body = Body();
    // The limit is on squared speed, so the test starts at about 0.71 units per second. It runs
    // before the spline step, which may end the flight.
    if (r && r->bUseRayTest && body && body->GetLinearVelocity().MagSquared() > kRayTestMinSpeedSq) TestCollision();
    UpdateSplineMovement();
}

void Property_Force::TestCollision() {
    CollisionData* body = Body();
    const float dt = gUpdateTimeDelta;
    if (!body || dt <= 0.0f) return;
    const QVVector3 p0 = body->GetPosition(0);
    // Looks two frames ahead: at 300 units per second and a delta of 1/60, the ray is 10 units
    // long.
    const QVVector3 p1 = p0 + body->GetLinearVelocity() * dt * 2.0f;
    QVPhysicsBodyOff off(PhysicsOf(body));
    QVCollisionResult hit;
    hit.Init();
    if (!QVPhysics_RayCollide(p0, p1, &hit, nullptr, QVCM_Static, 0) || !hit.bCollide) return;
    const QVVector3 n = hit.normal;
    const float nn = n.MagSquared();
    if (nn <= 0.0f) return;
    const QVVector3 m = (p1 - p0) * hit.time;
    // m is the part of the move before the hit, and dividing by nn allows for a normal not of unit
    // length. Take a move of (10, -10), hit.time 0.75 and an upward normal: m.Dot(n) is -7.5, the
    // end point is raised by 12, and the move becomes (10, 2).
    const QVVector3 bounced = p1 - n * (kRayTestBounce * m.Dot(n) / nn);
    // Divides by the same two frames used for the look-ahead, which turns the move back into a
    // velocity.
    body->SetLinearVelocity((bounced - p0) / (2.0f * dt));
}

void Property_Force::UpdateSplineMovement() {
    if (m_spline.nodeIndex == 0 || !pEntity) return;
    const PropertyReflect_Force* r = Record();
    const float dt = gUpdateTimeDelta;
    const float length = m_spline.maxDistance;
    const float speed = r ? r->fThrowForce : 200.0f;
    // Progress is a share of the whole length: at speed 200, a delta of 1/60 and a length of 500,
    // it grows by about 0.0067 a frame and reaches the release point after 75 frames. A spline of
    // no length is released at once.
    m_fSplineTime += length > 0.0f ? speed * dt / length : 1.0f;
    if (m_fSplineTime >= kReleaseTime) {
        m_fSplineTime = 1.0f;
        // No velocity is passed, so the body carries on with the one it has.
        ReleaseProp(false, nullptr);
        return;
    }
    const QVVector3 p = m_spline.GetMeasure(m_fSplineTime, TZSpline_PositionMixer, nullptr);
    const QVVector3 pos = pEntity->GetPos();
    const QVVector3 dir = Normalise(p - pos);
    const BoundingVolume* volume = pEntity->pModel ? QVModel_GetBoundingVolume(pEntity->pModel, SOT_Mesh, -1)
                                                   : nullptr;
    const float radius = volume ? volume->v1.w : 0.0f;
    CollisionData* body = Body();
    Actor* thrower = ValidActor(m_hActorUsingThisProp);

    bool rayHit = false, propHit = false;
    QVVector3 bounce;
    {
        // The guard lives only in this block, so it has ended before the code below gives the body
        // a velocity or a transform.
        QVPhysicsBodyOff off(PhysicsOf(body));
        QVCollisionResult ray;
        ray.Init();
        // The ray runs from the present position past the next one by the radius less 20: a radius
        // of 50 looks 30 units beyond, while one under 20 stops short of it.
        if (QVPhysics_RayCollide(pos, p + dir * (radius - kRayShorten), &ray, nullptr, QVCM_Static | QVCM_Dynamic, 0) &&
            ray.bCollide) {
            rayHit = true;
            QVVector3 n = ray.normal;
            // Steep and overhanging surfaces get a random upward part, so the bounce always rises.
            // A wall normal of (1, 0, 0) given 0.75 becomes (0.8, 0.6, 0) and a velocity of (320,
            // 240, 0).
            if (n.y < kMinUpBounce) n.y = QVRand_Float(&gViewSeed, kMinUpBounce, 1.0f);
            bounce = Normalise(n) * kBounceSpeed;
        }
        QVCollisionResult hits[kFlightHits];
        // The sphere is smaller than the prop so that a slight graze does not count as a strike; a
        // radius of 40 tests 15, and one of 25 or less tests 0.
        const float reach = std::max(radius - kSphereShrink, 0.0f);
        const int count = QVPhysics_SphereCollide(QVVector4(p.x, p.y, p.z, reach), hits, kFlightHits, PhysicsOf(body),
                                                  QVCM_Static | QVCM_Dynamic, 0, nullptr);
        for (int i = 0; i < std::min(count, kFlightHits); i++) {
            QVProp* struck = hits[i].pInfo ? hits[i].pInfo->pProp : nullptr;
            if (!struck || struck == pEntity) continue;
            const char* name = struck->pDescriptor ? struck->pDescriptor->pName : nullptr;
            // Terrain takes no damage and does not end the flight here; the ray above can still
            // bounce the prop off it.
            if (name && strcasecmp(name, "TerrainCollision") == 0) continue;
            DamageStruck(struck, pEntity, thrower, &hits[i], r ? r->fDamageFromWorldCollision : 0.0f, hits[i].normal);
            propHit = true;
        }
    }
    // The ray takes precedence: if it hit, the prop bounces even when props were struck as well.
    // Strikes alone end the flight without changing the velocity.
    if (rayHit) {
        ReleaseProp(true, &bounce);
    } else if (propHit) {
        ReleaseProp(false, nullptr);
    } else {
        m_fYaw += m_fYawValue * dt;
        m_fPitch += m_fPitchValue * dt;
        m_fRoll += m_fRollValue * dt;
        Matrix m = Matrix::identity;
        m.SetRotationPYR(QVVector3(m_fPitch, m_fYaw, m_fRoll));
        m.SetTranslation(p);
        // Entity and body get the same matrix, so that the drawn prop and its collision shape stay
        // together along the path.
        pEntity->TeleportTransform(m);
        if (body) body->SetTransform(m);
    }
}

// Ends the flight in all cases; the velocity is optional. bHitSurface is not set here, so a prop
// released in mid-air cannot be thrown again until OnStartContact reports a touch.
void Property_Force::ReleaseProp(bool setVelocity, QVVector3* velocity) {
    if (setVelocity && velocity)
        if (CollisionData* body = Body()) body->SetLinearVelocity(*velocity);
    eStatus = ForcePropStatus_Ready;
    m_hActorUsingThisProp = nullptr;
    bPropReleased = true;
    ReleaseSoftLockTarget();
}

void Property_Force::ReleaseSoftLockTarget() { ForceProp_ReleaseSoftLock(&m_hSoftLockActorTarget); }

void Property_Force::OnStartContact(const QVCollisionResult& result) {
    // Set before any of the tests, since a contact after release, when the prop is no longer
    // thrown, must also make it ready for the next throw.
    bHitSurface = true;
    const PropertyReflect_Force* r = Record();
    // A minimum speed of exactly -1 turns this contact damage off.
    if (!r || r->fMinimumSpeedForWorldDamage == -1.0f || eStatus != ForcePropStatus_Thrown) return;
    CollisionData* body = Body();
    if (!body || body->GetLinearVelocity().Magnitude() <= r->fMinimumSpeedForWorldDamage) return;
    QVProp* struck = result.pInfo ? result.pInfo->pProp : nullptr;
    if (!struck) return;
    // The damage message takes a non-const contact, so it is given a local copy.
    QVCollisionResult contact = result;
    DamageStruck(struck, pEntity, ValidActor(m_hActorUsingThisProp), &contact, r->fDamageFromWorldCollision,
                 result.normal);
}

void Property_Force::MessageHandler_Damage(MsgDamage* msg) {
    if (msg->type != DamageType_Explosion || !pEntity || !msg->pSender) return;
    CollisionData* body = Body();
    if (!body || !(pEntity->gameEntityFlags & GEFLAG_DynamicCollision)) return;
    // Points away from the sender with 100 units of lift added before normalising: a prop 100
    // units off at the same height leaves at 45 degrees. The direction is stored in the message,
    // so the base class sees it too.
    msg->vDamageDirection =
        Normalise(pEntity->GetPos() - msg->pSender->GetPos() + QVVector3(0.0f, kExplosionLift, 0.0f));
    // Replaces the body's velocity and does not add to it.
    body->SetLinearVelocity(msg->vDamageDirection * msg->fExplosionForce);
}

void Property_Force::Draw() {
    // With a custom body, physics leads and the entity is moved to match it before drawing.
    if (pCustomPhysicsActor && pEntity) pEntity->TeleportTransform(pCustomPhysicsActor->GetTransform());
}
