// Standing, turning on the spot, walking and running, and the checks through
// which nearly every state leaves for one of them. The handlers choose
// animations, the walk/run blend, turn rates and the next state; they do not
// move the actor: the move and rotate rules of the state's row do that after
// the state update. A handler that changes state returns at once.
#include <algorithm>
#include <cmath>

#include "game/Animation/Animator.h"
#include "game/Entities/Brains/AIBrain.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Movement/Actor2DPlaneConstraint.h"
#include "game/Entities/Actors/Abilities/ActorAbilities.h"
#include "game/Entities/Actors/Records/ActorDescriptor.h"
#include "game/Entities/Actors/Movement/ActorSplineJump.h"
#include "game/Entities/Actors/States/ActorStatesGround.h"
#include "game/Messages/GameMessages.h"
#include "game/QVPhysics/CollisionData.h"
#include "game/QVPhysics/QVPhysics.h"
#include "gameplay/TZMath.h"
#include "qv/core/FrameGlobals.h"
#include "platform/OS.h"
#include "qv/core/QVCommandLine.h"
#include "qv/render/QVAnimScript.h"
#include "qv/render/QVModel.h"

namespace {

// Registered for testing flinches; nothing reads it.
QVCommandLineToken flinchBackToken("flinchback", "Used to test flinch back");

// The turn of IdleTurn90 takes the first 13 of every 19 frames of the turn animation.
constexpr float kTurn90Share = 0.684210539f;

// The entity whose physics body the actor stands on, or null.
TZProp* GroundEntity(Actor* a) {
    CollisionData* ground = a->pMovementObject ? a->pMovementObject->GetGroundGamePhysicsActor() : nullptr;
    return ground ? ground->GetEntity() : nullptr;
}


// The contact is stored before the state changes, so the mount state finds the wall's normal and
// lock-on point in place however early it reads them. Without the wall walk ability the state
// still changes, with no contact recorded.
void MountWall(Actor* a, const QVCollisionResult& hit, int state) {
    if (WallWalkAbility* w = a->pWallWalkAbility) {
        w->vWallNormal = hit.normal;
        w->vWallLockOnPos = hit.pos;
    }
    a->SetState(state);
}

// An AI wall walker following a wall link looks ahead for a wall to walk up,
// or for a drop whose outer face it can walk down. True when it mounted.
bool WallMountProbe(Actor* a) {
    // After an external dismount, MOVE_EdgeTestOff is cleared here only once more than 0.3 seconds
    // have passed in the current state.
    if (a->pSM->iLastState == ACTORSTATE_WallDismountExternal && a->pSM->fTimeInState > 0.3f)
        a->pMovementObject->flags &= ~MOVE_EdgeTestOff;
    QVPhysicsActor* own = a->pCollisionData ? a->pCollisionData->PhysicsData : nullptr;
    // The model's world matrix is preferred, then the actor's own; with neither, the world axes
    // stand in.
    const Matrix* m = a->pModel ? QVModel_GetWorldMatrix(a->pModel) : a->pLocalToWorld;
    const QVVector3 up = m ? m->YAxis3() : QVVector3::up;
    const QVVector3 back = m ? m->ZAxis3() : QVVector3(0.0f, 0.0f, 1.0f);
    // The first ray starts 125 above the actor's position and runs 225 along its facing. Only a
    // hit on something static or kinematic counts as a wall; any other hit falls through to the
    // drop test below.
    const QVVector3 a0 = a->GetPosition() + QVVector3(0.0f, 125.0f, 0.0f);
    const QVVector3 a1 = a0 + a->GetFacing() * 225.0f;
    QVCollisionResult hit;
    hit.Init();
    if (QVPhysics_RayCollide(a0, a1, &hit, own, QVCM_All, 0) && StaticOrKinematic(hit)) {
        MountWall(a, hit, ACTORSTATE_WallMountInternal);
        return true;
    }
    // The second ray goes down from the far end of the first. For an upright actor at height 0 it
    // runs from 125 to -100, so only a drop deeper than 100 gets past it. Whatever it hits, moving
    // bodies included, ends the probe.
    const QVVector3 b1 = a1 - up * 225.0f;
    hit.Init();
    if (QVPhysics_RayCollide(a1, b1, &hit, own, QVCM_All, 0)) return false;  // floor ahead
    // The third ray starts at the bottom of the second and runs 225 along the Z axis, looking for
    // the outer face of the ledge. The result is initialised again before each cast so that
    // nothing of the previous ray carries over.
    const QVVector3 c1 = b1 + back * 225.0f;
    hit.Init();
    if (QVPhysics_RayCollide(b1, c1, &hit, own, QVCM_All, 0) && StaticOrKinematic(hit)) {
        MountWall(a, hit, ACTORSTATE_WallMountExternal);
        return true;
    }
    return false;
}

// A turn on the spot of `angle` toward the wanted yaw that takes `time`
// seconds; one that takes no time (a missing or empty turn animation) sets
// the yaw at once.
void TurnWithin(Actor* a, float angle, float time) {
    // Callers set fTargetYaw first. The sign of the angle is dropped because the override is a
    // rate: -1.5 over 0.5 seconds gives 3.0.
    if (time > 0.0f) a->fTurnSpeedOverride = std::fabs(angle / time);
    else a->SetYaw(a->fTargetYaw);
}

}  // namespace

