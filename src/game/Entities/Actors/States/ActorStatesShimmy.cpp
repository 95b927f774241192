// Shimmying hand over hand along a ledge: each step probes the wall ahead and
// the ledge top, stops at the end of the ledge or where the face is not
// marked for shimmying, and hands over to the corner states round outer and
// into inner corners. Thin ledges (a beam) have their own slow shimmy. One
// set of states serves both directions (0 right, 1 left): the direction picks
// the animations, the leading hand and the side moved toward.
#include <cmath>

#include "game/Animation/Animator.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Abilities/ActorAbilities.h"
#include "game/Entities/Actors/Records/ActorDescriptor.h"
#include "game/Entities/Actors/States/ActorStatesGround.h"
#include "game/Entities/Actors/States/ActorStatesLedge.h"
#include "gameplay/TZMath.h"
#include "qv/core/FrameGlobals.h"

namespace {

const QVVector3 kUp = QVVector3::up;

int Dir(Actor* a) { return a->pLedgeAbility ? a->pLedgeAbility->iShimmyDirection : 0; }

QVAnim* FastAnim(Actor* a, QVAnim* ShimmyFastAnims::*which) {
    const ShimmyFastAnims* s = ShimmyAnims(a, Dir(a));
    return s ? s->*which : nullptr;
}

void Play(Actor* a, QVAnim* anim, float blend = 0.0f, float speed = 1.0f) { GroundPlay(a, anim, speed, blend); }

bool Playing(Actor* a, QVAnim* anim) { return anim && GroundCurrentAnim(a) == anim; }

// How far the stick points to the actor's right.
float StickRight(Actor* a) { return a->pBrain ? -LedgeLeft(a).Dot(a->pBrain->GetMoveDirection()) : 0.0f; }

float StickMagnitude(Actor* a) { return a->pBrain ? a->pBrain->GetMoveMagnitude() : 0.0f; }

// A down ray onto the top behind a face point finds a flat top.
bool FlatTopBehind(Actor* a, const QVCollisionResult& face) {
    const QVVector3 b = face.pos - face.normal * 10.0f;
    QVCollisionResult top;
    return LedgeRay(a, b + kUp * 200.0f, b, &top) && top.normal.Dot(kUp) >= 0.95f;
}

// The wall ahead has ended or has no flat top: an inner corner (a wall across
// the way) or an outer one (the wall turns away), else the end of the ledge.
int ShimmyCornerSearch(Actor* a, int dir, const QVVector3& hand, const QVVector3& P, const QVVector3& A) {
    LedgeAbility* la = a->pLedgeAbility;
    const QVVector3 f = a->GetFacing(), lift = kUp * (hand.y - P.y);
    QVCollisionResult c;
    if (LedgeRay(a, P, A, &c)) {
        if (!(c.matID & kMatShimmy)) return 1;
        la->SetCornerPos(c.pos + lift, c.normal);
        if (!FlatTopBehind(a, c)) return 1;
        la->iShimmyDirection = dir;
        a->iActorFlags |= kShimmyInnerCorner;
        a->SetState(ACTORSTATE_ShimmyMoveToInnerCorner, false, false);
        return 2;
    }
    if (!LedgeRay(a, A + f * 40.0f, P + f * 40.0f, &c) || !(c.matID & kMatShimmy)) return 1;
    la->vTargetStepPos = c.pos + lift;
    la->SetCornerPos(c.pos, c.normal);
    la->iShimmyDirection = dir;
    if (!FlatTopBehind(a, c)) return 1;
    a->SetState(ACTORSTATE_ShimmyRightTurn, false, false);
    return 2;
}

}  // namespace

