// The player brain's questions the actor cannot answer yet
// (game/Brains/PlayerBrainActor.h).
#include "game/Brains/PlayerBrainActor.h"

#include "qv/core/Debug.h"

bool PlayerBrainActor_ReticleTarget(const Actor*, QVVector3*) {
    PLACEHOLDER();
    return false;
}
