// The actor's parts that the player records read and the actor module does
// not have yet (driving): they answer the least until it does, and then move
// to Entities/PlayerActor.cpp.
#include "game/GameUser/PlayerActor.h"

#include "qv/core/Debug.h"

bool PlayerActor_IsDATing(const Actor*) {
    PLACEHOLDER();
    return false;
}
