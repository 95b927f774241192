// The move object's traversal states: jumps (also onto and off nodes that
// ride moving carriers), rails, wall jumps, swings, slides and vaults. Each
// starts the actor's own movement state toward the next path node, waits for
// the actor to carry it out and goes back to path following.
#include <cmath>
#include <cstdio>

#include "game/AI/NodeGraph.h"
#include "game/Animation/Animator.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Abilities/ActorAbilities.h"
#include "game/Entities/Actors/Movement/ActorSplineJump.h"
#include "game/Entities/Actors/Core/ActorStates.h"
#include "game/Entities/Actors/Records/ActorTemplateReflect.h"
#include "game/Entities/Brains/AIBrain.h"
#include "game/Entities/Brains/AIMoveObject.h"
#include "game/Entities/Brains/AINavObject.h"
#include "game/Entities/Core/GameMessageQueries.h"
#include "game/Entities/Core/World.h"
#include "game/Messages/GameMessages.h"
#include "game/Properties/Properties.h"
#include "game/QVPhysics/QVPhysics.h"
#include "game/Tools/LineManager.h"
#include "qv/core/FrameGlobals.h"

// Animation event the swing animation fires while a dismount is possible.
const int kSwingDismountEvent = 8;

// Null when the brain has no actor. State_Jump_Enter starts its jumps on the result, so a ridden
// mount does the leaping, while swings, wall jumps and vaults take the actor itself.
Actor* AIMoveObject::GetJumper() const {
    Actor* actor = GetActor();
    Actor* mount = actor ? actor->GetMount() : nullptr;
    return mount ? mount : actor;
}

// Tests the node's flag, not its pDynamicProp: a node can count as carried and still name no
// carrier, and State_Jump_Enter handles those cases apart.
static bool AIMoveObject_Carried(const NNode* n) { return n && n->pData && (n->pData->flags & NF_Dynamic); }

// The entity that carries the node, or null (none, or not in the world).
static GameEntity* AIMoveObject_Carrier(const NNode* n) {
    // Looked up in the world on every call, so no carrier pointer is kept from one frame to the
    // next.
    return n && n->pData && n->pData->pDynamicProp ? World::Find(n->pData->pDynamicProp) : nullptr;
}

// Restores full magnitude because the jump state has held it at 0, or at 0.1 while creeping to an
// edge.
void AIMoveObject::Jump(QVVector3* target) {
    m_pOwner->fMoveMagnitude = 1.0f;
    if (Actor* actor = GetActor()) actor->AIJump(target);
}

// Moves the landing point of a spline jump that is already set up; without a jump ability or a
// spline it does nothing. State_Jump_Update passes a freshly computed landing, so the jump can
// follow a node that moves.
void AIMoveObject::JumpUpdate(const QVVector3& target) {
    Actor* actor = GetActor();
    if (actor && actor->pJumpAbility && actor->pJumpAbility->pSplineJump)
        actor->pJumpAbility->pSplineJump->UpdateDynamicTargetPos(target);
}