int Actor::ShimmyMove(int dir, bool bTest, float) {
    QVVector3 hand;
    // Without the direction's animations or hand there is no shimmy that way.
    if (!pLedgeAbility || !pMovementObject || !ShimmyAnims(this, dir) ||
        !LedgeNodePos(this, ShimmyHandNode(this, dir), &hand))
        return 1;
    const QVVector3 f = GetFacing(), side = ShimmySide(this, dir), P = GetPos(), A = P + side * 50.0f;
    QVCollisionResult wall;
    if (!LedgeRay(this, A - f * kLedgeK30, A + f * 100.0f, &wall)) return ShimmyCornerSearch(this, dir, hand, P, A);
    if (!(wall.matID & kMatShimmy)) return 1;
    QVCollisionResult top;
    const QVVector3 b = wall.pos - wall.normal * 10.0f;
    if (!LedgeRay(this, b + kUp * 200.0f, b, &top) || !(top.normal.Dot(kUp) > 0.95f))
        return ShimmyCornerSearch(this, dir, hand, P, A);
    QVCollisionResult on;
    if (LedgeRay(this, top.pos - side * 50.0f + kUp * 10.0f, top.pos + kUp * 10.0f, &on)) return 1;
    if (bTest) return 0;

    // The animation sets the speed, the side the direction.
    QVVector3 newPos = P + side * std::fabs(LedgeRootMotion(this).x);
    QVVector3 Q = top.pos, nQ = top.normal;
    QVCollisionResult follow;
    if (LedgeRay(this, newPos - f * kLedgeK30, newPos + f * 100.0f, &follow)) {
        newPos = follow.pos + follow.normal * kLedgeK30;
        SetYaw(-follow.normal);
        Q = follow.pos;
        nQ = follow.normal;
    }
    QVCollisionResult down;
    const QVVector3 d = Q - nQ * 10.0f;
    if (LedgeRay(this, d + kUp * 200.0f, d, &down)) newPos.y = down.pos.y - (hand.y - P.y);
    pMovementObject->Teleport(newPos, 0x1FF);
    return 0;
}

bool Actor::ShimmyIsNearTurn90(bool bCheckRoom, int node) {
    const int dir = Dir(this);
    QVVector3 hand;
    if (!LedgeNodePos(this, node == -1 ? ShimmyHandNode(this, dir) : node, &hand)) return false;
    const QVVector3 f = GetFacing(), ahead = ShimmySide(this, dir);
    const QVVector3 P = hand - f * 20.0f - kUp * 20.0f + ahead * 70.0f, Q = P + f * 50.0f;
    QVCollisionResult hit;
    if (LedgeRay(this, P, Q, &hit)) return false;  // the wall goes on
    if (!LedgeRay(this, Q, Q - ahead * 50.0f, &hit) || !(std::fabs(hit.normal.Dot(f)) <= 0.05f)) return false;
    if (!bCheckRoom) return true;
    const QVVector3 V = hand + f * kLedgeK30 - kUp * 50.0f + ahead * 70.0f;
    return !LedgeRay(this, V, V - kUp * 80.0f, &hit);
}

// Along the ledge.

namespace {

void ShimmyRightUpdate(Actor* a) {
    const int dir = Dir(a);
    QVAnim* start = FastAnim(a, &ShimmyFastAnims::pStart);
    if (Playing(a, start)) {
        // The stick is not read while the start animation plays.
        if (GroundAnimFinished(a)) Play(a, FastAnim(a, &ShimmyFastAnims::pLoop));
    } else if (!(a->iActorFlags & (kShimmyNearOuter | kShimmyInnerCorner))) {
        const float s = StickRight(a);
        if (StickMagnitude(a) == 0.0f || (dir == 0 ? !(s >= 0.5f) : !(s <= -0.5f))) {
            a->SetState(ACTORSTATE_ShimmyRightStop, false, false);
            return;
        }
    }
    if (a->ShimmyMove(dir, false, 70.0f) == 1) {
        a->SetState(ACTORSTATE_ShimmyRightStop, false, false);
        return;
    }
    if (a->ShimmyIsNearTurn90(true, -1))
        a->iActorFlags |= kShimmyNearOuter;
    else
        a->iActorFlags &= ~kShimmyNearOuter;
}

}  // namespace

void Actor::State_ShimmyRightStart_Enter() {
    iActorFlags &= ~kShimmyInnerCorner;
    Play(this, FastAnim(this, &ShimmyFastAnims::pStart), 0.1f);
}
void Actor::State_ShimmyRightStart_Exit() {}
void Actor::State_ShimmyRightStart_Update() { ShimmyRightUpdate(this); }

