/*
 * Carries a prop through one cycle: ready, in flight along a spline, and back to physics. A push
 * or a throw records the actor, marks the prop as thrown, and builds a path that homes on an actor
 * when there is one to lock. While thrown, Update moves the prop along that path by hand and tests
 * each step for walls and struck entities. A hit or the end of the travel leads to ReleaseProp,
 * which gives the body a velocity and clears the flight state. While ready, the same Update only
 * steers the physics body. LoadDone must run before a flight, since it sizes the spline and sets
 * the starting state.
 */
#include "game/Entities/LevelProps/ForceProp.h"

#include <strings.h>

#include "game/Entities/Actors/Abilities/ActorAbilities.h"
#include "game/Entities/Actors/Combat/ActorForce.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Records/ActorDescriptor.h"
#include "game/Entities/Actors/Records/ActorTemplateReflect.h"
#include "game/Entities/Actors/Records/JumpSplineManager.h"
#include "game/Entities/Actors/States/ActorStatesGround.h"
#include "game/Entities/Actors/Targets/ActorTargetting.h"
#include "game/Entities/LevelProps/Destructable.h"
#include "game/Entities/Core/GameEntityFlags.h"
#include "game/Entities/Core/GameMessageQueries.h"
#include "game/Entities/Core/World.h"
#include "game/Messages/MsgListType.h"
#include "game/QVPhysics/QVPhysics.h"
#include "game/Reflection/ForcePowersData.h"
#include "gameplay/QVSound.h"
#include "qv/core/FrameGlobals.h"
#include "qv/math/QVRand.h"
#include "qv/render/QVModel.h"
#include "qv/core/QVResource.h"
#include "qv/scene/QVSceneManager.h"

namespace {

constexpr float kPushRise = 50.0f;
constexpr float kSelfHitForce = 400.0f;
constexpr float kDestroyOnHitDamage = 100000.0f;

Actor* AsActor(GameEntity* e) { return e && e->IsActor() ? static_cast<Actor*>(e) : nullptr; }
Actor* ValidActor(const GameActorHandle& h) { return h.IsValid() ? h.pActor : nullptr; }
// The limit applies to the squared length, so a vector shorter than about 0.000001 gives zero
// instead of a division by almost nothing. Callers therefore have to cope with a zero direction.
QVVector3 UnitOrZero(const QVVector3& v) { return v.MagSquared() < 1e-12f ? QVVector3::zero : Normalise(v); }

// The struck prop need not be a GameEntity, hence the dynamic_cast; null means there is nobody to
// send a message to.
GameEntity* EntityOf(const QVCollisionResult& r) { return r.pInfo ? dynamic_cast<GameEntity*>(r.pInfo->pProp) : nullptr; }

// Without a gQV the prop counts as enabled.
bool SceneEnabled(const QVProp* p) { return !gQV || gQV->IsEnabled(p, QVResource::sWorkingChunkID); }

}  // namespace

REFLECT_RECORD_REFLECTALL_BASE(ForcePropReflect, FORCEPROPREFLECT_FIELDS, GameEntityReflect)
REFLECT_RECORD_REFLECTALL_BASE(ForcePropTemplateReflect, FORCEPROPTEMPLATEREFLECT_FIELDS, GameEntityTemplateReflect)

bool ForcePropDescriptor::CreateReflect() {
    pReflect = QV_NEW ForcePropTemplateReflect;
    return pReflect != nullptr;
}

// After this the length is above 0 whether or not the spline was found, so it can be used as the
// base length of a path. A spline without usable length is dropped together with its length, so
// the two stay in step.
void ForcePropDescriptor::LoadDone() {
    GameEntityDescriptor::LoadDone();
    JumpSplineManager* m = JumpSplineManager::pInstance;
    m_pLocalSpline = m ? m->GetSpline("ForceProp") : nullptr;
    m_fSplineLength = ForceSpline_Length(m_pLocalSpline);
    if (m_fSplineLength <= 0.0f) {
        // Without the spline a flight runs straight from its start to its end.
        OSReport("%s: no usable jump spline \"ForceProp\": force props of \"%s\" fly straight\n",
                 kJumpSplinesFileName, pName ? pName : "");
        m_pLocalSpline = nullptr;
        m_fSplineLength = kForcePropFallbackSplineLength;
    }
}

ForceProp::~ForceProp() { m_spline.Deinit(); }

