// Ledges: catching one in the air or from above a drop-off edge (probing the
// level's collision with rays), hanging from it by the hand, climbing up,
// jumping away, dropping off and sliding down the wall with the sword in it.
// While the actor hangs its body is not simulated: each update puts the hand
// on the grab point or moves the body by the animation's root displacement.
#include <cmath>

#include "game/Animation/Animator.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Abilities/ActorAbilities.h"
#include "game/Entities/Actors/Records/ActorDescriptor.h"
#include "game/Entities/Actors/Movement/ActorSplineJump.h"
#include "game/Entities/Actors/States/ActorStatesGround.h"
#include "game/Entities/Actors/States/ActorStatesLedge.h"
#include "game/GameInfo/GlobalData.h"
#include "game/Messages/GameMessages.h"
#include "game/QVPhysics/CollisionData.h"
#include "game/QVPhysics/QVPhysics.h"
#include "gameplay/TZMath.h"
#include "qv/core/FrameGlobals.h"
#include "qv/core/QVString.h"
#include "qv/core/QVUtil.h"
#include "qv/math/QVPlane.h"
#include "qv/math/QVRand.h"
#include "qv/render/QVAnimScript.h"
#include "qv/render/QVModel.h"

// Shared helpers of the ledge and shimmy files.

bool LedgeRay(Actor* a, const QVVector3& from, const QVVector3& to, QVCollisionResult* hit, int mode) {
    QVPhysicsActor* own = a->pCollisionData ? a->pCollisionData->PhysicsData : nullptr;
    // Clearing the result first lets callers reuse one QVCollisionResult over several rays, as the
    // side probes of CheckForLedgeGrabTransition do.
    hit->Init();
    return QVPhysics_RayCollide(from, to, hit, own, mode, 0) != 0;
}

bool LedgeNodePos(Actor* a, int node, QVVector3* out) {
    // Also fails for a model that has no animation. `out` is then left untouched, so callers must
    // test the result before they read it.
    if (node < 0 || !a->pModel || !QVModel_GetAnimation(a->pModel)) return false;
    Matrix m;
    QVModel_CalculateNodeWorldMatrix(a->pModel, node, &m);
    *out = m.Translation3();
    return true;
}

int LedgeHandNode(Actor* a) {
    const ActorDescriptor* d = a->Descriptor();
    // Without a descriptor the index is -1, which LedgeNodePos rejects, so the grab checks then
    // return 0.
    return d ? d->iHandNodeIndex : -1;
}

int ShimmyHandNode(Actor* a, int dir) {
    const ActorDescriptor* d = a->Descriptor();
    if (!d) return -1;
    return dir == 1 ? d->iHandNodeIndexR : d->iHandNodeIndex;
}

void LedgePinNode(Actor* a, int node, const QVVector3& p) {
    QVVector3 hand;
    if (!a->pMovementObject || !LedgeNodePos(a, node, &hand)) return;
    // The body moves by the gap between p and the node, not to p itself. With the hand at height
    // 180, p at 200 and the body at 10, the body goes to 30. The animation shifts the hand
    // relative to the body, so this has to be repeated in each update to keep the hand still.
    a->pMovementObject->Teleport(a->pMovementObject->GetPosition() + (p - hand), 0x1FF);
}

// Up cross facing: an actor facing (0,0,1) gets (1,0,0). The length is 1 only while the facing is
// level.
QVVector3 LedgeLeft(Actor* a) { return QVVector3::up.Cross(a->GetFacing()); }

// Direction 1 is left and any other value is right, the same coding CheckForLedgeDropTransition
// uses when it picks a shimmy.
QVVector3 ShimmySide(Actor* a, int dir) { return dir == 1 ? LedgeLeft(a) : -LedgeLeft(a); }

const ShimmyFastAnims* ShimmyAnims(Actor* a, int dir) {
    const ActorDescriptor* d = a->Descriptor();
    if (!d || !d->m_pShimmyFastAnims || dir < 0 || dir >= d->m_iShimmyFastCount) return nullptr;
    return &d->m_pShimmyFastAnims[dir];
}

