// Five short special attacks, each one animation long: the slam of a hero
// that jumped at a rolling robot, the force blast around a villain, the
// force throw of spawned props at the members of the target's team, a
// mount's stomp, and the gun volley of a completed special button combo.
#include <cmath>

#include "game/AI/TeamManager.h"
#include "game/Animation/Animator.h"
#include "game/Effects/VISFXManager.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Abilities/ActorAbilities.h"
#include "game/Entities/Actors/Records/ActorAttackData.h"
#include "game/Entities/Actors/Records/ActorDescriptor.h"
#include "game/Entities/Actors/Movement/ActorSplineJump.h"
#include "game/Entities/Actors/States/ActorStatesGround.h"
#include "game/Entities/Actors/Records/ActorTemplateReflect.h"
#include "game/Entities/AttachedItems/ProjectileWeapon.h"
#include "game/Entities/Brains/AIBrain.h"
#include "game/Entities/LevelProps/Destructable.h"
#include "game/Entities/Core/EntityQueries.h"
#include "game/Entities/Core/GameMessageQueries.h"
#include "game/Entities/LevelProps/PropSpawner.h"
#include "game/Entities/Core/World.h"
#include "game/QVPhysics/QVPhysics.h"
#include "game/UI/Hud/Reticle.h"
#include "qv/math/QVRand.h"

namespace {

// Animator event numbers, passed to GetEventState. The blast and the throw do their work in the
// updates where their event is on, so the animations have to carry these numbers.
constexpr int kForceBlastEvent = 36, kForceThrowEvent = 37;
constexpr float kStompRadius = 200.0f, kStompDamage = 20.0f;
// Sizes the contact array and is also the limit given to the query. The two must stay equal, or
// the query could write past the array.
constexpr int kStompContacts = 32;

// Only the first entry of the type's list is used. Null means no template, no list or an empty
// one, and callers must then supply their own defaults.
const ForceBlast* FirstForceBlast(const Actor* a) {
    const ActorTemplateReflect* t = a->GetTemplateReflect();
    return t && t->forcePowers.pForceBlast && t->forcePowers.iForceBlastCount > 0 ? &t->forcePowers.pForceBlast[0]
                                                                                 : nullptr;
}

const ForceThrow* FirstForceThrow(const Actor* a) {
    const ActorTemplateReflect* t = a->GetTemplateReflect();
    return t && t->forcePowers.pForceThrow && t->forcePowers.iForceThrowCount > 0 ? &t->forcePowers.pForceThrow[0]
                                                                                 : nullptr;
}

// An entity without a matrix counts as standing at the world origin, so a direction taken to it
// points there.
QVVector3 EntityPos(const GameEntity* e) { return e->pLocalToWorld ? e->pLocalToWorld->Translation3() : QVVector3::zero; }

// The prop a spawner put into play last, when it may still be thrown: it
// exists, is enabled in the working chunk and is not a destroyed destructible.
GameEntity* ThrowableLastSpawned(GameEntity* spawner) {
    // The cast also gives null for a null spawner, so callers need not test that first.
    PropSpawner* s = dynamic_cast<PropSpawner*>(spawner);
    if (!s || !s->m_hLastSpawned.IsValid()) return nullptr;
    GameEntity* prop = s->m_hLastSpawned.pEntity;
    if (!prop || !Entity_IsEnabledInWorkingChunk(prop)) return nullptr;
    const Destructable* d = dynamic_cast<const Destructable*>(prop);
    // A prop that is no Destructable leaves d null and passes. Only a destructible already marked
    // destroyed is turned down here.
    return d && d->bPropDestroyed ? nullptr : prop;
}

// The gun of a special combo's volley, when the active item is one.
ProjectileWeapon* VolleyWeapon(Actor* a) { return dynamic_cast<ProjectileWeapon*>(a->GetActiveItem()); }

}  // namespace

// Slam.

void Actor::State_SlamRQ_Enter() {
    ActorReportStep(this, "slams down onto the rolling robot");
    GroundPlay(this, GroundAnims(this).pSlamRQ, 1.0f, 0.1f);
    // Paired with TurnBladeOff in the exit, so the blade also goes off when the slam is cut short.
    TurnBladeOn();
}

