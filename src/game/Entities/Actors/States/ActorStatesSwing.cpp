// Swinging on bars. The swing itself is authored: while the swing animation
// plays, the hand is held on the grip point each frame, and every move onto,
// between, off or round a bar is a spline jump along one of the type's swing
// splines. The player decides inside the animation's "SwingDismount" window:
// jump to let go (on to the next swing or a target, or simply off), let go of
// the jump-lock grip to pull up onto the bar, or pull the stick back to turn
// round. From the top of the bar a rail-capable actor walks its line.
#include "game/Animation/Animator.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Abilities/ActorAbilities.h"
#include "game/Entities/Actors/Records/ActorDescriptor.h"
#include "game/Entities/Actors/Movement/ActorSplineJump.h"
#include "game/Entities/Actors/States/ActorStatesGround.h"
#include "game/Entities/Actors/States/ActorStatesLedge.h"
#include "game/Entities/Actors/Targets/ActorTargetting.h"
#include "game/GameInfo/GlobalData.h"
#include "game/Messages/GameMessages.h"
#include "game/Tools/LineManager.h"
#include "gameplay/TZMath.h"
#include "qv/render/Animation.h"
#include "qv/render/QVModel.h"

namespace {

constexpr float kPi = 3.14159265359f;
// The animation event that opens the release window (its place in the actor's event names).
constexpr int kEventSwingDismount = 8;
// Actor flag: standing on a bar, riding its line.
constexpr unsigned long long kOnSwingBar = 0x2;
// A bar's walk line is looked for this close to the body.
constexpr float kBarLineRadius = 50.0f;

ActorSplineJump* Jumper(Actor* a) { return a->pJumpAbility ? a->pJumpAbility->pSplineJump : nullptr; }

bool JumpEnded(Actor* a) {
    ActorSplineJump* sj = Jumper(a);
    return !sj || sj->fSplineTime == 1.0f;
}

// The type's swing spline of the pair for the gravity in force; null without one.
JumpSpline* SwingSpline(Actor* a, JumpSplinePair ActorSwingSplines::*which) {
    ActorDescriptor* d = a->Descriptor();
    if (!d || !d->pSwingSplines) return nullptr;
    return (d->pSwingSplines->*which)[gb.bIsLowGravityEnabled ? 1 : 0];
}

// A spline jump on the swing spline to a point (or along a direction without
// ASJ_ToPoint), followed by teleporting.
void SwingJump(Actor* a, unsigned int anim, JumpSplinePair ActorSwingSplines::*which, const QVVector3& target,
               int flags, QVVector3* normal = nullptr) {
    ActorSplineJump* sj = Jumper(a);
    if (!sj) return;
    QVVector3 t = target;
    sj->Init(a, anim, SwingSpline(a, which), &t, flags, 1.0f, normal);
    sj->UseTeleport(false);
}

// v in the frame whose forward is fwd.
QVVector3 InFrame(const QVVector3& v, const QVVector3& fwd) {
    Matrix m;
    TZMath_BuildMatrixFromFwd(&m, fwd);
    return ApplyRotMatrix(v, &m);
}

// The swing prop is switched off: it leaves the value of MSG_IsSwingEnabled
// at 0. A handle no longer valid counts as enabled.
bool SwingDisabled(const SwingAbility* s) {
    if (!s->hSwingTarget.IsValid()) return false;
    MsgInt msg(MSG_IsSwingEnabled, 0);
    s->hSwingTarget.Message(&msg);
    return msg.iValue == 0;
}

bool InReleaseWindow(Actor* a) {
    return a->pAnimator && a->pAnimator->GetEventState(kEventSwingDismount) && a->IsPlayerBrainActive();
}

}  // namespace

