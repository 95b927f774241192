#pragma once
// The hover physics of a vehicle (any actor whose template has AA_Vehicle):
// the steering heading and the body's bank and lean, the forward speed with
// its drive, drag, coasting and brake, and the hover height held by a spring
// over the ground the vehicle follows. The vehicle's move and rotate steps
// drive it each frame; a spawn, an enable or a change of direction re-seat it.
#include "qv/core/QVHeap.h"
#include "qv/math/QVVector3.h"

class Actor;
struct QVAnimControl;

class VehicleAbility : public QVHeapObject {
public:
    QVVector3 m_vHeading;            // the steering direction
    QVVector3 m_vUp;                 // the hover axis (world up unless a script turned it)
    float m_fBank = 0.0f;            // roll of the body, within +-0.5
    QVVector3 m_vMoveDir;            // smoothed horizontal velocity, metres per second
    float m_fLeanWeight = 0.0f;      // lean for the animation, within +-1
    float m_speed = 0.0f;            // forward speed along the facing
    float m_vehicleInAirTime = 0.0f; // seconds since the ground was lost; 0 on the ground
    float m_currentHoverHeight = 0.0f;
    float m_lastGroundY = 0.0f;      // ground height (along m_vUp) of the previous frame
    float m_groundDir = 0.0f;        // change of ground height in the last grounded frame
    float m_groundPos = 0.0f;        // the fallback ground height (along m_vUp)
    float m_groundVel = 0.0f;        // vertical displacement per frame while falling
    bool m_bHoldHeight = false;      // hold hoverHeight even without a driver
    Actor* m_pOwner = nullptr;
    float m_hoverAcceleration = 0.0f;  // vertical displacement of the hover height per frame

    explicit VehicleAbility(Actor* owner);
    // Starts afresh along the current facing (or the forced-scroll direction).
    void ChangeDirection();
    // Starts afresh at the point, the ground taken to be there.
    void Teleport(const QVVector3& pos);
    // One frame of the forward speed for the throttle (0 to 1).
    void UpdateSpeed(float throttle);
    // One frame of the hover height's spring.
    void UpdateHoverHeight();

private:
    // The resets and the axes that ChangeDirection and Teleport share.
    void Reset();
};

// A rider's lean on a vehicle: the weight mirrors the vehicle's lean; the
// animation controls are not made.
class LeanAbility : public QVHeapObject {
public:
    float m_fLeanWeight = 0.0f;
    QVAnimControl* pLeanControl[3] = {};
    Actor* m_pOwner = nullptr;
    explicit LeanAbility(Actor* owner) : m_pOwner(owner) {}
    void CreateAnimControls() {}
    void DestroyAnimControls() {}
    void UpdateAnimControls() {}
};
