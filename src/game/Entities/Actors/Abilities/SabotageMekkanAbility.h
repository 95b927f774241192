#pragma once
// The hovering sabotage robot's ability: the height it hovers at, its spinning
// blades, the beam laser of its attack state, the authored charge spline and
// the jittered closed spline on which it circles (swarms) its target. The
// robot's states (ActorStatesSabotage.cpp) drive it; the AI's swarm action
// sets the target, the ring and the hover heights.
#include "game/GameUser/GameActorHandle.h"
#include "qv/core/QVHeap.h"
#include "qv/math/Matrix.h"
#include "qv/math/QVVector3.h"

class Actor;
class TZUniformSpline;
struct JumpSpline;

class SabotageMekkanAbility : public QVHeapObject {
public:
    // Height of the orbit above the target.
    static constexpr float MAX_SWARM_HOVER_HEIGHT = 300.0f;

    // What the hover, the blades and the swarm read every frame comes first,
    // side by side, so that a crowd of robots keeps few cache lines per robot
    // hot; the charge's, the beam's and the landing's records follow.
    Actor* m_pOwner = nullptr;
    GameActorHandle m_hTargetActor;      // the actor swarmed
    TZUniformSpline* m_pSwarmSpline = nullptr;
    float m_fDesiredHoverHeight = 0.0f;  // above the base height
    // The height the hover is measured from; kUnsetBaseHeight: the floor under the robot.
    float m_fBaseHeight;
    float fChargeBladeRotationSpeed = 0.0f;  // the blades' angle (radians)
    bool m_bSpinningBlades = false;
    bool m_bStopBlades = false;       // winding down to rest
    bool m_bSwarmGoalActive = false;  // a swarm action runs
    bool m_bMoveToSpline = false;     // flying to the entry point
    bool m_bSplineCreated = false;
    bool SwarmTarget_bSpeedUp = false;
    bool SwarmTarget_bLockedOn = false;  // the robot sits in its orbit band
    int m_iSwarmTargetPosition = -1;     // the ring round the target: 0, 1, 2 or -1
    // The swarm's orbit speed: the wanted spline step a frame is this x 1000 /
    // the spline's length (negative orbits backwards); it speeds up to a target
    // and decays to 0 by turns.
    float SwarmTarget_fSpinRotation = 0.03f;
    float SwarmTarget_fSpeedUpTarget = 0.0f;
    float SwarmTarget_fPreviousSpinSpeed = 0.0f;  // keeps the orbit's direction
    float m_fSplineTime = 0.0f;           // on the swarm spline, 0 to 1
    float m_fSplineSpeed = 0.0f;          // the wanted step a frame
    float m_fSplineTimeIncrement = 0.0f;  // the smoothed step
    float m_fSwarmStartY = 0.0f;          // the orbit's height
    float m_fMoveToSplineTimer = 0.0f;    // before the entry point may be picked again
    float m_fLastSplineRadius = 0.0f;
    QVVector3 m_vLastTargetPosition;      // the spline's centre
    QVVector3 m_vMoveToSplinePosition;    // the entry point, from the target

    float m_speed = 0.0f;
    float m_vehicleInAirTime = 0.0f;
    float m_lastGroundY = 0.0f;  // the robot's y when made
    float m_groundDir = 0.0f;
    float m_groundPos = 0.0f;
    QVVector3 SwarmTarget_vChargeTargetPosition;  // the target's position when the attack state ended
    bool SwarmTarget_bLeavingChargeAttack = false;  // the charge reached the spline's end
    float SwarmTarget_fChargeSpeed = -1.0f;
    QVVector3 SwarmTarget_vChargeStart;
    QVVector3 SwarmTarget_vPreviousPosition;  // the last charge point: world x/z, y from the start
    bool SwarmTarget_bActivateNewAttackStartPoint = false, SwarmTarget_bMoveToNewAttackStartPoint = false;
    QVVector3 SwarmTarget_vNewAttackStartPoint;
    QVVector3 SwarmTarget_vOriginalTargetPosition;
    float SwarmTarget_fStartPointYaw = 0.0f;
    float fChargeEndSpeed = 0.0f;            // the glide's speed after a charge
    bool m_bLanding = false;
    JumpSpline* m_pChargeSpline = nullptr;  // "SabotageMekkanCharge"; null when the disc has none
    float m_fChargeSplineTime = 0.0f;       // along the charge spline; the spin attack's timer too
    float m_fMaxSplineDistance = 0.0f;      // from the charge spline's first node to its last
    float m_fChargeDistanceMultiplier = 1.0f;  // stretch of the charge along z
    bool m_bFiringLaserBeam = false;
    QVVector3 m_vLaserBeamTargetPosition;  // where the beam sweeps to
    bool m_bLaserTargetSet = false;
    float m_hoverAcceleration = 0.0f;

    // The smallest normal float: the base height is not set.
    static constexpr float kUnsetBaseHeight = 1.17549435e-38f;

    explicit SabotageMekkanAbility(Actor* owner);
    ~SabotageMekkanAbility();
    SabotageMekkanAbility(const SabotageMekkanAbility&) = delete;
    SabotageMekkanAbility& operator=(const SabotageMekkanAbility&) = delete;

    // The blades' spin, each frame.
    void Update();
    // The hover: the height the robot's hover is measured from, the height
    // above it to reach, and whether it is reached within the tolerance.
    void SetDesiredHoverHeight(float h) { m_fDesiredHoverHeight = h; }
    void SetBaseHeight(float y) { m_fBaseHeight = y; }
    bool HoverHeightAchieved(float tolerance) const;
    // The base height, or the floor under the robot while none is set.
    float BaseHeight() const;
    void StartBlades() {
        m_bSpinningBlades = true;
        m_bStopBlades = false;
    }
    void StopBlades() { m_bStopBlades = true; }
    bool GetBladesStopped() const { return !m_bSpinningBlades; }
    // One step of the blades' turn (the spin rate times the frame time) and the
    // blade bone's matrix.
    void SpinBladesStep();
    // Hooks of the actor's attack state.
    void ActorStateAttackEnter();
    void ActorStateAttackUpdate();
    void ActorStateAttackExit();
    // The swarm spline: made once per approach round the origin (false when it
    // already is); the entry point nearest the target; whether the spline
    // still suits the target; a point of it (from its centre).
    bool CreateSwarmSpline(float radius);
    void StartMovingToSpline(const QVVector3& targetPos);
    float GetClosestSplineTime(QVVector3& centre, QVVector3& from, float yOffset);
    bool IsSplineStillValid(const QVVector3& targetPos, float maxRadius, float minRadius);
    QVVector3 GetPosition(float t) const;
    // Debug aid: nothing is drawn.
    void DrawSwarmSpline(Matrix* frame, float yOffset);

    // The charge spline's point at t (z stretched by the multiplier); zero without one.
    QVVector3 ChargePoint(float t) const;
    // The blade bone (the first "HomingBomb" record's bone), -1 when the type has none.
    int BladeBone() const;
};

// The robot's pitch toward the direction d: up to 0.55 looking down at it;
// looking up only past -0.33, and then only that far.
void SabotageMekkan_PitchRule(Actor* a, const QVVector3& d);
// Moves current toward target by step, arriving when within it.
float LinearApproach(float current, float target, float step);
// The swarm ring's radius for a ring position (0, 1, 2), 0 for any other.
float SabotageMekkan_RingRadius(int position);
// The stretch of a charge spline of that length toward a target at the
// horizontal distance: (distance + 450) / length when longer, at most 2.
float SabotageMekkan_ChargeMultiplier(float horizontalDistance, float splineLength);
