// The actor's parts that the player records read and the actor module does
// not have yet (driving, abilities, input lock, attack states): they answer
// the least until it does, and then move to Entities/PlayerActor.cpp.
#include "game/GameUser/PlayerActor.h"

#include "qv/core/Debug.h"

bool PlayerActor_IsDATing(const Actor*) {
    PLACEHOLDER();
    return false;
}

bool PlayerActor_HasStrafe(const Actor*) {
    PLACEHOLDER();
    return false;
}

const void* PlayerActor_FindAttackState(const Actor*, const char*) {
    PLACEHOLDER();
    return nullptr;
}

const void* PlayerActor_CurrentAttackState(const Actor*) {
    PLACEHOLDER();
    return nullptr;
}

bool PlayerActor_IsAttacking(const Actor*) {
    PLACEHOLDER();
    return false;
}