void Actor::State_SlamRQ_Update() {
    // The robot is the one the spline jump aimed at. It is looked up again each update because its
    // handle can become invalid in the middle of the slam.
    ActorSplineJump* jump = pJumpAbility ? pJumpAbility->pSplineJump : nullptr;
    GameEntity* target = jump && jump->hTarget.IsValid() ? jump->hTarget.pEntity : nullptr;
    if (!target) {
        // Steering needs the robot: without it the slam plays out where it is.
        if (GroundAnimFinished(this)) SetState_IdleWalkRunJumpAttackFall();
        return;
    }
    // The message is both question and answer: it goes to this one target, not to the world, and
    // the point to steer for is read back from vTargetPos after the call.
    MsgFindMoveTarget msg{};
    msg.eType = MSG_FindMoveTarget;
    msg.pSender = this;
    msg.pIgnoreMe = nullptr;
    msg.vPos = GetPosition();
    msg.vDir = msg.vJoyDir = QVVector3(0.0f, -1.0f, 0.0f);
    msg.vNodePos = GetChestPos();
    msg.fJoyMag = 1.0f;
    msg.fArcAngle = -1.0f;
    msg.fMaxDist = 1000.0f;
    msg.iFlags = 0x200000;
    msg.bIgnoreJumpLockButton = false;
    msg.pBestTarget = nullptr;
    msg.fBestWeight = 10000000.0f;
    msg.iTargetType = msg.iTargetRefPointIndex = -1;
    msg.m_pSetup = nullptr;
    target->Message(&msg);
    // The animation sets the pace: the size of its vertical motion, sign dropped, becomes the
    // length of this update's step toward the target point. Without that motion the step is zero
    // and the body stays put.
    const float speed = pAnimator && pAnimator->pLVE ? fabsf(pAnimator->pLVE->y) : 0.0f;
    const QVVector3 step = QVMath_Normalize(msg.vTargetPos - GetPosition()) * speed;
    if (pMovementObject) pMovementObject->Move(step, false);
    // The step is a distance for one update, so dividing by the frame time gives a speed: a step
    // of 10 in 0.02 s is 500 a second. A zero frame time keeps the old velocity instead of
    // dividing by it.
    if (gUpdateTimeDelta > 0.0f) vVelocity = step * (1.0f / gUpdateTimeDelta);
    if (!GroundAnimFinished(this)) return;
    // Uses up a waiting jump press, so that the landing state does not find it and act on it.
    if (pBrain) pBrain->PopPressed(GIA_Jump);
    SetState(ACTORSTATE_JumpToActorLand, false, false);
}

void Actor::State_SlamRQ_Exit() { TurnBladeOff(false); }

// Force blast.

void Actor::State_ForceBlast_Enter() {
    const ForceBlast* r = FirstForceBlast(this);
    GroundPlay(this, r ? r->pForceBlast : nullptr, 1.0f, 0.1f);
}

void Actor::State_ForceBlast_Update() {
    // The end is tested first, so a blast event that comes up in the same update as the end of the
    // animation is not acted on.
    if (GroundAnimFinished(this)) {
        SetState_IdleWalkRunJumpAttackFall();
        return;
    }
    // The target is told of the attack in each update before the end, thus also ahead of the blast
    // itself.
    if (GameEntity* target = pBrain ? pBrain->GetTarget() : nullptr) {
        MsgAttackIntent intent(this, true);
        target->Message(&intent);
    }
    if (!pAnimator || !pAnimator->GetEventState(kForceBlastEvent)) return;
    const ForceBlast* r = FirstForceBlast(this);
    // A type without a blast record still deals damage: 20 within a radius of 500.
    const float radius = r ? r->radius : 500.0f, damage = r ? r->damage : 20.0f;
    MsgDamage msg(DamageType_ForcePower, this, nullptr, this);
    msg.bInvulnerabilityOverride = msg.bAlwaysTakeDamage = true;
    msg.iAttackFlags = AttackActionFlags_RotateToAttacker | AttackActionFlags_HeavyAttack;
    // The large blast holds for one blast only. The flag is read here and cleared below, so the
    // next blast has no flinch reaction unless the flag is set again.
    msg.eFlinchReaction = m_bLargeForceBlast ? FR_LargeBack : FR_None;
    msg.SetDamageAmount(damage);
    m_bLargeForceBlast = false;
    const QVVector3 pos = GetPosition();
    // The vector packs the sphere: the centre in x, y and z, the radius in w.
    if (World* world = World::Get()) world->BroadcastMessage(&msg, QVVector4(pos.x, pos.y, pos.z, radius), 0x100, this);
    if (VISFXManager* fx = VISFXManager::Get()) {
        EffectData data;
        data.mLTW.SetIdentity();
        data.mLTW.SetTranslation(pos);
        fx->DoEffect(fx->ResolveEffectID("ShockRing"), data);
    }
}

