/*
 * Plays an actor's push animation, taken once from its descriptor at construction, and holds an
 * animation layer for as long as the power lives.
 */
#include "game/Animation/Animator.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Abilities/ActorAbilities.h"
#include "game/Entities/Actors/Records/ActorDescriptor.h"

ForcePushPower::ForcePushPower(Actor* owner) : m_pOwner(owner) { CreateAnimSet(); }

ForcePushPower::~ForcePushPower() {
    // The layer is destroyed through the owner's animator, so this step is skipped when the owner
    // or its animator is gone.
    if (m_pLayer && m_pOwner && m_pOwner->pAnimator) m_pOwner->pAnimator->DestroyLayer(m_pLayer);
    m_pLayer = nullptr;
}

void ForcePushPower::CreateAnimSet() {
    const ActorDescriptor* desc = m_pOwner ? m_pOwner->Descriptor() : nullptr;
    // A descriptor without push animations leaves this null, and ForcePush then does nothing.
    m_anims = desc && desc->m_pForcePushAbilityAnims ? desc->m_pForcePushAbilityAnims->pForcePush : nullptr;
    m_pLayer = m_pOwner ? m_pOwner->CreateAnimationLayer("ForcePush") : nullptr;
}

void ForcePushPower::ForcePush() { PlayAnimation(m_anims, m_bUpdatedLastFrame == 0); }

// The push plays on the main animation, never on the "ForcePush" layer.
void ForcePushPower::PlayAnimation(QVAnim* anim, bool) {
    if (!anim || !m_pOwner || !m_pOwner->pAnimator) return;
    m_pOwner->pAnimator->PlayAnim(anim, 0.1f, 1.0f, 1.0f, 0.0f);
}

// Callers may pass null for an actor without this power.
void ForcePushPower_Update(ForcePushPower* a) {
    if (a) a->Update();
}
void ForcePushPower_ForcePush(ForcePushPower* a) {
    if (a) a->ForcePush();
}