// The swing record: the hand's offset from the model's "z_World" node,
// measured in the swing pose, and the mirror of it for the other side.
SwingAbility::SwingAbility(Actor* owner) : m_pActor(owner) {
    hSwingTarget = nullptr;
    const ActorDescriptor* d = owner ? owner->Descriptor() : nullptr;
    if (d && d->anims.pSwing) GroundPlay(owner, d->anims.pSwing, 1.0f, 0.0f);
    QVVector3 world, hand;
    Animation* anim = owner && owner->pModel ? QVModel_GetAnimation(owner->pModel) : nullptr;
    const int worldNode = anim ? QVAnimation_GetNodeIndex(anim, "z_World") : -1;
    if (d && LedgeNodePos(owner, worldNode, &world) && LedgeNodePos(owner, d->iHandNodeIndex, &hand)) {
        m_vSwingHandOffsetPos = world - hand;
        m_vSwingHandOffsetNeg = QVVector3(-m_vSwingHandOffsetPos.x, m_vSwingHandOffsetPos.y, -m_vSwingHandOffsetPos.z);
    }
    Reset();
}

void SwingAbility::Reset() {
    vTargetPos = vTargetDir = vHandOffset = QVVector3::zero;
    fSwingStateTimer = fAdjustYaw = fYawDiff = fOrigYaw = 0.0f;
    bReleased = bUseTargetPos = false;
}

void Actor::MessageHandler_GetSwingPos(MsgVector* msg) {
    if (pSwingAbility)
        msg->vValue = pSwingAbility->vTargetPos;
    else
        msg->vValue = pLocalToWorld ? pLocalToWorld->Translation3() : QVVector3::zero;
}

// Set-ups.

void Actor::SetStateJumpToSwing(GameEntity* a_pTargetSwing, const QVVector3& vTargetPos, const QVVector3& vTargetNormal,
                                int iSwingState) {
    SwingAbility* s = pSwingAbility;
    if (!s) return;
    s->hSwingTarget = a_pTargetSwing;
    s->vTargetDir = vTargetNormal;
    s->vHandOffset = InFrame(s->m_vSwingHandOffsetPos, vTargetNormal);
    s->vTargetPos = vTargetPos + s->vHandOffset;
    SetFrustumTargetPos(s->vTargetPos);
    if (TestStateFlags(ASF_OnWall)) {
        ActorSplineJump* sj = Jumper(this);
        QVVector3 target = s->vTargetPos, normal = s->vTargetDir;
        if (sj)
            sj->Init(this, 1, SwingSpline(this, &ActorSwingSplines::pSwing), &target, ASJ_ToPoint | ASJ_NoAnim, 1.0f,
                     &normal);
        SetState(ACTORSTATE_JumpFromWallToSwingStart, false, false);
        SetYaw(fYaw + kPi);
        if (sj) sj->UseTeleport(false);
        return;
    }
    SwingJump(this, 0, iSwingState == ACTORSTATE_JumpToSwingProp ? &ActorSwingSplines::pSwing : &ActorSwingSplines::pSwingToSwing,
              s->vTargetPos, ASJ_ToPoint);
    SetState(iSwingState, false, false);
}

bool Actor::SwingPropLineAttach() {
    LineManager* lines = LineManager::Get();
    if (!lines || !pMovementObject || !pRailAbility) return false;
    const QVVector3 c = pMovementObject->GetPosition();
    LineFindResult found;
    if (!lines->GetClosestLineInSphere(QVVector4(c.x, c.y, c.z, kBarLineRadius), found, LT_WalkLine | LT_WalkSpline,
                                       nullptr))
        return false;
    pRailAbility->m_pLineList = found.pLineList;
    pRailAbility->m_fLineTime = found.fTime;
    pMovementObject->Teleport(found.vPoint, 0x1FF);
    return true;
}

// Flying to a bar (from the ground, a jump or another bar): the hand arrives
// on the grip point.

void Actor::State_JumpToSwingProp_Enter() {}
void Actor::State_JumpToSwingProp_Exit() {}
void Actor::State_JumpToSwingProp_Update() {
    SwingAbility* s = pSwingAbility;
    if (!s || !JumpEnded(this)) return;
    SetYaw(s->vTargetDir);
    s->vTargetPos -= s->vHandOffset;
    SetState(ACTORSTATE_Swing, false, false);
}