void Actor::State_ForceBlast_Exit() {}

// Force throw.

void Actor::State_ForceThrow_Enter() {
    const ForceThrow* r = FirstForceThrow(this);
    GroundPlay(this, r ? r->pForceThrow : nullptr, 1.0f, 0.1f);
}

void Actor::State_ForceThrow_Update() {
    if (GroundAnimFinished(this)) {
        SetState_IdleWalkRunJumpAttackFall();
        return;
    }
    // Only an AI brain supplies a target here. An actor without one plays the animation to its end
    // and throws nothing.
    GameEntity* target = pAIBrain ? pAIBrain->GetTarget() : nullptr;
    if (target) {
        QVVector3 to = EntityPos(target) - GetPosition();
        // Height is dropped so that the actor turns level toward a target above or below it.
        to.y = 0.0f;
        SetTargetYaw(QVMath_Normalize(to));
        MsgAttackIntent intent(this, true);
        target->Message(&intent);
    }
    if (!pAnimator || !pAnimator->GetEventState(kForceThrowEvent) || !target) return;
    if (!pForceThrowPower || !pForceThrowPower->m_hHandle.IsValid()) return;
    GameEntity* spawner = pForceThrowPower->m_hHandle.pEntity;
    const Team* team = target->pTeamData ? target->pTeamData->pTeam : nullptr;
    // A team without active members gives nobody to throw at.
    if (!spawner || !team || !team->pList || team->numActivteMembers <= 0) return;
    const ForceThrow* r = FirstForceThrow(this);
    const int items = r ? r->numItems : 2;
    int i = 0;
    // Members are taken in turn and start over when the items outnumber them: 5 items at 3 members
    // go to 0, 1, 2, 0, 1. The count was tested above zero earlier, which the remainder needs. The
    // index moves on even when no prop could be thrown, so that member is passed over.
    for (int n = 0; n < items; n++) {
        GameEntity* member = team->pList[i].pProp;
        i = (i + 1) % team->numActivteMembers;
        QVMessage on;
        on.eType = MSG_On;
        on.pSender = nullptr;
        // Switching the spawner on must come before the look at its last spawned prop, since that
        // prop is the one thrown.
        spawner->Message(&on);
        if (GameEntity* prop = ThrowableLastSpawned(spawner)) {
            MsgForceThrow thrown(this, member);
            prop->Message(&thrown);
        }
    }
}

void Actor::State_ForceThrow_Exit() {}

// Stomp.

void Actor::State_Stomp_Enter() {
    // The active item is off for the length of the stomp, and the exit switches it on again.
    if (AttachedItem* item = GetActiveItem()) item->Disable();
    GroundPlay(this, GroundAnims(this).pIdleTurnLeft, 1.0f, 0.1f);
}

