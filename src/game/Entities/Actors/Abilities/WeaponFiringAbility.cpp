/*
 * Runs a computer-controlled actor's ranged weapon as a chain of animations, where the animation
 * now playing serves as the state. StartWeaponFiring enters the chain at Start, Update moves it
 * along from the brain's fire input and the item's volley, ammunition and reload status, and
 * StopWeaponFiring ends it with End.
 */
#include "game/Animation/Animator.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Records/ActorDescriptor.h"
#include "game/Entities/Actors/Records/ActorTemplateReflect.h"
#include "game/Entities/Actors/Abilities/RangedAttackAbility.h"
#include "game/Entities/AttachedItems/AttachedItem.h"
#include "game/Entities/Brains/AIBrain.h"
#include "qv/core/QVUtil.h"
#include "qv/math/QVRand.h"

void WeaponFiringAbility::Update() {
    Actor* a = m_pOwner;
    AIBrain* brain = a ? a->pAIBrain : nullptr;
    if (!brain || !brain->GetTarget() || !a->pAttachments || a->activeItem == ItemLocation_None) return;
    AttachedItem* item = a->GetActiveItem();
    if (!item) return;
    const bool paused = item->IsVolleyPaused();
    const bool fire = brain->PeekPressed(GIA_FirePrimary);
    typedef RangedFireAnims A;
    const A anims(a);
    if (anims.Finished()) {
        if (anims.Plays(A::End)) {
            if (!item->IsReloading()) anims.Play(A::Start);
        } else if (anims.Plays(A::Start)) {
            if (fire) anims.Play(A::Fire);
        } else if (anims.Plays(A::Fire)) {
            // Emptiness is tested before the volley pause, so an empty weapon reloads even when it
            // is also paused.
            if (item->IsEmpty()) {
                item->Reload(false);
                anims.Play(A::End);
            } else if (paused) {
                anims.Play(A::Idle);
            }
        }
    }
    // Idle is left without waiting for its end. An Idle begun above in this same frame stays,
    // because paused was true there.
    if (anims.Plays(A::Idle) && !paused && fire) anims.Play(A::Fire);
}

void WeaponFiringAbility_Update(WeaponFiringAbility* a) {
    if (a) a->Update();
}

void ActorMountOrders::StartWeaponFiring() {
    Actor* a = static_cast<Actor*>(this);
    WeaponFiringAbility* firing = a->pWeaponFiringAbility;
    if (!firing) return;
    const ActorTemplateReflect* t = a->GetTemplateReflect();
    // Without a template the range collapses to 0.
    a->m_currentAnimSet = QVUtil_RandomInt(&QVUtil_gRandomSeed, 0, t ? t->attackCount : 0);
    RangedAttackAbility* ranged = a->pRangedAttackAbility;
    if (ranged) ranged->EnableUpperBody(true);
    const RangedFireAnims anims(a);
    anims.Play(RangedFireAnims::Start);
    firing->m_bActive = true;
}

void ActorMountOrders::StopWeaponFiring() {
    Actor* a = static_cast<Actor*>(this);
    WeaponFiringAbility* firing = a->pWeaponFiringAbility;
    // The active flag keeps a repeated stop from playing End again.
    if (!firing || !firing->m_bActive) return;
    if (a->pRangedAttackAbility) a->pRangedAttackAbility->EnableUpperBody(false);
    firing->m_bActive = false;
    const RangedFireAnims anims(a);
    anims.Play(RangedFireAnims::End);
}
