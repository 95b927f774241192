/*
 * Carries an actor along an authored jump curve, stretched and turned so that it ends at a wanted
 * point. Init fits the curve by building a start matrix, a forward scale and a height correction.
 * Update then advances a time from 0 to 1 and moves the actor to the matching point. The remaining
 * methods match animation speed to the flight or bend a jump already under way. A curve that
 * cannot be used leaves pCurSpline null, and Update then does nothing.
 */
#include "game/Entities/Actors/Movement/ActorSplineJump.h"

#include <cmath>

#include "game/Animation/Animator.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "gameplay/TZMath.h"
#include "qv/core/FrameGlobals.h"
#include "qv/render/QVAnimScript.h"

namespace {
// The time must be above zero because Update divides by it.
bool Evaluable(const JumpSpline* s) { return s && s->pSpline && s->pSpline->nodeIndex >= 2 && s->fTime > 0.0f; }

QVAnimScript* MainScript(Actor* actor) { return actor && actor->pAnimator ? actor->pAnimator->pAnimScr : nullptr; }
}  // namespace

QVAnim* ActorSplineJump::FindAnim(Actor* actor) const {
    if (!pCurSpline || animIndex >= pCurSpline->iAnimCount || !actor || !actor->pDescriptor) return nullptr;
    return QVAnimDataSet_FindAnim(actor->pDescriptor->pAnimScr, pCurSpline->ppAnimName[animIndex]);
}

float ActorSplineJump::EndHeightOffset() const {
    return JumpSplineManager::GetHeightAtSplineEnd(pCurSpline) -
           pCurSpline->pSpline->GetMeasure(0.0f, &PZSpline_PositionMixer).y;
}

// The offset argument only switches the height correction on; the amount comes from the fields.
// The correction grows with distance along the curve: for a target offset of 50 and a curve 200
// long, a point at z -100 is raised by 25. It uses z before scaling, so stretching the jump does
// not change it.
QVVector3 ActorSplineJump::PathPoint(float t, float offset) const {
    QVVector3 p = pCurSpline->pSpline->GetMeasure(t, &PZSpline_PositionMixer);
    if (offset != 0.0f) p.y += fTargetYOffset * fInvMaxHorizontalDistance * std::fabs(p.z) + fJumpBoostYOffset;
    return ApplyMatrix(p * vScale, &mInitialMatrix);
}

void ActorSplineJump::Init(Actor* actor, unsigned int index, JumpSpline* spline, QVVector3* vec, int flags, float scale,
                           QVVector3* normal) {
    animIndex = index;
    const QVVector3 s = actor->pLocalToWorld ? actor->pLocalToWorld->Translation3() : QVVector3::zero;
    fSplineTime = 0.0f;
    bUseTeleport = false;
    hTarget = nullptr;
    bJumpingToTarget = false;
    iJumpTargetGroup = -1;
    fJumpBoostYOffset = 0.0f;
    pCurSpline = Evaluable(spline) ? spline : nullptr;
    if (!pCurSpline) {
        // Refused when loaded: no jump to fit, so the jump has ended already
        // and the state following it does not wait for it.
        fSplineTime = 1.0f;
        return;
    }
    QVAnim* anim = FindAnim(actor);
    vTargetNormal = normal ? *normal : actor->GetFacing();

    mInitialMatrix.SetIdentity();
    QVVector3 d, h;
    float hd = 0.0f;
    if (flags & ASJ_ToPoint) {
        bJumpingToTarget = true;
        vTargetPos = *vec;
        d = *vec - s;
        h = QVVector3(d.x, 0.0f, d.z);
        hd = std::sqrt(h.x * h.x + h.z * h.z);
        // A target straight above or below gives no direction, so the length is tested before
        // dividing and the actor's facing is used for the matrix.
        if (hd > 0.0f) h = h * (1.0f / hd);
        TZMath_BuildMatrixFromFwd(&mInitialMatrix, hd > 0.0f ? h : actor->GetFacing());
    } else {
        TZMath_BuildMatrixFromFwd(&mInitialMatrix, *vec);
    }
    mInitialMatrix.SetTranslation(s);

    if (actor->pMovementObject) actor->pMovementObject->Jump();
    if (flags & ASJ_AdjustRate) AdjustAnimRate(actor, anim);
    else if (!(flags & ASJ_NoAnim)) SetAnim(actor, anim);

    const float length = JumpSplineManager::GetMaxHorizontalDistance(pCurSpline);
    fInvMaxHorizontalDistance = length > 0.0f ? 1.0f / length : 0.0f;
    // Only the forward axis is stretched: a target 300 away on a curve 200 long gives 1.5, and the
    // height of the arc stays as authored.
    float k = flags & ASJ_ToPoint ? hd * fInvMaxHorizontalDistance : 1.0f;
    fTargetYOffset = flags & ASJ_ToPoint ? d.y - EndHeightOffset() : 0.0f;
    k = scale < 0.01f ? 0.0f : k * scale;
    vScale = QVVector3(1.0f, 1.0f, k);
    vLastSplinePos = PathPoint(0.0f, 0.0f);
    // Without a target point, the curve's own end becomes the target.
    if (!(flags & ASJ_ToPoint)) vTargetPos = PathPoint(1.0f, 0.0f);
}

