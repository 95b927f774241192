// The entity module's answers to the player brain (game/Brains/PlayerBrainActor.h).
#include "game/Brains/PlayerBrainActor.h"

#include "game/Entities/Actors/Actor.h"

QVVector3 PlayerBrainActor_Facing(const Actor* actor) {
    // Without an actor the answer is still a unit vector, along negative Z, so callers get a
    // usable direction.
    return actor ? QVMath_Normalize(actor->GetFacing()) : QVVector3(0.0f, 0.0f, -1.0f);
}

QVVector3 PlayerBrainActor_Position(const Actor* actor) { return actor ? actor->GetPosition() : QVVector3::zero; }

bool PlayerBrainActor_IsVardan(const Actor* actor) { return actor && actor->eActorType == AT_Vardan; }

bool PlayerBrainActor_MovementLocked(const Actor* actor) { return actor && actor->bLockRotationMovement; }

bool PlayerBrainActor_FilteredInput(const Actor* actor) {
    // The state flags are tested only once a state machine exists and its state is not negative.
    return actor && actor->pSM && actor->pSM->iState >= 0 && actor->TestStateFlagsAny(ASF_FilteredInput);
}

void PlayerBrainActor_RequestFireSecondary(Actor* actor, bool fire) {
    // With fire false a request is still made, carrying -1 in place of a state.
    if (actor) actor->RequestedState(fire ? ACTORSTATE_FireSecondary : -1);
}