// A hit without collision data counts as static. One with collision data passes only if its
// physics body is kinematic, so data without a body fails.
bool StaticOrKinematic(QVCollisionResult& hit) {
    CollisionData* cd = CollisionData::Get(hit);
    return !cd || (cd->PhysicsData && QVPhysicsActor_IsKinematic(cd->PhysicsData));
}

// Helpers shared by the ground state files.

const ActorAnims& GroundAnims(const Actor* a) {
    // The shared empty set lets callers keep a reference without testing for a descriptor; they
    // test the single animations for null instead.
    static const ActorAnims none{};
    ActorDescriptor* d = a->Descriptor();
    return d ? d->anims : none;
}

// With no animation, animator or script this does nothing, and whatever is playing goes on. The
// script is set directly rather than through PlayAnim, so the animator's current sequencer, such
// as the walk/run one, is cleared by hand; otherwise the animator would still hold it.
void GroundPlay(Actor* a, QVAnim* anim, float speed, float blend) {
    if (!anim || !a->pAnimator || !a->pAnimator->pAnimScr) return;
    a->pAnimator->pCurrentSequencer = nullptr;
    a->pAnimator->pAnimScr->SetAnim(anim, speed, blend, 0, -1);
}

void ActorReportStep(const Actor* a, const char* step) {
    OSReport("Actor: %s %d %s\n", QVProp_TypeName(a), a->LogID(), step);
}

QVAnim* GroundCurrentAnim(const Actor* a) {
    return a->pAnimator && a->pAnimator->pAnimScr ? a->pAnimator->pAnimScr->currAnim.pQVAnim : nullptr;
}

// An actor without an animator counts as finished, so states that wait for the end of an animation
// do not hang on it.
bool GroundAnimFinished(Actor* a) { return !a->pAnimator || a->pAnimator->IsFinished(); }

// A null animation, or one that is no longer the current one, also counts as done. Start the
// animation before asking, or the answer is true at once.
bool GroundAnimDone(Actor* a, const QVAnim* anim) {
    return !anim || GroundCurrentAnim(a) != anim || GroundAnimFinished(a);
}

// The name comes from the table row of the current state, so the result changes with every state
// change. It is null when the row names no animation or the actor has no descriptor, and
// StateRowAnimDone then reports done.
QVAnim* StateRowAnim(Actor* a) {
    const char* name = Actor::actorStates[a->pSM->iState].stateData.pAnimName;
    ActorDescriptor* d = a->Descriptor();
    return name && d ? QVAnimDataSet_FindAnim(d->pAnimScr, name) : nullptr;
}

bool StateRowAnimDone(Actor* a) { return GroundAnimDone(a, StateRowAnim(a)); }

float GroundMoveMagnitude(Actor* a) { return a->pBrain ? a->pBrain->GetMoveMagnitude() : 0.0f; }

QVVector3 GroundMoveDirection(Actor* a) { return a->pBrain ? a->pBrain->GetMoveDirection() : QVVector3::zero; }

