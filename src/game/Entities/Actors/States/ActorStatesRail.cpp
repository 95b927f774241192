// Riding rails: attaching to walk lines and jump points, moving along a line
// by the animation's root motion, the thirteen rail states, and the services
// near lines without a rail state (bending a walker's move along edge lines,
// following a moving line, asking whether the players ride a machine's rails).
// A handler that changes state returns at once.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "game/Animation/Animator.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Abilities/ActorAbilities.h"
#include "game/Entities/Actors/Records/ActorDescriptor.h"
#include "game/Entities/Actors/Targets/ActorJumpTargets.h"
#include "game/Entities/Actors/Movement/ActorSplineJump.h"
#include "game/Entities/Actors/States/ActorStatesGround.h"
#include "game/Entities/Core/GameMessageQueries.h"
#include "game/Entities/Core/World.h"
#include "game/GameUser/PlayerManager.h"
#include "game/Messages/MsgListType.h"
#include "game/Properties/Property.h"
#include "game/Tools/LineManager.h"
#include "gameplay/TZMath.h"
#include "qv/core/FrameGlobals.h"
#include "qv/render/QVAnimScript.h"

namespace {

// A quarter turn; not the float nearest pi/2.
constexpr float kQuarter = 1.570796f;
// The share of the quarter-turn animation that turns (8 of 17 frames).
constexpr float kTurn90Share = 0.47058824f;
// Edge lines are left out of this mask; LineEdgeRedirectMove looks for those itself with LT_Edge.
constexpr int kRailMask = LT_WalkLine | LT_WalkSpline;

RailAbility* Rail(Actor* a) { return a->pRailAbility; }

// The states test this against 0.4 to start, 0.8 to break off a turn early, and exactly 1.0 for a
// full push.
float Stick(Actor* a) { return GroundMoveMagnitude(a); }
// dot(facing, stick).
float Along(Actor* a) { return TZMath_GetDirection(a->fTargetYaw).Dot(GroundMoveDirection(a)); }
bool JumpLockHeld(Actor* a) { return a->pBrain && a->pBrain->Held(GIA_JumpLock); }
// Bit 0x80 of iActorFlags matters only when no player brain is active. An actor that is not
// steered skips the sideways turns and walks along the line instead.
bool Steered(Actor* a) { return a->IsPlayerBrainActive() || !(a->iActorFlags & 0x80ull); }
bool EventActive(Actor* a, const char* name) { return a->pAnimator && a->pAnimator->GetEventState(name) != 0; }

// Faces across the line, to the side the stick points.
void SideTurn(Actor* a) {
    // Only the sign of c.y is used, so the size of the stick vector does not matter. A stick
    // exactly in line with the facing gives zero and falls to the minus side.
    const QVVector3 c = GroundMoveDirection(a).Cross(TZMath_GetDirection(a->fTargetYaw));
    a->SetTargetYaw(-c.y > 0.0f ? a->fTargetYaw + kQuarter : a->fTargetYaw - kQuarter);
}

// The current sequencer becomes `q`, keeping the phase p of what played.
void SwitchToSequencer(Actor* a, QVAnimSequencer* q, float p) {
    // Everything is checked before the first write, so a missing sequencer leaves the current one
    // playing untouched.
    if (!q || !a->pAnimator || !a->pAnimator->pAnimScr) return;
    a->pAnimator->pCurrentSequencer = q;
    a->pAnimator->pAnimScr->SetMixedAnims(q->pAnim[0], q->pAnim[1], 1.0f - q->fBlendWeight, 1.0f);
    // A phase of 0 means there is nothing to carry over, and the jump is skipped.
    if (p > 0.0f) a->pAnimator->pAnimScr->JumpToPos(p, -1);
}

// Without an animator this gives 0, which SwitchToSequencer takes as no phase to keep.
float CurrentAnimPos(Actor* a) {
    return a->pAnimator && a->pAnimator->pAnimScr ? a->pAnimator->pAnimScr->currAnim.relPos : 0.0f;
}

// A quarter turn's animation (whichever side played) has ended, or the type lacks it.
bool TurnAnimDone(Actor* a, const QVAnim* left, const QVAnim* right) {
    // The turn states do not store which side they started, so both animations have to be asked.
    return GroundAnimDone(a, left) && GroundAnimDone(a, right);
}

// Plays the animation after an air state with no blend, else with 0.2.
void PlayAfterAir(Actor* a, QVAnim* anim) { GroundPlay(a, anim, 1.0f, a->TestPrevStateFlags(ASF_InAir) ? 0.0f : 0.2f); }

// Starts a quarter turn with `left`/`right` toward the stick's side, timed to
// the turning part of the left turn; one without its animation turns at once.
void StartQuarterTurn(Actor* a, QVAnim* left, QVAnim* right) {
    // T is the length in seconds of the turning part at 30 frames per second. A turn of 17 frames
    // gives 17 / 30 * 8 / 17, about 0.267 s.
    const float T = GroundAnims(a).pRailIdleTurnLeft
                        ? (float)GroundAnims(a).pRailIdleTurnLeft->totalFrames / 30.0f * kTurn90Share
                        : 0.0f;
    // Taken before SideTurn overwrites the target, since the comparison of the two picks the
    // animation's side.
    const float before = a->fTargetYaw;
    SideTurn(a);
    GroundPlay(a, a->fTargetYaw > before ? left : right, 1.0f, 0.1f);
    // Measured from the yaw the body has now, not from the old target, so a turn that starts while
    // the body is still lagging also ends on time.
    const float angle = TZMath_GetSmallestAngle(a->fYaw, a->fTargetYaw);
    // The override is a speed, so the sign is dropped: 1.571 radians in 0.267 s is about 5.9
    // radians per second. A T of 0 must not reach the division, and the body is turned at once
    // instead.
    if (T > 0.0f) a->fTurnSpeedOverride = std::fabs(angle / T);
    else a->SetYaw(a->fTargetYaw);
}

}  // namespace

