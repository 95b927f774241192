#pragma once
// What the ledge and shimmy state files share (ActorStatesLedge.cpp,
// ActorStatesShimmy.cpp): the probe rays, the hands, the side vectors and the
// turn step of a hanging actor.
#include "game/Entities/Actors/Core/Actor.h"
#include "qv/collision/QVCollisionTypes.h"

struct ShimmyFastAnims;

// The next float above 30 and the next below 210: the ledge code's offsets
// off the wall and its drop depth.
constexpr float kLedgeK30 = 30.000002f;
constexpr float kLedgeK210 = 209.99998f;

// Bits of Actor::iActorFlags.
constexpr unsigned long long kLedgeThin = 0x100;          // the ledge held is thin (nothing below its front)
constexpr unsigned long long kShimmyNearOuter = 0x4000;   // heading into an outer corner
constexpr unsigned long long kShimmyInnerCorner = 0x10000;  // in the inner-corner move
constexpr unsigned long long kSwordDisabled = 0x80000;

// Collision material bits of a hit face.
constexpr unsigned int kMatNoBladeSlide = 0x40000;  // QVCID_NoBladeSlide
constexpr unsigned int kMatShimmy = 0x80000;        // QVCID_Shimmy
constexpr unsigned int kMatNoGrabFromAbove = 0x20000;

// A ray in the mode (static unless said) with the actor's own body kept out; true on a hit.
bool LedgeRay(Actor* a, const QVVector3& from, const QVVector3& to, QVCollisionResult* hit,
              int mode = QVCM_Static);
// The world position of a model node; false when the model lacks it (then
// the ledge code neither grabs, shimmies nor pins with it).
bool LedgeNodePos(Actor* a, int node, QVVector3* out);
// The left hand ("z_L_Prop1"), which holds the grab point.
int LedgeHandNode(Actor* a);
// The hand that leads a shimmy in the direction: the left for 0, the right for 1.
int ShimmyHandNode(Actor* a, int dir);
// Moves the body so that the node's world position comes to p (nothing
// without the node).
void LedgePinNode(Actor* a, int node, const QVVector3& p);
// Cross(up, facing) and its negation.
QVVector3 LedgeLeft(Actor* a);
// The side a shimmy in the direction moves toward: right for 0, left for 1.
QVVector3 ShimmySide(Actor* a, int dir);
// The type's fast shimmy animations of the direction; null when the template
// lists no entry for it (then that direction is not shimmied).
const ShimmyFastAnims* ShimmyAnims(Actor* a, int dir);
// Turns fYaw toward fTargetYaw at the rate and puts the model's world matrix
// at the new facing at once, so that nodes measured next see it.
void LedgeTurnStep(Actor* a, float rate);
// The template's turn speed (radians per second).
float LedgeTurnSpeed(Actor* a);
// The root displacement of the current animation frame (zero without one).
QVVector3 LedgeRootMotion(Actor* a);
// The main animation's relative position (0 to 1).
float LedgeAnimPos(Actor* a);
bool LedgeEvent(Actor* a, const char* name);
