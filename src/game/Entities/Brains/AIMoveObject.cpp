/*
 * Steers an actor to a position, node or entity by switching between walking straight at it and
 * following a path. Each Update refreshes wall and edge contact, renews the path to a moving
 * target, updates the navigation object and then runs the current state, which writes the brain's
 * move magnitude, direction and thrust. Idle, the straight walk and the path walk pass control
 * among themselves by distance, contact and the state of the path. The path walk hands special
 * links such as jumps, swings and vaults to states of their own. The states share the navigation
 * object's flags, destination and tolerance, so changing the target in one state affects the next.
 */
#include "game/Entities/Brains/AIMoveObject.h"

#include <cmath>
#include <cstdio>

#include "game/AI/AIData.h"
#include "game/AI/NodeGraph.h"
#include "game/AI/Squads/Squad.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Abilities/ActorAbilities.h"
#include "game/Entities/Actors/Core/ActorStates.h"
#include "game/Entities/Actors/Records/ActorTemplateReflect.h"
#include "game/Entities/Actors/Movement/MovementObject.h"
#include "game/Entities/Brains/AIBrain.h"
#include "game/Entities/Brains/AINavObject.h"
#include "qv/core/FrameGlobals.h"

// A row is enter, exit, update, so each name listed needs State_ methods with those three endings.
#define MOVE_STATE_ROW(name) \
    {&AIMoveObject::State_##name##_Enter, &AIMoveObject::State_##name##_Exit, &AIMoveObject::State_##name##_Update, nullptr}

// SetState picks rows by the STATE_ values, so the rows must follow the order of that enumeration.
// A missing row would be filled with null pointers without a compile error.
const StateMachine<AIMoveObject>::State AIMoveObject::s_states[STATE_Count] = {
    MOVE_STATE_ROW(Idle),        MOVE_STATE_ROW(MoveToTargetPosition), MOVE_STATE_ROW(PathToTargetPosition),
    MOVE_STATE_ROW(Jump),        MOVE_STATE_ROW(OnRail),               MOVE_STATE_ROW(WallJump),
    MOVE_STATE_ROW(Swing),       MOVE_STATE_ROW(SwingChangeDirection), MOVE_STATE_ROW(SwingDismount),
    MOVE_STATE_ROW(MountSwing),  MOVE_STATE_ROW(Slide),                MOVE_STATE_ROW(Vault),
};
#undef MOVE_STATE_ROW

// The state machine and navigation object must both exist and be wired up before Reset, which uses
// them to enter Idle.
AIMoveObject::AIMoveObject(AIBrain* owner, bool b2DTests) : m_pOwner(owner) {
    m_pSM = new (__FILE__, __LINE__) StateMachine<AIMoveObject>();
    m_pSM->Init();
    m_pSM->pInstance = this;
    m_pSM->pStates = s_states;
    m_pNav = new (__FILE__, __LINE__) AINavObject(owner);
    if (b2DTests) m_pNav->m_flags |= NAVF_2DTest;
    m_fArrivalSlowDownDistance = 500.0f;
    Reset();
}

AIMoveObject::~AIMoveObject() {
    delete m_pNav;
    delete m_pSM;
}

void AIMoveObject::Reset() {
    m_pNav->Reset();
    m_bReachedEndNode = false;
    m_pTargetEntity = nullptr;
    m_pTargetNode = nullptr;
    m_bWaitForDynamicNode = m_bAtDynamicNodeEdge = false;
    m_bSprint = m_bDiveRolling = false;
    m_bCouldDismountLastFrame = m_bJustChangedSwingDirection = false;
    m_bMovedLastFrame = m_bAgainstEdge = m_bAgainstWall = false;
    m_iSwingRevolutions = 0;
    m_fAgainstWallOrEdgeTimer = 0.0f;
    // Starting from the actor's real position keeps the first Update from measuring a jump from
    // the origin as movement.
    m_vLastPos = m_pOwner ? m_pOwner->GetPos() : QVVector3::zero;
    m_pSM->Reset();
    m_pSM->SetState(STATE_Idle);
}

void AIMoveObject::SetState(int state) { m_pSM->SetState(state); }

// Changes the destination but leaves m_pTargetEntity and m_pTargetNode alone, so the states can
// call it every frame to track a target.
void AIMoveObject::SetTargetPos(const QVVector3& pos, float tolerance, bool pathFind, bool lock) {
    Actor* actor = m_pOwner ? m_pOwner->GetActor() : nullptr;
    const ActorTemplateReflect* t = actor ? actor->GetTemplateReflect() : nullptr;
    // A wide body may be unable to get its centre closer than its radius: with a radius of 60, a
    // requested tolerance of 10 becomes 60.
    if (t && t->bForceMinRadius && tolerance < t->collisionRadius) tolerance = t->collisionRadius;
    m_pNav->SetDestinationPos(pos, tolerance, pathFind, lock);
    m_pNav->m_vMovePos = pos;
}

// A null node just clears the node target; the old destination stays in force.
void AIMoveObject::SetTargetNode(NNode* node) {
    m_pTargetNode = node;
    if (node) SetTargetPos(node->GetCentre(), 10.0f, true, false);
}

// A node target counts as reached when its path is done, whatever the distance. Other targets are
// compared with the distance the navigation object holds.
bool AIMoveObject::ReachedDestination() const {
    if (m_pTargetNode) return (m_pNav->m_flags & NAVF_PathDone) != 0;
    return m_pNav->m_fDestDistance <= m_pNav->m_fDistanceTolerance;
}

QVVector3 AIMoveObject::GetMovePos() const { return m_pNav->m_vMovePos; }

QVVector4 AIMoveObject::GetNodePos() const {
    NNode* next = m_pNav->m_pNextNode;
    return next && next->pData ? next->pData->vSphere : QVVector4(0.0f, 0.0f, 0.0f, 0.0f);
}

bool AIMoveObject::HasPath() const { return m_pNav->HasPath(); }

// Returns 0 when there is no current link, which the path state treats like plain walking ground.
int AIMoveObject::GetCurrentLinkFlags() const { return m_pNav->m_pLinkData ? (int)m_pNav->m_pLinkData->flags : 0; }

// The horizontal unit direction of v; zero when v is (nearly) vertical.
QVVector3 AIMoveObject_Flat(const QVVector3& v) { return QVMath_Normalize(QVVector3(v.x, 0.0f, v.z)); }

Actor* AIMoveObject::GetActor() const { return m_pOwner ? m_pOwner->GetActor() : nullptr; }

bool AIMoveObject::ActorInState(unsigned long long flags) const {
    Actor* actor = GetActor();
    return actor && actor->pSM && actor->TestStateFlags(flags);
}

void AIMoveObject::Update() {
    m_bAgainstEdge = m_pOwner->TestMovementObjectFlag(MOVE_AtEdge);
    m_bAgainstWall = m_pOwner->TestMovementObjectFlag(MOVE_AgainstWall);
    if (m_bAgainstWall || m_bAgainstEdge) {
        const float c = m_bAgainstWall ? m_pOwner->GetFacing().Dot(m_pOwner->GetWallNormal()) : -1.0f;
        // The dot product is -1 when facing straight into the wall. Facing 30 degrees off gives
        // about -0.87 and the timer runs; 60 degrees off gives -0.5, which counts as sliding along
        // the wall and clears it. An edge without a wall is given -1, so it always runs the timer.
        if (c > -0.6f) {
            m_bAgainstWall = false;
            m_fAgainstWallOrEdgeTimer = 0.0f;
        } else {
            m_fAgainstWallOrEdgeTimer += gUpdateTimeDelta;
        }
    }
    // A moving target: chase it again once the last path is done.
    if ((m_pNav->m_flags & NAVF_PathDone) && m_pTargetEntity) SetTargetPos(m_pTargetEntity->GetPos(), 300.0f, true, false);
    // This has to come after the retargeting above and before the state machine, whose states read
    // the flags, link and distance it maintains.
    m_pNav->Update();
    // A computer-controlled actor on a rail turns off it only where its path jumps.
    if (Actor* actor = GetActor()) {
        if (GetCurrentLinkFlags() & (NF_Jump | NF_WallJump))
            actor->iActorFlags &= ~kActorFlagNoRailTurns;
        else
            actor->iActorFlags |= kActorFlagNoRailTurns;
    }
    m_pSM->Update();
    const QVVector3 pos = m_pOwner->GetPos();
    // Only displacement along the move direction counts, so an actor pushed sideways or backwards
    // is not taken to have moved.
    m_bMovedLastFrame = (pos - m_vLastPos).Dot(m_pOwner->GetMoveDirection()) >= 0.01f;
    m_vLastPos = pos;
}

// Idle: no movement; a target out of reach starts it again.

void AIMoveObject::State_Idle_Enter() {}
void AIMoveObject::State_Idle_Exit() {}

void AIMoveObject::State_Idle_Update() {
    // The first frame after another state keeps that state's magnitude.
    if (m_pSM->iLastState == -1 || m_pSM->fTimeInState > 0.0f) m_pOwner->fMoveMagnitude = 0.0f;
    if (m_pTargetEntity) {
        // The idle tolerance of 400 is wider than the 300 used while walking to an entity off a
        // platform, so small movements do not restart the walk: a target drifting from 290 to 350
        // leaves the actor standing, and one at 410 sets it going. No path is requested here.
        SetTargetPos(m_pTargetEntity->GetPos(), m_pTargetEntity->IsOnAPlatform() ? 150.0f : 400.0f, false, false);
    } else if (m_pTargetNode) {
        if (m_pNav->m_flags & NAVF_PathDone) return;
    } else {
        // With neither entity nor node, Idle does not hold: it goes straight to the path state,
        // which takes up the stored destination again.
        SetState(STATE_PathToTargetPosition);
        return;
    }
    if (m_pNav->m_fDestDistance > m_pNav->m_fDistanceTolerance) {
        SetState(m_pTargetEntity ? STATE_MoveToTargetPosition : STATE_PathToTargetPosition);
        return;
    }
    // Within reach: turn in place toward the target.
    if (m_pTargetEntity) {
        m_pOwner->vDesiredMoveDirection = AIMoveObject_Flat(m_pTargetEntity->GetPos() - m_pOwner->GetPos());
        if (ActorInState(ASF_OnRail)) SetTargetPos(m_pTargetEntity->GetPos(), 300.0f, false, false);
    } else {
        m_pOwner->vDesiredMoveDirection = m_pNav->GetHeading();
    }
}

// MoveToTargetPosition: straight at the target, slowing down near it.

void AIMoveObject::State_MoveToTargetPosition_Enter() { m_pOwner->fDesiredThrust = 0.0f; }
void AIMoveObject::State_MoveToTargetPosition_Exit() {}

// The position the target's squad gives the actor, when both serve squads of one team.
static bool AIMoveObject_SquadPos(Actor* actor, GameEntity* target, QVVector3& out) {
    // The place comes from the target's squad; the actor's own squad is needed just for the check
    // that the actor is not its m_p2IC. On false, out is left untouched and the caller keeps the
    // target's own position.
    const TeamData* mine = actor ? actor->pTeamData : nullptr;
    const TeamData* theirs = target->pTeamData;
    if (!mine || !theirs || !mine->pTeam || mine->pTeam != theirs->pTeam) return false;
    Squad* own = mine->m_squadData.m_pSquad;
    Squad* squad = theirs->m_squadData.m_pSquad;
    if (!own || !squad || own->m_p2IC == static_cast<TeamMember*>(actor)) return false;
    out = squad->GetPos(actor);
    return true;
}

void AIMoveObject::State_MoveToTargetPosition_Update() {
    Actor* actor = GetActor();
    // A quarter of a second of blocked contact, about 8 frames at 30 per second, shows that the
    // straight line does not work. The cloak is dropped before the path takes over.
    if (m_fAgainstWallOrEdgeTimer > 0.25f || ActorInState(ASF_OnJumpPoint)) {
        if (actor && actor->pCloakingAbility) actor->pCloakingAbility->DeActivate();
        SetState(STATE_PathToTargetPosition);
        return;
    }
    GameEntity* T = m_pTargetEntity;
    NNode* N = m_pTargetNode;
    QVVector3 dest = N ? N->GetCentre() : m_pNav->GetDestinationPos();
    const bool onRail = ActorInState(ASF_OnRail), inSwing = ActorInState(ASF_Swinging);
    // Passed on inverted as the pathFind argument below, so tracking a moving target every frame
    // does not ask for a new path while one is still being followed.
    const bool pathLeft = m_pNav->HasPath() && !(m_pNav->m_flags & NAVF_PathDone) && m_pNav->m_pStartNode &&
                          m_pNav->m_pStartNode != m_pNav->m_pEndNode;
    if (T && T->IsOnAPlatform()) {
        SetTargetPos(T->GetPos(), 150.0f, !pathLeft, false);
        GameEntity* platform = T->GetPlatform();
        const bool samePlatform = platform && actor && actor->GetPlatform() == platform;
        const float d = m_pNav->m_fDestDistance;
        // Boarding a platform from between 150 and 600 away is left to the path. On the same
        // platform, or outside that band, the straight walk goes on.
        if (!samePlatform && d > 150.0f && d < 600.0f) {
            SetState(STATE_PathToTargetPosition);
            return;
        }
    } else if (T) {
        SetTargetPos(T->GetPos(), actor && actor->IsDriver() ? 600.0f : 300.0f, !pathLeft, false);
    }
    NNode* endNode = m_pNav->m_pEndNode;
    // Read after the SetTargetPos calls above, which may change the path's nodes. True means start
    // and end lie in different nodes, so a path has something to offer over a straight line.
    const bool multiNode =
        m_pNav->m_pStartNode && m_pNav->m_pStartNode != endNode && m_pOwner->GetNodeGraph() != nullptr;
    if (T) {
        dest = T->GetPos();
        QVVector3 slot;
        if (AIMoveObject_SquadPos(actor, T, slot)) dest = slot;
    }
    const QVVector3 pos = m_pOwner->GetPos();
    QVVector3 dir = dest - pos;
    float distance = dir.Magnitude();
    dir = QVMath_Normalize(dir);
    const float tolerance = m_pNav->m_fDistanceTolerance;
    const bool flat = !(actor && actor->HasAbility2(AA2_WallWalk));
    bool inside = false, flatten = true;
    if (actor && actor->HasAbility2(AA2_Use2DNavigationTests)) {
        if (endNode) dest = endNode->GetClosestPoint(pos, flat, tolerance, &inside);
        flatten = false;
    } else if (T) {
        inside = distance <= tolerance;
    } else if (endNode) {
        if (!m_bReachedEndNode) dest = endNode->GetClosestPoint(pos, flat, tolerance, &m_bReachedEndNode);
        // Inside the end node's region (found now or before) the walk goes on to the
        // destination itself: the region's closest point would be the actor's own place,
        // which gives no direction.
        if (m_bReachedEndNode) dest = m_pNav->GetDestinationPos();
        // Arrival uses the distance measured before dest was replaced, not the distance to the
        // region's closest point.
        inside = distance <= tolerance;
    } else if (N) {
        dest = N->GetClosestPoint(pos, true, 10.0f, &inside);
    }
    if (!inside && flatten) {
        const QVVector3 to(dest.x - pos.x, 0.0f, dest.z - pos.z);
        // From here the distance is horizontal too, so the slowdown near the target ignores
        // height.
        distance = to.Magnitude();
        dir = QVMath_Normalize(to);
    }
    const float up = dir.Dot(QVVector3::up);
    // Angle of the direction above the horizontal in degrees: up = 0.5 gives 90 - 60 = 30. The
    // clamp keeps rounding just past 1 from making acosf return NaN.
    const float slope = 90.0f - acosf(up < -1.0f ? -1.0f : (up > 1.0f ? 1.0f : up)) * 57.29578f;
    const bool targetOnFloor = T && T->IsOnTheFloor();
    if (multiNode && !inside &&
        (inSwing || onRail || m_bAgainstWall || m_bAgainstEdge || (slope > 30.0f && targetOnFloor))) {
        SetState(STATE_PathToTargetPosition);
        return;
    }
    const float ramp = m_fArrivalSlowDownDistance;
    const float clamped = distance < 0.0f ? 0.0f : (distance > ramp ? ramp : distance);
    // With a ramp of 500, a distance of 800 gives 1, 250 gives 0.5 and 30 gives the floor of 0.1.
    // The floor keeps the actor creeping forward until it is within tolerance, and a ramp of 0
    // also yields 0.1 without dividing.
    const float speed = ramp > 0.0f && clamped / ramp > 0.1f ? clamped / ramp : 0.1f;
    if (inside) {
        SetState(STATE_Idle);
        return;
    }
    // The path state returns an entity chase to the straight walk below 200, or 150 for a target
    // on a platform or rail. The wide gap up to 1200 keeps the two from alternating.
    if (multiNode && distance > 1200.0f) {
        SetState(STATE_PathToTargetPosition);
        return;
    }
    if (m_bAgainstEdge) {
        SetState(multiNode && !targetOnFloor ? STATE_PathToTargetPosition : STATE_Idle);
        return;
    }
    m_pOwner->fMoveMagnitude = speed;
    m_pOwner->vDesiredMoveDirection = dir;
}

// PathToTargetPosition: along the navigation object's path, handing the
// path's special links to the traversal states.

void AIMoveObject::State_PathToTargetPosition_Enter() {
    // Without this, a walk that came here because it was blocked would still hold more than 0.25
    // and the update would drop to Idle at once.
    m_fAgainstWallOrEdgeTimer = 0.0f;
    m_pNav->m_flags &= ~NAVF_PathSuspended;
    const int from = m_pSM->iLastState;
    // These traversals happen in the middle of a path, and a new request would throw away the part
    // still to be walked.
    if (from == STATE_Jump || from == STATE_WallJump || from == STATE_Swing) return;  // the path goes on
    if (m_pTargetEntity)
        SetTargetPos(m_pTargetEntity->GetPos(), 300.0f, true, false);
    else if (m_pTargetNode)
        SetTargetPos(m_pTargetNode->GetCentre(), 25.0f, true, false);
    else
        SetTargetPos(m_pNav->GetDestinationPos(), m_pNav->m_fDistanceTolerance, true, false);
}

void AIMoveObject::State_PathToTargetPosition_Exit() {}

void AIMoveObject::State_PathToTargetPosition_Update() {
    Actor* actor = GetActor();
    const unsigned int link = (unsigned int)GetCurrentLinkFlags();
    const bool canJump = actor && (actor->HasAbility(AA_Jump) || actor->HasAbility(AA_BasicJump));
    const bool inSwing = ActorInState(ASF_Swinging);
    const QVVector3 pos = m_pOwner->GetPos();
    // A bare position within 400 (160000 is 400 squared) is walked to directly, unless the actor
    // is on a wall or its link is for hovering.
    const bool direct = !m_pTargetEntity && !m_pTargetNode && !ActorInState(ASF_OnWall) && !(link & NF_Hover) &&
                        (m_pNav->GetDestinationPos() - pos).MagSquared() <= 160000.0f;
    m_pOwner->fDesiredThrust = 0.0f;
    // Contact is treated as being stuck just on plain or walking links; on the other links the
    // actor may well have to press against a wall or edge.
    if (m_fAgainstWallOrEdgeTimer > 0.25f && (link == 0 || (link & NF_Walk))) {
        SetState(STATE_Idle);
        return;
    }
    if ((m_pNav->m_flags & NAVF_PathDone) || !m_pNav->HasPath() || direct) {
        // A node target is finished when its path is, and Idle holds there. Other targets still
        // need the last straight stretch to the destination itself.
        SetState(m_pTargetNode ? STATE_Idle : STATE_MoveToTargetPosition);
        return;
    }
    if (inSwing) {
        SetState(STATE_Swing);
        return;
    }
    if (m_pTargetEntity) {
        const float limit = m_pTargetEntity->IsOnAPlatform() || m_pTargetEntity->IsOnARail() ? 150.0f : 200.0f;
        // At a wall or edge the path is kept even this close, since the straight line may be what
        // is blocked.
        if ((m_pTargetEntity->GetPos() - pos).Magnitude() < limit && !m_bAgainstEdge && !m_bAgainstWall) {
            m_pNav->DestroyPath();
            m_pNav->m_flags |= NAVF_PathSuspended;
            SetState(STATE_MoveToTargetPosition);
            return;
        }
    }
    // A closed next node, or hovering off a hover link: wait, facing along the path.
    NNode* next = m_pNav->m_pNextNode;
    const bool hovering = actor && actor->pSM && actor->pSM->iState == ACTORSTATE_StrafeHover;
    // The state does not change, so the test repeats each frame and the walk resumes once the node
    // is enabled or the hover is over.
    if ((next && next->pData && !(next->pData->flags & NF_Enabled)) || (hovering && !(link & NF_Hover))) {
        m_pOwner->fMoveMagnitude = 0.0f;
        m_pOwner->vDesiredMoveDirection = m_pNav->GetHeading();
        return;
    }
    const bool walk = (m_pOwner->pData && (m_pOwner->pData->flags & AIBF_Walk)) || (link & NF_Walk);
    m_pOwner->fMoveMagnitude = walk ? 0.3f : 1.0f;
    // Tested before the heading is written, so a jump starts with the desired direction left from
    // earlier, while the links below start with this frame's heading.
    if ((link & NF_Jump) && canJump) {
        SetState(STATE_Jump);
        return;
    }
    m_pOwner->vDesiredMoveDirection = m_pNav->GetHeading();
    // For a link with several flags the first match in this order wins. An actor lacking the
    // needed ability falls through and keeps following the heading; a vault asks for no ability.
    if ((link & NF_WallJump) && actor && actor->HasAbility2(AA2_WallJump)) {
        SetState(STATE_WallJump);
        return;
    }
    if ((link & NF_Swing) && actor && actor->HasAbility(AA_Swing)) {
        SetState(STATE_Swing);
        return;
    }
    if ((link & NF_Slide) && actor && actor->HasAbility(AA_Slide)) {
        SetState(STATE_Slide);
        return;
    }
    if (link & NF_Vault) {
        SetState(STATE_Vault);
        return;
    }
    if ((link & NF_Hover) && actor && actor->HasAbility2(AA2_Hover, true) && actor->pHoverAbility &&
        actor->pHoverAbility->IsJetPackEnabled()) {
        // Hovering has no state of its own: thrust is cleared at the top of every update and
        // raised again here for as long as the link lasts.
        m_pOwner->fDesiredThrust = 1.0f;
        // One line of the run's output for each hover link taken along a path.
        if (next && next != m_pHoverReported) {
            char what[96];
            snprintf(what, sizeof what, "hovers to node %s", next->pData && next->pData->pName ? next->pData->pName : "?");
            m_pOwner->Report(what, nullptr);
        }
        m_pHoverReported = next;
    } else {
        // Forgetting the node off hover links lets a later pass over the same one be reported
        // again.
        m_pHoverReported = nullptr;
    }
}
