/*
 * Moves two kinds of robot. The ability rolls a ball: UpdateMovement turns throttle and wanted
 * direction into momentum and heading, then calls ResolveCollisions to damage what lies ahead,
 * while Update and Draw show the super charge. The momentum in currentAccel links these steps,
 * setting turn rate, reach and damage. The Actor states at the end are separate from the ability
 * and drive a walk and a run from the stick's magnitude and the animation that is playing.
 */
#include "game/Entities/Actors/Abilities/BastionMekkanAbility.h"

#include <algorithm>
#include <cmath>

#include "game/AI/TeamData.h"
#include "game/AI/TeamManager.h"
#include "game/Animation/Animator.h"
#include "game/Effects/ScorchTrailPool.h"
#include "game/Effects/VISFXManager.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Abilities/ActorAbilities.h"
#include "game/Entities/Actors/Records/ActorDescriptor.h"
#include "game/Entities/Actors/Records/ActorTemplateRecords.h"
#include "game/Entities/Actors/Records/ActorTemplateReflect.h"
#include "game/Entities/Actors/Movement/MovementObject.h"
#include "game/Entities/Actors/Core/IBrain.h"
#include "game/Entities/Core/GameEntityFlags.h"
#include "game/Entities/Core/GameMessageQueries.h"
#include "game/GameUser/SaveGameData.h"
#include "game/QVPhysics/CollisionData.h"
#include "game/QVPhysics/QVPhysics.h"
#include "gameplay/TZMath.h"
#include "qv/core/FrameGlobals.h"
#include "qv/math/QVRand.h"
#include "qv/render/QVAnimScript.h"
#include "qv/render/QVModel.h"

namespace {
constexpr int kFilterRoom = 16;
constexpr int kHits = 10;
// The hit sphere sits this far ahead of the ball per unit of momentum.
constexpr float kReachPerMomentum = 60.0f;

// Falls back to one shared default record, built on first use, when the template has no tumble
// data, so callers can read the result without a null test.
const TumbleRush& Tumble(const Actor* a) {
    static const TumbleRush defaults = [] {
        TumbleRush t;
        t.Init();
        return t;
    }();
    const ActorTemplateReflect* t = a ? a->GetTemplateReflect() : nullptr;
    return t && t->pTumble && t->iTumbleCount > 0 ? t->pTumble[0] : defaults;
}

float Sign(float v) { return v < 0.0f ? -1.0f : v > 0.0f ? 1.0f : 0.0f; }

// The two actors' teams are one or allied.
bool Allied(const Actor* a, const Actor* b) {
    const TeamData* ta = a->pTeamData;
    const TeamData* tb = b->pTeamData;
    // An actor without a team, or with a negative team id, is allied with nobody;
    // ResolveCollisions therefore treats it as an enemy.
    if (!ta || !tb || ta->teamID < 0 || tb->teamID < 0) return false;
    if (ta->teamID == tb->teamID) return true;
    return ta->pTeam && tb->pTeam && ta->pTeam->IsAlliedWith(tb->pTeam);
}
}  // namespace

BastionMekkanAbility::BastionMekkanAbility(Actor* owner, float holdTime)
    : pOwner(owner), m_damageFilter(kFilterRoom, holdTime) {
    pChargingFlare = QVModel_Create("FX_DesMekkanSpeedSphere", nullptr, 2, nullptr);
    const ActorTemplateReflect* t = owner ? owner->GetTemplateReflect() : nullptr;
    TumbleRush* tr = t && t->pTumble && t->iTumbleCount > 0 ? &t->pTumble[0] : nullptr;
    QVAnimScript* script = owner && owner->pAnimator ? owner->pAnimator->pAnimScr : nullptr;
    if (tr && script && tr->pSuperChargeName) pSuperChargeAnim = QVAnimDataSet_FindAnim(script, tr->pSuperChargeName);
    // The reference point is looked up by name once and stored in the template's own tumble
    // record, not in this ability. An unknown name or a missing model gives index 0.
    if (tr) {
        const int ref = owner->pModel ? QVModel_GetRefPointIndex(owner->pModel, tr->pChargeRefPointName) : -1;
        tr->chargeRefPoint = ref >= 0 ? ref : 0;
    }
}