// RailDetachLine works through m_pLineList, so the pointer may be cleared only after that call.
void RailAbility::Detach(Actor* actor) {
    if (m_pLineList) {
        actor->RailDetachLine();
    } else {
        // The line was destroyed under the rider: nothing is ridden any more.
        m_iLineID = -1;
        m_hOwner = GameActorHandle();
    }
    m_pLineList = nullptr;
}

// The line's side of attaching and leaving: the rider's slot and the
// ability's line id and owner.
void Actor::RailDetachLine() {
    // m_pLineList is left set on purpose of the callers: RailAbility::Detach and RailMove clear it
    // themselves, and an attach replaces it. Until then it still names the line just left.
    RailAbility* r = Rail(this);
    if (!r || !r->m_pLineList) return;
    // The id and owner are dropped only while the line still counts this actor as its rider, which
    // is why the question comes before the line's Detach.
    if (r->m_pLineList->EntityAttached(this)) {
        r->m_iLineID = -1;
        r->m_hOwner = GameActorHandle();
    }
    r->m_pLineList->Detach(this);
}

void Actor::RailAttachLine(LineList* line) {
    RailAbility* r = Rail(this);
    if (!r || !line) return;
    // The pointer is set even when the line refuses the rider; the id changes only when Attach
    // succeeds.
    r->m_pLineList = line;
    if (line->Attach(this)) r->m_iLineID = line->iID;
}

// ---------------------------------------------------------------------------
// Attaching

bool Actor::CheckJumpPointAttachTransition(float r) {
    // The message carries the answer back: uid stays -1 when no target replied. It is broadcast
    // within r of the actor's position.
    MsgFindClosestValidJumpPoint msg(this);
    const QVVector3 pos = GetPosition();
    if (World* w = World::Get()) w->BroadcastMessage(&msg, QVVector4(pos.x, pos.y, pos.z, r), MLT_MoveTargets, nullptr);
    // Whatever r was, the point must also lie within 50 units, since 2500 is 50 squared. A point
    // 30 across and 40 up is exactly 50 away and is refused.
    if (msg.uid == -1 || (msg.vTargetPos - pos).MagSquared() >= 2500.0f) return false;
    if (!pJumpAbility) return false;
    ActorSplineJump* jump = pJumpAbility->pSplineJump;
    // The target is written to the spline jump and to the ability before SetState, so the jump
    // point state starts with both filled in.
    jump->iJumpTargetGroup = msg.uid;
    jump->hTarget = msg.pTarget;
    jump->vTargetPos = msg.vTargetPos;
    pJumpAbility->m_hAttachProp = jump->hTarget.IsValid() ? jump->hTarget.pEntity : nullptr;
    pJumpAbility->m_iAttachpropertyUID = msg.uid;
    SetState(ACTORSTATE_JumpPointIdle);
    return true;
}