void Actor::State_ShimmyRight_Enter() {
    iActorFlags &= ~kShimmyInnerCorner;
    Play(this, FastAnim(this, &ShimmyFastAnims::pLoop));
}
void Actor::State_ShimmyRight_Exit() {}
void Actor::State_ShimmyRight_Update() { ShimmyRightUpdate(this); }

void Actor::State_ShimmyRightStop_Enter() {
    iActorFlags &= ~(kShimmyNearOuter | kShimmyInnerCorner);
    Play(this, FastAnim(this, &ShimmyFastAnims::pStop), 0.1f, 1.2f);
}

void Actor::State_ShimmyRightStop_Exit() {}

void Actor::State_ShimmyRightStop_Update() {
    // The actor turns to the wall about its hand.
    if (fYaw != fTargetYaw && pMovementObject) {
        const int node = ShimmyHandNode(this, Dir(this));
        QVVector3 hand0, hand1;
        const bool before = LedgeNodePos(this, node, &hand0);
        LedgeTurnStep(this, 0.1f * LedgeTurnSpeed(this));
        if (before && LedgeNodePos(this, node, &hand1))
            pMovementObject->Teleport(pMovementObject->GetPosition() + (hand0 - hand1), 0x1FF);
    }
    if (LedgeEvent(this, "Exit")) {
        if (CheckForLedgeDropTransition(false)) return;
        if (StickMagnitude(this) > 0.0f && pLedgeAbility) {
            const float s = StickRight(this);
            const int dir = s >= 0.5f ? 0 : s <= -0.5f ? 1 : -1;
            if (dir >= 0 && ShimmyMove(dir, true, 100.0f) == 0) {
                pLedgeAbility->iShimmyDirection = dir;
                SetState(ACTORSTATE_ShimmyRightStart, false, false);
                return;
            }
        }
    }
    if (GroundAnimFinished(this)) {
        QVVector3 hand;
        if (pLedgeAbility && LedgeNodePos(this, LedgeHandNode(this), &hand)) pLedgeAbility->vTargetStepPos = hand;
        SetState(ACTORSTATE_LedgeHang, false, false);
    }
}

void Actor::State_ShimmyRightTurn180_Enter() {}
void Actor::State_ShimmyRightTurn180_Exit() {}
void Actor::State_ShimmyRightTurn180_Update() {}

// Round an outer corner: the hand is held over the corner for a quarter of a
// second while the actor turns (rotate type 4 at the override rate), then the
// body slides along the new face.

void Actor::State_ShimmyRightTurn_Enter() {
    iActorFlags &= ~kShimmyNearOuter;
    Play(this, FastAnim(this, &ShimmyFastAnims::pTurn90), 0.05f);
    if (pLedgeAbility) SetTargetYaw(-pLedgeAbility->vCornerNormal);
    fTurnSpeedOverride = 10.0f;
}

void Actor::State_ShimmyRightTurn_Exit() {}

void Actor::State_ShimmyRightTurn_Update() {
    MovementObject* body = pMovementObject;
    if (!body || !pLedgeAbility) return;
    const QVVector3 bodyPos = body->GetPosition();
    QVVector3 hand;
    if (pSM->fTimeInState < 0.25f) {
        if (LedgeNodePos(this, ShimmyHandNode(this, Dir(this)), &hand)) {
            QVVector3 p = pLedgeAbility->vTargetStepPos - (hand - bodyPos);
            p.y = bodyPos.y;
            body->Teleport(p, 0x1FF);
        }
    } else {
        QVVector3 L = kUp.Cross(TZMath_GetDirection(fTargetYaw));
        if (Dir(this) == 1) L = -L;
        body->Teleport(bodyPos - L * (150.0f * gUpdateTimeDelta), 0x1FF);
    }
    if (GroundAnimFinished(this)) SetState(ACTORSTATE_ShimmyRight, false, false);
}

// Into an inner corner (the hand moves toward the wall across the way until
// it passes that wall's plane), then out along the new wall.

namespace {

// The start animation, when it plays and has ended, gives way to the loop.
void StartToLoop(Actor* a) {
    if (Playing(a, FastAnim(a, &ShimmyFastAnims::pStart)) && GroundAnimFinished(a))
        Play(a, FastAnim(a, &ShimmyFastAnims::pLoop));
}

// A turn step at the rate, then the leading hand (measured again) pinned to h.
void TurnAndPin(Actor* a, float rate, const QVVector3& h) {
    LedgeTurnStep(a, rate);
    LedgePinNode(a, ShimmyHandNode(a, Dir(a)), h);
}

}  // namespace