QVVector3 ActorSplineJump::GetSplinePos() const {
    if (!pCurSpline) return mInitialMatrix.Translation3();
    return PathPoint(fSplineTime, fTargetYOffset);
}

void ActorSplineJump::Update(Actor* actor) {
    if (!pCurSpline) return;
    // Read before the time advances, because a blocked first step is handled differently below.
    const bool first = fSplineTime == 0.0f;
    fSplineTime += gUpdateTimeDelta / pCurSpline->fTime;
    // The clamp makes the last step land on exactly 1, which the comparison further down relies
    // on.
    fSplineTime = fSplineTime < 0.0f ? 0.0f : (fSplineTime > 1.0f ? 1.0f : fSplineTime);
    const QVVector3 pos = PathPoint(fSplineTime, fTargetYOffset + fJumpBoostYOffset);
    const QVVector3 delta = pos - vLastSplinePos;
    vLastSplinePos = pos;
    MovementObject* mo = actor->pMovementObject;
    if (bUseTeleport) {
        if (mo && !mo->JumpMove(pos)) {
            // Blocked at the very start, the actor makes an ordinary jump instead; blocked later,
            // it falls from where it is.
            if (first) actor->SetStateJump(AJT_Normal, nullptr, nullptr);
            else actor->SetState(ACTORSTATE_Fall, false, false);
            return;
        }
        if (bChangeFromTeleportToMoveWhenOutOfCollision && mo && !mo->IsInsideCollision(1, -1)) bUseTeleport = false;
    } else if (mo) {
        mo->Move(delta, false);
    }
    // The final step, often cut short by the clamp, leaves the velocity of the step before it in
    // place.
    if (fSplineTime != 1.0f) {
        if (gUpdateTimeDelta > 0.0f) actor->vVelocity = delta / gUpdateTimeDelta;
        actor->m_vIceSlideVelocity = delta;
    }
}

float ActorSplineJump::GetYaw() const { return TZMath_GetYaw(&mInitialMatrix); }

float ActorSplineJump::GetAnimSpeed(const QVAnim* anim) const {
    if (!pCurSpline || pCurSpline->fTime <= 0.0f) return 0.0f;
    // Fits the clip to the flight: a clip of 1.5 seconds on a jump of 0.75 seconds plays at 2.
    return QVAnimSourceData_GetLength(anim) / pCurSpline->fTime;
}

void ActorSplineJump::SetAnim(Actor* actor, const QVAnim* anim) {
    QVAnimScript* script = MainScript(actor);
    if (!anim || !script) return;
    actor->pAnimator->pCurrentSequencer = nullptr;
    script->SetAnim(const_cast<QVAnim*>(anim), GetAnimSpeed(anim), 0.0f, 0, -1);
}

void ActorSplineJump::SetAnimDelayed(Actor* actor) { SetAnim(actor, FindAnim(actor)); }

void ActorSplineJump::AdjustAnimRate(Actor* actor, const QVAnim* anim) {
    QVAnimScript* script = MainScript(actor);
    if (!anim || !script || !pCurSpline) return;
    // Takes the time already played in the current clip off the new clip's length. For a 2 second
    // clip with 0.5 seconds played, 1.5 remain, and a 0.5 second jump runs at 3.
    const float remaining =
        QVAnimSourceData_GetLength(anim) - script->currAnim.relPos * QVAnimSourceData_GetLength(script->currAnim.pQVAnim);
    if (remaining > 0.0f) script->speedMultiplier = remaining / pCurSpline->fTime;
}

void ActorSplineJump::SetRotationYawAboutCurrentSplinePos(float yaw, float extraDistance) {
    if (!pCurSpline) return;
    const QVVector3 c = GetSplinePos();
    float length = vScale.z * JumpSplineManager::GetMaxHorizontalDistance(pCurSpline) + extraDistance;
    if (length < 0.01f) length = 0.01f;
    vScale.z = length * fInvMaxHorizontalDistance;
    mInitialMatrix.SetIdentity();
    mInitialMatrix.SetRotationYaw(yaw);
    // With the matrix turned but still at the origin, GetSplinePos gives the turned offset of the
    // current point. Subtracting it from the old position keeps the actor in place while the rest
    // of the path swings round.
    mInitialMatrix.SetTranslation(c - GetSplinePos());
    const float y = vTargetPos.y;
    // Forward is the negative z axis here, hence the minus; the target keeps its old height.
    vTargetPos = mInitialMatrix.Translation3() - mInitialMatrix.ZAxis3() * length;
    vTargetPos.y = y;
}

void ActorSplineJump::UpdateDynamicTargetPos(const QVVector3& p) {
    // An unchanged target is skipped. Otherwise the path is refitted from its original start and
    // the time keeps running, so the current point shifts as well.
    if (!pCurSpline || !((p - vTargetPos).MagSquared() > 0.0f)) return;
    const QVVector3 s = mInitialMatrix.Translation3();
    const QVVector3 d = p - s;
    QVVector3 h(d.x, 0.0f, d.z);
    const float hd = std::sqrt(h.x * h.x + h.z * h.z);
    vScale = QVVector3(1.0f, 1.0f, hd * fInvMaxHorizontalDistance);
    if (hd > 0.0f) TZMath_BuildMatrixFromFwd(&mInitialMatrix, h * (1.0f / hd));
    mInitialMatrix.SetTranslation(s);
    fTargetYOffset = d.y - EndHeightOffset();
    vTargetPos = p;
}