void Actor::State_Stomp_Update() {
    // Damage falls once, when the animation has ended. The state change at the bottom keeps a
    // later update from dealing it again.
    if (!GroundAnimFinished(this)) return;
    const QVVector3 pos = GetPosition();
    QVCollisionResult contacts[kStompContacts];
    for (QVCollisionResult& c : contacts) c.Init();
    QVPhysicsActor* own = OwnPhysicsBody();
    const int n = QVPhysics_SphereCollide(QVVector4(pos.x, pos.y, pos.z, kStompRadius), contacts, kStompContacts, own,
                                          3, 0, nullptr);
    // The driver, not the mount, is named as the source of the damage.
    Actor* driver = GetMountDriver();
    // One line a stomp, naming the actor and how many hits it deals (one for
    // each touching body of another actor, so an actor of two bodies takes two).
    int hits = 0;
    for (int k = 0; k < n; k++) {
        if (!contacts[k].bCollide || !contacts[k].pInfo) continue;
        HandleTarget* h = HandleTarget::Of(contacts[k].pInfo->pProp);
        GameEntity* e = h ? h->HandleEntity() : nullptr;
        // The actor test must come before the static_cast below, which checks nothing itself.
        if (!e || !e->IsActor() || e == this) continue;
        Actor* hit = static_cast<Actor*>(e);
        // An actor without a state machine gets -1, matches neither death state and is still hit.
        const int state = hit->pSM ? hit->pSM->iState : -1;
        if (state == ACTORSTATE_Death || state == ACTORSTATE_Dead) continue;
        MsgDamage msg(DamageType_Mount, driver, &contacts[k], driver);
        msg.SetDamageAmount(kStompDamage);
        msg.eFlinchReaction = FR_None;
        // Points from the stomp's centre to the victim and keeps its length: an actor 100 units
        // away along x gets (100, 0, 0).
        msg.vDamageDirection = hit->GetPosition() - pos;
        hit->Message(&msg);
        hits++;
    }
    OSReport("Actor: %s %d stomps: %d hits on the actors round it\n", QVProp_TypeName(this), uniqueID, hits);
    SetState(ACTORSTATE_Idle, false, false);
}

void Actor::State_Stomp_Exit() {
    if (AttachedItem* item = GetActiveItem()) item->Enable();
}

// Special combo. The volley's values go on the firing gun itself: its type's
// record is shared by every gun of the type.

void Actor::State_SpecialCombo_Enter() {
    const char* name = comboManager.GetCurrentComboAnim();
    GroundPlay(this, name && pAnimator ? pAnimator->FindAnim(name) : nullptr, 1.0f, 0.1f);
    if (ProjectileWeapon* gun = VolleyWeapon(this)) {
        gun->m_fireMode |= ProjectileWeapon::kFireModeOverrideRate;
        gun->m_bOwnVolley = true;
        gun->m_ownVolley = {0, 50.0f, 0.3f};
    }
    // The reticle stays locked for the whole combo, and the exit releases it.
    if (m_reticle) m_reticle->m_isLocked = true;
}

void Actor::State_SpecialCombo_Update() {
    if (GroundAnimFinished(this)) {
        SetState(ACTORSTATE_Idle, false, false);
        return;
    }
    AttachedItem* item = GetActiveItem();
    if (!item || !pAnimator || !pAnimator->GetEventState("combo_fire")) return;
    const QVVector3 up(0.0f, 1.0f, 0.0f);
    QVVector3 dir = item->GetAttachmentFacing();
    GameEntity* target = pBrain ? pBrain->GetTarget() : nullptr;
    // A sideways axis at right angles to the aim and to up. It is shorter than 1 when the gun
    // points up or down, which narrows the sideways scatter there.
    const QVVector3 side = dir.Cross(up);
    // Offsets are fractions of the aim's length: with a level unit aim, 0.175 turns the shot about
    // 10 degrees to either side and 0.0875 about 5 degrees up or down.
    const float across = QVRand_Float(&gViewSeed, -0.175f, 0.175f);
    const float lift = QVRand_Float(&gViewSeed, -0.0875f, 0.0875f);
    // Normalising leaves the scatter to change only the direction, not the length of the vector
    // given to Fire.
    dir = QVMath_Normalize(dir + side * across + up * lift);
    item->Fire(dir, target, nullptr, true);
}

void Actor::State_SpecialCombo_Exit() {
    // Reset comes before the volley values are written, so it cannot overwrite them.
    if (AttachedItem* item = GetActiveItem()) item->Reset();
    if (ProjectileWeapon* gun = VolleyWeapon(this)) {
        gun->m_ownVolley.volleySize = 3;
        gun->m_ownVolley.volleyTime = 0.3f;
    }
    if (m_reticle) m_reticle->m_isLocked = false;
    // Clears the finished combo on every way out of the state, also when something else ends it
    // before the animation is over.
    comboManager.isComboActivated = false;
    comboManager.Reset();
}