// The abilities are tested before the press is popped, so an actor that can't jump leaves the
// press alone. A caller that gets true has used up the press and must act on it.
bool GroundJumpPressed(Actor* a) {
    return (a->HasAbility(AA_Jump, false) || a->HasAbility(AA_BasicJump, false)) && a->pBrain &&
           a->pBrain->PopPressed(GIA_Jump);
}

// Unlike a plain !CanMove(), this is also false whenever PlayerOnRails() is nonzero.
bool GroundOffPlane(Actor* a) {
    return a->IsAttachedTo2DPlane() && !a->m_p2DPlaneConstraint->IsMovingInPlaneDirection(a) && a->PlayerOnRails() == 0;
}

// The transition checks.

int Actor::SetState_IdleWalkRunJumpAttackFall() {
    // Each path through this function sets a state and returns 1, with Idle as the last resort.
    // The hover test comes first so that such an actor never reaches the fall check.
    if (HasAbility(AA_SabotageMekkan, true)) {
        SetState(ACTORSTATE_QKHover);
        return 1;
    }
    if (int r = CheckForFallJumpRunTransition()) return r;
    if (TestStateFlags(ASF_LineAttach) || pSM->iState == ACTORSTATE_Attack)
        if (CheckLineAttachTransition(100.0f)) return 1;
    SetState(ACTORSTATE_Idle);
    return 1;
}

int Actor::CheckForFallJumpRunTransition() {
    // The order sets the priority: falling beats a jump press, which beats the jump lock, which
    // beats walking. A press made while the fall is taken is not popped here.
    if (ChangeToFallStateIfInAir(0.2f)) return 1;
    if (GroundJumpPressed(this)) {
        SetStateJump(AJT_Normal, nullptr, nullptr);
        return 1;
    }
    if (pBrain && pBrain->Held(GIA_JumpLock) && !HasAbility(AA_BasicJump, false) && !(iActorFlags & 0x80000)) {
        SetState_JumpLockIdle(false);
        return 1;
    }
    const float m = GroundMoveMagnitude(this);
    // The blend weight is the inverse of the stick: a full stick enters at 0, a pure run, and a
    // stick of 0.25 enters at 0.75, close to a walk.
    if (m > 0.0f && HasAbility(AA_Biped, false) && SetState_WalkRun(1.0f - m)) return 1;
    return 0;
}

// The stick must exceed fSwitchToRunMag, not just equal it. Idle passes 0, so any push starts a
// walk; the 90 degree turn passes 0.9, so only a nearly full stick breaks it off.
int Actor::CheckRunWalkJumpTransition(float fSwitchToRunMag) {
    if (GroundJumpPressed(this)) {
        SetStateJump(AJT_Normal, nullptr, nullptr);
        return 1;
    }
    const float m = GroundMoveMagnitude(this);
    if (pBrain && pBrain->Held(GIA_JumpLock) && !HasAbility(AA_BasicJump, false)) {
        SetState_JumpLockIdle(m > 0.2f);
        return 1;
    }
    const struct {
        int state;
        ActorAbilities2 ability;
    } requests[] = {{ACTORSTATE_Flee, AA2_Flee}, {ACTORSTATE_Alert, AA2_Alert}, {ACTORSTATE_FallBack, AA2_FallBack}};
    // requestedState holds one value, so at most one row can match. A request whose ability is
    // missing is passed over and the checks below still run.
    for (const auto& r : requests)
        if (requestedState == r.state && HasAbility2(r.ability, false)) {
            SetState(r.state);
            return 1;
        }
    if (!HasAbility(AA_Biped, false)) return 0;
    // A WalkRun request starts the run whatever the stick says and without asking CanMove(), but
    // the biped test above applies to it too.
    if ((m > fSwitchToRunMag && CanMove()) || requestedState == ACTORSTATE_WalkRun) {
        SetState(ACTORSTATE_WalkRunStart);
        return 1;
    }
    return 0;
}

bool Actor::CanMove() { return !IsAttachedTo2DPlane() || m_p2DPlaneConstraint->IsMovingInPlaneDirection(this); }

