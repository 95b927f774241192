/*
 * Starts single jobs on a brain's actor and watches them to their end. Activate puts the actor to
 * work, and Process then compares the actor's state or state flags with the job and reports
 * Finished once they no longer match; the wait counts its own time instead. Parameters must be set
 * before Activate, which reads them. A missing actor ends the emote, interaction, weapon and alert
 * actions at their next active Process.
 */
#include "game/Entities/Brains/AISimpleActions.h"

#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Brains/AIBrain.h"
#include "qv/core/QVString.h"

namespace {
// The state flags of the emote states and of the interaction states.
constexpr unsigned long long kEmoteStateFlag = 0x800;

constexpr unsigned long long kInteractStateFlag = 1ull << 30;

bool Emoting(Actor* actor) { return actor->TestStateFlagsAny(kEmoteStateFlag); }

// Gives -1 without an actor or state machine, which equals no real state, so the comparisons in
// Process then read as "job over".
int CurrentState(const Actor* actor) { return actor && actor->pSM ? actor->pSM->iState : -1; }
}  // namespace

bool AIAction_Wait::Activate(bool bMakeCurrent) {
    AIAction::Activate(bMakeCurrent);
    m_pOwner->fMoveMagnitude = 0.0f;
    m_pOwner->AttackSystem_AbortAttack();
    return true;
}
AIAction::Status AIAction_Wait::Process() {
    if (m_status == Finished) return m_status;
    // Tested before the subtraction, or the endless wait would count as expired at once. A wait of
    // 0.05 s at 0.03 s a frame leaves 0.02, then falls below zero and ends.
    if (m_fWaitTime == -1.0f) return m_status;
    m_fWaitTime -= gUpdateTimeDelta;
    if (m_fWaitTime <= 0.0f) {
        m_fWaitTime = 0.0f;
        m_status = Finished;
    }
    return m_status;
}

bool AIAction_Emote::Reset() {
    m_status = Inactive;
    m_pEmoteAnimName = nullptr;
    m_hTarget = nullptr;
    m_fDuration = 0.0f;
    return true;
}
void AIAction_Emote::SetParameters(const char* anim, GameEntity* target, float duration) {
    m_pEmoteAnimName = anim;
    m_hTarget = target;
    m_fDuration = duration;
    m_pOwner->SetTarget(target);
}
bool AIAction_Emote::Activate(bool bMakeCurrent) {
    AIAction::Activate(bMakeCurrent);
    // The target may have gone since SetParameters, so the handle is checked again and the emote
    // then plays without one.
    Emote(m_pEmoteAnimName, m_hTarget.IsValid() ? m_hTarget.pEntity : nullptr, m_fDuration);
    return true;
}
AIAction::Status AIAction_Emote::Process() {
    Actor* actor = OwnerActor();
    if (!actor || !Emoting(actor)) m_status = Finished;
    return m_status;
}
void AIAction_Emote::Deactivate() {
    m_status = Finished;
    Actor* actor = OwnerActor();
    // A boss is left in whatever state it is in.
    if (actor && !actor->IsBoss()) actor->SetState(ACTORSTATE_Idle);
}

bool AIAction_Interact::Reset() {
    m_status = Inactive;
    m_pTarget = nullptr;
    return true;
}
bool AIAction_Interact::Activate(bool bMakeCurrent) {
    AIAction::Activate(bMakeCurrent);
    m_pOwner->fMoveMagnitude = 0.0f;
    if (Actor* actor = OwnerActor()) actor->AIInteract(m_pTarget);
    return true;
}
AIAction::Status AIAction_Interact::Process() {
    Actor* actor = OwnerActor();
    if (!actor || !actor->TestStateFlagsAny(kInteractStateFlag)) m_status = Finished;
    return m_status;
}

bool AIAction_UseWeapon::Reset() {
    m_status = Inactive;
    m_weaponID = ItemType_None;
    m_pTarget = nullptr;
    return true;
}
void AIAction_UseWeapon::SetParameters(const char* weapon, GameEntity* target) {
    static const struct {
        const char* name;
        ItemType type;
    } kWeapons[] = {{"rocket", ItemType_Rocket},
                    {"minigun", ItemType_MiniGun},
                    {"grenade", ItemType_Grenade},
                    {"lightning", ItemType_Lightning}};
    // A null name matches no entry, so it leaves m_weaponID alone too.
    for (const auto& w : kWeapons)
        if (weapon && QVString_CaseCompare(weapon, w.name) == 0) m_weaponID = w.type;
    m_pTarget = target;
    m_pOwner->SetTarget(target);
}
bool AIAction_UseWeapon::Activate(bool bMakeCurrent) {
    AIAction::Activate(bMakeCurrent);
    m_pOwner->fMoveMagnitude = 0.0f;
    if (Actor* actor = OwnerActor()) actor->SetSecondaryWeapon(m_pOwner->SelectRangedWeapon(m_weaponID));
    m_pOwner->RequestState(ACTORSTATE_FireSecondary);
    return true;
}
AIAction::Status AIAction_UseWeapon::Process() {
    Actor* actor = OwnerActor();
    // The request may still be pending while the old state runs; without the second test the
    // action would end before the first shot.
    if (!actor || (CurrentState(actor) != ACTORSTATE_FireSecondary && actor->requestedState != ACTORSTATE_FireSecondary))
        m_status = Finished;
    return m_status;
}

bool AIAction_Alert::Activate(bool bMakeCurrent) {
    AIAction::Activate(bMakeCurrent);
    Actor* actor = OwnerActor();
    // A rider answers with its mount's abilities.
    if (!actor || !actor->HasAbility2(AA2_Alert)) {
        // The failure is told through m_status, not the return value, and Process must not
        // overwrite it with Finished.
        m_status = Failed;
        return true;
    }
    m_pOwner->RequestState(-1);
    actor->SetState(ACTORSTATE_Alert);
    return true;
}
AIAction::Status AIAction_Alert::Process() {
    if (m_status != Active) return m_status;  // failed at its start
    if (CurrentState(OwnerActor()) != ACTORSTATE_Alert) m_status = Finished;
    return m_status;
}
void AIAction_Alert::Deactivate() {
    m_status = Finished;
    m_pOwner->RequestState(-1);
}