bool Actor::CheckLineAttachTransition(float) {
    RailAbility* rail = Rail(this);
    // A rising actor is never attached, so a jump off a rail does not catch the same rail again on
    // its way up.
    if (!rail || !HasAbility(AA_Rail, false) || vVelocity.y > 0.0f) return false;
    // Jump points win over lines. True here means the state has already changed, so the line
    // search must not run.
    if (CheckJumpPointAttachTransition(50.0f)) return true;
    LineManager* lines = LineManager::Get();
    if (!lines || !pMovementObject) return false;
    const bool airborne = TestStateFlagsAny(ASF_Jumping | ASF_InAir);
    const QVVector3 c = pMovementObject->GetPosition();
    // An actor in the air reaches twice as far as one on the ground.
    const QVVector4 sphere(c.x, c.y, c.z, airborne ? 100.0f : 50.0f);
    // The stick takes part twice: it steers the search for a line, and below it decides which way
    // along the line the actor faces.
    const QVVector3 stick = GroundMoveDirection(this);
    LineFindResult found;
    if (!lines->GetClosestLineInSphereDir(sphere, stick, found, kRailMask, rail->m_pLineList,
                                          !TestStateFlagsAny(ASF_Jumping | ASF_InAir | ASF_OnRail)))
        return false;
    // The height limit depends on how the actor arrives. With the body at 100, an airborne actor
    // refuses a point below 90 but takes any higher one in reach, while a grounded one refuses a
    // point above 110 but takes any lower one.
    if (airborne ? c.y - 10.0f > found.vPoint.y : c.y + 10.0f < found.vPoint.y) return false;

    // The old line has to be left first, because RailAttachLine overwrites the pointer that the
    // detach works through.
    RailDetachLine();
    m_bRailPositionUpdateDisabled = false;
    RailAttachLine(found.pLineList);
    rail->m_fLineTime = found.fTime;
    rail->m_hOwner = found.hOwner.IsValid() ? found.hOwner.pEntity : nullptr;
    QVVector3 pos;
    // This also fills m_vLastLineDir, from which the facing is worked out below.
    found.pLineList->GetPositionAndDirection2D(rail->m_fLineTime, pos, rail->m_vLastLineDir);
    // Zero makes RailLerp draw the body onto the line over the next updates. An airborne actor is
    // teleported onto the point instead, so its lerp counts as finished.
    rail->m_fLerpTime = 0.0f;
    if (airborne) {
        rail->m_fLerpTime = 1.0f;
        pMovementObject->Teleport(found.vPoint, 0x1FF);
    }
    // The sign of k tells whether the stick points with the line or against it; against it, the
    // facing is turned by half a circle.
    const float k = stick.Dot(rail->m_vLastLineDir);
    const float y = TZMath_GetYaw(rail->m_vLastLineDir);
    const float along = k > 0.0f ? y : y + QV_PI;
    if (!airborne) {
        // A weight of 1 is the slow end of the walk and run blend. An actor that changes from one
        // line to another keeps its weight, and so its pace.
        if (!TestStateFlags(ASF_OnRail)) fBlendWeight = 1.0f;
        // A sprinting actor stays in its sprint across the change of line; only its target yaw is
        // set.
        if (pSM->iState != ACTORSTATE_RailSprint) SetState(ACTORSTATE_RailWalk);
        SetTargetYaw(along);
    } else if (std::fabs(k) > 0.707f) {
        SetState(ACTORSTATE_RailLand);
        SetTargetYaw(along);
    } else {
        // The stick is more than about 45 degrees off the line, so the actor lands facing across
        // it, and the sign of the cross product picks the side.
        const QVVector3 c2 = stick.Cross(rail->m_vLastLineDir);
        SetState(ACTORSTATE_RailLandFacing90);
        SetTargetYaw(-c2.y >= 0.0f ? y + kQuarter : y - kQuarter);
    }
    return true;
}

// ---------------------------------------------------------------------------
// Moving along the line

void Actor::RailMove() {
    RailAbility* rail = Rail(this);
    if (!rail || !rail->m_pLineList || !pMovementObject) return;
    const float m = Stick(this);
    // A resting stick stops the movement only once the lerp is finished.
    if (m == 0.0f && rail->m_fLerpTime >= 1.0f) return;
    LineList* line = rail->m_pLineList;
    // A line of no length cannot be moved along.
    const float step = line->fTotalDist > 0.0f && pAnimator && pAnimator->pLVE ? -pAnimator->pLVE->z / line->fTotalDist
                                                                                : 0.0f;
    QVVector3 p0, dir0;
    line->GetPositionAndDirection2D(rail->m_fLineTime, p0, dir0);
    float t = rail->m_fLineTime;
    // Progress follows the facing, not the stick: facing against the line's direction runs the
    // time down. The target yaw is then set to the line's direction at this spot, which carries
    // the actor round curves.
    if (TZMath_GetDirection(fTargetYaw).Dot(dir0) > 0.0f) {
        t += step;
        // A hard end holds the time at 0.99, and a hard start at 0.01, so the tests for running
        // off below cannot be met there.
        if (line->iFlags & LLF_HardEdgeAtEnd) t = std::min(t, 0.99f);
        fTargetYaw = TZMath_GetYaw(dir0);
    } else {
        t -= step;
        if (line->iFlags & LLF_HardEdgeAtStart) t = std::max(t, 0.01f);
        fTargetYaw = TZMath_GetYaw(-dir0);
    }
    QVVector3 p, dir;
    line->GetPositionAndDirection2D(t, p, dir);
    // The time advances only when the body really moved. A blocked rider keeps its old time, so
    // position and line time do not drift apart.
    if (pMovementObject->RailMove(p)) {
        rail->m_fLineTime = t;
        rail->m_vLastLineDir = dir;
    }
    // With a step of 0.02, a rider at 0.99 reaches 1.01 and leaves an open end.
    const bool offStart = rail->m_fLineTime < 0.0f && !(line->iFlags & LLF_HardEdgeAtStart);
    const bool offEnd = rail->m_fLineTime > 1.0f && !(line->iFlags & LLF_HardEdgeAtEnd);
    if (!offStart && !offEnd) return;
    // The rider leaves the line before looking for the next one, but m_pLineList still holds the
    // old line and is handed to the search. Only when nothing is found is it cleared and the actor
    // put back to walking.
    RailDetachLine();
    if (CheckLineAttachTransition(100.0f)) return;
    rail->m_pLineList = nullptr;
    SetState_WalkRun(0.0f);
}