// A return of 0 does not mean that nothing happened: the actor has then already been put into
// Idle.
int Actor::SetState_WalkRun(float fBlend) {
    if (!CanMove()) {
        SetState(ACTORSTATE_Idle);
        return 0;
    }
    // The weight is set before the state is entered, because the walk/run update eases on from
    // this value rather than starting afresh.
    fBlendWeight = fBlend;
    SetState(ACTORSTATE_WalkRun);
    return 1;
}

void Actor::UpdateBlendWeight(QVAnimSequencer* seq, float goal, float rate) {
    // The weight moves by at most one step per call, and min and max stop it on the goal. With a
    // step of 0.1 and a goal of 0, 0.5 becomes 0.4 and 0.05 becomes 0. It is updated even when
    // there is no sequencer to receive it.
    const float step = rate * gUpdateTimeDelta;
    fBlendWeight = fBlendWeight < goal ? std::min(fBlendWeight + step, goal) : std::max(fBlendWeight - step, goal);
    if (seq && pAnimator) pAnimator->SetBlend(seq, fBlendWeight);
}

void Actor::SendStandingOnMessage() {
    TZProp* ground = GroundEntity(this);
    if (!ground) return;
    QVMessage msg{MSG_StandingOnMe, nullptr};
    ground->Message(&msg);
}

int Actor::CheckBoostStateTransition() {
    // Bit 0x20 is cleared on every call, before any test can return.
    iActorFlags &= ~0x20ull;
    TZProp* ground = GroundEntity(this);
    if (!ground) return 0;
    MsgIsType query;
    query.eType = MSG_IsTypeBoost;
    query.pSender = this;
    // The ground entity answers by filling in this field, so it must start as null: still null
    // after the message means that the ground is no booster.
    query.m_pEntity = nullptr;
    ground->Message(&query);
    if (!query.m_pEntity) return 0;
    QVMessage launch{MSG_Launch, this};
    ground->Message(&launch);
    SetStateJump(AJT_Boost, nullptr, nullptr);
    return 1;
}

// Idle.

void Actor::State_Idle_Enter() {
    const ActorAnims& an = GroundAnims(this);
    // This blend time serves only the attack idle; the plain idle below picks its own, with no
    // blend after Death.
    float t = HasAbility2(AA2_TrispindleMekkan, false) && pTrispindleMekkanAbility ? 0.0f : 0.15f;
    if (m_attacked > 0.0f && an.pAttackIdle) {
        GroundPlay(this, an.pAttackIdle, 1.0f, t);
    } else {
        t = pSM->iLastState == ACTORSTATE_Death ? 0.0f : 0.3f;
        GroundPlay(this, an.pIdle, 1.0f, t);
    }
    // Cleared on entry, so the ready-to-go idle plays only if the scale is raised again during
    // this stay in Idle.
    fAIActionReadyScale = 0.0f;
    SyncDriverAnims(ADF_Idle, 0.1f, 0.0f);
    GenerateEvent("Idle");
    bLaunch = false;
}

void Actor::State_Idle_Exit() {}

