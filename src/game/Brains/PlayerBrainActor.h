#pragma once
// What the player brain reads of, and asks of, the actor it steers. The
// actor class sits in a folder above this one, so the entity module answers
// these (Entities/PlayerBrainActor.cpp; the ones the actor cannot answer yet
// wait in Brains/PlayerBrainActor.cpp).
#include "qv/math/QVVector3.h"

class Actor;

// The way the actor faces: the negated z axis of its model's world matrix.
QVVector3 PlayerBrainActor_Facing(const Actor* actor);
QVVector3 PlayerBrainActor_Position(const Actor* actor);
// The actor is the sword-fighting hero kind (AT_Vardan).
bool PlayerBrainActor_IsVardan(const Actor* actor);
// The actor's rotation and movement are locked (the stick reads as centred).
bool PlayerBrainActor_MovementLocked(const Actor* actor);
// The actor's current state asks for the dead-zone filter (state flag 0x80).
bool PlayerBrainActor_FilteredInput(const Actor* actor);
// Requests the fire-secondary state, or withdraws the request.
void PlayerBrainActor_RequestFireSecondary(Actor* actor, bool fire);
// The world point the actor's reticle aims at; false without a reticle.
bool PlayerBrainActor_ReticleTarget(const Actor* actor, QVVector3* out);