void Actor::RailLerp() {
    RailAbility* rail = Rail(this);
    if (!rail || rail->m_fLerpTime >= 1.0f || !rail->m_pLineList || !pMovementObject) return;
    // m_fLerpTime reaches 1 once the deltas add up to 2.
    rail->m_fLerpTime = std::min(1.0f, rail->m_fLerpTime + 0.5f * gUpdateTimeDelta);
    QVVector3 p, dir;
    rail->m_pLineList->GetPositionAndDirection2D(rail->m_fLineTime, p, dir);
    const QVVector3 at = GetPosition();
    // The share applies to the gap that is left now, not to the one at the start, so the body
    // closes in faster than the time suggests. With 10 units left and a lerp time of 0.5, this
    // call asks for 5.
    pMovementObject->RailMove(at + (p - at) * rail->m_fLerpTime);
}

// True means the state has changed and the calling update must return. This is also where a rider
// falls when its line is gone or switched off.
bool Actor::RailCheckJumpTransition() {
    RailAbility* rail = Rail(this);
    if (!rail || !rail->m_pLineList || !rail->m_pLineList->IsEnabled()) {
        Detach(false);
        SetState(ACTORSTATE_Fall);
        return true;
    }
    // The press is peeked first: most frames hold none, and the ability asks
    // the mount's handle, a cache line the rider's frame needs no other way.
    if (pBrain && pBrain->PeekPressed(GIA_Jump) && HasAbility(AA_Jump, false) && pBrain->PopPressed(GIA_Jump)) {
        // The press is taken last in the condition above, so an actor without the jump ability
        // leaves it unread.
        if (pMovementObject) pMovementObject->Jump();
        SetStateJump(AJT_Rail, nullptr, nullptr);
        return true;
    }
    return false;
}

bool Actor::DropToSwing() {
    RailAbility* rail = Rail(this);
    if (!rail || !rail->m_pLineList || !pMovementObject) return false;
    QVVector3 p;
    // This runs before the button is looked at, so m_vLastLineDir is refreshed on each call even
    // when no drop follows.
    rail->m_pLineList->GetPositionAndDirection2D(rail->m_fLineTime, p, rail->m_vLastLineDir);
    if (!pBrain || !pBrain->PeekPressed(GIA_JumpLock)) return false;
    MsgGetAttachPointOnRail msg;
    msg.eType = MSG_GetAttachPointOnRail;
    msg.pSender = nullptr;
    msg.m_pSender = this;
    // 22500 is 150 squared, the same reach as the broadcast below.
    msg.m_fClosestDistSq = 22500.0f;
    const QVVector3 c = pMovementObject->GetPosition();
    if (World* w = World::Get()) w->BroadcastMessage(&msg, QVVector4(c.x, c.y, c.z, 150.0f), MLT_MoveTargets, nullptr);
    if (!msg.m_bFound || !pSwingAbility) return false;
    // The line is left only after a swing point has answered; until then the actor stays on its
    // rail as it was.
    Detach(false);
    pSwingAbility->vTargetPos = msg.m_vPosOnRail;
    pSwingAbility->vTargetDir = msg.m_vTargetNormal;
    // Consumed only now, so a press that found no swing point is still there for others to read.
    pBrain->PopPressed(GIA_JumpLock);
    SetState(ACTORSTATE_SwingMountDropToSwing);
    return true;
}

// ---------------------------------------------------------------------------
// Services near lines