void Actor::State_Idle_Update() {
    const ActorAnims& an = GroundAnims(this);
    // A three-legged robot keeps its spot while its target is in melee reach.
    float b = 0.1f;
    bool inRange = false;
    if (HasAbility2(AA2_TrispindleMekkan, false) && pTrispindleMekkanAbility) {
        b = 0.0f;
        GameEntity* target = pBrain ? pBrain->GetTarget() : nullptr;
        const ActorTemplateReflect* t = GetTemplateReflect();
        if (target && t) {
            const float d = (target->GetPos() - GetPosition()).Magnitude();
            // The template distances are scaled by 100 and both ends are excluded: with a minimum
            // of 2 and a maximum of 5, the target must be more than 200 and less than 500 away.
            inRange = d > 100.0f * t->fAI_MinMeleeAttackDistance && d < 100.0f * t->fAI_MaxMeleeAttackDistance;
        }
    }
    if (UpdateTargetActions(false, false, false)) return;
    if (CheckForSlopeSlideTransition(false)) return;
    // The press is peeked at, not popped, so it is still there for the state entered here.
    if (pBrain && pBrain->PeekPressed(GIA_FireSecondary)) {
        SetState(ACTORSTATE_FireSecondary);
        return;
    }
    const float m = GroundMoveMagnitude(this);
    // For unit vectors, -0.8 is about 143 degrees off the facing and 0.4 about 66. Without a brain
    // the direction is zero and the dot product 0, which would pass the 0.4 test; the m > 0
    // condition keeps such an actor from turning.
    const float d = GetFacing().Dot(GroundMoveDirection(this));
    if (d < -0.8f && HasAbility(AA_SmoothTransitions, false) && !inRange && m > 0.0f) {
        // Only a stick of exactly 1 turns straight into a run; anything less, or an actor that
        // can't move along its plane, turns on the spot. An actor without smooth transitions falls
        // through to the 90 degree turn even for a full reversal.
        SetState(m == 1.0f && CanMove() ? ACTORSTATE_RunStart180 : ACTORSTATE_IdleTurn180);
        return;
    }
    if (HasAbility(AA_Biped, false) && PlayerOnRails() != 1 && !inRange && m > 0.0f && d < 0.4f) {
        SetState(ACTORSTATE_IdleTurn90);
        return;
    }
    if (CheckRunWalkJumpTransition(0.0f)) return;
    if (CheckForRangedAttackTransition()) return;
    if (!(pMovementObject->flags & MOVE_OnFloor) && !HasAbility(AA_SabotageMekkan, true)) {
        SetState(ACTORSTATE_Fall);
        return;
    }

    // Keep the fitting idle animation playing.
    QVAnim* cur = GroundCurrentAnim(this);
    // From here the first fitting idle wins: ready to go, then aggressive against a boss, then
    // attack, then plain. Each is compared with the current animation first, as starting it on
    // every update would hold it at its beginning.
    if (fAIActionReadyScale > 0.0f) {
        if (an.pIdleReadyToGo && cur != an.pIdleReadyToGo) GroundPlay(this, an.pIdleReadyToGo, 1.0f, 1.0f);
        return;
    }
    GameEntity* target = pBrain ? pBrain->GetTarget() : nullptr;
    if (an.pAgressiveIdle && target && target->IsActor() && static_cast<Actor*>(target)->IsBoss()) {
        if (cur != an.pAgressiveIdle) GroundPlay(this, an.pAgressiveIdle, 1.0f, 0.1f);
        return;
    }
    if (m_attacked > 0.0f && an.pAttackIdle) {
        if (cur != an.pAttackIdle) GroundPlay(this, an.pAttackIdle, 1.0f, b);
        return;
    }
    if (cur == an.pIdle) return;
    float c = pSM->iLastState == ACTORSTATE_Dead ? 0.0f : 0.3f;
    // The attack idle is left in two steps: once it has finished the link animation plays, and
    // once that has finished the plain idle starts.
    if (cur && cur == an.pAttackIdle && GroundAnimFinished(this) && an.pAttackIdleToIdle) {
        GroundPlay(this, an.pAttackIdleToIdle, 1.0f, 0.1f);
        c = 0.1f;
    }
    // The current animation is read again because the lines above may just have replaced it.
    QVAnim* now = GroundCurrentAnim(this);
    if (now && now == an.pAttackIdleToIdle && GroundAnimFinished(this)) GroundPlay(this, an.pIdle, 1.0f, c);
}

// Turning on the spot.

void Actor::State_IdleTurnSmall_Enter() {
    SetTargetYaw(GroundMoveDirection(this));
    const float a = TZMath_GetSmallestAngle(fYaw, fTargetYaw);
    const ActorTemplateReflect* t = GetTemplateReflect();
    const float maxSpeed = t ? t->fSmallTurnAnimSpeedMax : 1.5f;
    const float maxAngle = t ? t->fSmallTurnMaxAngleToPlayAtNormalSpeed : 0.3f;
    // Small angles play faster. With the defaults of 1.5 and 0.3, an angle of 0 gives speed 1.5,
    // 0.15 gives 1.25, and 0.3 or more gives 1.0.
    const float k = std::max(0.0f, std::min(std::fabs(a), maxAngle));
    const float speed = maxSpeed - k * (maxSpeed - 1.0f) / maxAngle;
    const ActorAnims& an = GroundAnims(this);
    // A negative angle turns right. The small variant is preferred, with the ordinary turn as
    // fallback.
    QVAnim* anim = a < 0.0f ? (an.pIdleTurnRight_Small ? an.pIdleTurnRight_Small : an.pIdleTurnRight)
                            : (an.pIdleTurnLeft_Small ? an.pIdleTurnLeft_Small : an.pIdleTurnLeft);
    if (!anim) return;
    if (pAnimator) pAnimator->PlayAnim(anim, 0.1f, speed, 1.0f, 0.0f);
    // Dividing by the speed makes the turn last as long as the sped-up animation: a length of 0.5
    // at speed 1.25 takes 0.4 seconds, so an angle of 0.15 turns at 0.375 per second.
    TurnWithin(this, a, QVAnimSourceData_GetLength(anim) / speed);
}

