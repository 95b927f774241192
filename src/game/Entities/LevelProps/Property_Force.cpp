/*
 * Turns a pushed level prop into a projectile and back. A force message reaches
 * MessageHandler_ForceApplied, which records the thrower and calls ForcePushProp; that picks a
 * homing target and has CreateSpline lay the path. While eStatus is Thrown, Update moves the prop
 * along the path until it hits something or reaches the halfway point, and ReleaseProp then
 * returns it to Ready. The thrower handle, bPropReleased and bHitSurface together decide when the
 * next push is accepted: the flight has to be over and the prop must have touched something since
 * the throw.
 */
#include "game/Entities/LevelProps/Property_Force.h"

#include <algorithm>
#include <strings.h>

#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Abilities/ActorAbilities.h"
#include "game/Entities/Actors/Records/ActorDescriptor.h"
#include "game/Entities/Actors/States/ActorStatesGround.h"
#include "game/Entities/Actors/Targets/ActorTargetting.h"
#include "game/Entities/LevelProps/ForceProp.h"
#include "game/Entities/Actors/Records/ActorTemplateReflect.h"
#include "game/Entities/Actors/Records/JumpSplineManager.h"
#include "game/Entities/Core/GameEntity.h"
#include "game/Entities/Core/GameEntityFlags.h"
#include "game/Entities/Core/GameMessageQueries.h"
#include "game/QVPhysics/CollisionData.h"
#include "game/QVPhysics/QVPhysics.h"
#include "platform/OS.h"
#include "qv/math/QVRand.h"
#include "qv/render/QVModel.h"

namespace {

constexpr float kThrowRise = 15.000001f;      // the fixed rise of a throw's direction
constexpr float kReleaseTime = 0.5f;          // a prop flies the first half of its path

// Turns a stale handle into null, so callers need just one test for a thrower that has gone.
Actor* ValidActor(const GameActorHandle& h) { return h.IsValid() ? h.pActor : nullptr; }
// The cast is made only after IsActor agrees; null and other entities give null.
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
    if (thrower) msg.pSender = thrower;
    struck->Message(&msg);
}

}  // namespace

// Covers a component destroyed without Deinit.
Property_Force::~Property_Force() { m_spline.Deinit(); }

CollisionData* Property_Force::Body() const {
    CollisionData* own = pEntity ? pEntity->GetPhysicsActor() : nullptr;
    return own ? own : pCustomPhysicsActor;
}

bool Property_Force::CreateReflect() { return MakeReflect<PropertyReflect_Force>(); }

void Property_Force::Init() {
    const PropertyReflect_Force* r = Record();
    // A range of 0 in the record means the default range.
    fRange = r && r->fRange != 0.0f ? r->fRange : kForceDefaultRange;
    // Starting as released and already in contact lets the very first push through the test in
    // MessageHandler_ForceApplied.
    bEnableForceProp = bHitSurface = bPropReleased = true;
    eStatus = ForcePropStatus_Ready;
    pCustomPhysicsActor = nullptr;
    m_hActorUsingThisProp = nullptr;
    JumpSplineManager* m = JumpSplineManager::pInstance;
    m_pLocalSpline = m ? m->GetSpline("ForceProp") : nullptr;
    m_fSplineLength = ForceSpline_Length(m_pLocalSpline);
    m_fSplineTime = 0.0f;
    m_fYaw = m_fPitch = m_fRoll = 0.0f;
    m_fYawValue = m_fPitchValue = m_fRollValue = 0.0f;
    m_hSoftLockActorTarget = nullptr;
    const int points = m_pLocalSpline && m_pLocalSpline->pSpline ? m_pLocalSpline->pSpline->nodeIndex : 0;
    // Clears the path left by an earlier Init before storage for the new one is set up.
    m_spline.Deinit();
    // Sized for two points more than the template spline has; a missing template counts as 0
    // points.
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
    // The base runs after the handlers, so it sees what they wrote into the message, such as a new
    // best target or damage direction.
    Property::Message(msg);
}