void Actor::State_ShimmyMoveToInnerCorner_Enter() { Play(this, FastAnim(this, &ShimmyFastAnims::pLoop)); }
void Actor::State_ShimmyMoveToInnerCorner_Exit() {}

void Actor::State_ShimmyMoveToInnerCorner_Update() {
    StartToLoop(this);
    QVVector3 hand;
    if (!pLedgeAbility || !LedgeNodePos(this, ShimmyHandNode(this, Dir(this)), &hand)) return;
    const QVVector3 n = pLedgeAbility->vCornerNormal;
    float s = LedgeRootMotion(this).x;
    if (Dir(this) == 1) s = -s;
    const QVVector3 H = hand + n * s;
    if ((H - pLedgeAbility->vCornerPos).Dot(n) < 0.0f) {
        SetState(ACTORSTATE_ShimmyMoveFromInnerCorner, false, false);
        return;
    }
    TurnAndPin(this, 0.01f * LedgeTurnSpeed(this), H);
}

void Actor::State_ShimmyMoveFromInnerCorner_Enter() {
    if (pLedgeAbility) SetTargetYaw(-pLedgeAbility->vCornerNormal);
}
void Actor::State_ShimmyMoveFromInnerCorner_Exit() {}

void Actor::State_ShimmyMoveFromInnerCorner_Update() {
    StartToLoop(this);
    QVVector3 hand;
    if (!pLedgeAbility || !LedgeNodePos(this, ShimmyHandNode(this, Dir(this)), &hand)) return;
    const QVVector3 side = Normalize(kUp.Cross(-pLedgeAbility->vCornerNormal));
    const QVVector3 H = hand + side * LedgeRootMotion(this).x;
    TurnAndPin(this, LedgeTurnSpeed(this), H);
    const float d = side.Dot(H - pLedgeAbility->vCornerPos);
    if ((Dir(this) == 1 && d > 50.0f) || (Dir(this) == 0 && d < -50.0f)) {
        iActorFlags &= ~kShimmyInnerCorner;
        SetState(ACTORSTATE_ShimmyRight, false, false);
    }
}

// Along a thin ledge: a diagonal ray across the beam finds where the hand goes next.

void Actor::State_ShimmyThinLedge_Enter() {
    const ActorAnims& an = GroundAnims(this);
    Play(this, Dir(this) == 1 ? an.pShimmySlowL : an.pShimmySlowR);
}

void Actor::State_ShimmyThinLedge_Exit() {}

void Actor::State_ShimmyThinLedge_Update() {
    if (CheckForLedgeDropTransition(false)) return;
    if (!pLedgeAbility) return;
    if (GroundAnimFinished(this)) {
        if (StickMagnitude(this) == 0.0f) {
            SetState(ACTORSTATE_LedgeHang, false, false);
            return;
        }
        const float s = StickRight(this);
        const ActorAnims& an = GroundAnims(this);
        if (s >= 0.5f) {
            pLedgeAbility->iShimmyDirection = 0;
            Play(this, an.pShimmySlowR);
        } else if (s <= -0.5f) {
            pLedgeAbility->iShimmyDirection = 1;
            Play(this, an.pShimmySlowL);
        }
    }
    QVVector3 hand;
    if (!LedgeNodePos(this, ShimmyHandNode(this, Dir(this)), &hand)) return;
    const QVVector3 f = GetFacing(), left = LedgeLeft(this);
    const QVVector3 H1 = hand + left * LedgeRootMotion(this).x;
    const QVVector3 V = H1 - kUp * 10.0f - f * 20.0f;
    const QVVector3 W = V + f * 40.0f + left * (Dir(this) == 1 ? -50.0f : 50.0f);
    QVCollisionResult hit;
    if (!LedgeRay(this, W, V, &hit)) return;
    SetTargetYaw(-hit.normal);
    TurnAndPin(this, 0.01f * LedgeTurnSpeed(this), hit.pos + kUp * 10.0f);
}