void Actor::State_IdleTurnSmall_Exit() {}

void Actor::State_IdleTurnSmall_Update() {
    if (requestedState == ACTORSTATE_Shield) {
        SetState(ACTORSTATE_Shield);
        return;
    }
    if (GroundAnimFinished(this)) SetState_IdleWalkRunJumpAttackFall();
    const ActorTemplateReflect* t = GetTemplateReflect();
    if (t && t->bFireWeaponsDuringTurnSmallState) UpdateWeapons(false, true, false, false);
}

void Actor::State_IdleTurn90_Enter() {
    const ActorAnims& an = GroundAnims(this);
    // The left animation times the turns to both sides. A length of 0.95 seconds gives a turn of
    // about 0.65, and the rest of the animation plays with the yaw already reached.
    const float turnTime = kTurn90Share * QVAnimSourceData_GetLength(an.pIdleTurnLeft);
    // On a 2D plane the stick may point off the plane, so the actor turns to the plane's normal
    // instead.
    const QVVector3 dir =
        IsAttachedTo2DPlane() ? m_p2DPlaneConstraint->GetPlaneNormal(this) : GroundMoveDirection(this);
    SetTargetYaw(dir);
    const float a = TZMath_GetSmallestAngle(fYaw, fTargetYaw);
    TurnWithin(this, a, turnTime);
    if (an.pIdleTurnLeft && an.pIdleTurnRight)
        GroundPlay(this, a < 0.0f ? an.pIdleTurnRight : an.pIdleTurnLeft, 1.0f, 0.1f);
}

void Actor::State_IdleTurn90_Exit() {}

void Actor::State_IdleTurn90_Update() {
    if (requestedState == ACTORSTATE_Shield) {
        SetState(ACTORSTATE_Shield);
        return;
    }
    // For the first 0.1 seconds not even a jump press or a state request handled by this check can
    // cut the turn short.
    if (pSM->fTimeInState > 0.1f && CheckRunWalkJumpTransition(0.9f)) return;
    // The turn ends with its animation. A type that lacks one of the pair plays
    // none, and the animation still playing is the idle one, whose end has
    // nothing to do with the turn: that turn ends once the actor faces the new way.
    const ActorAnims& an = GroundAnims(this);
    QVAnim* cur = GroundCurrentAnim(this);
    const bool turnAnim = cur && (cur == an.pIdleTurnLeft || cur == an.pIdleTurnRight);
    if (turnAnim ? GroundAnimFinished(this) : fYaw == fTargetYaw) SetState_IdleWalkRunJumpAttackFall();
}

// Walking and running.

void Actor::State_WalkRun_Enter() {
    // Without a biped ability or its sequencer, the animation already playing simply goes on.
    QVAnimSequencer* seq = pBipedAbility ? pBipedAbility->pWalkRunSequencer : nullptr;
    if (seq && pAnimator) {
        pAnimator->PlayAnim(seq, 0.0f, 1.0f, 1.0f, 0.0f);
        // The new pose shows at once.
        QVAnimScript* script = pAnimator->pAnimScr;
        if (script && script->currAnim.pQVAnim && script->pModel)
            script->Animate(QVModel_GetAnimation(script->pModel), -1, pAnimator->pLVE);
    }
    // Bit 0x4 starts clear, and the update sets it once the animation has finished.
    iActorFlags &= ~0x4ull;
    bLaunch = false;
}