bool ForceProp::CreateReflect() {
    pReflect = QV_NEW ForcePropReflect;
    return pReflect != nullptr;
}

// The fallback equals the default of fThrowForce, so a prop without a template record flies like
// one whose template leaves the field alone.
float ForceProp::ThrowForce() const {
    const ForcePropTemplateReflect* t = GetTemplateReflect();
    return t ? t->fThrowForce : 200.0f;
}

// The base class loads first, then the flight state is set. The path gets two nodes more than the
// control spline has, and exactly 2 when there is no control spline. Deinit before Init lets the
// function run again on a prop that already holds a path.
void ForceProp::LoadDone() {
    pCustomPhysicsActor = nullptr;
    GameEntity::LoadDone();
    ResetForceState();
    bEnableForceProp = true;
    const ForcePropDescriptor* d = ForceDesc();
    const JumpSpline* js = d ? d->m_pLocalSpline : nullptr;
    const int points = js && js->pSpline ? js->pSpline->nodeIndex : 0;
    m_spline.Deinit();
    m_spline.Init(points + 2, false);
    const ForcePropTemplateReflect* t = GetTemplateReflect();
    m_collisionSound = nullptr;
    if (t && t->pCollisionSound && GetResourceTracker()) GetResourceTracker()->CreateSound(&m_collisionSound, t->pCollisionSound);
}

void ForceProp::ResetForceState() {
    const ForcePropTemplateReflect* t = GetTemplateReflect();
    // A template range of 0 means "use the default", so a range of exactly 0 cannot be asked for.
    fRange = t && t->fRange != 0.0f ? t->fRange : kForceDefaultRange;
    eStatus = ForcePropStatus_Ready;
    bHitSurface = bPropReleased = true;
    m_hActorUsingThisProp = nullptr;
    m_fSplineTime = 0.0f;
    // An empty path is what UpdateSplineMovement tests for before it moves anything.
    m_spline.nodeIndex = 0;
    m_spline.maxDistance = 0.0f;
    // The assignment goes through the base type, so only the angles and their rates are cleared
    // and the rest of the prop is untouched.
    static_cast<ForceTumble&>(*this) = ForceTumble();
    m_hSoftLockActorTarget = nullptr;
}

// Puts the prop back to ready and switches force on again. A destructable loses the switch only
// when its template has both bDynamicForceProp and bForcePowerCanApplyDamage off; either one keeps
// it. The cast of the template relies on IsDestructable having said yes.
void ForceProp::Reset() {
    ResetForceState();
    bEnableForceProp = true;
    if (IsDestructable()) {
        const auto* dt = static_cast<const DestructableTemplateReflect*>(GetTemplateReflect());
        if (dt && !dt->bDynamicForceProp && !dt->bForcePowerCanApplyDamage) bEnableForceProp = false;
    }
}

// Enabling also resets, so a prop that was enabled again in mid-flight starts out ready and
// without a path.
void ForceProp::Enable() {
    GameEntity::Enable();
    Reset();
}

// The destructor empties the spline once more, so its Deinit must accept a spline that is already
// empty.
void ForceProp::Deinit() {
    m_spline.Deinit();
    GameEntity::Deinit();
}

// Physics moves a ready prop and the spline moves a thrown one, so the two branches must not run
// in the same frame.
void ForceProp::Update() {
    GameEntity::Update();
    if (eStatus == ForcePropStatus_Ready) {
        CollisionData* pa = GetPhysicsActor();
        const ForcePropReflect* r = InstanceRecord();
        if (!pa || !r || pa->IsKinematic()) return;
        // An override is applied anew every frame, and zero means "no override". Setting it to
        // zero therefore hands the speed back to physics but does not stop the prop.
        if (r->overrideLinearVelocity.MagSquared() != 0.0f) pa->SetLinearVelocity(r->overrideLinearVelocity);
        if (r->overrideAngularVelocity.MagSquared() != 0.0f) pa->SetAngularVelocity(r->overrideAngularVelocity);
        // The limit is a squared speed: 0.5 is a speed of about 0.71. The velocity is read after
        // the overrides, so they count too.
        if (r->bUseRayTest && pa->GetLinearVelocity().MagSquared() > kRayTestMinSpeedSq) TestCollision();
    } else if (eStatus == ForcePropStatus_Thrown) {
        UpdateSplineMovement();
    }
}