void LedgeTurnStep(Actor* a, float rate) {
    // Turns fYaw toward fTargetYaw by at most one frame's share of `rate`, then writes the model's
    // world matrix straight away, so the model does not keep the old yaw for the rest of the
    // update.
    a->fYaw = TZMath_TurnToAngle(a->fYaw, a->fTargetYaw, rate, gUpdateTimeDelta);
    if (!a->pModel) return;
    Matrix m;
    TZMath_BuildMatrixFromFwd(&m, TZMath_GetDirection(a->fYaw));
    m.SetTranslation(a->GetPos());
    QVModel_SetWorldMatrix(a->pModel, m);
}

float LedgeTurnSpeed(Actor* a) {
    const ActorTemplateReflect* t = a->GetTemplateReflect();
    return t ? t->fTurnSpeed : 0.0f;
}

QVVector3 LedgeRootMotion(Actor* a) {
    return a->pAnimator && a->pAnimator->pLVE ? *a->pAnimator->pLVE : QVVector3::zero;
}

float LedgeAnimPos(Actor* a) {
    // Used as a fraction of the animation: the climb compares it with 0.25, and the lowering and
    // the wall slide interpolate by it. It reads 0 without an animator.
    return a->pAnimator && a->pAnimator->pAnimScr ? a->pAnimator->pAnimScr->currAnim.relPos : 0.0f;
}

bool LedgeEvent(Actor* a, const char* name) { return a->pAnimator && a->pAnimator->GetEventState(name); }

void LedgeAbility::SetCornerPos(const QVVector3& pos, const QVVector3& normal) {
    vCornerPos = pos;
    vCornerNormal = normal;
}

namespace {

const QVVector3 kUp = QVVector3::up;

// Set by CheckForLedgeGrabTransition when there is no wall below the lip. It selects the thin
// animations and the thin shimmy state, and rules out the jump backward off the wall.
bool Thin(Actor* a) { return (a->iActorFlags & kLedgeThin) != 0; }

QVAnim* ThinOr(Actor* a, QVAnim* normal, QVAnim* thin) { return Thin(a) ? thin : normal; }

void Play(Actor* a, QVAnim* anim, float blend = 0.0f, float speed = 1.0f) { GroundPlay(a, anim, speed, blend); }

// Moves the body to p and sets the velocity that move stands for (kept at a zero frame time).
void RootMove(Actor* a, const QVVector3& p) {
    MovementObject* body = a->pMovementObject;
    // Must come before the teleport, since it needs the old position. A move of 3 in 1/30 s gives
    // a velocity of 90.
    if (gUpdateTimeDelta > 0.0f) a->vVelocity = (p - body->GetPosition()) * (1.0f / gUpdateTimeDelta);
    body->Teleport(p, 0x1FF);
}

// The body moved forward along `dir` and up by the root displacement.
QVVector3 RootTarget(Actor* a, const QVVector3& dir) {
    const QVVector3 lve = LedgeRootMotion(a);
    // The displacement's z is negated: a z of -2 moves the body 2 forward along `dir`.
    QVVector3 n = a->pMovementObject->GetPosition() + dir * -lve.z;
    n.y += lve.y;
    return n;
}

bool LeftState(Actor* a, int state) { return a->pSM->iState != state; }

// The wall stab where ray 1 met a wall with no top within reach.
int LedgeWallStab(Actor* a, const QVCollisionResult& wall, const QVVector3& m) {
    // Move type 8 refuses the stab unless the state carries ASF_LedgeGrabInSplineJump.
    if (a->GetStateData()->iMoveType == 8 && !a->TestStateFlags(ASF_LedgeGrabInSplineJump)) return 0;
    if (wall.matID & kMatNoBladeSlide) return 0;
    // The grab's first ray ran at height 170; this one checks that the wall is also there at
    // height 60. A hit past 0.9 of the ray, 72 of its 80 units, is too far away.
    const QVVector3 B = a->pMovementObject->GetPosition() + kUp * 60.0f;
    QVCollisionResult low;
    if (!LedgeRay(a, B, B + m * 80.0f, &low)) return 0;
    if ((low.matID & kMatNoBladeSlide) || low.time > 0.9f) return 0;
    ActorSplineJump* sj = a->pJumpAbility ? a->pJumpAbility->pSplineJump : nullptr;
    if (!sj) return 0;
    const ActorTemplateReflect* t = a->GetTemplateReflect();
    // The normal comes from the upper ray and the position from the lower one. The body is set off
    // the wall by the template's wallOffset, or by 8 without a template.
    sj->vTargetNormal = wall.normal;
    a->pMovementObject->Teleport(low.pos + wall.normal * (t ? t->wallOffset : 8.0f), 0x1FF);
    a->SetState(ACTORSTATE_WallStab, false, false);
    return 1;
}

}  // namespace