BastionMekkanAbility::~BastionMekkanAbility() {
    if (pChargingFlare) QVModel_Destroy(pChargingFlare);
    pChargingFlare = nullptr;
    ScorchTrailPool::FreeTrail(hScorchTrail);
    m_damageFilter.m_damagedList.DestroyAll();
}

// Order matters here: the momentum is settled first, the slope then scales the returned value, the
// turn rate uses that value, and the collision test runs last with the new heading.
void BastionMekkanAbility::UpdateMovement(float& accel, const QVVector3& wantedDir, float, bool run) {
    const TumbleRush& tr = Tumble(pOwner);
    const float dt = gUpdateTimeDelta;
    const float d = tr.deccelModifier, m = tr.deccelModifierMultiplier;
    m_damageFilter.Update();
    // A super charge cuts the throttle, so the ball takes the coasting branch below.
    if (bSuperCharge) accel = 0.0f;

    if (accel > 0.0f) {
        // Steering away from the heading costs momentum: nothing when the directions agree, 0.75
        // at a right angle, and the full 1 when they oppose, where 1.5 is capped. At full loss,
        // keep equals pow(d * m, dt), the factor used for hard coasting. Raising to dt makes the
        // decay follow elapsed time and not the number of frames.
        const float turnLoss = std::min(1.0f, 0.75f * (1.0f - currentDir.Dot(wantedDir)));
        const float keep = 1.0f - (1.0f - std::pow(d * m, dt)) * turnLoss;
        if (run) {
            currentAccel = std::min(tr.runMultiplier, currentAccel + dt * accel * tr.runAccelMultiplier) * keep;
        } else if (currentAccel > 1.0f) {
            // Momentum left over from a run decays down to the rolling limit of 1 instead of being
            // cut to it in one frame.
            currentAccel = std::max(1.0f, currentAccel * std::pow(d, dt));
        } else {
            currentAccel = std::min(1.0f, currentAccel + dt * accel * tr.accelModifier) * keep;
        }
    } else {
        // Below the threshold the extra multiplier m joins the decay. As a power never reaches
        // zero, the remainder under 0.05 is cut off.
        const float b = currentAccel < tr.perToStartdeccelModifierMultiplier ? d * m : d;
        currentAccel *= std::pow(b, dt);
        if (currentAccel < 0.05f) currentAccel = 0.0f;
    }

    accel = currentAccel;
    MovementObject* mo = pOwner ? pOwner->pMovementObject : nullptr;
    // On the floor the slope scales the returned momentum but not currentAccel. Facing straight
    // down a 30 degree slope, the facing and the normal give 0.5, so accel grows by half; facing
    // up it, accel is halved.
    if (mo && (mo->flags & MOVE_OnFloor))
        if (QVCollisionResult* floor = mo->GetFloorContactAlways()) accel *= 1.0f + pOwner->GetFacing().Dot(floor->normal);

    const float e = TZMath_GetSmallestAngle(TZMath_GetYaw(currentDir), TZMath_GetYaw(wantedDir));
    // Within 0.01 radians of the wanted heading the spin is dropped, so the ball does not swing
    // past it and back.
    if (std::fabs(e) > 0.01f) rotVel *= std::pow(tr.rotationDampner, dt);
    else rotVel = 0.0f;
    IBrain* brain = pOwner ? pOwner->pBrain : nullptr;
    // Without stick input no turn is added. With it, the rate falls from the full turnSpeed at no
    // momentum to a tenth at 1 or more; at 0.5 it is 0.55 of turnSpeed.
    const float r =
        brain && brain->GetMoveMagnitude() > 0.0f ? tr.turnSpeed * (0.9f * (1.0f - std::min(accel, 1.0f)) + 0.1f) : 0.0f;
    rotVel += (run ? tr.runTurnMultiplier : 1.0f) * r * dt * Sign(e);
    rotVel = std::clamp(rotVel, -tr.turnSpeed, tr.turnSpeed);

    QVCollisionResult* wall = mo && (mo->flags & MOVE_AgainstWall) ? mo->GetWallContact() : nullptr;
    if (wall) {
        QVVector3 n = wall->normal;
        // Adding the stored normal makes the ball turn away from both walls in a corner.
        if (normal.MagSquared() > 0.01f) n += normal;
        const float f = TZMath_GetSmallestAngle(TZMath_GetYaw(currentDir), TZMath_GetYaw(n));
        // An angle over a quarter turn means the ball is heading into the wall. The spin grows
        // with the excess: at 2.5708 radians the excess is 1, giving turnSpeed * bounceFactor.
        // This comes after the clamp above, so a bounce may exceed turnSpeed.
        if (std::fabs(f) > 1.5708f) {
            rotVel = tr.turnSpeed * tr.bounceFactor * (f - 1.5708f * Sign(f));
            normal = wall->normal;
        } else {
            normal = QVVector3::zero;
        }
    }
    // Rebuilding the heading from its yaw keeps it horizontal.
    currentDir = TZMath_GetDirection(TZMath_GetYaw(currentDir) + rotVel * dt);
    ResolveCollisions(1.0f);
}