QVVector3 Actor::LineEdgeRedirectMove(const QVVector3& move) {
    // The move comes back unchanged whenever there is nothing to bend: no move, no edge within 90
    // units, or a move that does not head toward the edge.
    if (TestStateFlags(ASF_NoEdgeRedirect) || move.Magnitude() == 0.0f || !pMovementObject) return move;
    LineManager* lines = LineManager::Get();
    const float r = 90.0f;
    const QVVector3 c = pMovementObject->GetPosition();
    LineFindResult found;
    if (!lines || !lines->GetClosestLineInSphere(QVVector4(c.x, c.y, c.z, r), found, LT_Edge, nullptr)) return move;
    const QVVector3 N = found.vSideNormal;
    // S runs along the edge. The part of the move along S is kept in full, and only the part
    // toward the edge is cut.
    const QVVector3 S = QVVector3::up.Cross(N);
    if (move.Dot(N) <= 0.0f) return move;
    // e is measured from a point 90 units ahead of the body on the edge's side. An edge 45 ahead
    // gives a length of 45 pointing back, so beyond is true and ratio is 0.5. Height is left out.
    QVVector3 e = found.vPoint - (c + N * r);
    e.y = 0.0f;
    const bool beyond = e.Dot(N) < 0.0f;
    const float dist = e.MagSquared() < 0.000001f ? 0.0f : e.Magnitude();
    float ratio = dist / r;
    // The outermost tenth of the range does not slow the move yet, though the push back below
    // still applies with at least 0.1.
    if (ratio < 0.1f) ratio = 0.0f;
    const float keep = std::clamp(1.0f - ratio, 0.0f, 1.0f);
    const float a = move.Dot(S);
    QVVector3 result = S * a + (move - S * a) * keep;
    // The push grows as the edge comes nearer. A move of 1 straight at an edge 45 away keeps 0.5
    // and loses 0.5, so it stops; any nearer and the actor is pushed back.
    if (beyond) result -= N * std::clamp(dist / r, 0.1f, 2.0f);
    return result;
}

void Actor::MessageHandler_LineMove() {
    RailAbility* rail = Rail(this);
    // m_bRailPositionUpdateDisabled lets others hold the rider off the line's motion; attaching to
    // a line clears it.
    if (m_bRailPositionUpdateDisabled || !rail || !rail->m_pLineList) return;
    QVVector3 p, dir;
    rail->m_pLineList->GetPositionAndDirection2D(rail->m_fLineTime, p, dir);
    // The rider keeps its time on the line, so it is carried to wherever that spot has moved.
    if (pMovementObject) pMovementObject->Teleport(p, 0x1FF);
    // The rider turns by as much as the line did. If the line's yaw goes from 1.0 to 1.2, both the
    // yaw and the target yaw gain 0.2, and a turn in progress keeps its remaining angle.
    const float a = TZMath_NormaliseAngle(TZMath_GetYaw(dir));
    const float b = TZMath_NormaliseAngle(TZMath_GetYaw(rail->m_vLastLineDir));
    rail->m_vLastLineDir = dir;
    // Read before SetYaw, so that the second sum starts from the old target whatever SetYaw does
    // to it.
    const float target = fTargetYaw;
    SetYaw(fYaw + a - b);
    SetTargetYaw(target + a - b);
}

int Actor::PlayerOnRails() {
    bool p1 = false, p2 = false;
    return PlayerOnRails(p1, p2, nullptr) ? 1 : 0;
}

// Both player flags and the rail id are written only when the template names a rail property.
// Callers must set them beforehand, as the overload above does.
bool Actor::PlayerOnRails(bool& bPlayer1OnRails, bool& bPlayer2OnRails, int* pRailID) {
    const ActorTemplateReflect* t = GetTemplateReflect();
    if (!t) return false;
    if (t->bDisableTurningIfActorOnRails && t->pPropertyRailName) {
        if (pRailID) *pRailID = -1;
        bPlayer1OnRails = bPlayer2OnRails = false;
        MsgActorOnRail msg;
        msg.eType = MSG_ActorOnRail;
        msg.pSender = nullptr;
        PlayerManager* players = PlayerManager::Get();
        msg.m_pEntity1 = players ? players->GetPlayerEntity(0) : nullptr;
        msg.m_pEntity2 = players ? players->GetPlayerEntity(1) : nullptr;
        if (Property* rails = FindProperty(t->pPropertyRailName)) rails->Message(&msg);
        if (msg.m_bActorOnRails) {
            bPlayer1OnRails = msg.bPlayer1OnRails;
            bPlayer2OnRails = msg.bPlayer2OnRails;
            if (pRailID) *pRailID = msg.iRailID;
            return true;
        }
    }
    // A locked jump target also answers true, but then the player flags do not say which player it
    // is.
    return t->JumpTarget_bDisableTurningIfActorOnJumpTargets && pJumpTargets && pJumpTargets->AnyTargetLocked();
}