void Property_Force::MessageHandler_FindForceTarget(MsgFindForceTarget* msg) {
    const PropertyReflect* r = pReflect;
    if (!pEntity || !r || !(r->entityStateMask & entityStateBit)) return;
    // A prop in flight does not offer itself as a target.
    if (!bEnableForceProp || eStatus == ForcePropStatus_Thrown) return;
    const QVVector3 d = pEntity->GetPos() - msg->vPos;
    const float dist = d.Magnitude();
    // Written as a negated less-than, so a distance equal to the limit is turned away, as is one
    // that is not a number.
    if (!(dist < msg->fMaxDist)) return;
    const float dirLength = msg->vDir.Magnitude();
    // Dividing by both lengths means vDir need not be a unit vector. A prop right at the
    // searcher's position, or a search without direction, counts as straight ahead.
    const float cosine = dist > 0.0f && dirLength > 0.0f ? d.Dot(msg->vDir) / (dist * dirLength) : 1.0f;
    // fArcAngle is compared with a cosine, so a larger value means a narrower cone: 0.5 admits
    // props less than 60 degrees off the direction.
    if (!(cosine > msg->fArcAngle)) return;
    Actor* searcher = AsActor(msg->pSender);
    // The nearest candidate wins and the others go to the searcher's list. With a best weight of
    // 8, a prop at distance 5 takes over and the former best is listed; a prop at distance 10 is
    // listed itself.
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
    // A prop released in mid-air still has bHitSurface false, so it cannot be pushed again until
    // OnStartContact reports a touch.
    if (ValidActor(m_hActorUsingThisProp) || !bHitSurface || !bPropReleased || !pEntity) return;
    Actor* a = AsActor(msg->pSender);
    if (!a) return;
    const bool powered = ForcePush_Powered(a, false);
    const unsigned int throwable = GEFLAG_ForcePushedTarget | GEFLAG_DynamicCollision;
    // Compared with the whole mask because both flags are required; one alone leads to the pulse
    // below.
    if ((pEntity->gameEntityFlags & throwable) == throwable) {
        // Has to be set first, since ForcePushProp takes the thrower from this handle.
        m_hActorUsingThisProp = a;
        ForcePushProp(powered);
    } else if (bEnableForceProp) {
        ForceFlight_Pulse(a);  // a prop that cannot fly
    }
}

void Property_Force::ForcePushProp(bool powered) {
    Actor* thrower = ValidActor(m_hActorUsingThisProp);
    if (!thrower || !pEntity) return;
    const ActorTemplateReflect* tt = thrower->GetTemplateReflect();
    if (tt && (tt->forcePowers.ability & FP_ForcePush) && thrower->pForcePushPower)
        ForcePushPower_ForcePush(thrower->pForcePushPower);
    eStatus = ForcePropStatus_Thrown;
    const QVVector3 p = pEntity->GetPos(), u = thrower->GetPos();
    // The push points horizontally away from the thrower, whose height is ignored, with a fixed
    // rise. At a horizontal distance of 15 the prop leaves at about 45 degrees, and closer throws
    // go steeper.
    vThrowDirection = Normalise(QVVector3(p.x - u.x, kThrowRise, p.z - u.z));
    bPropReleased = bHitSurface = false;

    // Homing: the thrower's force target while nothing homes on it, else (on
    // a powered push) the first actor of its force-target list that nothing homes on.
    Actor* homing = ForceFlight_HomingTarget(thrower, powered, false);
    QVVector3 aim, start = p;
    // The handle passed here keeps the homing target so that ReleaseSoftLockTarget can let it go
    // when the flight ends.
    if (homing) aim = ForceFlight_LockOn(homing, &m_hSoftLockActorTarget);
    // Without a target the null end makes the path follow vThrowDirection.
    CreateSpline(start, vThrowDirection, homing ? &aim : nullptr);
    // A player's throw says what flies, and at whom.
    if (thrower->pPlayerInfo) {
        if (homing)
            OSReport("ForceProp: %s %d thrown by %s %d at %s %d\n", QVProp_TypeName(pEntity), (int)pEntity->LogID(),
                     QVProp_TypeName(thrower), (int)thrower->LogID(), QVProp_TypeName(homing), (int)homing->LogID());
        else
            OSReport("ForceProp: %s %d thrown by %s %d\n", QVProp_TypeName(pEntity), (int)pEntity->LogID(), QVProp_TypeName(thrower),
                     (int)thrower->LogID());
    }
}