// Catching a ledge.

int Actor::CheckForLedgeGrabTransition() {
    // Probes in order: a wall ahead, its top, a free lip, then room to each side. A failed probe
    // returns 0 with nothing changed, except that a wall without a top in reach is passed on to
    // LedgeWallStab. On success the grab point, yaw and thin flag are set before the state
    // changes.
    if (!pBrain || !pBrain->IsPlayerBrain() || !HasAbility(AA_Ledge, false) || !pLedgeAbility || !pMovementObject)
        return 0;
    // The position itself is not used further here. The test turns away actors whose hand cannot
    // be located, because State_LedgeGrab_Update has to pin that hand.
    QVVector3 hand;
    if (!LedgeNodePos(this, LedgeHandNode(this), &hand)) return 0;
    const QVVector3 m = pBrain->GetMoveDirection();
    const QVVector3 A = pMovementObject->GetPosition() + kUp * 170.0f;
    QVCollisionResult wall;
    if (!LedgeRay(this, A, A + m * 80.0f, &wall)) return 0;
    const QVVector3 N = wall.normal, W1 = wall.pos;
    // The move must run within about 45 degrees of the wall's normal; the sign does not matter.
    if (!(std::fabs(N.Dot(m)) > 0.7f)) return 0;
    QVCollisionResult top;
    // Looks down from 100 above the wall hit to the hit itself, 5 past the wall's face, so a top
    // is found only between 0 and 100 above the first ray.
    const QVVector3 over = W1 + m * 5.0f;
    if (!LedgeRay(this, over + kUp * 100.0f, over, &top)) return LedgeWallStab(this, wall, m);
    const QVVector3 T = top.pos, NT = top.normal;
    QVCollisionResult lip;
    // A 10-unit ray just 5 above the top, running toward the lip: whatever it meets stands in the
    // way of the hand.
    if (LedgeRay(this, T + kUp * 5.0f - m * 10.0f, T + kUp * 5.0f, &lip, QVCM_All)) return 0;
    // The top must lie less than 40 above the first ray, which is 210 above the body, and be level
    // to within about 8 degrees. A rising actor does not grab; it has to be level or falling.
    if (!(T.y - A.y < 40.0f) || vVelocity.y > 0.0f || !(std::fabs(NT.Dot(kUp)) > 0.99f)) return 0;

    // Room beside the grab point: a side that meets something moves it 80 the other way, once.
    const QVVector3 f = GetFacing();
    // S is a level vector of 40 along the wall. One pair of rays runs 20 in front of the wall, the
    // other 20 above the top, and each ray spans 80.
    const QVVector3 P = W1 - f * 20.0f, Q = T + kUp * 20.0f, S = N.Cross(kUp) * 40.0f;
    QVVector3 W = W1;
    QVCollisionResult side;
    if (LedgeRay(this, P - S, P + S, &side) || LedgeRay(this, Q - S, Q + S, &side))
        W = W - S * 2.0f;
    else if (LedgeRay(this, P + S, P - S, &side) || LedgeRay(this, Q + S, Q - S, &side))
        W = W + S * 2.0f;

    // The point lies on the lip: x and z come from the wall hit, moved sideways if needed, and the
    // height from the top. The hand is held here for as long as the actor hangs.
    pLedgeAbility->vTargetStepPos = QVVector3(W.x, T.y, W.z);
    SetYaw(-N);
    QVCollisionResult below;
    // Passes through the wall's plane 100 below the hit, from 30 in front to 30 behind. No hit
    // means the ledge has no wall under it and is thin. This must be settled before SetState,
    // because State_LedgeGrab_Enter picks its animation by the flag.
    if (LedgeRay(this, W1 + N * 30.0f - kUp * 100.0f, W1 - N * 30.0f - kUp * 100.0f, &below))
        iActorFlags &= ~kLedgeThin;
    else
        iActorFlags |= kLedgeThin;
    SetState(ACTORSTATE_LedgeGrab, false, false);
    return 1;
}