// ---------------------------------------------------------------------------
// The rail states

void Actor::State_RailIdle_Enter() { PlayAfterAir(this, GroundAnims(this).pRailIdle); }
void Actor::State_RailIdle_Exit() {}
void Actor::State_RailIdle_Update() {
    // Each of these checks may change the state, so nothing after them may run once one returns
    // true. A held jump lock also keeps the actor standing.
    if (UpdateTargetActions(true, false, false) || RailCheckJumpTransition() || JumpLockHeld(this)) return;
    RailLerp();
    const float m = Stick(this), d = Along(this);
    if (!(m > 0.4f)) return;
    // The limits of 0.707 split the circle into quarters: behind turns round, to either side turns
    // across, ahead walks. An actor that is not steered walks in the sideways case too.
    if (d < -0.707f) {
        SetState(m == 1.0f ? ACTORSTATE_RailIdleTurn180Run : ACTORSTATE_RailIdleTurn180);
    } else if (d < 0.707f && Steered(this)) {
        SetState(ACTORSTATE_RailIdleTurn90);
    } else {
        // Starts at the slow end; RailWalk then moves the weight toward 1 minus the stick.
        fBlendWeight = 1.0f;
        SetState(ACTORSTATE_RailWalk);
    }
}

void Actor::State_RailIdleTurn90_Enter() {
    StartQuarterTurn(this, GroundAnims(this).pRailIdleTurnLeft, GroundAnims(this).pRailIdleTurnRight);
}
void Actor::State_RailIdleTurn90_Exit() {}
void Actor::State_RailIdleTurn90_Update() {
    // The target yaw already points across the line, so a small dot product here means the stick
    // points along the line again, and the turn is taken back without waiting for its end.
    if (!JumpLockHeld(this) && Stick(this) > 0.4f && std::fabs(Along(this)) < 0.707f) {
        SetState(ACTORSTATE_RailIdleTurnBack90);
        return;
    }
    if (TurnAnimDone(this, GroundAnims(this).pRailIdleTurnLeft, GroundAnims(this).pRailIdleTurnRight))
        SetState(ACTORSTATE_RailIdleFacing90);
}

// Facing across the line: back to it with the stick along it (any stick for
// an actor not steered), the other way round with the stick back.
static void FacingAcrossStick(Actor* a) {
    // The facing is across the line, so a small d is a stick along the line. A stick pushed
    // further outward, with d above 0.707, does nothing for a steered actor.
    const float m = Stick(a), d = Along(a);
    if (!Steered(a) && m > 0.0f) {
        a->SetState(ACTORSTATE_RailIdleTurnBack90);
    } else if (m > 0.4f) {
        if (std::fabs(d) < 0.707f) a->SetState(ACTORSTATE_RailIdleTurnBack90);
        else if (d < -0.707f) a->SetState(ACTORSTATE_RailIdleTurnBack180);
    }
}

void Actor::State_RailIdleFacing90_Enter() { PlayAfterAir(this, GroundAnims(this).pRailIdleFacing90); }
void Actor::State_RailIdleFacing90_Exit() {}
void Actor::State_RailIdleFacing90_Update() {
    // Dropping to a swing is offered only in the two states that face across the line, here and
    // after landing.
    if (DropToSwing() || UpdateTargetActions(true, false, false) || RailCheckJumpTransition() || JumpLockHeld(this))
        return;
    FacingAcrossStick(this);
}

void Actor::State_RailIdleTurnBack90_Enter() {
    StartQuarterTurn(this, GroundAnims(this).pRailIdleReTurnLeft, GroundAnims(this).pRailIdleReTurnRight);
}
void Actor::State_RailIdleTurnBack90_Exit() {}
void Actor::State_RailIdleTurnBack90_Update() {
    // A strong stick cuts the turn short and walks off; a weaker one waits for the animation and
    // then stands in RailIdle.
    if (!JumpLockHeld(this) && Stick(this) > 0.8f) {
        fBlendWeight = 1.0f;
        SetState(ACTORSTATE_RailWalk);
        return;
    }
    if (TurnAnimDone(this, GroundAnims(this).pRailIdleReTurnLeft, GroundAnims(this).pRailIdleReTurnRight))
        SetState(ACTORSTATE_RailIdle);
}

void Actor::State_RailIdleTurnBack180_Enter() {}
void Actor::State_RailIdleTurnBack180_Exit() {}
void Actor::State_RailIdleTurnBack180_Update() {
    if (!JumpLockHeld(this) && Stick(this) > 0.4f && std::fabs(Along(this)) < 0.707f) {
        SetState(ACTORSTATE_RailIdleTurnBack90);
        return;
    }
    if (StateRowAnimDone(this)) SetState(ACTORSTATE_RailIdleFacing90);
}

