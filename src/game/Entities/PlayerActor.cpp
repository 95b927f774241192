// The entity module's answers to the player records (game/GameUser/PlayerActor.h).
#include "game/GameUser/PlayerActor.h"

#include "game/Brains/PlayerBrain.h"
#include "game/Entities/Actors/Actor.h"
#include "game/Entities/Actors/ActorDescriptor.h"
#include "qv/core/Debug.h"

GameEntity* PlayerActor_Entity(Actor* actor) { return actor; }

Actor* PlayerActor_FromEntity(GameEntity* entity) {
    // static_cast does no check at run time, so IsActor has to confirm the type first.
    return entity && entity->IsActor() ? static_cast<Actor*>(entity) : nullptr;
}

// Tests for an active brain that is not the AI brain, rather than for the player brain itself;
// PlayerActor_ActiveInput makes the stricter comparison.
bool PlayerActor_IsPlayerBrainActive(const Actor* actor) {
    if (!actor) return false;
    void* active = actor->GetActiveBrain();
    return active && active != actor->GetAIBrain();
}

const char* PlayerActor_TemplateName(const Actor* actor) {
    const GameEntityTemplateReflect* t = actor ? actor->Template() : nullptr;
    return t ? t->pName : nullptr;
}

PlayerInfo* PlayerActor_PlayerInfo(const Actor* actor) { return actor ? actor->pPlayerInfo : nullptr; }

// Returns true only when the lock really changed. A repeated request stops before LockControls, so
// it does not drop input a second time.
bool PlayerActor_LockInput(Actor* actor, bool lock) {
    PlayerBrain* brain = actor ? actor->pPlayerBrain : nullptr;
    if (!brain || brain->m_bLockInput == lock) return false;
    brain->LockControls(lock);  // locking drops the input held so far
    return true;
}

bool PlayerActor_HasStrafe(const Actor* actor) { return actor && actor->HasAbility(AA_Strafe, false); }

const void* PlayerActor_FindAttackState(const Actor* actor, const char* name) {
    // Null covers three cases alike: no actor, no descriptor, or no state found under that name.
    ActorDescriptor* d = actor ? actor->Descriptor() : nullptr;
    return d ? d->AttackSystem_FindState(name) : nullptr;
}

const void* PlayerActor_CurrentAttackState(const Actor* actor) { return actor ? actor->pCurrentAttackState : nullptr; }

bool PlayerActor_IsAttacking(const Actor* actor) {
    return actor && actor->pSM && actor->pSM->iState == ACTORSTATE_Attack;
}

bool PlayerActor_IsComboActive(const Actor* actor) { return actor && actor->comboManager.isComboActivated(); }

bool PlayerActor_RidesMount(const Actor* actor) { return actor && actor->GetMount(); }

GameInput* PlayerActor_ActiveInput(const Actor* actor) {
    // The input is handed out only while the player brain is the active one. The cast compares the
    // brain's IBrain part, whose address may differ from that of the whole object.
    if (!actor || !actor->pPlayerBrain || actor->GetActiveBrain() != static_cast<IBrain*>(actor->pPlayerBrain))
        return nullptr;
    return actor->pPlayerBrain->pInput;
}