int Actor::CheckForEdgeGrabFallTransition(bool bBackward) {
    // `d` is the way the actor goes over the edge. The probes find the drop's face, its top, room
    // to hang and a deep enough fall; only then is anything changed.
    const QVVector3 d = bBackward ? -GetFacing() : GetFacing();
    if (!pMovementObject || !(pMovementObject->flags & MOVE_AtEdge) || !IsPlayerBrainActive() ||
        !HasAbility(AA_Ledge, false) || !pLedgeAbility)
        return 0;
    QVVector3 hand;
    if (!LedgeNodePos(this, LedgeHandNode(this), &hand)) return 0;
    const QVVector3 P = GetPos();
    // Starts 80 out beyond the actor and kLedgeK30 below its position, then looks back 100, so it
    // finds a face up to 20 behind where the actor stands.
    const QVVector3 B = P + d * 80.0f - kUp * kLedgeK30;
    QVCollisionResult face;
    if (!LedgeRay(this, B, B - d * 100.0f, &face)) return 0;
    const QVVector3 E1 = face.pos, N = face.normal;
    // The face must be vertical or lean outward; one that slopes upward is refused.
    if ((face.matID & kMatNoGrabFromAbove) || !(N.y < 0.00001f)) return 0;
    QVCollisionResult top;
    if (!LedgeRay(this, E1 - N * 10.0f + kUp * 40.0f, E1 - N * 10.0f, &top)) return 0;
    const QVVector3 T = top.pos, NT = top.normal;
    // Room for the hanging body: a sphere of radius 40 centred 60 out from the face, so it covers
    // 20 to 100 from the wall and does not touch the wall itself.
    const QVVector3 c = T + N * 60.0f - kUp * kLedgeK30;
    QVCollisionResult contact;
    contact.Init();
    QVPhysicsActor* own = pCollisionData ? pCollisionData->PhysicsData : nullptr;
    if (QVPhysics_SphereCollide(QVVector4(c.x, c.y, c.z, 40.0f), &contact, 1, own, QVCM_All, 0, nullptr) != 0)
        return 0;
    // Far stricter than the grab in the air: the top may tilt by less than one degree.
    if (!(NT.y >= 0.9999f)) return 0;
    const QVVector3 E(E1.x, T.y, E1.z);
    if (!(N.Dot(d) >= 0.707f)) return 0;
    // Going forward takes a nearly full push on the stick; going backward needs no such push.
    if (!bBackward && !(pBrain && pBrain->GetMoveMagnitude() >= 0.9f)) return 0;
    const QVVector3 drop = E + N * kLedgeK30;
    QVCollisionResult floor;
    // Ground within kLedgeK210 below the hanging place means the drop is too shallow to hang from.
    if (LedgeRay(this, drop, drop - kUp * kLedgeK210, &floor, QVCM_Static | QVCM_Dynamic)) return 0;

    // Where the hand goes, by what stands beside the edge; the offsets are not symmetric.
    const QVVector3 side = kUp.Cross(N);
    // `side` points to the actor's right once it has turned to face the wall. L0 lies 10 to the
    // left of the face hit, and M0 is the same point moved out from the wall.
    const QVVector3 L0 = E1 - side * 10.0f, M0 = L0 + N * kLedgeK30;
    const QVPlane plane(E, N);
    // Puts a point on the face's plane at the edge's height, then 4 behind the face, where the
    // hand rests on the top.
    auto onFace = [&](const QVVector3& h) {
        QVVector3 g = plane.ProjectPointOnPlane(h);
        g.y = E.y;
        return g - N * 4.0f;
    };
    const int backward = bBackward ? ACTORSTATE_LedgeGrabFromAboveBackward : ACTORSTATE_LedgeGrabFromAbove;
    QVCollisionResult h;
    QVVector3 G;
    // The first three cases below keep this forward state even for a backward drop; only the last
    // two take the state that suits bBackward.
    int state = ACTORSTATE_LedgeGrabFromAbove;
    // These rays run inward from 70 away, toward L0. A hit 40 to the right of L0 is 30 right of
    // the face hit, and the hand then goes 100 left of it, to 70 left of the face hit.
    if (LedgeRay(this, L0 + side * 70.0f, L0, &h))
        G = onFace(h.pos) - side * 100.0f;
    else if (LedgeRay(this, L0 - side * 70.0f, L0, &h))
        G = onFace(h.pos) + side * 20.0f;
    else if (LedgeRay(this, M0, M0 + side * 100.0f, &h))
        G = E - N * 4.0f - side * kLedgeK30;
    else if (LedgeRay(this, M0, M0 - side * 100.0f, &h)) {
        G = E - N * 4.0f - side * 20.0f;
        state = backward;
    } else {
        G = E - N * 4.0f;
        state = backward;
    }
    pLedgeAbility->vTargetStepPos = G;
    SetYaw(-N);
    SetState(state, false, false);
    return 1;
}

