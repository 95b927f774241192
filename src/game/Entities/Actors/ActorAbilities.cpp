#include "game/Entities/Actors/ActorAbilities.h"

#include "qv/core/Debug.h"

#define ACTOR_ABILITY_CTOR_BODY(C) \
    C::C(Actor* actor) {           \
        PLACEHOLDER();             \
        m_pActor = actor;          \
    }
ACTOR_ABILITY_CTOR_CLASSES(ACTOR_ABILITY_CTOR_BODY)
#undef ACTOR_ABILITY_CTOR_BODY

void AutoBlockAbility_Deinit(AutoBlockAbility*) { PLACEHOLDER(); }
void SpawnAbility_Resolve(SpawnAbility*) { PLACEHOLDER(); }
void MountableAbility_RemoveAllRiders(MountableAbility*) { PLACEHOLDER(); }

RangedAttackAbility::RangedAttackAbility(Actor* actor, bool a_bUseUpperBodyFire) {
    PLACEHOLDER();
    m_pActor = actor;
    m_bUseUpperBodyFire = a_bUseUpperBodyFire;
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
HeadLookAtAbility::HeadLookAtAbility(Actor* actor) {
    PLACEHOLDER();
    m_pActor = actor;
}
void HeadLookAtAbility::Init(Actor* actor, HeadLookAtData* data) {
    PLACEHOLDER();
    m_pActor = actor;
    m_pData = data;
}