void Property_Force::CreateSpline(QVVector3& start, QVVector3& direction, QVVector3* end) {
    if (eStatus != ForcePropStatus_Ready && eStatus != ForcePropStatus_Thrown) return;
    // The flight's distance over the spline's length scales its shape.
    QVVector3 D = direction, E;
    if (end) {
        // With a target, the line from start to end replaces the direction passed in.
        D = Normalise(*end - start);
        E = *end;
    } else {
        // Without a target the end lies one template length away, so the path keeps the template's
        // own size; a target at twice that length doubles it.
        E = start + D * m_fSplineLength;
    }
    ForceSpline_Build(&m_spline, m_pLocalSpline ? m_pLocalSpline->pSpline : nullptr, start, D, E,
                      (E - start).Magnitude(), m_fSplineLength);
    m_fSplineTime = 0.0f;
    StartTumble();
}

void Property_Force::Update() {
    if (eStatus != ForcePropStatus_Thrown) return;
    const PropertyReflect_Force* r = Record();
    CollisionData* body = Body();
    // Compares squared speeds, which spares a square root. The test looks ahead over one frame of
    // travel, since a fast body could otherwise pass a thin obstacle between two frames.
    if (r && r->bUseRayTest && body && body->GetLinearVelocity().MagSquared() > kRayTestMinSpeedSq) TestCollision();
    UpdateSplineMovement();
}

void Property_Force::TestCollision() {
    CollisionData* body = Body();
    QVVector3 v;
    // The body's velocity is replaced only when the ray test reports a result; otherwise it is
    // left alone.
    if (body && ForceFlight_RayTest(body->GetPosition(0), body->GetLinearVelocity(), gUpdateTimeDelta, PhysicsOf(body),
                                    true, FRT_UpToHit, &v))
        body->SetLinearVelocity(v);
}

void Property_Force::UpdateSplineMovement() {
    // No path points means nothing to follow.
    if (m_spline.nodeIndex == 0 || !pEntity) return;
    const PropertyReflect_Force* r = Record();
    const float dt = gUpdateTimeDelta;
    const float length = m_spline.maxDistance;
    const float speed = r ? r->fThrowForce : 200.0f;
    // Progress is a fraction of the path, so speed stays the same on long and short ones: 200
    // units a second over a length of 400 with a frame of 0.02 adds 0.01. A path without length
    // jumps to 1 and is released at once.
    m_fSplineTime += length > 0.0f ? speed * dt / length : 1.0f;
    if (m_fSplineTime >= kReleaseTime) {
        // The body leaves with the flight's last step, so that the physics
        // carries it on from where the flight lets it go.
        QVVector3 v = dt > 0.0f ? (m_spline.GetMeasure(m_fSplineTime, TZSpline_PositionMixer, nullptr) - pEntity->GetPos()) / dt
                                : QVVector3::zero;
        m_fSplineTime = 1.0f;
        // The velocity is the last step divided by the frame time: 4 units in 0.02 seconds gives
        // 200 units a second.
        ReleaseProp(true, &v);
        // The releasing step skips the hit tests below; from here contacts are left to the physics
        // engine.
        return;
    }
    const QVVector3 p = m_spline.GetMeasure(m_fSplineTime, TZSpline_PositionMixer, nullptr);
    const QVVector3 pos = pEntity->GetPos();
    const QVVector3 dir = Normalise(p - pos);
    const BoundingVolume* volume = pEntity->pModel ? QVModel_GetBoundingVolume(pEntity->pModel, SOT_Mesh, -1)
                                                   : nullptr;
    const float radius = volume ? volume->v1.w : 0.0f;
    CollisionData* body = Body();
    // Fetched before any release, because ReleaseProp clears the handle.
    Actor* thrower = ValidActor(m_hActorUsingThisProp);

    bool rayHit = false;
    QVVector3 bounce;
    {
        // Keeps the ray, which starts inside the prop, from hitting the prop's own body. The
        // braces end the guard before the strike test and the damage messages.
        QVPhysicsBodyOff off(PhysicsOf(body));
        QVCollisionResult ray;
        ray.Init();
        if (QVPhysics_RayCollide(pos, ForceFlight_RayEnd(p, dir, radius), &ray, nullptr, QVCM_Static | QVCM_Dynamic,
                                 0) &&
            ray.bCollide) {
            rayHit = true;
            // Only noted here; the release waits until the struck props have been sent their
            // damage.
            bounce = ForceFlight_Bounce(ray.normal);
        }
    }
    QVCollisionResult hits[kFlightHits];
    const int struck = ForceFlight_Struck(p, radius, PhysicsOf(body), pEntity, hits);
    // Every prop struck in this step is damaged, whether or not the ray also hit.
    for (int i = 0; i < struck; i++)
        DamageStruck(hits[i].pInfo->pProp, pEntity, thrower, &hits[i], r ? r->fDamageFromWorldCollision : 0.0f,
                     hits[i].normal);
    // A ray hit takes precedence and sends the prop off with the bounce velocity. A strike alone
    // releases it with the velocity its body already has. In both cases the prop stays where it
    // was instead of moving to the next point.
    if (rayHit) {
        ReleaseProp(true, &bounce);
    } else if (struck > 0) {
        ReleaseProp(false, nullptr);
    } else {
        const Matrix m = StepTumble(dt, p);
        pEntity->TeleportTransform(m);
        // The body gets the same matrix as the entity, so the two do not drift apart during the
        // flight.
        if (body) body->SetTransform(m);
    }
}

