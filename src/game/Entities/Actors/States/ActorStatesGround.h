#pragma once
// Small helpers the ground state files share (ActorStatesGround*.cpp).
#include "game/Entities/Actors/Core/Actor.h"

struct ActorAnims;
struct SprintParams;
struct QVCollisionResult;

// The type's named animations (all null without an actor descriptor).
const ActorAnims& GroundAnims(const Actor* a);
// Plays the animation on the main script without a sequencer; nothing for a null one.
void GroundPlay(Actor* a, QVAnim* anim, float speed, float blend);
// The animation the main script plays now, or null.
QVAnim* GroundCurrentAnim(const Actor* a);
// The main animation has ended (at once without an animator).
bool GroundAnimFinished(Actor* a);
// The animation a state waits for has ended, or is not playing (a missing
// animation is not waited for).
bool GroundAnimDone(Actor* a, const QVAnim* anim);
// The animation the current state's table row names, in the type's animation script; null when either is missing.
QVAnim* StateRowAnim(Actor* a);
// The animation the current state's table row starts has ended, or the type
// lacks it (what played before may go on looping; it is not waited for).
bool StateRowAnimDone(Actor* a);
float GroundMoveMagnitude(Actor* a);
QVVector3 GroundMoveDirection(Actor* a);
// A jump press taken by an actor that can jump (the press is consumed only then).
bool GroundJumpPressed(Actor* a);
// A hit on the static world (no collision data) or on a kinematic body.
bool StaticOrKinematic(QVCollisionResult& hit);
// Held to a 2D plane with the stick off its direction, and no player on rails.
bool GroundOffPlane(Actor* a);
// The type's sprint settings (its first record), or the record's defaults.
const SprintParams& ActorSprintParams(const Actor* a);
// One line of the run's output for a step an actor takes, naming it by type and id.
void ActorReportStep(const Actor* a, const char* step);
