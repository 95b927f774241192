// What the player records ask of an actor, answered by the actor module when
// it is there; the parts the actor does not have yet (driving) answer the
// least until it does.
#include "game/GameUser/PlayerActor.h"

#include "qv/core/Debug.h"

// Current() is asked on each call and its result is not kept, so the answer follows whichever
// queries object is in place at that moment. Null means either that there is none or that it found
// no entity.
GameEntity* PlayerActor_Entity(Actor* actor) {
    PlayerActorQueries* q = PlayerActorQueries::Current();
    return q ? q->Entity(actor) : nullptr;
}

Actor* PlayerActor_FromEntity(GameEntity* entity) {
    PlayerActorQueries* q = PlayerActorQueries::Current();
    return q ? q->FromEntity(entity) : nullptr;
}

// False is also the answer without a queries object, so it does not prove that the AI brain is in
// charge.
bool PlayerActor_IsPlayerBrainActive(const Actor* actor) {
    PlayerActorQueries* q = PlayerActorQueries::Current();
    return q ? q->IsPlayerBrainActive(actor) : false;
}

// The name can be null, so test it before comparing it.
const char* PlayerActor_TemplateName(const Actor* actor) {
    PlayerActorQueries* q = PlayerActorQueries::Current();
    return q ? q->TemplateName(actor) : nullptr;
}

PlayerInfo* PlayerActor_PlayerInfo(const Actor* actor) {
    PlayerActorQueries* q = PlayerActorQueries::Current();
    return q ? q->PlayerInfoOf(actor) : nullptr;
}

bool PlayerActor_HasStrafe(const Actor* actor) {
    PlayerActorQueries* q = PlayerActorQueries::Current();
    return q ? q->HasStrafe(actor) : false;
}

// With no queries object nothing is locked and the result is false, the same as for a request that
// changed nothing.
bool PlayerActor_LockInput(Actor* actor, bool lock) {
    PlayerActorQueries* q = PlayerActorQueries::Current();
    return q ? q->LockInput(actor, lock) : false;
}

// The state comes back as an untyped pointer: callers here can test it for null or compare it, but
// not look inside.
const void* PlayerActor_FindAttackState(const Actor* actor, const char* name) {
    PlayerActorQueries* q = PlayerActorQueries::Current();
    return q ? q->FindAttackState(actor, name) : nullptr;
}

const void* PlayerActor_CurrentAttackState(const Actor* actor) {
    PlayerActorQueries* q = PlayerActorQueries::Current();
    return q ? q->CurrentAttackState(actor) : nullptr;
}

bool PlayerActor_IsAttacking(const Actor* actor) {
    PlayerActorQueries* q = PlayerActorQueries::Current();
    return q ? q->IsAttacking(actor) : false;
}

bool PlayerActor_IsComboActive(const Actor* actor) {
    PlayerActorQueries* q = PlayerActorQueries::Current();
    return q ? q->IsComboActive(actor) : false;
}

bool PlayerActor_RidesMount(const Actor* actor) {
    PlayerActorQueries* q = PlayerActorQueries::Current();
    return q ? q->RidesMount(actor) : false;
}

// Null has to be handled by the caller, as an actor without an active player brain has no input
// either.
GameInput* PlayerActor_ActiveInput(const Actor* actor) {
    PlayerActorQueries* q = PlayerActorQueries::Current();
    return q ? q->ActiveInput(actor) : nullptr;
}

bool PlayerActor_IsDATing(const Actor*) {
    PLACEHOLDER();
    return false;
}