bool BastionMekkanAbility::ResolveCollisions(float scale) {
    Actor* robot = pOwner;
    if (!robot) return false;
    Actor* driver = robot->GetMountDriver();
    // The driver is remembered so that hits made after he gets off are still credited to him.
    if (driver) previousRider = driver;
    const ActorTemplateReflect* t = robot->GetTemplateReflect();
    const float height = t ? t->collisionHeight : 80.0f, radius = t ? t->collisionRadius : 50.0f;
    // The test sphere moves ahead with the momentum: at 1.5 its centre is 90 units in front of the
    // ball.
    const QVVector3 centre =
        robot->GetPosition() + currentDir * (kReachPerMomentum * currentAccel) + QVVector3(0.0f, height, 0.0f);

    QVPhysicsActor* own = robot->pCollisionData ? robot->pCollisionData->PhysicsData : nullptr;
    QVCollisionResult results[kHits];
    for (QVCollisionResult& r : results) r.Init();
    int n;
    {
        // The robot's own body (and its collision item) stays out of the test.
        QVPhysicsActor_Info* info = own && QVPhysicsActor_IsEnabled(own) ? QVPhysicsActor_GetInfo(own) : nullptr;
        TZProp* ownProp = info ? info->pProp : nullptr;
        // The earlier state is kept so that an item that was already disabled is not switched on
        // afterwards.
        const bool wasOn = ownProp && ownProp->colInfo.bEnabled;
        if (wasOn) ownProp->colInfo.bEnabled = false;
        QVPhysicsBodyOff body(own);
        n = QVPhysics_SphereCollide(centre, radius, results, kHits, QVCM_Dynamic, 0, own, true, false, nullptr);
        if (wasOn) ownProp->colInfo.bEnabled = true;
    }

    Actor* rider = previousRider.IsValid() ? previousRider.pActor : nullptr;
    // The owner is the rider (none without one), not the robot.
    MsgDamage msg(DamageType_WorldCollision, robot, nullptr, nullptr);
    msg.pOwner = rider;
    msg.responseType = 3;
    msg.bDATDamage = (driver || rider) && t && t->eGameActorType == GAT_BastionMekkan;
    const float damage = Tumble(robot).damage;
    // With a damage of 10 and a momentum of 1.5, a scale of 1 deals 15, while a scale of 2 deals
    // 20 whatever the momentum.
    msg.SetDamageAmount(scale > 1.0f ? damage * scale : damage * currentAccel);

    bool hitAny = false;
    for (int i = 0; i < n; i++) {
        CollisionData* cd = CollisionData::Get(results[i]);
        TZProp* prop = cd ? cd->GetEntity() : nullptr;
        GameEntity* e = prop ? static_cast<GameEntity*>(prop) : nullptr;
        // One entity can show up in several contacts. Adding it to the filter right after its
        // message makes the later ones skip it, and the robot, its driver and the last rider are
        // never hit.
        if (!e || e == robot || e == driver || (rider && e == rider) || m_damageFilter.HasEntityBeenHit(e)) continue;
        msg.m_pContact = &results[i];
        e->Message(&msg);
        m_damageFilter.AddEntity(e);
        hitAny = true;
        if (e->IsActor()) {
            Actor* a = static_cast<Actor*>(e);
            if (!(a->gameEntityFlags & GEFLAG_GruntMekkan) && !Allied(robot, a)) bDismount = true;
        }
    }
    return hitAny;
}