// Chooses between a plain jump from one fixed node to another, a jump to a jump point on the next
// node's carrier, and a plain jump after detaching from the previous node's carrier. Suspending
// the path makes AINavObject::Update return early, so the previous and next nodes stay the two
// ends of this jump until Exit.
void AIMoveObject::State_Jump_Enter() {
    m_pNav->m_flags |= NAVF_PathSuspended;
    m_pOwner->fMoveMagnitude = 0.0f;
    Actor* jumper = GetJumper();
    NNode* next = m_pNav->m_pNextNode;
    NNode* prev = m_pNav->m_pPrevNode;
    m_bWaitForDynamicNode = false;
    if (jumper && next) {
        // One line of the run's output for each jump along a path.
        char what[96];
        snprintf(what, sizeof what, "jumps to node %s", next->pData && next->pData->pName ? next->pData->pName : "?");
        m_pOwner->Report(what, nullptr);
        QVVector3 landing = next->GetClosestPoint(jumper->GetPos(), !jumper->HasAbility2(AA2_WallWalk), 10.0f, nullptr);
        const QVVector3 d = AIMoveObject_Flat(landing - m_pOwner->GetPos());
        m_pOwner->vDesiredMoveDirection = d;
        m_pOwner->SetMoveDirection(d);
        if (!AIMoveObject_Carried(prev) && !AIMoveObject_Carried(next)) {
            jumper->SetStateJump(AJT_Normal, &landing, nullptr);
        } else if (next->pData->pDynamicProp) {
            GameEntity* carrier = AIMoveObject_Carrier(next);
            // Without a carrier there is nobody to ask for a jump point, so the jump is given up.
            if (!carrier || !carrier->pProperties) {
                SetState(STATE_Idle);
                return;
            }
            // The carrier's nearest jump point takes the jumper; without one, wait for the carrier.
            MsgFindBestAIJumpPoint msg(jumper);
            carrier->pProperties->Message(&msg);
            // A negative uid means no jump point was found; State_Jump_Update then holds the jump
            // back until the landing is near.
            if (msg.uid >= 0)
                jumper->SetStateJumpToJumpPoint(carrier, msg.vTargetPos, msg.uid, msg.bIsSoftLock);
            else
                m_bWaitForDynamicNode = true;
        } else {
            // Off a carried node: free the jumper from the jump point it stands on.
            if (GameEntity* carrier = AIMoveObject_Carried(prev) ? AIMoveObject_Carrier(prev) : nullptr) {
                // The detach message names the group of the jumper's current spline jump, or -1
                // when it has none.
                const ActorSplineJump* spline = jumper->pJumpAbility ? jumper->pJumpAbility->pSplineJump : nullptr;
                MsgJumpPointDetach msg(jumper, spline ? spline->iJumpTargetGroup : -1);
                carrier->Message(&msg);
            }
            jumper->SetStateJump(AJT_Normal, &landing, nullptr);
        }
    }
    m_bAtDynamicNodeEdge = false;
    // Counts from zero for each jump; State_OnRail_Update reads the total afterwards.
    m_fJumpWaitTimeout = 0.0f;
}

void AIMoveObject::State_Jump_Exit() { m_pNav->m_flags &= ~NAVF_PathSuspended; }