void Actor::State_SwingDismountToSwing_Enter() {}
void Actor::State_SwingDismountToSwing_Exit() {}
void Actor::State_SwingDismountToSwing_Update() {
    SwingAbility* s = pSwingAbility;
    if (!s || !JumpEnded(this)) return;
    s->vTargetPos -= s->vHandOffset;
    SetYaw(s->vTargetDir);
    SetState(ACTORSTATE_Swing, false, false);
}

// Hanging and swinging: the hand on the grip; the player's choices only
// inside the release window.

void Actor::State_Swing_Enter() {}
void Actor::State_Swing_Exit() {}
void Actor::State_Swing_Update() {
    SwingAbility* s = pSwingAbility;
    if (!s) return;
    const ActorDescriptor* d = Descriptor();
    LedgePinNode(this, d ? d->iHandNodeIndex : -1, s->vTargetPos);
    if (!InReleaseWindow(this)) return;
    if (SwingDisabled(s) || pBrain->PopPressed(GIA_Jump)) {
        const TargetDataMove* move = pTargetting ? &pTargetting->targetDataMove : nullptr;
        const int type = move ? move->iType : TMT_None;
        if (type == TMT_SwingTarget) {
            SetStateJumpToSwing(move->hCurrentTarget.IsValid() ? move->hCurrentTarget.pEntity : nullptr,
                                move->vTargetPos, move->vTargetNormal, ACTORSTATE_SwingDismountToSwing);
            return;
        }
        s->bUseTargetPos = type == TMT_JumpPointSoftLock || type == TMT_JumpPoint || type == TMT_RailTarget;
        if (s->bUseTargetPos) s->vTargetPos = move->vTargetPos;
        SetState(ACTORSTATE_SwingDismount, false, false);
        return;
    }
    if (!pBrain->Held(GIA_JumpLock)) {
        SetState(ACTORSTATE_SwingMount, false, false);
        return;
    }
    const float back = (-GetFacing()).Dot(pBrain->GetMoveDirection());
    if (pBrain->GetState(GIA_MoveHoriz) != 0.0f && pBrain->GetMoveMagnitude() >= 0.5f && back >= 0.85f && back <= 1.0f)
        SetState(ACTORSTATE_SwingSwitchDirection, false, false);
}

// Letting go: a jump to the target the player chose, or straight on.

void Actor::State_SwingDismount_Enter() {
    SwingAbility* s = pSwingAbility;
    if (!s) return;
    const QVVector3 target = s->bUseTargetPos ? s->vTargetPos : TZMath_GetDirection(fYaw);
    SwingJump(this, 0, &ActorSwingSplines::pSwingDismount, target, s->bUseTargetPos ? ASJ_ToPoint : 0);
}

void Actor::State_SwingDismount_Exit() {}

void Actor::State_SwingDismount_Update() {
    SwingAbility* s = pSwingAbility;
    if (CheckForLedgeGrabTransition()) {
        if (s) s->Reset();
        return;
    }
    if (UpdateTargetActions(false, false, false)) {
        // A jump on to another bar has just filled the record: it is kept.
        if (s && pSM->iState != ACTORSTATE_JumpToSwingProp) s->Reset();
        return;
    }
    if (!JumpEnded(this)) return;
    if (s) s->Reset();
    SetState_IdleWalkRunJumpAttackFall();
}

// Up onto the bar, and from there onto its line or back off.

void Actor::State_SwingMount_Enter() {
    if (SwingAbility* s = pSwingAbility)
        SwingJump(this, 0, &ActorSwingSplines::pSwingMount, s->vTargetPos + QVVector3::up * 13.0f, ASJ_ToPoint);
}
void Actor::State_SwingMount_Exit() {}
void Actor::State_SwingMount_Update() {
    if (JumpEnded(this)) pSM->SetState(ACTORSTATE_SwingMountLand, false);
}

