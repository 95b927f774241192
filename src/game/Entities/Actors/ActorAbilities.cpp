/*
 * Builds the ability objects an actor carries and holds their behaviour. Most constructors come
 * from one macro that stores the owning actor. SlideAttackAbility works in two steps: its
 * constructor asks the owner for a mount set-up name and looks it up, and AttachActor later runs
 * that set-up on the rider. SlideAbility::Init records the target, the two end points and the
 * speed of a slide.
 */
#include "game/Entities/Actors/ActorAbilities.h"

#include "game/Entities/Actors/Actor.h"
#include "game/Messages/GameMessages.h"
#include "qv/core/Debug.h"

#define ACTOR_ABILITY_CTOR_BODY(C) \
    C::C(Actor* actor) {           \
        PLACEHOLDER();             \
        m_pActor = actor;          \
    }
// This list expands to one constructor per class. The classes after it are added by hand, so a
// class named in both places would have its constructor defined twice.
ACTOR_ABILITY_CTOR_CLASSES(ACTOR_ABILITY_CTOR_BODY)
ACTOR_ABILITY_CTOR_BODY(VehicleAbility)
ACTOR_ABILITY_CTOR_BODY(SpawnAbility)
ACTOR_ABILITY_CTOR_BODY(TrispindleMekkanAbility)
ACTOR_ABILITY_CTOR_BODY(EarthQuakeAbility)
ACTOR_ABILITY_CTOR_BODY(SabotageMekkanAbility)
#undef ACTOR_ABILITY_CTOR_BODY

SlideAttackAbility::SlideAttackAbility(Actor* a_pOwner) {
    m_pOwner = a_pOwner;
    m_hRider = nullptr;
    // The owner's slide-target Property answers with the set-up's name.
    MsgString ask(MSG_GetSlideTargetCallbackName, nullptr);
    if (m_pOwner) m_pOwner->Message(&ask);
    // An owner that leaves the answer null gives no set-up.
    pSetup = ask.pStr ? Actor::FindMountEntry(ask.pStr) : nullptr;
}
void SlideAttackAbility::AttachActor(Actor* a_pActor, int) {
    // Stored before the checks, so null clears the rider and a missing set-up still records one.
    m_hRider = a_pActor;
    if (!pSetup || !a_pActor) return;
    // The set-up starts from the owner's world position, or the origin without a transform.
    QVVector3 pos = m_pOwner && m_pOwner->pLocalToWorld ? m_pOwner->pLocalToWorld->Translation3() : QVVector3::zero;
    MountSetup_Run(pSetup, a_pActor, m_pOwner, &pos, 0, 0);
}
void SpawnAbility::Spawn(unsigned int) { PLACEHOLDER(); }

void SlideAbility::Init(const GameEntityHandle& h, const QVVector3& vOrig, const QVVector3& vEnd, float fSpeed) {
    hSlideTarget = h;
    vOrigSlidePos = vOrig;
    vSlideEnd = vEnd;
    fSlideSpeed = fSpeed;
}

void SpawnAbility_Resolve(SpawnAbility*) { PLACEHOLDER(); }

void BastionMekkanAbility::Draw() { PLACEHOLDER(); }
void BastionMekkanAbility::Update() { PLACEHOLDER(); }
bool BastionMekkanAbility::ResolveCollisions(float) {
    PLACEHOLDER();
    return false;
}

BastionMekkanAbility::BastionMekkanAbility(Actor* actor, float timeBetweenHits) {
    PLACEHOLDER();
    m_pActor = actor;
    m_fTimeBetweenHits = timeBetweenHits;
}
void TurretAbility::Setup(Actor* actor, TurretData* data) {
    PLACEHOLDER();
    m_pActor = actor;
    m_pData = data;
}

void SabotageMekkanAbility_Update(SabotageMekkanAbility*) { PLACEHOLDER(); }
void TrispindleMekkanAbility_Update(TrispindleMekkanAbility*) { PLACEHOLDER(); }
void TurretAbility::Update() { PLACEHOLDER(); }
void TurretAbility::FireWeapon() { PLACEHOLDER(); }
void TurretAbility::RotateInstantly(float) { PLACEHOLDER(); }
void TrispindleMekkanAbility::IdleFireUpdate() { PLACEHOLDER(); }
void EarthQuakeAbility::Update() { PLACEHOLDER(); }
void SabotageMekkanAbility::ActorStateAttackEnter() { PLACEHOLDER(); }
void SabotageMekkanAbility::ActorStateAttackUpdate() { PLACEHOLDER(); }
void SabotageMekkanAbility::ActorStateAttackExit() { PLACEHOLDER(); }