void Actor::State_RailIdleTurn180_Enter() {}
void Actor::State_RailIdleTurn180_Exit() {}
void Actor::State_RailIdleTurn180_Update() {
    // The animation's Exit event marks the moment from which a strong stick may leave the turn
    // early.
    if (EventActive(this, "Exit") && Stick(this) > 0.8f && !JumpLockHeld(this)) {
        fBlendWeight = 1.0f;
        SetState(ACTORSTATE_RailWalk);
        return;
    }
    if (StateRowAnimDone(this)) SetState(ACTORSTATE_RailIdle);
}

void Actor::State_RailIdleTurn180Run_Enter() {}
void Actor::State_RailIdleTurn180Run_Exit() {}
void Actor::State_RailIdleTurn180Run_Update() {
    if (!StateRowAnimDone(this)) return;
    // This turn is for a full push, so the walk begins at the running end of the blend, where 0 is
    // full speed.
    fBlendWeight = 0.0f;
    SetState(ACTORSTATE_RailWalk);
}

void Actor::State_RailWalk_Enter() {
    RailAbility* rail = Rail(this);
    float p = 0.0f;
    // Only coming from walking on the ground are the weight and the animation phase taken over
    // here. Other states set fBlendWeight themselves before the change, and it must not be
    // overwritten.
    if (pSM->iLastState == ACTORSTATE_WalkRun) {
        fBlendWeight = 1.0f - Stick(this);
        p = CurrentAnimPos(this);
    }
    SwitchToSequencer(this, rail ? rail->m_pWalkRunSequencer : nullptr, p);
}
void Actor::State_RailWalk_Exit() {}
void Actor::State_RailWalk_Update() {
    RailAbility* rail = Rail(this);
    const float m = Stick(this);
    // The weight follows the stick in reverse: a stick of 0.7 aims for 0.3.
    UpdateBlendWeight(rail ? rail->m_pWalkRunSequencer : nullptr, 1.0f - m, ActorDescriptor::blendInc);
    if (UpdateTargetActions(true, false, false) || RailCheckJumpTransition()) return;
    if (JumpLockHeld(this) || m == 0.0f) {
        SetState(ACTORSTATE_RailIdle);
        return;
    }
    const float d = GroundMoveDirection(this).Dot(TZMath_GetDirection(fTargetYaw));
    if (d < -0.5f) {
        SetState(ACTORSTATE_RailWalkTurn180);
    } else if (std::fabs(d) < 0.5f) {
        // A stick pointing sideways first looks for another line or a jump point, so that the
        // actor can change over at a crossing. Only if there is none does it stop and face across.
        if (CheckLineAttachTransition(100.0f)) return;
        if (Steered(this)) {
            SideTurn(this);
            SetState(ACTORSTATE_RailIdleFacing90);
        }
    }
}

void Actor::State_RailWalkTurn180_Enter() {}
void Actor::State_RailWalkTurn180_Exit() {}
void Actor::State_RailWalkTurn180_Update() {
    if (Stick(this) == 0.0f || JumpLockHeld(this)) {
        SetState(ACTORSTATE_RailIdle);
        return;
    }
    if (EventActive(this, "Exit")) {
        const float d = Along(this);
        if (d < -0.5f) {
            // A stick thrown back again during the turn enters this same state afresh.
            SetState(ACTORSTATE_RailWalkTurn180, true);
            return;
        }
        if (std::fabs(d) < 0.5f) {
            SideTurn(this);
            SetState(ACTORSTATE_RailIdleFacing90);
            return;
        }
    }
    if (!StateRowAnimDone(this)) return;
    fBlendWeight = 0.0f;
    SetState(ACTORSTATE_RailWalk);
}