// Runs in two phases. While m_bWaitForDynamicNode is set, the actor waits on its own node for the
// landing to come within 600; after that the jump is under way and is re-aimed until the jumper's
// state flags show it has ended. Both path nodes are required, so a missing one ends in Idle.
void AIMoveObject::State_Jump_Update() {
    NNode* prev = m_pNav->m_pPrevNode;
    NNode* next = m_pNav->m_pNextNode;
    Actor* jumper = GetJumper();
    if (!prev || !next || !jumper) {
        SetState(STATE_Idle);
        return;
    }
    QVVector3 landing = next->GetClosestPoint(jumper->GetPos(), false, 10.0f, nullptr);
    if (AIMoveObject_Carried(next)) {
        // A carrier's walk line near the landing: land on top of it.
        LineFindResult line;
        LineManager* lines = LineManager::Get();
        // Searches within 100 of the landing. With a line offset of 20, a landing at height 200 is
        // raised to 200 + 50 + 20 = 270.
        if (lines && lines->GetClosestLineInSphere(QVVector4(landing.x, landing.y, landing.z, 100.0f), line, 3,
                                                   nullptr) &&
            line.pLineList)
            landing.y += 50.0f + line.pLineList->fYoffset;
    }
    const QVVector3 pos = m_pOwner->GetPos();
    // Height is left out, so the raise above does not change the distance that triggers the jump.
    const QVVector3 to(landing.x - pos.x, 0.0f, landing.z - pos.z);
    const float d = to.Magnitude();
    // Waiting makes sense only while one of the two nodes is carried.
    if (m_bWaitForDynamicNode) m_bWaitForDynamicNode = AIMoveObject_Carried(prev) || AIMoveObject_Carried(next);
    const bool jumperOnRail = jumper->pSM && jumper->TestStateFlags(ASF_OnRail);
    if (!m_bWaitForDynamicNode) {
        // A jumper on a rail is judged by a different pair of state bits than one that is not.
        const bool busy = jumper->pSM && jumper->TestStateFlagsAny(jumperOnRail ? 0x12ull : ASF_Jumping);
        if (!busy) {
            // The jump is over. Landing on a rail goes through OnRail first, so the actor turns
            // before the path continues.
            SetState(jumperOnRail ? STATE_OnRail : STATE_PathToTargetPosition);
            return;
        }
    } else {
        // The scale runs from 0 at 600 or farther to 1 at 400 or nearer; a distance of 500 gives 1
        // - 100 / 200 = 0.5.
        const float clamped = d < 400.0f ? 400.0f : (d > 600.0f ? 600.0f : d);
        jumper->fAIActionReadyScale = 1.0f - (clamped - 400.0f) / 200.0f;
        // Close enough: launch now and fall through, so the new jump is aimed at the landing in
        // this same update. From the next update on, the busy test above decides when it ends.
        if (d <= 600.0f) {
            m_bWaitForDynamicNode = false;
            Jump(&landing);
        } else {
            const bool flat = !jumper->HasAbility2(AA2_WallWalk);
            bool inside = false;
            // Asks only whether the actor still stands inside its own node; the returned point is
            // not used.
            prev->GetClosestPoint(pos, flat, 10.0f, &inside);
            if (!inside) {
                // Pushed out of its node: jump at once.
                m_bWaitForDynamicNode = false;
                Jump(&landing);
                return;
            }
            // Creep to the edge of the own node nearest the landing and wait there.
            const QVVector3 v = prev->GetClosestPoint(landing, flat, 10.0f, nullptr) - pos;
            m_pOwner->vDesiredMoveDirection = QVMath_Normalize(v);
            // The flag latches: once the edge is within 50 or lies behind the actor, the magnitude
            // stays 0 for the rest of the wait, even if the node shifts. At 60 ahead the actor
            // still creeps, at 50 it stops.
            if (v.Dot(m_pOwner->GetFacing()) < 0.0f || v.Magnitude() <= 50.0f) m_bAtDynamicNodeEdge = true;
            m_pOwner->fMoveMagnitude = m_bAtDynamicNodeEdge ? 0.0f : 0.1f;
            m_fJumpWaitTimeout += gUpdateTimeDelta;
            return;
        }
    }
    // The rail flag is tested afresh because the launch above may have changed the jumper's state.
    // The order comes before the re-aim so that JumpUpdate works on the latest jump.
    if (jumper->pSM && jumper->TestStateFlags(ASF_OnRail)) Jump(&landing);
    JumpUpdate(landing);
    m_fJumpWaitTimeout += gUpdateTimeDelta;
}

// OnRail: landed on a rail; turn toward the next node before going on.

void AIMoveObject::State_OnRail_Enter() { m_pOwner->fMoveMagnitude = 0.0f; }
void AIMoveObject::State_OnRail_Exit() {}

// Steers toward the next node at half magnitude. The state lasts until the landing animation has
// finished or one second has passed, and the actor then also faces the node or the jump took long.
void AIMoveObject::State_OnRail_Update() {
    NNode* next = m_pNav->m_pNextNode;
    Actor* actor = GetActor();
    if (!next || !actor) {
        SetState(STATE_Idle);
        return;
    }
    const QVVector3 dir = AIMoveObject_Flat(next->GetCentre() - m_pOwner->GetPos());
    m_pOwner->vDesiredMoveDirection = dir;
    m_pOwner->fMoveMagnitude = 0.5f;
    const bool landed = actor->pAnimator && actor->pAnimator->IsFinished();
    if (!landed && m_pSM->fTimeInState < 1.0f) return;
    // A dot product of 0.9 allows about 26 degrees off the node's direction. The 3 seconds are
    // measured on the time the jump state counted; this state does not add to it.
    if (actor->GetFacing().Dot(dir) > 0.9f || m_fJumpWaitTimeout > 3.0f) SetState(STATE_PathToTargetPosition);
}

// WallJump: onto the wall at the next node, then on along the path.

