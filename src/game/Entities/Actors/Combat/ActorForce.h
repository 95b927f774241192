#pragma once
// The force system's run state of an actor: the actor it pushes or holds in a
// force hold event, the path it flies along when somebody else pushes it, and
// the force props the last force-target search offered it. Actor derives from
// it; ForceSystem_PrepareData gives every member its start value.
#include "game/GameUser/GameActorHandle.h"
#include "game/Messages/GameMessages.h"
#include "game/Tools/GameEntityHandle.h"
#include "qv/math/QVVector3.h"

class Actor;
class ForceHoldEvent;
class ForcePush;
class TZUniformSpline;
struct JumpSpline;
struct PZSpline;

// The most force-prop targets an actor collects between two pushes.
constexpr int kMaxForcePropTargets = 16;

class ActorForceState {
public:
    GameEntityHandle m_ForceSystem_hActorHeld;  // the actor this one pushes or holds
    ForcePropStatus m_ForceSystem_eStatus = ForcePropStatus_Ready;
    QVVector3 m_ForceSystem_vStartingPositionOfHeldActor;
    bool m_ForceSystem_bActorHeld = false, m_ForceSystem_bActorReleased = false;
    QVVector3 m_ForceSystem_vThrownDirection;
    GameActorHandle m_ForceSystem_hActorWhoForcePushed;  // the pusher of this actor
    TZUniformSpline* m_ForceSystem_pSpline = nullptr;    // this actor's push path, owned
    float m_ForceSystem_fSplineTime = 0.0f;              // 0..1 along the path
    float m_ForceSystem_fPushSpeed = 0.0f;               // units per second along the path
    QVVector3 m_ForceSystem_vStartPushedPosition;
    float m_ForceSystem_fPullSpeed = 0.0f;
    bool m_ForceSystem_bRearAttack = false;   // pushed from behind
    bool m_ForceSystem_bFellFromEdge = false; // left the ground during the push
    // A hold event runs; on the holder and on the held actor both point at
    // the event record, which belongs to the held actor's template.
    bool m_ForceSystem_bForceHoldEventActive = false;
    ForceHoldEvent* m_ForceSystem_pForceHoldEvent = nullptr;
    GameActorHandle m_ForceSystem_hForceEventActor;  // on the held actor: its holder
    float m_ForceSystem_fForceHoldTime = -1.0f;      // time left of a timed event; -1 none
    float m_ForceSystem_iTotalForceButtonPresses = 0.0f;  // presses in the current window
    float m_ForceSystem_fForceButtonTimer = 0.0f;         // time left of the press window
    bool m_ForceSystem_bForcePulse = false;  // ForceUsing was entered by a pulse of force
    bool m_bForcePropSoftLockTarget = false; // a thrown prop homes on this actor
    bool m_ForceSystem_bResistingForcePush = false;
    int m_iTotalForcePropsSoftLockingThisActor = 0;
    // Force props offered by the last force-target search, pushed at the next powered push.
    int m_iTotalForcePropTargets = 0;
    GameEntityHandle m_ForcePropTargetList[kMaxForcePropTargets];
    bool m_ForceSystem_bUsingFinished = true;
};

// Builds a force path from start to end along the direction: the control
// points of the "ForceProp" jump spline (their first and last left out)
// placed in a frame facing the direction, scaled by reach / length, the
// spline's length (up only a tenth of the part above 1), then end, smoothed.
// With a scale of 1 or less no node past end along the direction is added.
// Pushed actors (reach: their direction's length) and force props (reach:
// the flight's distance) fly such paths.
void ForceSpline_Build(TZUniformSpline* path, const PZSpline* control, const QVVector3& start,
                       const QVVector3& direction, const QVVector3& end, float reach, float length);
// The distance between the first and the last control point of a jump
// spline (0 without one, or with fewer than two points).
float ForceSpline_Length(const JumpSpline* spline);

// The first push record of the actor's force powers, or null.
const ForcePush* ForcePush_Record(const Actor* a);
// A push by the actor is powered: when asked, under the force-blast
// power-up, or when its push record always powers it.
bool ForcePush_Powered(const Actor* a, bool powered);