// The exits of a hanging actor.

int Actor::CheckForLedgeDropTransition(bool bAllowShimmy) {
    // Tries the exits in a fixed order: shimmy, jump back or climb, then the wall slide. Returning
    // 0 usually means the actor keeps hanging, but the corner case can change the state and still
    // return 0, so callers with more to do must compare the state.
    if (!pBrain || !pLedgeAbility || !pMovementObject) return 0;
    const QVVector3 move = pBrain->GetMoveDirection();
    const QVVector3 f = GetFacing();
    if (bAllowShimmy) {
        const bool canShimmy = HasAbility2(AA2_Shimmy, false);
        // `s` is how far the move points to the right. At full length 0.5 allows 60 degrees either
        // side: 0 is right, 1 is left, and -1 is neither.
        const float s = -LedgeLeft(this).Dot(move);
        const int dir = s >= 0.5f ? 0 : s <= -0.5f ? 1 : -1;
        // A corner found by the test step enters its state (2); the exits below still run.
        if (canShimmy && dir >= 0 && ShimmyMove(dir, true, 100.0f) == 0) {
            pLedgeAbility->iShimmyDirection = dir;
            SetState(Thin(this) ? ACTORSTATE_ShimmyThinLedge : ACTORSTATE_ShimmyRightStart, false, false);
            return 1;
        }
    }
    const float c = move.Dot(f);
    // A firm push within 30 degrees of the facing climbs without a jump press.
    const bool pushIn = pBrain->GetMoveMagnitude() > 0.9f && c >= 0.866f;
    if (pBrain->PeekPressed(GIA_Jump) || pushIn) {
        if (!Thin(this) && !pushIn && c < -0.866f) {
            SetStateJumpFromWallBack(false);
            pBrain->PopPressed(GIA_Jump);
            return 1;
        }
        // The climb needs a clear 250 straight up and then 100 forward at that height. The jump
        // press is consumed even when the way is blocked, so it does not fire later.
        const QVVector3 P = GetPos(), above = P + kUp * 250.0f;
        QVCollisionResult hit;
        const bool blocked = LedgeRay(this, P, above, &hit) || LedgeRay(this, above, above + f * 100.0f, &hit);
        pBrain->PopPressed(GIA_Jump);
        if (!blocked) {
            iActorFlags &= ~kLedgeThin;
            SetState(ACTORSTATE_LedgeClimb, false, false);
            return 1;
        }
    }
    // The press is taken before the checks, so a refused slide uses it up as well.
    if (pBrain->PopPressed(GIA_JumpLock)) {
        if (iActorFlags & kSwordDisabled) return 0;
        const QVVector3 B = pMovementObject->GetPosition();
        QVCollisionResult wall;
        if (!LedgeRay(this, B, B + pBrain->GetFaceDirection() * 80.0f, &wall) || (wall.matID & kMatNoBladeSlide))
            return 0;
        SetState(ACTORSTATE_LedgeToWallSlide, false, false);
        return 1;
    }
    return 0;
}

// The grab and the hang.

void Actor::State_LedgeGrab_Enter() { Play(this, ThinOr(this, GroundAnims(this).pLedgeGrab, GroundAnims(this).pLedgeGrab_Thin)); }
void Actor::State_LedgeGrab_Exit() {}

