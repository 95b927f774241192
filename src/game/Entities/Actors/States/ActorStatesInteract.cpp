// Using an interact prop: the actor stands at the prop's interaction point
// facing it and plays the prop type's start, hold and end animations (or its
// own console-hack sequence), hurts the prop on the animation's "Damage"
// event, and triggers the prop when it leaves.
#include "game/Animation/Animator.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Records/ActorDescriptor.h"
#include "game/Entities/Actors/States/ActorStatesGround.h"
#include "game/Entities/Actors/Targets/ActorTargetting.h"
#include "game/Entities/Actors/Movement/MovementObject.h"
#include "game/Entities/AttachedItems/AttachedItem.h"
#include "game/Entities/AttachedItems/AttachmentManager.h"
#include "game/Entities/Core/GameMessageQueries.h"
#include "game/Entities/LevelProps/InteractProp.h"
#include "gameplay/TZMath.h"

namespace {

constexpr int kDamageEvent = 27;
constexpr float kInteractDamage = 500.0f;
// An attached item's damage response while its holder interacts.
constexpr unsigned int kInteractingResponse = 2;

// The interact record's locked target while it still exists.
GameEntity* InteractTarget(Actor* a) {
    if (!a->pTargetting) return nullptr;
    const GameEntityHandle& h = a->pTargetting->targetDataInteract.hLockedTarget;
    return h.IsValid() ? h.pEntity : nullptr;
}

void SetItemsResponse(Actor* a, unsigned int response) {
    if (!a->pAttachments) return;
    for (AttachmentManager::SlotData& s : a->pAttachments->m_slot)
        if (s.pItem) s.pItem->m_responseType = response;
}

// Plays the named animation when the animator knows it.
void PlayNamed(Actor* a, const char* name) {
    if (name && a->pAnimator) GroundPlay(a, a->pAnimator->FindAnim(name), 1.0f, 0.1f);
}

// The prop type's animation sequence, when it names a start animation.
const InteractPropTemplateReflect* PropSequence(InteractProp* prop) {
    const InteractPropTemplateReflect* t = prop ? prop->GetInteractTemplate() : nullptr;
    return t && t->StartActorAnimationName ? t : nullptr;
}

}  // namespace

void Actor::State_Interact_Enter() {
    if (pTargetting) pTargetting->lockMask |= TTM_Interact;
    iCurrentInteractAnimation = 0;
    if (vInteractPos.MagSquared() <= 0.1f) vInteractPos = GetPosition();
    GameEntity* target = InteractTarget(this);
    if (target && target->pLocalToWorld) {
        Matrix m = Matrix::identity;
        TZMath_BuildMatrixFromFwd(&m, target->pLocalToWorld->Translation3() - vInteractPos);
        m.SetTranslation(vInteractPos);
        if (pMovementObject) pMovementObject->Teleport(vInteractPos, 0x1ff);
        TeleportTransform(m, false);
        SetYaw(-m.row[2]);
    }
    SetItemsResponse(this, kInteractingResponse);
    m_pInteractProp = dynamic_cast<InteractProp*>(target);
    InteractProp* prop = m_pInteractProp;
    QVAnim* start = GroundAnims(this).pHackConsoleStart;
    if (!prop || (!prop->bPropDestroyed && start && !PropSequence(prop)))
        GroundPlay(this, start, 1.0f, 0.1f);
    else if (const InteractPropTemplateReflect* t = PropSequence(prop))
        PlayNamed(this, t->StartActorAnimationName);
}

void Actor::State_Interact_Update() {
    GameEntity* target = InteractTarget(this);
    if (target && pAnimator && pAnimator->GetEventState(kDamageEvent)) {
        MsgDamage hurt(0, nullptr, nullptr, nullptr);
        hurt.fExplosionForce = -1.0f;
        hurt.iMekkanType = -1;
        hurt.SetDamageAmount(kInteractDamage);
        pTargetting->targetDataInteract.hLockedTarget.Message(&hurt);
    }
    // Refreshed before it is read: a target that vanished leaves no prop
    // behind, and counts as one without a console hack.
    m_pInteractProp = dynamic_cast<InteractProp*>(InteractTarget(this));
    InteractProp* prop = m_pInteractProp;
    if (prop && prop->m_pConsoleHack) return;  // the console hack drives the interaction
    if (!GroundAnimFinished(this)) return;
    const int index = ++iCurrentInteractAnimation;
    if (const InteractPropTemplateReflect* t = PropSequence(prop)) {
        if (index == 2 && !prop->InteractTimeCompleted()) iCurrentInteractAnimation = 1;
        switch (iCurrentInteractAnimation) {
            case 1: PlayNamed(this, t->HoldActorAnimationName); break;
            case 2: PlayNamed(this, t->EndActorAnimationName); break;
            default: SetState(ACTORSTATE_Idle, false, false); break;
        }
        return;
    }
    const ActorAnims& anims = GroundAnims(this);
    switch (index) {
        case 1: GroundPlay(this, anims.pHackConsoleCrouch, 1.0f, 0.1f); break;
        case 2: GroundPlay(this, anims.pHackConsoleKneel, 1.0f, 0.1f); break;
        case 3: GroundPlay(this, anims.pHackConsoleEnd, 1.0f, 0.1f); break;
        default: SetState(ACTORSTATE_Idle, false, false); break;
    }
}

void Actor::State_Interact_Exit() {
    if (iCurrentInteractAnimation == 2) GroundPlay(this, GroundAnims(this).pHackConsoleEnd, 1.0f, 0.1f);
    if (InteractTarget(this)) {
        QVMessage trigger{MSG_Trigger, nullptr};
        pTargetting->targetDataInteract.hLockedTarget.Message(&trigger);
    }
    if (pTargetting) pTargetting->lockMask &= ~(unsigned int)TTM_Interact;
    SetItemsResponse(this, 0);
}