void ForceProp::Message(QVMessage* msg) {
    switch (msg->eType) {
        case MSG_FindForceTarget:
            MessageHandler_FindForceTarget(static_cast<MsgFindForceTarget*>(msg));
            break;
        case MSG_ForceApplied:
            MessageHandler_ForceApplied(static_cast<MsgForceApplied*>(msg));
            break;
        case MSG_ForceThrow:
            MessageHandler_ForceThrow(static_cast<MsgForceThrow*>(msg));
            break;
        case MSG_Damage:
            MessageHandler_Damage(static_cast<MsgDamage*>(msg));
            break;
        case MSG_SetLinearVelocity:
            // The two velocity messages only store a value for Update to apply, and they end here
            // without reaching the base class.
            if (ForcePropReflect* r = InstanceRecord()) r->overrideLinearVelocity = static_cast<MsgVector*>(msg)->vValue;
            return;
        case MSG_SetAngularVelocity:
            if (ForcePropReflect* r = InstanceRecord()) r->overrideAngularVelocity = static_cast<MsgVector*>(msg)->vValue;
            return;
        default:
            break;
    }
    // The base class sees the message after the handler, so it gets the damage direction that
    // MessageHandler_Damage may have rewritten.
    GameEntity::Message(msg);
}

void ForceProp::MessageHandler_FindForceTarget(MsgFindForceTarget* msg) {
    const ForcePropTemplateReflect* t = GetTemplateReflect();
    if (!SceneEnabled(this) || !bEnableForceProp) return;
    // A prop in flight is offered as a target only if its template lets it be pushed again on the
    // way.
    if (eStatus == ForcePropStatus_Thrown && !(t && t->bPushable)) return;
    CollisionData* pa = GetPhysicsActor();
    if (pa && pa->bIsFrozen) return;
    if (IsDestructable() && static_cast<Destructable*>(this)->bPropDestroyed) return;
    const GameEntityTemplateReflect* gt = Template();
    msg->Respond(this, gt && (gt->gameEntityFlags & GEFLAG_2DTargetTest));
}

void ForceProp::DamageSelf(unsigned int type, float amount, const QVVector3& direction, GameEntity* sender) {
    MsgDamage d(type, this, nullptr, nullptr);
    d.SetDamageAmount(amount);
    d.vDamageDirection = direction;
    if (sender) d.pSender = sender;
    // Sent through the virtual Message, so a derived class handles this damage like damage from
    // outside.
    Message(&d);
}

void ForceProp::MessageHandler_ForceApplied(MsgForceApplied* msg) {
    const ForcePropTemplateReflect* t = GetTemplateReflect();
    // A bPushable template skips all three tests, so such a prop can be pushed again in
    // mid-flight. For the others bHitSurface matters after the flight as well: ReleaseProp does
    // not set it, so they ignore further force until the flight state is reset.
    if (!(t && t->bPushable) && (m_hActorUsingThisProp.IsValid() || !bHitSurface || !bPropReleased)) return;
    Actor* a = AsActor(msg->pSender);
    if (!a) return;
    const bool boosted = ForcePush_Powered(a, false);
    const unsigned int throwable = GEFLAG_ForcePushedTarget | GEFLAG_DynamicCollision;
    // Both flags are needed for a flight; with only one the prop stays where it is and the actor
    // just plays its pulse. The damage below is sent in either case.
    if ((gameEntityFlags & throwable) == throwable) {
        m_hActorUsingThisProp = a;
        ForcePushProp(boosted, msg->bFromAttackSystem);
    } else if (bEnableForceProp) {
        ForceFlight_Pulse(a);
    }
    const ForcePush* push = ForcePush_Record(a);
    const Matrix* m = a->pModel ? &*QVModel_GetWorldMatrix(a->pModel) : a->pLocalToWorld;
    const QVVector3 fwd = m ? QVVector3(m->m[2][0], m->m[2][1], m->m[2][2]) : QVVector3::zero;
    MsgDamage d(DamageType_ForcePower, this, nullptr, nullptr);
    d.pOwner = nullptr;
    d.SetDamageAmount(push ? push->fForceDamage_AppliedToProps : 0.0f);
    // The direction is the actor's forward axis reversed, so it points from the prop's side back
    // at the actor. It is zero when the actor has no matrix.
    d.vDamageDirection = -fwd;
    Message(&d);
}