void Actor::State_LedgeGrab_Update() {
    if (!pLedgeAbility) return;
    LedgePinNode(this, LedgeHandNode(this), pLedgeAbility->vTargetStepPos);
    // The animation's "Exit" event allows leaving before the grab has finished, but not into a
    // shimmy.
    if (LedgeEvent(this, "Exit") && CheckForLedgeDropTransition(false)) return;
    if (GroundAnimFinished(this)) SetState(ACTORSTATE_LedgeHang, false, false);
}

void Actor::State_LedgeHang_Enter() { Play(this, ThinOr(this, GroundAnims(this).pLedgeHang, GroundAnims(this).pLedgeHang_Thin)); }
void Actor::State_LedgeHang_Exit() {}

void Actor::State_LedgeHang_Update() {
    if (UpdateTargetActions(false, false, false)) return;
    const ActorAnims& an = GroundAnims(this);
    QVAnim* hang = ThinOr(this, an.pLedgeHang, an.pLedgeHang_Thin);
    if (GroundAnimFinished(this)) {
        // About one update in five after the hang has ended starts the idle variation.
        if (GroundCurrentAnim(this) == hang) {
            if (QVUtil_RandomInt(&QVUtil_gRandomSeed, 0, 1000) > 800)
                Play(this, ThinOr(this, an.pLedgeHang2, an.pLedgeHang2_Thin));
        } else {
            // Once the variation ends the plain hang plays again, and it must finish before the
            // next random draw.
            Play(this, hang);
        }
    }
    // Pinned after a possible change of animation and before the exits are tested, since their
    // probes start from the body's position.
    if (pLedgeAbility) LedgePinNode(this, LedgeHandNode(this), pLedgeAbility->vTargetStepPos);
    CheckForLedgeDropTransition(true);
}

// Pulling up: the animation's root displacement moves the body.

namespace {

void LedgeClimbUpdate(Actor* a) {
    MovementObject* body = a->pMovementObject;
    if (!body) return;
    RootMove(a, RootTarget(a, TZMath_GetDirection(a->fYaw)));
    // In the first quarter of the animation the body follows the root displacement alone, with no
    // push out of collisions.
    if (LedgeAnimPos(a) > 0.25f) body->PushOutOfThings();
    if (LedgeEvent(a, "Exit")) {
        body->flags &= ~MOVE_Jumping;
        // The body has been teleported so far. This zero-length move puts it through ordinary
        // movement once before the fall, jump and run checks.
        body->Move(QVVector3::zero, false);
        if (a->CheckForFallJumpRunTransition()) return;
    }
    if (GroundAnimFinished(a)) a->SetState_IdleWalkRunJumpAttackFall();
}

}  // namespace

void Actor::State_LedgeClimb_Enter() {
    Play(this, ThinOr(this, GroundAnims(this).pLedgePullUp, GroundAnims(this).pLedgePullUp_Thin), 0.1f);
}
void Actor::State_LedgeClimb_Exit() {}
void Actor::State_LedgeClimb_Update() { LedgeClimbUpdate(this); }

void Actor::State_LedgeJump_Enter() { Play(this, GroundAnims(this).pLedgeJump, 0.1f); }
void Actor::State_LedgeJump_Exit() {}
void Actor::State_LedgeJump_Update() { LedgeClimbUpdate(this); }

// Lowering over an edge: the start animation carries the body from where it
// stood to the start point, the root displacement lowers it, and the end
// animation hangs it by the hand.