void Actor::State_SwingMountLand_Enter() { GroundPlay(this, GroundAnims(this).pSwingMountLand, 1.0f, 0.1f); }
void Actor::State_SwingMountLand_Exit() {}
void Actor::State_SwingMountLand_Update() {
    if (GroundAnimDone(this, GroundAnims(this).pSwingMountLand)) SetState(ACTORSTATE_SwingMountIdle, false, false);
}

void Actor::State_SwingMountIdle_Enter() { GroundPlay(this, GroundAnims(this).pSwingMountIdle, 1.0f, 0.1f); }
void Actor::State_SwingMountIdle_Exit() {}
void Actor::State_SwingMountIdle_Update() {
    if (UpdateTargetActions(false, false, false)) return;
    if (HasAbility(AA_Rail)) {
        if (SwingPropLineAttach()) {
            SetState(ACTORSTATE_RailIdleFacing90, false, false);
            iActorFlags |= kOnSwingBar;
        } else {
            SetState(ACTORSTATE_Fall, false, false);
        }
        return;
    }
    if (pBrain && pBrain->PeekPressed(GIA_Jump) && pBrain->GetState(GIA_MoveVert) < 0.0f) {
        pBrain->PopPressed(GIA_Jump);
        SetState(ACTORSTATE_SwingDismount, false, false);
    }
}

// Back down from the bar to hanging.

void Actor::State_SwingMountDropToSwingStart_Enter() {
    iActorFlags &= ~kOnSwingBar;
    GroundPlay(this, GroundAnims(this).pSwingMountDropToSwingStart, 1.0f, 0.1f);
}
void Actor::State_SwingMountDropToSwingStart_Exit() {}
void Actor::State_SwingMountDropToSwingStart_Update() {
    if (GroundAnimDone(this, GroundAnims(this).pSwingMountDropToSwingStart))
        pSM->SetState(ACTORSTATE_SwingMountDropToSwing, false);
}

void Actor::State_SwingMountDropToSwing_Enter() {
    iActorFlags &= ~kOnSwingBar;
    SwingAbility* s = pSwingAbility;
    if (!s) return;
    // Facing against the bar's forward the hand goes 20 back along the frame's z, else 20 forward.
    const QVVector3 z(0.0f, 0.0f, 20.0f);
    const float side = s->vTargetDir.Dot(-GetFacing());
    s->vHandOffset = InFrame(side < 0.0f ? s->m_vSwingHandOffsetNeg - z : s->m_vSwingHandOffsetNeg + z, -s->vTargetDir);
    s->vTargetPos += s->vHandOffset;
    SwingJump(this, 0, &ActorSwingSplines::pSwingDropToSwing, s->vTargetPos, ASJ_ToPoint | ASJ_NoAnim);
    QVAnim* anim = GroundAnims(this).pSwingMountDropToSwing;
    const ActorSplineJump* sj = Jumper(this);
    GroundPlay(this, anim, sj && anim ? sj->GetAnimSpeed(anim) : 1.0f, 0.1f);
}
void Actor::State_SwingMountDropToSwing_Exit() {}
void Actor::State_SwingMountDropToSwing_Update() {
    SwingAbility* s = pSwingAbility;
    if (!s || !JumpEnded(this)) return;
    SetState(ACTORSTATE_Swing, false, false);
    s->vTargetPos -= s->vHandOffset;
}

// Turning round on the bar: the hand moves to the other side of the grip.

void Actor::State_SwingSwitchDirection_Enter() {
    SwingAbility* s = pSwingAbility;
    if (!s) return;
    const float side = s->vTargetDir.Dot(-GetFacing());
    s->vHandOffset = InFrame(side > 0.0f ? s->m_vSwingHandOffsetPos : s->m_vSwingHandOffsetNeg, s->vTargetDir);
    SwingJump(this, 0, &ActorSwingSplines::pSwingSwitch180, s->vTargetPos + s->vHandOffset, ASJ_ToPoint);
}
void Actor::State_SwingSwitchDirection_Exit() {}
void Actor::State_SwingSwitchDirection_Update() {
    if (JumpEnded(this)) SetState(ACTORSTATE_Swing, false, true);
}