void AIMoveObject::State_WallJump_Enter() {
    // Keeps the wall's node as the next node until Exit lifts the suspension.
    m_pNav->m_flags |= NAVF_PathSuspended;
    m_pOwner->fMoveMagnitude = 0.0f;
    NNode* next = m_pNav->m_pNextNode;
    if (Actor* actor = GetActor(); actor && next) actor->SetStateJumpToWall(next->GetCentre(), next->GetFacing());
}

void AIMoveObject::State_WallJump_Exit() { m_pNav->m_flags &= ~NAVF_PathSuspended; }

// Waits until the actor is on the wall, past the start of the wall jump, and its animation has
// finished.
void AIMoveObject::State_WallJump_Update() {
    Actor* actor = GetActor();
    if (ActorInState(ASF_OnWall) && !ActorInState(ASF_WallJumpStart) && actor->pAnimator &&
        actor->pAnimator->IsFinished())
        SetState(STATE_PathToTargetPosition);
}

// Swings.

void AIMoveObject::Swing(const QVVector3& targetPos, const QVVector3& targetNormal) {
    Actor* actor = GetActor();
    if (!actor) return;
    const QVVector3 d = AIMoveObject_Flat(targetPos - m_pOwner->GetPos());
    // The brain's direction and the actor's yaw are both set to the target, and the actor is
    // detached, before the jump state starts.
    m_pOwner->SetAbsoluteDirection(d);
    actor->SetYaw(d);
    actor->Detach(false);
    actor->SetStateJumpToSwing(nullptr, targetPos, targetNormal, ACTORSTATE_JumpToSwingProp);
}

// True means the carrier case has been dealt with, even if no jump came of it. The turn toward the
// node happens before the carrier check, so it also takes effect when the result is false.
bool AIMoveObject::AimAndSwingAtCarrier(bool fromSwing) {
    NNode* next = m_pNav->m_pNextNode;
    if (!next) return false;
    m_pOwner->fMoveMagnitude = 0.0f;
    const QVVector3 d = AIMoveObject_Flat(next->GetCentre() - m_pOwner->GetPos());
    m_pOwner->vDesiredMoveDirection = d;
    m_pOwner->SetMoveDirection(d);
    m_pOwner->SetAbsoluteDirection(d);
    if (!next->pData->pDynamicProp) return false;
    GameEntity* carrier = AIMoveObject_Carrier(next);
    if (!carrier) return true;  // a carrier not in the world: no jump
    const QVVector4& s = next->pData->vSphere;
    MsgGetMoveTargetData msg(GetActor(), QVVector3(s.x, s.y, s.z, s.w));
    // The carrier answers by filling in the target position and normal that the jump below uses.
    carrier->Message(&msg);
    // A new swing starts with no window seen, so State_Swing_Update again lets one close before
    // acting.
    m_bCouldDismountLastFrame = false;
    m_iSwingRevolutions = 0;
    if (!fromSwing)
        Swing(msg.vTargetPos, msg.vTargetNormal);
    else if (Actor* actor = GetActor())
        actor->SetStateJumpToSwing(nullptr, msg.vTargetPos, msg.vTargetNormal, ACTORSTATE_SwingDismountToSwing);
    return true;
}

void AIMoveObject::Swing() {
    NNode* next = m_pNav->m_pNextNode;
    // A missing node is ruled out first, so a false result here can only mean a node without a
    // carrier.
    if (!next || AimAndSwingAtCarrier(false)) return;
    // A swing node without a carrier: drop off toward it and walk on.
    SwingDismount(next->GetCentre());
    SetState(STATE_PathToTargetPosition);
}

// The result can be ignored: State_Swing_Update has already checked that the next node names a
// carrier.
void AIMoveObject::SwingDismountToSwing() { AimAndSwingAtCarrier(true); }

// The target is stored in the swing ability before the state change, so the dismount state can
// find it there on entry.
void AIMoveObject::SwingDismount(const QVVector3& pos) {
    Actor* actor = GetActor();
    if (!actor) return;
    if (actor->pSwingAbility) {
        actor->pSwingAbility->bUseTargetPos = true;
        actor->pSwingAbility->vTargetPos = pos;
    }
    actor->SetState(ACTORSTATE_SwingDismount);
}