namespace {

struct FromAboveAnims {
    QVAnim *pStart, *pLVE, *pEnd;
};

FromAboveAnims FromAbove(Actor* a, bool backward) {
    const ActorAnims& an = GroundAnims(a);
    if (backward)
        return {an.pLedgeGrab_FromAboveBackward_Start, an.pLedgeGrab_FromAboveBackward_LVE,
                an.pLedgeGrab_FromAboveBackward_End};
    return {an.pLedgeGrab_FromAboveForward_Start, an.pLedgeGrab_FromAboveForward_LVE,
            an.pLedgeGrab_FromAboveForward_End};
}

void FromAboveEnter(Actor* a, bool backward) {
    Play(a, FromAbove(a, backward).pStart);
    // Kept fixed through the start animation, which interpolates from here instead of adding up
    // steps.
    if (a->pLedgeAbility) a->pLedgeAbility->vOrigPos = a->GetPos();
}

void FromAboveUpdate(Actor* a, bool backward) {
    LedgeAbility* la = a->pLedgeAbility;
    MovementObject* body = a->pMovementObject;
    if (!la || !body) return;
    const int state = a->pSM->iState;
    const FromAboveAnims an = FromAbove(a, backward);
    const QVVector3 T = la->vTargetStepPos, f = a->GetFacing(), left = LedgeLeft(a);
    // S is measured from the grab point: 50 to the left and 50 off the wall for the backward way,
    // 50 to the right and kLedgeK30 off the wall for the forward way.
    const QVVector3 S = backward ? T + left * 50.0f - f * 50.0f : T - left * 50.0f - f * kLedgeK30;
    const int handNode = LedgeHandNode(a);
    QVAnim* cur = GroundCurrentAnim(a);
    QVVector3 hand;
    // The current animation tells the phase. Each pointer is checked first, so an animation that
    // is not set cannot match, and the update falls through to the end phase.
    if (an.pStart && cur == an.pStart) {
        body->Teleport(la->vOrigPos + (S - la->vOrigPos) * LedgeAnimPos(a), 0x1FF);
        // Only in this first phase can a target action or a jump still break off the descent.
        if (a->UpdateTargetActions(false, false, false)) return;
        if ((a->HasAbility(AA_Jump, false) || a->HasAbility(AA_BasicJump, false)) && a->pBrain &&
            a->pBrain->PopPressed(GIA_Jump)) {
            a->SetStateJump(AJT_Normal, nullptr, nullptr);
            return;
        }
    } else if (an.pLVE && cur == an.pLVE) {
        QVVector3 n = RootTarget(a, f);
        RootMove(a, n);
        // Stops the root displacement from taking the hand below the ledge: with the ledge at 200
        // and the hand at 190, the body is lifted by 10. The velocity set by RootMove stays as it
        // was.
        if (LedgeNodePos(a, handNode, &hand) && hand.y < T.y) {
            n.y += T.y - hand.y;
            body->Teleport(n, 0x1FF);
        }
    } else {
        LedgePinNode(a, handNode, T);
        if (LedgeEvent(a, "Exit")) {
            a->CheckForLedgeDropTransition(true);
            // The return value is not enough here, because a shimmy corner may have entered its
            // own state. Going on would let the code below overwrite that state with the hang.
            if (LeftState(a, state)) return;
        }
    }
    if (!GroundAnimFinished(a)) return;
    if (an.pStart && cur == an.pStart) {
        // Lands exactly on S, so the lowering starts from the same place whatever the last frame's
        // fraction was.
        body->Teleport(S, 0x1FF);
        Play(a, an.pLVE);
    } else if (an.pLVE && cur == an.pLVE) {
        Play(a, an.pEnd);
        // The hang keeps the hand where the animation put it, at the ledge's height.
        if (LedgeNodePos(a, handNode, &hand)) {
            body->Teleport(a->GetPos() + kUp * (hand.y - T.y), 0x1FF);
            la->vTargetStepPos = QVVector3(hand.x, T.y, hand.z);
        }
    } else {
        a->SetState(ACTORSTATE_LedgeHang, false, false);
    }
}

}  // namespace

void Actor::State_LedgeGrabFromAbove_Enter() { FromAboveEnter(this, false); }
void Actor::State_LedgeGrabFromAbove_Exit() {}
void Actor::State_LedgeGrabFromAbove_Update() { FromAboveUpdate(this, false); }

void Actor::State_LedgeGrabFromAboveBackward_Enter() { FromAboveEnter(this, true); }
void Actor::State_LedgeGrabFromAboveBackward_Exit() {}
void Actor::State_LedgeGrabFromAboveBackward_Update() { FromAboveUpdate(this, true); }

// Down the wall with the sword in it: the body moves 25 toward the wall
// inside the animation's "TweenRange" window.