void Property_Force::ReleaseProp(bool setVelocity, QVVector3* velocity) {
    // A velocity is set only if it is both asked for and given; otherwise the body keeps its own.
    if (setVelocity && velocity)
        if (CollisionData* body = Body()) body->SetLinearVelocity(*velocity);
    // Ready stops Update from moving the prop. bHitSurface is left as it is, so the next push
    // still waits for a contact.
    eStatus = ForcePropStatus_Ready;
    m_hActorUsingThisProp = nullptr;
    bPropReleased = true;
    ReleaseSoftLockTarget();
}

void Property_Force::ReleaseSoftLockTarget() { ForceProp_ReleaseSoftLock(&m_hSoftLockActorTarget); }

void Property_Force::OnStartContact(const QVCollisionResult& result) {
    // Set ahead of the tests below, so that even a slow or harmless touch makes the prop ready for
    // another push.
    bHitSurface = true;
    const PropertyReflect_Force* r = Record();
    // A minimum speed of exactly -1 switches contact damage off. Contacts after the release do
    // none either, as the status is Ready by then.
    if (!r || r->fMinimumSpeedForWorldDamage == -1.0f || eStatus != ForcePropStatus_Thrown) return;
    CollisionData* body = Body();
    if (!body || body->GetLinearVelocity().Magnitude() <= r->fMinimumSpeedForWorldDamage) return;
    QVProp* struck = result.pInfo ? result.pInfo->pProp : nullptr;
    if (!struck) return;
    // DamageStruck takes a pointer it could write through, so it gets a copy of the constant
    // result.
    QVCollisionResult contact = result;
    DamageStruck(struck, pEntity, ValidActor(m_hActorUsingThisProp), &contact, r->fDamageFromWorldCollision,
                 result.normal);
}

void Property_Force::MessageHandler_Damage(MsgDamage* msg) {
    // Of all damage, only an explosion with a known sender moves the prop, as the blast direction
    // is worked out from the sender's position.
    if (msg->type != DamageType_Explosion || !pEntity || !msg->pSender) return;
    CollisionData* body = Body();
    if (!body || !(pEntity->gameEntityFlags & GEFLAG_DynamicCollision)) return;
    // Written into the message itself, so the base class handles it with the new direction.
    msg->vDamageDirection = ForceFlight_BlastDirection(pEntity->GetPos(), msg->pSender->GetPos());
    // Replaces the body's velocity instead of adding to it, so earlier motion is lost.
    body->SetLinearVelocity(msg->vDamageDirection * msg->fExplosionForce);
}

void Property_Force::Draw() {
    // Applies only to a component with its own body: the entity then follows that body when drawn.
    // Init clears the pointer, so by default nothing happens here.
    if (pCustomPhysicsActor && pEntity) pEntity->TeleportTransform(pCustomPhysicsActor->GetTransform());
}