void AIMoveObject::SwingChangeDirection() {
    if (Actor* actor = GetActor()) actor->SetState(ACTORSTATE_SwingSwitchDirection);
}

void AIMoveObject::SwingMount() {
    if (Actor* actor = GetActor()) actor->SetState(ACTORSTATE_SwingMount);
}

// Polled each update; an actor without an animator can never dismount.
bool AIMoveObject::CanDismountSwing() {
    Actor* actor = GetActor();
    return actor && actor->pAnimator && actor->pAnimator->GetEventState(kSwingDismountEvent) != 0;
}

// Skips the jump after a direction change, and also when the actor already swings and its next
// node has a carrier. A next node without a carrier goes through Swing even in mid-swing, which
// drops the actor off toward it.
void AIMoveObject::State_Swing_Enter() {
    if (!m_bJustChangedSwingDirection) {
        NNode* next = m_pNav->m_pNextNode;
        if ((next && !next->pData->pDynamicProp) || !ActorInState(ASF_Swinging)) Swing();
    }
    m_iSwingRevolutions = 0;
}

void AIMoveObject::State_Swing_Exit() {}

void AIMoveObject::State_Swing_Update() {
    const bool can = CanDismountSwing();
    // Counts falling edges: with the window closed, open, open, closed, the count goes from 0 to 1
    // on the fourth update, and the next open window may be used.
    if (!can && m_bCouldDismountLastFrame) m_iSwingRevolutions++;  // a dismount window has closed
    NNode* next = m_pNav->m_pNextNode;
    bool leapt = false;
    // One window passes before the actor lets go.
    if (next && can && m_iSwingRevolutions >= 1) {
        const unsigned int link = (unsigned int)GetCurrentLinkFlags();
        // The link to the next node decides how to leave: a jump link goes through the mount
        // state, any other link, or none, through a dismount.
        if (!(link & NF_Swing)) {
            SetState(link & NF_Jump ? STATE_MountSwing : STATE_SwingDismount);
            return;
        }
        const QVVector3 d = AIMoveObject_Flat(next->GetCentre() - m_pOwner->GetPos());
        // The next node lies behind the swing, so the actor turns around first and must let
        // another window close.
        if (d.Dot(m_pOwner->GetFacing()) < 0.0f) {
            m_bCouldDismountLastFrame = false;
            m_iSwingRevolutions = 0;
            SetState(STATE_SwingChangeDirection);
            return;
        }
        if (!next->pData->pDynamicProp) {
            SetState(STATE_SwingDismount);
            return;
        }
        // This clears m_bCouldDismountLastFrame for the new swing. Setting leapt keeps the code
        // below from storing the old swing's open window, which would be counted as a closed one
        // on a later update.
        SwingDismountToSwing();
        leapt = true;
    }
    if (!ActorInState(ASF_Swinging))
        SetState(STATE_Idle);
    else if (!leapt)
        m_bCouldDismountLastFrame = can;
}

void AIMoveObject::State_SwingChangeDirection_Enter() { SwingChangeDirection(); }
void AIMoveObject::State_SwingChangeDirection_Exit() {}

void AIMoveObject::State_SwingChangeDirection_Update() {
    if (ActorInState(ASF_SwingSwitchDirection)) return;
    m_bJustChangedSwingDirection = true;  // Swing's Enter does not jump again
    // The flag is up only during this call, so a later entry into Swing jumps as usual.
    SetState(STATE_Swing);
    m_bJustChangedSwingDirection = false;
}

void AIMoveObject::State_SwingDismount_Enter() {
    if (NNode* next = m_pNav->m_pNextNode) SwingDismount(next->GetCentre());
}
void AIMoveObject::State_SwingDismount_Exit() {}

// Any one swinging bit keeps the state going, whereas ActorInState asks for all of them. A missing
// actor or state machine also ends it, so the brain is not left waiting.
void AIMoveObject::State_SwingDismount_Update() {
    Actor* actor = GetActor();
    if (!actor || !actor->pSM || !actor->TestStateFlagsAny(ASF_Swinging)) SetState(STATE_PathToTargetPosition);
}