namespace {

// The first code event of that name on the animation, or null.
const QVAnimScriptedEvent* FindCodeEvent(const QVAnim* anim, const char* name) {
    if (!anim) return nullptr;
    const QVAnimScriptedEvent* e = anim->GetFirstEvent(QVAnimScriptedEvent::ET_Code);
    const int n = anim->GetNumberOfEvents(QVAnimScriptedEvent::ET_Code);
    // Reads the events as an array from the first one, bounded by the count; entries without a
    // name are skipped and case is ignored.
    for (int i = 0; e && i < n; i++)
        if (e[i].eventType == QVAnimScriptedEvent::ET_Code && e[i].pName && Str_CompareIgnoreCase(e[i].pName, name) == 0)
            return &e[i];
    return nullptr;
}

}  // namespace

void Actor::State_LedgeToWallSlide_Enter() {
    Play(this, GroundAnims(this).pLedgeToWallSlide);
    if (!pLedgeAbility) return;
    // From here on vTargetStepPos is the body's goal, no longer the hand's grab point.
    pLedgeAbility->vOrigPos = GetPos();
    pLedgeAbility->vTargetStepPos = GetPos() + GetFacing() * 25.0f;
}

void Actor::State_LedgeToWallSlide_Exit() {}

void Actor::State_LedgeToWallSlide_Update() {
    if (LedgeEvent(this, "BladeOn")) {
        MsgBladeOn m(true, false);
        Message(&m);
    }
    const QVAnimScriptedEvent* range = FindCodeEvent(GroundAnims(this).pLedgeToWallSlide, "TweenRange");
    // Turns the length into frames at 30 per second, to match the event's frame numbers. For a
    // one-second animation and a window from frame 6 to 15, a is 0.2 and b is 0.5; at 0.35 t is
    // 0.5 and the body has moved 12.5 of the 25.
    const float frames = pAnimator ? 30.0f * pAnimator->GetAnimLength() : 0.0f;
    if (range && frames > 0.0f && pLedgeAbility && pMovementObject) {
        const float a = range->frameNo / frames, b = range->to / frames, p = LedgeAnimPos(this);
        // An empty window would divide by zero. Before it the body stays put, and after it t is
        // held at 1, so the body remains at the goal.
        if (b > a && p >= a) {
            float t = (p - a) / (b - a);
            t = t > 1.0f ? 1.0f : t < 0.0f ? 0.0f : t;
            const LedgeAbility* la = pLedgeAbility;
            pMovementObject->Teleport(la->vOrigPos + (la->vTargetStepPos - la->vOrigPos) * t, 0x1FF);
        }
    }
    if (GroundAnimFinished(this)) SetState(ACTORSTATE_WallSlide, false, false);
}

// Letting go.

void Actor::State_LedgeDropStart_Enter() { Play(this, ThinOr(this, GroundAnims(this).pLedgeDrop, GroundAnims(this).pLedgeDrop_Thin)); }
void Actor::State_LedgeDropStart_Exit() {}
void Actor::State_LedgeDropStart_Update() {
    // Holds while the "Start" event is on. Without an animator the event reads as off, so the drop
    // follows at once.
    if (!LedgeEvent(this, "Start")) SetState(ACTORSTATE_LedgeDrop, false, false);
}

void Actor::State_LedgeDrop_Enter() {
    ActorSplineJump* sj = pJumpAbility ? pJumpAbility->pSplineJump : nullptr;
    if (!sj) return;
    const ActorDescriptor* d = Descriptor();
    // Entry 1 is the low-gravity curve. The spline stays null when the descriptor has none.
    JumpSpline* spline = d && d->pJumpSplines ? d->pJumpSplines->pLedgeDrop[gb.bIsLowGravityEnabled ? 1 : 0] : nullptr;
    QVVector3 f = GetFacing();
    sj->Init(this, Thin(this) ? 1 : 0, spline, &f, ASJ_AdjustRate, 1.0f, nullptr);
    sj->bUseTeleport = 1;
    sj->bChangeFromTeleportToMoveWhenOutOfCollision = 1;
}

void Actor::State_LedgeDrop_Exit() {}

void Actor::State_LedgeDrop_Update() {
    ActorSplineJump* sj = pJumpAbility ? pJumpAbility->pSplineJump : nullptr;
    // An actor without a spline jump counts as finished and falls, so it cannot get stuck in this
    // state.
    if (!sj || sj->fSplineTime == 1.0f) SetState(ACTORSTATE_Fall, false, false);
}
