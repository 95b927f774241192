#pragma once
// What a force-thrown prop's flight is made of, whether the prop is a force
// prop entity or an entity carrying the force property: the tuning of the
// flight, its tumble, the actor it homes on, the ray that ends it at a wall,
// the sphere that finds what it strikes, and the ray test that bounces a fast
// free prop off static geometry.
#include "qv/math/Matrix.h"
#include "qv/math/QVVector3.h"

class Actor;
class GameEntity;
class QVProp;
class GameActorHandle;
struct QVCollisionResult;
struct QVPhysicsActor;

constexpr float kForceDefaultRange = 20.0f;    // the range a template of 0 means
constexpr float kFlightRayShorten = 20.0f;      // the wall ray stops this short of the prop's radius
constexpr float kFlightSphereShrink = 25.0f;    // the strike sphere is the radius less this
constexpr int kFlightHits = 32;                 // struck shapes looked at in one frame
constexpr float kRayTestMinSpeedSq = 0.5f;      // a free prop slower than this skips the ray test
constexpr float kForceExplosionLift = 100.0f;   // a blast throws a prop this much upward of straight away

// The tumble of a prop in flight: angles and their rates (radians per second).
struct ForceTumble {
    float m_fYaw = 0.0f, m_fPitch = 0.0f, m_fRoll = 0.0f;
    float m_fYawValue = 0.0f, m_fPitchValue = 0.0f, m_fRollValue = 0.0f;

    // Angles back to 0 and new random rates for a new flight.
    void StartTumble();
    // Turns the angles on by dt; the prop's matrix at that point.
    Matrix StepTumble(float dt, const QVVector3& at);
};

// The actor a push homes on: the thrower's force target while no prop locks
// it (or, with honourMultiple, while its template lets several props lock
// it), else on a powered push the first of its force-target list that no
// prop locks; null when none.
Actor* ForceFlight_HomingTarget(Actor* thrower, bool powered, bool honourMultiple);
// Locks the actor as a prop's target (the handle keeps it); its chest is
// where the flight ends.
QVVector3 ForceFlight_LockOn(Actor* target, GameActorHandle* lock);
// The end of the wall ray of a frame's flight towards `next` (direction dir).
QVVector3 ForceFlight_RayEnd(const QVVector3& next, const QVVector3& dir, float radius);
// The velocity a prop bounces off a wall with, from the wall's normal (a
// normal that points too little upward is lifted at random).
QVVector3 ForceFlight_Bounce(const QVVector3& normal);
// The shapes a sphere of the prop's radius less kFlightSphereShrink at `at`
// strikes, without the prop's own body, itself and the terrain; their
// results are packed at the front of `hits` (room kFlightHits) and counted.
int ForceFlight_Struck(const QVVector3& at, float radius, QVPhysicsActor* body, const QVProp* self,
                       QVCollisionResult* hits);
// The direction a blast throws a prop in: away from the sender and up.
QVVector3 ForceFlight_BlastDirection(const QVVector3& prop, const QVVector3& sender);
// A force pulse at a prop that cannot fly: the actor plays its push and
// enters the force-using state.
void ForceFlight_Pulse(Actor* actor);

// Which part of the travel the ray test bounces back: the part beyond the hit
// (force prop entities) or the part up to it (the force property).
enum ForceRayTestPart { FRT_BeyondHit, FRT_UpToHit };
// The ray test of a free prop moving at `velocity` from p0: a ray over twice
// the frame's travel against static geometry; on a hit the travel's end is
// pulled back 1.6 times the chosen part along the wall's normal and the
// velocity that reaches it is returned in *out. False without a hit.
bool ForceFlight_RayTest(const QVVector3& p0, const QVVector3& velocity, float dt, QVPhysicsActor* body, bool bodyOff,
                         ForceRayTestPart part, QVVector3* out);
