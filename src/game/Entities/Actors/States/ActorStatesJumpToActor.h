#pragma once
// Helpers the jumps onto actors share (ActorStatesJumpToActor.cpp,
// ActorStatesJumpToVehicle.cpp, and the locked flight of ActorStatesJumpPoint.cpp).
#include "game/Entities/Actors/Core/Actor.h"

// The spline jump's target while its handle is valid, else null.
GameEntity* SplineJumpTarget(Actor* a);
// The spline jump's jump-target group (-1 without a spline jump).
int SplineJumpGroup(Actor* a);
// The spline jump has run to its end (or the actor has none).
bool SplineJumpEnded(Actor* a);
// The entity as an actor, or null.
Actor* EntityActor(GameEntity* e);
// The end of a jump onto `target` when it holds a ready shield: the jumper is
// hurt by 10 (mount damage from the target), leaves its mount and frees jump
// target `group`, then springs up (bLaunch, the landing on the actor) while
// jump is pending, or makes a normal jump. False, changing nothing, without a ready shield.
bool JumpShieldBounce(Actor* jumper, Actor* target, int group);
// The mount's mountable ability, when it has one, drops its riders.
void MountDropRiders(Actor* mount);
// Animation k of the rider's step-up set: present only when the type's list
// for that set names more than k animations (a set the type does not list is empty).
QVAnim* StepUpJumpAnim(Actor* a, int k);
// The mount generates "Player<n>Mounted" for the rider's player (n = index + 1).
void GenerateMountedEvent(Actor* rider, Actor* mount);