void BastionMekkanAbility::Update() {
    m_damageFilter.Update();
    Actor* robot = pOwner;
    // When the charge ends or someone mounts, the trail is released and its handle cleared, so the
    // next charge begins a new one.
    if (!bSuperCharge || !robot || robot->GetMountDriver()) {
        ScorchTrailPool::FreeTrail(hScorchTrail);
        hScorchTrail.Clear();
        return;
    }
    ScorchTrail* trail = ScorchTrailPool::GetTrail(hScorchTrail);
    if (!trail) {
        hScorchTrail = ScorchTrailPool::AllocTrailHandle();
        // Allocation may yield no trail; the node is then left out and the sparks still appear.
        trail = ScorchTrailPool::GetTrail(hScorchTrail);
    }
    const QVVector3 pos = robot->GetPosition();
    if (trail)
        trail->AddNode(pos + QVVector3(0.0f, 10.0f, 0.0f), QVVector3::up, QVRand_Float(&gViewSeed, 60.0f, 300.0f),
                              2.5f);
    VISFXManager* fx = VISFXManager::Get();
    TrailParticleSystem* sparks = fx ? fx->pGenericSparks : nullptr;
    if (!sparks) return;
    for (int i = 0; i < 3; i++) {
        TrailParticle* p = sparks->CreateParticle();
        // No particle means the system has none to give, so the rest of this frame's three are
        // dropped.
        if (!p) break;
        p->pos = pos;
        p->colour = QVVector4(1.0f, QVRand_Float(&gViewSeed, 0.5f, 1.0f), 0.0f, 1.0f);
        QVVector3 v(QVRand_Float(&gViewSeed, -0.5f, 0.5f), QVRand_Float(&gViewSeed, -0.5f, 2.5f),
                    QVRand_Float(&gViewSeed, -0.5f, 0.5f));
        v.Normalise();
        p->vel = v * (375.0f * QVRand_Float(&gViewSeed, 0.0f, 1.0f));
        p->scale = QVRand_Float(&gViewSeed, 3.0f, 6.0f);
    }
}

void BastionMekkanAbility::Draw() {
    if (!bSuperCharge || !pChargingFlare || !pOwner || !pOwner->pLocalToWorld) return;
    // A ridden ball shows the sphere only after 15 shakes; a riderless one shows it as soon as it
    // is super-charged.
    if (pOwner->GetMountDriver() && iShakeCount < SHAKES_TO_CHARGE) return;
    QVModel_SetWorldMatrix(pChargingFlare, *pOwner->pLocalToWorld);
    QVModel_Draw(pChargingFlare, nullptr);
}

// The legged walk and run: the walk plays until a full stick runs; the run
// starts, moves the robot itself while its loop plays, and winds down.