// Unlike a push, a throw has no exception for bPushable: a prop that is in use or still flying
// refuses it.
void ForceProp::MessageHandler_ForceThrow(MsgForceThrow* msg) {
    Actor* thrower = AsActor(msg->m_pSender);
    const unsigned int throwable = GEFLAG_ForcePushedTarget | GEFLAG_DynamicCollision;
    if (m_hActorUsingThisProp.IsValid() || !bPropReleased || !thrower || !msg->m_pTarget ||
        (gameEntityFlags & throwable) != throwable)
        return;
    m_hActorUsingThisProp = thrower;
    eStatus = ForcePropStatus_Thrown;
    if (World* w = World::Get())
        if (w->BroadcastListExists(this, MLT_InteractTargets)) w->BroadcastListRemove(this, MLT_InteractTargets);
    // Update would otherwise put the old overrides back on the body once the prop is ready again,
    // replacing the velocity that ReleaseProp gave it.
    if (ForcePropReflect* r = InstanceRecord()) r->overrideLinearVelocity = r->overrideAngularVelocity = QVVector3::zero;
    const QVVector3 pos = GetPos();
    vThrowDirection = UnitOrZero(msg->m_pTarget->GetPos() - pos);
    bPropReleased = bHitSurface = false;
    // Only an actor is homed on and locked. Any other target gives just the direction, and the
    // path then has its standard length.
    if (Actor* target = AsActor(msg->m_pTarget)) {
        const QVVector3 chest = ForceFlight_LockOn(target, &m_hSoftLockActorTarget);
        CreateSpline(pos, vThrowDirection, &chest);
    } else {
        CreateSpline(pos, vThrowDirection, nullptr);
    }
}

void ForceProp::ForcePushProp(bool boosted, bool fromAttackSystem) {
    Actor* a = ValidActor(m_hActorUsingThisProp);
    if (!a) return;
    const ActorTemplateReflect* at = a->GetTemplateReflect();
    // The actor's own push power is started only for a push that did not come from the attack
    // system.
    if (at && (at->forcePowers.ability & FP_ForcePush) && a->pForcePushPower && !fromAttackSystem)
        ForcePushPower_ForcePush(a->pForcePushPower);
    eStatus = ForcePropStatus_Thrown;
    if (World* w = World::Get())
        if (w->BroadcastListExists(this, MLT_InteractTargets)) w->BroadcastListRemove(this, MLT_InteractTargets);
    if (ForcePropReflect* r = InstanceRecord()) r->overrideLinearVelocity = r->overrideAngularVelocity = QVVector3::zero;
    const QVVector3 p = GetPos(), u = a->GetPos();
    // The height of the prop drops out: the direction rises 50 over the horizontal distance. A
    // prop 100 away gives (100, 50, 0), which becomes about (0.89, 0.45, 0).
    vThrowDirection = UnitOrZero(QVVector3(p.x, u.y + kPushRise, p.z) - u);
    bPropReleased = bHitSurface = false;

    if (Actor* lock = ForceFlight_HomingTarget(a, boosted, true)) {
        const QVVector3 chest = ForceFlight_LockOn(lock, &m_hSoftLockActorTarget);
        CreateSpline(p, vThrowDirection, &chest);
    } else {
        CreateSpline(p, vThrowDirection, nullptr);
    }
}

// Builds the path of a new flight and rewinds progress and tumble. With an end point the direction
// is worked out again from start to end and dir is ignored; without one the path runs base units
// along dir. An end 500 away on a base of 1000 gives half the shape, while no end gives the full
// shape.
void ForceProp::CreateSpline(const QVVector3& start, const QVVector3& dir, const QVVector3* end) {
    if (eStatus != ForcePropStatus_Ready && eStatus != ForcePropStatus_Thrown) return;
    const ForcePropDescriptor* d = ForceDesc();
    const float base = d && d->m_fSplineLength > 0.0f ? d->m_fSplineLength : kForcePropFallbackSplineLength;
    const PZSpline* control = d && d->m_pLocalSpline ? d->m_pLocalSpline->pSpline : nullptr;
    // The flight's distance over the spline's length scales its shape.
    QVVector3 D = dir, E;
    float reach = base;
    if (end) {
        D = UnitOrZero(*end - start);
        E = *end;
        reach = (*end - start).Magnitude();
    } else {
        E = start + dir * base;
    }
    // A path needs at least a start and an end node, even if LoadDone has not sized it.
    if (m_spline.maxNodes < 2) {
        m_spline.Deinit();
        m_spline.Init(2, false);
    }
    ForceSpline_Build(&m_spline, control, start, D, E, reach, base);
    m_fSplineTime = 0.0f;
    StartTumble();
}