void AIMoveObject::State_MountSwing_Enter() { SwingMount(); }
void AIMoveObject::State_MountSwing_Exit() {}

// Waits out the mount in the same way, on the mounting bits.
void AIMoveObject::State_MountSwing_Update() {
    Actor* actor = GetActor();
    if (!actor || !actor->pSM || !actor->TestStateFlagsAny(ASF_Mounting)) SetState(STATE_PathToTargetPosition);
}

// Slide: the actor's own slope handling slides it down.

void AIMoveObject::State_Slide_Enter() {}
void AIMoveObject::State_Slide_Exit() {}

// Enter starts nothing, so if the actor is not sliding by the first update, path following resumes
// at once.
void AIMoveObject::State_Slide_Update() {
    if (!ActorInState(ASF_SlopeSliding)) SetState(STATE_PathToTargetPosition);
}

// Vault: over the obstacle ahead onto its top.

void AIMoveObject::State_Vault_Enter() {
    // Obstacles are ignored for the whole state, since the vault leads over one; Exit turns this
    // off again.
    m_pOwner->IgnoreObstacles(true);
    Actor* actor = GetActor();
    NNode* next = m_pNav->m_pNextNode;
    if (!actor || !next) {
        SetState(STATE_PathToTargetPosition);
        return;
    }
    const QVVector3 pos = m_pOwner->GetPos();
    QVVector3 target = next->GetClosestPoint(pos, true, 10.0f, nullptr);
    // Levelled to the actor's height, so the direction and the first ray run horizontally.
    target.y = pos.y;
    const QVVector3 dir = QVMath_Normalize(target - pos);
    const ActorTemplateReflect* t = actor->GetTemplateReflect();
    const float h1Height = t ? t->rayCast1HorizontalHeightOffset : 90.0f;
    const float h1Reach = t ? t->rayCast1HorizontalDistance : 460.0f;
    const float v2Ahead = t ? t->raycast2VerticalHorizontalOffset : 20.0f;
    const float v2Height = t ? t->raycast2VerticalHeightOffset : 300.0f;
    // A wall ahead at chest height, then its top from above.
    QVCollisionResult wall, top;
    // With the fallback values and the actor at height 0, the first ray runs 460 forward at height
    // 90. If it hits, the second starts 20 beyond the hit at height 390 and drops to 90, so a top
    // outside that span is not found.
    const QVVector3 s1 = pos + QVVector3::up * h1Height;
    if (QVPhysics_RayCollide(s1, s1 + dir * h1Reach, &wall, nullptr, 7, 6)) {
        const QVVector3 below = wall.pos + dir * v2Ahead;
        if (QVPhysics_RayCollide(below + QVVector3::up * v2Height, below, &top, nullptr, 7, 6)) {
            // One line of the run's output for each vault along a path.
            char what[96];
            snprintf(what, sizeof what, "vaults to node %s", next->pData && next->pData->pName ? next->pData->pName : "?");
            m_pOwner->Report(what, nullptr);
            // Combines the wall's horizontal position with the height of its top; the reversed
            // direction points back at the actor. The last argument is true when the node's centre
            // is at least 50 higher: 60 above gives true, 40 gives false.
            actor->AIVault(QVVector3(wall.pos.x, top.pos.y, wall.pos.z), dir * -1.0f,
                           next->GetCentre().y - pos.y >= 50.0f);
            return;
        }
    }
    // No wall, or no top within reach: go back to walking the path.
    SetState(STATE_PathToTargetPosition);
}

void AIMoveObject::State_Vault_Exit() {
    m_pOwner->IgnoreObstacles(false);
    // Once the actor is down, the node it vaulted to becomes the previous one and the path goes on
    // from the node after it.
    if (!ActorInState(ASF_InAir)) m_pNav->SkipNode();
}

void AIMoveObject::State_Vault_Update() {
    if (!ActorInState(ASF_InAir)) SetState(STATE_PathToTargetPosition);
}
