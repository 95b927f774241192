#pragma once
// The locomotion layer between the AI's actions and the actor: it walks
// straight at a target or follows a node path, writes the brain's movement
// outputs (move direction, magnitude, thrust) and hands the path's jump,
// rail, wall-jump, swing, slide and vault links to traversal states that
// start the actor's own movement states and wait for them to finish.
#include "game/Entities/Brains/AIAction.h"
#include "qv/core/QVHeap.h"
#include "qv/math/QVVector3.h"
#include "qv/math/QVVector4.h"

class Actor;
class AIBrain;
class AINavObject;
class GameEntity;
class NNode;

// Bit of Actor::iActorFlags: a computer-controlled actor on a rail takes no
// sideways turns off it (cleared while its path's link jumps).
constexpr unsigned long long kActorFlagNoRailTurns = 0x80;

// The horizontal unit direction of v; zero when v is (nearly) vertical.
QVVector3 AIMoveObject_Flat(const QVVector3& v);

class AIMoveObject : public QVHeapObject {
public:
    // Rows of s_states.
    enum MoveState {
        STATE_Idle = 0,
        STATE_MoveToTargetPosition = 1,
        STATE_PathToTargetPosition = 2,
        STATE_Jump = 3,
        STATE_OnRail = 4,
        STATE_WallJump = 5,
        STATE_Swing = 6,
        STATE_SwingChangeDirection = 7,
        STATE_SwingDismount = 8,
        STATE_MountSwing = 9,
        STATE_Slide = 10,
        STATE_Vault = 11,
        STATE_Count = 12,
    };

    AIBrain* m_pOwner = nullptr;   // not owned
    AINavObject* m_pNav = nullptr;  // owned
    bool m_bReachedEndNode = false;  // entered the end node's region while moving straight
    GameEntity* m_pTargetEntity = nullptr;  // not owned
    NNode* m_pTargetNode = nullptr;
    QVVector3 m_vLastPos;
    bool m_bMovedLastFrame = false;  // advanced at least 0.01 along the move direction
    bool m_bAgainstEdge = false;     // held back at a drop edge this frame
    bool m_bAgainstWall = false;     // touching a wall it faces
    float m_fAgainstWallOrEdgeTimer = 0.0f;
    // Jumps: held back until a carried node comes near; time in the jump state.
    bool m_bWaitForDynamicNode = false;
    // The node of the hover link last reported (one line of the run's output each).
    NNode* m_pHoverReported = nullptr;
    float m_fJumpWaitTimeout = 0.0f;
    bool m_bAtDynamicNodeEdge = false;
    bool m_bSprint = false, m_bDiveRolling = false;  // read by the brain's input
    // Swings: the dismount window of the last update, a direction change just
    // made, and how many windows have closed since the swing began.
    bool m_bCouldDismountLastFrame = false, m_bJustChangedSwingDirection = false;
    int m_iSwingRevolutions = 0;
    float m_fArrivalSlowDownDistance = 500.0f;  // the magnitude ramps down over this distance
    StateMachine<AIMoveObject>* m_pSM = nullptr;  // owned

    static const StateMachine<AIMoveObject>::State s_states[STATE_Count];

    AIMoveObject(AIBrain* owner, bool b2DTests);
    virtual ~AIMoveObject();
    virtual void DebugDraw() const {}

    void Reset();
    void SetState(int state);
    void SetTargetEntity(GameEntity* e) { m_pTargetEntity = e; }
    // Position, arrival tolerance, whether to find a path, whether to lock the tolerance.
    void SetTargetPos(const QVVector3& pos, float tolerance, bool pathFind, bool lock);
    void SetTargetNode(NNode* node);
    bool ReachedDestination() const;
    void Update();
    // Where the navigation object steers to.
    QVVector3 GetMovePos() const;
    // The next path node's sphere (centre, radius); zero without one.
    QVVector4 GetNodePos() const;
    // The navigation object holds a path of at least one node.
    bool HasPath() const;
    // The flag word of the path link being followed; 0 without one.
    int GetCurrentLinkFlags() const;

    // Traversal orders, also used by actions.
    void Jump(QVVector3* target);
    void JumpUpdate(const QVVector3& target);
    void Swing();
    void Swing(const QVVector3& targetPos, const QVVector3& targetNormal);
    bool CanDismountSwing();
    void SwingChangeDirection();
    void SwingMount();
    void SwingDismount(const QVVector3& pos);
    void SwingDismountToSwing();

    void State_Idle_Enter();
    void State_Idle_Exit();
    void State_Idle_Update();
    void State_MoveToTargetPosition_Enter();
    void State_MoveToTargetPosition_Exit();
    void State_MoveToTargetPosition_Update();
    void State_PathToTargetPosition_Enter();
    void State_PathToTargetPosition_Exit();
    void State_PathToTargetPosition_Update();
    void State_Jump_Enter();
    void State_Jump_Exit();
    void State_Jump_Update();
    void State_OnRail_Enter();
    void State_OnRail_Exit();
    void State_OnRail_Update();
    void State_WallJump_Enter();
    void State_WallJump_Exit();
    void State_WallJump_Update();
    void State_Swing_Enter();
    void State_Swing_Exit();
    void State_Swing_Update();
    void State_SwingChangeDirection_Enter();
    void State_SwingChangeDirection_Exit();
    void State_SwingChangeDirection_Update();
    void State_SwingDismount_Enter();
    void State_SwingDismount_Exit();
    void State_SwingDismount_Update();
    void State_MountSwing_Enter();
    void State_MountSwing_Exit();
    void State_MountSwing_Update();
    void State_Slide_Enter();
    void State_Slide_Exit();
    void State_Slide_Update();
    void State_Vault_Enter();
    void State_Vault_Exit();
    void State_Vault_Update();

    // The current state's row; -1 for none.
    int GetState() const { return m_pSM ? m_pSM->iState : -1; }

private:
    Actor* GetActor() const;
    // The actor's mount when it rides one, else the actor.
    Actor* GetJumper() const;
    // Turns toward the next node and, when a carrier holds it, jumps at the
    // carrier's swing target (from a swing: leaps to it); false when the next
    // node has no carrier.
    bool AimAndSwingAtCarrier(bool fromSwing);
    // The actor's current state carries every bit of flags.
    bool ActorInState(unsigned long long flags) const;
};