// Takes one step of the flight: advance the progress, end the flight if it is used up, otherwise
// test the step and move only when nothing was struck.
void ForceProp::UpdateSplineMovement() {
    if (m_spline.nodeIndex == 0) return;
    const ForcePropTemplateReflect* t = GetTemplateReflect();
    const float dt = gUpdateTimeDelta;
    const QVVector3 old = GetPos();
    const float length = m_spline.maxDistance;
    // Progress is a fraction of the path. With a force of 200, a dt of 0.05 and a length of 1000
    // it grows by 0.01 a frame. A path without length counts as finished at once.
    m_fSplineTime += length > 0.0f ? ThrowForce() * dt / length : 1.0f;
    const bool toEnd = t && t->bFollowSplineToTheEnd;
    // A flight normally ends halfway along the path; bFollowSplineToTheEnd lets it run to 1.
    if ((m_fSplineTime >= 0.5f && !toEnd) || m_fSplineTime >= 1.0f) {
        Actor* a = ValidActor(m_hActorUsingThisProp);
        const QVVector3 dir = a ? ForceFlight_BlastDirection(old, a->GetPos()) : QVVector3::zero;
        // This has to come before ReleaseProp, which empties the handle of the thrower named as
        // the sender.
        DamageSelf(DamageType_WorldCollision, t ? t->fDamageFromWorldCollision : 0.0f, dir, a);
        m_fSplineTime = 1.0f;
        QVVector3 v = dt > 0.0f ? (m_spline.GetMeasure(1.0f, TZSpline_PositionMixer, nullptr) - old) / dt : QVVector3::zero;
        ReleaseProp(&v);
        return;
    }
    const QVVector3 next = m_spline.GetMeasure(m_fSplineTime, TZSpline_PositionMixer, nullptr);
    CollisionData* pa = GetPhysicsActor();
    QVPhysicsActor* body = pa ? pa->PhysicsData : nullptr;
    const QVVector3 dir = UnitOrZero(next - old);
    const BoundingVolume* vol = pModel ? QVModel_GetBoundingVolume(pModel, SOT_Mesh, -1) : nullptr;
    const float r = vol ? vol->v1.w : 0.0f;
    Actor* thrower = ValidActor(m_hActorUsingThisProp);

    bool rayHit = false, rayStruckThrower = false, sphereHit = false, sent = false;
    QVVector3 bounce;
    QVCollisionResult ray;
    ray.Init();
    if (QVPhysics_RayCollide(old, ForceFlight_RayEnd(next, dir, r), &ray, body, QVCM_All, -1) && ray.bCollide) {
        QVProp* hitProp = ray.pInfo ? ray.pInfo->pProp : nullptr;
        // When the ray meets the thrower first, both tests are dropped for this frame and the prop
        // moves on, so it does not strike the one who sent it off.
        if (thrower && hitProp == thrower) {
            rayStruckThrower = true;
        } else {
            rayHit = true;
            bounce = ForceFlight_Bounce(ray.normal);
            // A wall with no entity behind it still bounces the prop; there is just no one to send
            // damage to.
            GameEntity* e = EntityOf(ray);
            if (e) sent = SendDamageMessage(ray, old, e, sent, true, bounce);
        }
    }
    if (!rayStruckThrower) {
        QVCollisionResult hits[kFlightHits];
        const int count = ForceFlight_Struck(next, r, body, this, hits);
        for (int i = 0; i < count; i++) {
            GameEntity* e = EntityOf(hits[i]);
            if (!e) continue;
            // Each struck entity gets its message, but sent is passed along so that the prop
            // damages itself only once in the step.
            sent = SendDamageMessage(hits[i], next, e, sent, rayHit, rayHit ? bounce : dir);
            sphereHit = true;
        }
    }
    // A wall wins over a sphere hit, so a step with both releases the prop with the bounce and not
    // straight ahead.
    if (rayHit) {
        ReleaseProp(&bounce);
        return;
    }
    if (sphereHit) {
        QVVector3 v = dir * ThrowForce();
        ReleaseProp(&v);
        return;
    }
    const Matrix m = StepTumble(dt, next);
    TeleportTransform(m);
    // The body is moved along with the entity, because the flight does not go through physics.
    if (pa) pa->SetTransform(m);
}