namespace {
void RQPlay(Actor* a, QVAnim* anim, float blend) {
    if (!anim || !a->pAnimator || !a->pAnimator->pAnimScr) return;
    // The current sequencer is detached first, so that the animation set here is not left under
    // its control.
    a->pAnimator->pCurrentSequencer = nullptr;
    a->pAnimator->pAnimScr->SetAnim(anim, 1.0f, blend, 0, -1);
}
QVAnim* RQPlaying(Actor* a) {
    return a->pAnimator && a->pAnimator->pAnimScr ? a->pAnimator->pAnimScr->currAnim.pQVAnim : nullptr;
}
bool RQFinished(Actor* a) {
    return a->pAnimator && a->pAnimator->pAnimScr &&
           (a->pAnimator->pAnimScr->currAnim.flags & QVAnimScript_AnimInfo::AF_Finished);
}
float RQMagnitude(Actor* a) { return a->pBrain ? a->pBrain->GetMoveMagnitude() : 0.0f; }
void RQWeaponLookAt(Actor* a, bool on) {
    if (a->pWeaponLookAtAbility) WeaponLookAtAbility_SetEnabled(a->pWeaponLookAtAbility, on);
}
const ActorAnims* RQAnims(Actor* a) {
    ActorDescriptor* d = a->Descriptor();
    return d ? &d->anims : nullptr;
}
constexpr float kRunSpeed = 600.0f, kRunGravity = 1480.0f;
}  // namespace

void Actor::State_RQWalk_Enter() {
    RQWeaponLookAt(this, false);
    if (const ActorAnims* an = RQAnims(this)) RQPlay(this, an->pWalk, 0.1f);
}
void Actor::State_RQWalk_Update() {
    const float mag = RQMagnitude(this);
    // The run waits for the walk animation to finish, even with the stick fully pushed. Idle needs
    // no such wait.
    if (RQFinished(this) && mag > 0.95f) SetState(ACTORSTATE_RQRun);
    else if (mag <= 0.0f) SetState(ACTORSTATE_Idle);
}
void Actor::State_RQWalk_Exit() { RQWeaponLookAt(this, true); }

void Actor::State_RQRun_Enter() {
    if (const ActorAnims* an = RQAnims(this)) RQPlay(this, an->pRunStart, 0.1f);
    RQWeaponLookAt(this, false);
}
void Actor::State_RQRun_Exit() { RQWeaponLookAt(this, true); }
void Actor::State_RQRun_Update() {
    const ActorAnims* an = RQAnims(this);
    if (!an) return;
    const float mag = RQMagnitude(this);
    const float dt = gUpdateTimeDelta;
    // Start, loop and end are told apart by the animation that is playing; there is no separate
    // phase variable.
    QVAnim* cur = RQPlaying(this);
    if (cur && RQFinished(this)) {
        if (cur == an->pRunStart) {
            RQPlay(this, an->pRun, 0.0f);
            m_iMoveTypeOverride = 0;
        } else if (cur == an->pRunEnd) {
            SetState(mag <= 0.0f ? ACTORSTATE_Idle : ACTORSTATE_RQWalk);
            return;
        }
    }
    // Read again, since the step above may have just switched from the start to the loop.
    cur = RQPlaying(this);
    MovementObject* mo = pMovementObject;
    // Only the loop moves the robot. The test on dt also guards the division that derives the
    // velocity.
    if (cur && cur == an->pRun && mo && dt > 0.0f) {
        QVVector3 move;
        if (mo->flags & MOVE_OnFloor) {
            // At full stick and a frame of 1/60 second this is 600 / 60 = 10 units. The velocity
            // is stored so that the airborne branch can carry on from it.
            move = TZMath_GetDirection(fYaw) * (kRunSpeed * mag * dt);
            vVelocity = move / dt;
            vVelocity.y = 0.0f;
        } else {
            // Off the floor the stick has no effect: gravity builds up and the horizontal speed
            // loses its own value times dt in each frame.
            vVelocity.y -= kRunGravity * dt;
            vVelocity.x -= vVelocity.x * dt;
            vVelocity.z -= vVelocity.z * dt;
            move = vVelocity * dt;
        }
        mo->Move(move, false);
        if (TestStateFlags(0x40)) CheckLineAttachTransition(100.0f);
    }
    // The run starts above 0.95 and ends at 0.9, so a stick resting between the two does not flip
    // the states. The second test keeps the ending from restarting each frame; letting go during
    // the start cuts it short.
    if (mag <= 0.9f && cur != an->pRunEnd) {
        RQPlay(this, an->pRunEnd, 0.1f);
        m_iMoveTypeOverride = 2;
    }
}