void Actor::State_RailSprint_Enter() {
    const SprintParams& sp = ActorSprintParams(this);
    // The sprint blend also runs from 1 at the slow end to 0 at the fast end, so lowering
    // m_targetBlendRate speeds the actor up.
    fBlendWeight = 1.0f;
    if (!pSprintAbility) return;
    pSprintAbility->m_targetBlendRate = sp.fStartBlendPercentage;
    pSprintAbility->m_fSprintDelayTimer = sp.fStartDelayBeforeSlowdown;
    SwitchToSequencer(this, pSprintAbility->m_pRailSprintSequencer, CurrentAnimPos(this));
}
void Actor::State_RailSprint_Exit() {}
void Actor::State_RailSprint_Update() {
    if (UpdateTargetActions(true, false, false) || RailCheckJumpTransition()) return;
    if (JumpLockHeld(this)) {
        SetState(ACTORSTATE_RailIdle);
        return;
    }
    if (GroundMoveDirection(this).Dot(TZMath_GetDirection(fTargetYaw)) < -0.5f) {
        SetState(ACTORSTATE_RailWalkTurn180);
        return;
    }
    if (Stick(this) < 0.01f) {
        SetState(ACTORSTATE_RailIdle);
        return;
    }
    SprintAbility* s = pSprintAbility;
    if (!s) return;
    const SprintParams& sp = ActorSprintParams(this);
    // The target's rise for this update. With fSlowDownRate at 2 and a delta of 0.033 it is about
    // 0.017; a rate of 0 means no slowing and avoids the division.
    const float slow = sp.fSlowDownRate > 0.0f ? gUpdateTimeDelta / sp.fSlowDownRate : 0.0f;
    if (pBrain && pBrain->PopPressed(GIA_Sprint)) {
        // Each new press lowers the target, no further than 0, and restarts the delay before
        // slowing.
        s->m_targetBlendRate = std::max(0.0f, s->m_targetBlendRate - sp.fSpeedUpPercentage);
        s->m_fSprintDelayTimer = sp.fDelayBeforeSlowdown;
    } else if (pBrain && pBrain->Held(GIA_Sprint)) {
        // Holding the button lets the target rise only to 0.6, and only while the weight is below
        // the minimum, so a held sprint fades but is not ended by this branch.
        if (fBlendWeight < sp.fPressedBlendMinPercentage && s->ShouldSlowDown())
            s->m_targetBlendRate = std::min(0.6f, s->m_targetBlendRate + slow);
    } else if (s->ShouldSlowDown()) {
        s->m_targetBlendRate = std::min(1.0f, s->m_targetBlendRate + slow);
    }
    UpdateBlendWeight(s->m_pRailSprintSequencer, s->m_targetBlendRate,
                      sp.fTargetBlendRate > 0.0f ? 1.0f / sp.fTargetBlendRate : 0.0f);
    // A weight of exactly 1 ends the sprint. The slow end of the sprint meets the fast end of the
    // walk and run blend, hence the change to 0.
    if (fBlendWeight == 1.0f) {
        fBlendWeight = 0.0f;
        SetState(ACTORSTATE_RailWalk);
    }
}

void Actor::State_RailLand_Enter() { GroundPlay(this, GroundAnims(this).pRailLand, 1.0f, 0.0f); }
void Actor::State_RailLand_Exit() {}
void Actor::State_RailLand_Update() {
    // After landing through an airborne attach the lerp time is already 1, and this call does
    // nothing.
    RailLerp();
    if (UpdateTargetActions(true, false, false) || RailCheckJumpTransition()) return;
    const float m = Stick(this), d = Along(this);
    if (EventActive(this, "Exit") && !JumpLockHeld(this) && m > 0.4f) {
        if (d < -0.707f) {
            SetState(m == 1.0f ? ACTORSTATE_RailIdleTurn180Run : ACTORSTATE_RailIdleTurn180);
            return;
        }
        if (d < 0.707f && Steered(this)) {
            SetState(ACTORSTATE_RailIdleTurn90);
            return;
        }
        // The walk starts at the pace the stick asks for: a stick of 0.6 gives 0.4, with no ramp
        // up from the slow end.
        fBlendWeight = 1.0f - m;
        SetState(ACTORSTATE_RailWalk);
        return;
    }
    if (GroundAnimDone(this, GroundAnims(this).pRailLand)) SetState(ACTORSTATE_RailIdle);
}

void Actor::State_RailLandFacing90_Enter() { GroundPlay(this, GroundAnims(this).pRailLandFacing90, 1.0f, 0.0f); }
void Actor::State_RailLandFacing90_Exit() {}
void Actor::State_RailLandFacing90_Update() {
    if (DropToSwing() || UpdateTargetActions(true, false, false) || RailCheckJumpTransition()) return;
    if (EventActive(this, "Exit") && !JumpLockHeld(this)) {
        // FacingAcrossStick returns nothing, so the state is compared to see whether it acted.
        // Without this return the line below could replace the state just set.
        const int before = pSM->iState;
        FacingAcrossStick(this);
        if (pSM->iState != before) return;
    }
    if (GroundAnimDone(this, GroundAnims(this).pRailLandFacing90)) SetState(ACTORSTATE_RailIdleFacing90);
}

void Actor::State_RailAttack_Enter() { TurnBladeOn(); }
void Actor::State_RailAttack_Exit() {}
void Actor::State_RailAttack_Update() {
    // Neither the line nor a jump press is checked while the attack plays; RailIdle takes both up
    // again afterwards.
    if (GroundAnimFinished(this)) SetState(ACTORSTATE_RailIdle);
}