// One message serves twice: it goes to the target first, then is aimed anew and sent to the prop
// itself unless alreadySent. On a bounce the prop gets a unit direction and no force, otherwise
// the direction as given with kSelfHitForce. The result is true in every case, for the caller to
// pass into the next call.
bool ForceProp::SendDamageMessage(QVCollisionResult& result, const QVVector3& from, GameEntity* target,
                                  bool alreadySent, bool bounce, const QVVector3& velocity) {
    const ForcePropTemplateReflect* t = GetTemplateReflect();
    MsgDamage d(DamageType_WorldCollision, this, &result, nullptr);
    d.SetDamageAmount(t ? t->fDamageFromWorldCollision : 0.0f);
    QVProp* hit = result.pInfo ? result.pInfo->pProp : nullptr;
    d.vDamageDirection = hit ? UnitOrZero(from - hit->GetPos()) : QVVector3::zero;
    d.fForce = 0.0f;
    if (Actor* a = ValidActor(m_hActorUsingThisProp)) d.pSender = a;
    if (target) target->Message(&d);
    if (alreadySent) return true;
    if (bounce) {
        d.vDamageDirection = UnitOrZero(velocity);
    } else {
        d.fForce = kSelfHitForce;
        d.vDamageDirection = velocity;
    }
    Message(&d);
    return true;
}

// Ends a flight and gives the prop back to physics. The body is enabled before its velocity is
// set, and a null velocity leaves the body's own.
void ForceProp::ReleaseProp(QVVector3* velocity) {
    if (CollisionData* pa = GetPhysicsActor()) {
        pa->Enable();
        if (velocity) pa->SetLinearVelocity(*velocity);
    }
    const ForcePropTemplateReflect* t = GetTemplateReflect();
    // The prop is made vulnerable first so that the large damage can take effect. This happens
    // while the status is still thrown and the thrower is still recorded.
    if (t && t->bDestroyOnHit) {
        QVMessage v{MSG_Vulnerable, nullptr};
        Message(&v);
        DamageSelf(DamageType_WorldCollision, kDestroyOnHitDamage, QVVector3::zero, nullptr);
    }
    eStatus = ForcePropStatus_Ready;
    m_hActorUsingThisProp = nullptr;
    bPropReleased = true;
    ReleaseSoftLockTarget();
}

void ForceProp_ReleaseSoftLock(GameActorHandle* target) {
    if (Actor* x = ValidActor(*target)) {
        // With two props on one actor the first release takes the count from 2 to 1 and the flag
        // stays; the second takes it to 0 and clears the flag. The test keeps the count from going
        // below 0.
        if (x->m_iTotalForcePropsSoftLockingThisActor > 0) x->m_iTotalForcePropsSoftLockingThisActor--;
        if (x->m_iTotalForcePropsSoftLockingThisActor == 0) x->m_bForcePropSoftLockTarget = false;
    }
    *target = nullptr;
}

void ForceProp::ReleaseSoftLockTarget() { ForceProp_ReleaseSoftLock(&m_hSoftLockActorTarget); }

// Only a blast with a sender moves the prop, and only one with a body and dynamic collision. The
// new direction is written into the message as well, for whoever handles it next.
void ForceProp::MessageHandler_Damage(MsgDamage* msg) {
    if (msg->type != DamageType_Explosion || !msg->pSender) return;
    CollisionData* pa = GetPhysicsActor();
    if (!pa || !(gameEntityFlags & GEFLAG_DynamicCollision)) return;
    msg->vDamageDirection = ForceFlight_BlastDirection(GetPos(), msg->pSender->GetPos());
    pa->SetLinearVelocity(msg->vDamageDirection * msg->fExplosionForce);
}

// The velocity changes only when the ray test reports a hit; v holds nothing useful otherwise.
void ForceProp::TestCollision() {
    CollisionData* pa = GetPhysicsActor();
    QVVector3 v;
    if (pa && ForceFlight_RayTest(pa->GetPosition(-1), pa->GetLinearVelocity(), gUpdateTimeDelta, pa->PhysicsData, false,
                                  FRT_BeyondHit, &v))
        pa->SetLinearVelocity(v);
}
