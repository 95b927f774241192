// Two short states that follow from combat: a robot dazed with stars over
// its head, and a gun carrier reloading (its weapons refill on the way out,
// so an interrupted reload still refills them); and two small questions of
// the actor.
#include "game/Animation/Animator.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Abilities/ActorAbilities.h"
#include "game/Entities/Actors/Records/ActorDescriptor.h"
#include "game/Entities/Actors/States/ActorStatesGround.h"
#include "game/Entities/Actors/Records/ActorTemplateReflect.h"
#include "game/Entities/AttachedItems/AttachmentManager.h"
#include "game/Messages/GameMessages.h"
#include "game/Properties/Property.h"
#include "qv/math/QVRand.h"
#include "qv/render/QVAnimScript.h"

namespace {

// Switches the actor's "StunStars" property, when it has one.
void StunStars(Actor* a, int msgType) {
    Property* p = a->FindProperty("StunStars");
    if (!p) return;
    QVMessage msg;
    msg.eType = msgType;
    msg.pSender = nullptr;
    p->Message(&msg);
}

QVAnim* ReloadAnim(const Actor* a) {
    const ActorDescriptor* d = a->Descriptor();
    return d && d->pStrafeIdleAnims ? d->pStrafeIdleAnims[0].pReload : nullptr;
}

}  // namespace

// The wall states: flag 0x100 (on a wall) or the wall-mount flag of the upper word.
bool Actor::IsOnAWall() const { return pSM && pSM->iState >= 0 && TestStateFlagsAny(ASF_OnWall | ASF_WallMount); }

// The sword hero's class answers true.
bool Actor::IsVardan() const { return false; }

// Stunned.

void Actor::State_Stunned_Enter() {
    m_hEntityStunnedBy = m_hLastActorToDamageThisActor.IsValid() ? m_hLastActorToDamageThisActor.pActor : nullptr;
    m_fStunAnimationSpeed = 1.0f + QVRand_Float(&gViewSeed, 0.0f, 0.4f);
    GroundPlay(this, GroundAnims(this).pStunned, m_fStunAnimationSpeed, 0.1f);
    const ActorTemplateReflect* t = GetTemplateReflect();
    m_fStunTime = t ? t->fStunnedTime : 5.0f;
    if (pWeaponLookAtAbility) WeaponLookAtAbility_SetEnabled(pWeaponLookAtAbility, false);
    if (pHeadLookAtAbility) {
        pHeadLookAtAbility->m_UserDisabled = true;
        pHeadLookAtAbility->m_tweenTime = pHeadLookAtAbility->m_currentTweenTime = 0.1f;
    }
    actorFX.bStunFXEnabled = true;
    StunStars(this, MSG_On);
}

void Actor::State_Stunned_Exit() {
    if (pWeaponLookAtAbility) WeaponLookAtAbility_SetEnabled(pWeaponLookAtAbility, true);
    if (pHeadLookAtAbility) pHeadLookAtAbility->m_UserDisabled = false;
    actorFX.bStunFXEnabled = false;
    StunStars(this, MSG_Off);
}

void Actor::State_Stunned_Update() {
    QVAnim* stunned = GroundAnims(this).pStunned;
    if (stunned && GroundAnimFinished(this) && pAnimator && pAnimator->pAnimScr) {
        pAnimator->pCurrentSequencer = nullptr;
        pAnimator->pAnimScr->SetAnim(stunned, m_fStunAnimationSpeed, 0.1f, ANIMSCRIPT_RESTART, -1);
    }
    if (pSM->fTimeInState <= m_fStunTime) return;
    SetState(SliceSystem_AnyPieceSlicedOff() ? ACTORSTATE_Sliced : ACTORSTATE_Idle);
}

// Reload.

void Actor::State_Reload_Enter() {
    if (HasAbility(AA_Strafe)) GroundPlay(this, ReloadAnim(this), 1.0f, 0.1f);
}

void Actor::State_Reload_Exit() {
    Reload(activeItem, false);
    if (!pAttachments || activeItem < 0 || activeItem >= AttachmentManager::kSlots) return;
    // The ring of weapons linked to the active one (bounded by the slots).
    ItemLocation loc = pAttachments->GetLinkedItem(activeItem);
    for (int n = 0; n < AttachmentManager::kSlots; n++) {
        if (loc < 0 || loc >= AttachmentManager::kSlots || loc == activeItem || !pAttachments->m_slot[loc].pItem) break;
        Reload(loc, false);
        loc = pAttachments->GetLinkedItem(loc);
    }
}

void Actor::State_Reload_Update() {
    requestedState = -1;
    if (!HasAbility(AA_Strafe) || GroundAnimDone(this, ReloadAnim(this))) SetState(ACTORSTATE_Idle);
}