void Actor::State_WalkRun_Exit() {}

void Actor::State_WalkRun_Update() {
    if (GroundAnimFinished(this)) iActorFlags |= 0x4;
    // Walk/run blend: a full stick runs, a half stick blends evenly; a slowed
    // actor (or one without its head) needs a full stick for the even blend.
    const bool slowed = pMovementObject->fSlowDownTimer > 0.0f || SliceSystem_HeadRemoved();
    float m = GroundMoveMagnitude(this);
    UpdateBlendWeight(pBipedAbility ? pBipedAbility->pWalkRunSequencer : nullptr,
                      std::max(0.0f, 1.0f - (slowed ? 0.5f * m : m)), ActorDescriptor::blendInc);
    // The driver follows the stick alone, not the eased or slowed blend. A stick of exactly 0.5
    // already counts as a run.
    SyncDriverAnims(1.0f - m > 0.5f ? ADF_Walk : ADF_Run, 0.1f, 0.0f);
    // The probe stands last because it casts up to three rays and changes the state when it
    // succeeds; the cheaper conditions keep it to AI actors on a link with bit 0x100.
    if (HasAbility2(AA2_WallWalk, false) && !IsPlayerBrainActive() && pAIBrain &&
        (pAIBrain->GetCurrentLinkFlags() & 0x100) && WallMountProbe(this))
        return;
    if (UpdateTargetActions(false, false, false)) return;
    if (GroundOffPlane(this)) {
        SetState(ACTORSTATE_IdleTurn90);
        return;
    }
    if (CheckForSlopeSlideTransition(false) || CheckForEdgeGrabFallTransition(false)) return;
    // Here the jump is tested before the fall, the reverse of CheckForFallJumpRunTransition, so a
    // press made just as the ground ends still becomes a jump.
    if (GroundJumpPressed(this)) {
        SetStateJump(AJT_Normal, nullptr, nullptr);
        return;
    }
    if (ChangeToFallStateIfInAir(0.2f)) return;
    m = GroundMoveMagnitude(this);
    if (pBrain && pBrain->Held(GIA_JumpLock) && !HasAbility(AA_BasicJump, false)) {
        SetState_JumpLockIdle(m > 0.2f);
        return;
    }
    if (m == 0.0f) {
        // The stopping state is only for an actor that has moved for over a second and is close to
        // a full run. Shorter or slower moves go through the general checks, usually ending in
        // Idle.
        if (pSM->fTimeInState > 1.0f && fBlendWeight < 0.2f) SetState(ACTORSTATE_WalkRunStop);
        else SetState_IdleWalkRunJumpAttackFall();
        return;
    }
    if (CheckForRangedAttackTransition()) return;
    // The weight must be below 0.2, which takes a stick above 0.8 once the blend has settled. A
    // slowed actor settles at 0.5 or more, so it gets neither this turn nor the stopping state.
    if (GetFacing().Dot(GroundMoveDirection(this)) < -0.8f && HasAbility(AA_SmoothTransitions, false) &&
        fBlendWeight < 0.2f && pSM->fTimeInState > 0.3f)
        SetState(ACTORSTATE_Run180);
}

void Actor::State_WalkRunStop_Enter() {}
void Actor::State_WalkRunStop_Exit() {}

void Actor::State_WalkRunStop_Update() {
    if (UpdateTargetActions(false, false, false)) return;
    // Any push of the stick breaks off the stop, as in Idle. Otherwise it lasts until the current
    // animation finishes; these handlers start none themselves.
    if (CheckRunWalkJumpTransition(0.0f)) return;
    if (GroundAnimFinished(this)) SetState_IdleWalkRunJumpAttackFall();
}

// A step up runs along the actor's spline jump.

void Actor::State_StepUp_Enter() {}
void Actor::State_StepUp_Exit() {}

void Actor::State_StepUp_Update() {
    // The comparison is exact, so whatever advances fSplineTime has to end on 1.0 itself. The
    // spline jump must be in place for this state, since this handler leaves only through it.
    if (pJumpAbility && pJumpAbility->pSplineJump && pJumpAbility->pSplineJump->fSplineTime == 1.0f)
        SetState_IdleWalkRunJumpAttackFall();
}
