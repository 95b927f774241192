// State requests: a request by generic name (idle, walk-run, land, death,
// fire) becomes the state that suits the actor's kind and abilities, or is
// refused, before the state machine changes state.
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Abilities/SabotageMekkanAbility.h"
#include "qv/core/Debug.h"
#include "qv/core/FrameGlobals.h"
#include "qv/core/QVUtil.h"
#include "qv/math/QVRand.h"

#include "game/Animation/Animator.h"
#include "qv/render/QVAnimScript.h"

namespace {
constexpr float kPi = 3.14159265358979f;
}

namespace {

// The three-legged robot keeps to its spot while its target is within melee reach.
bool TrispindleHolds(Actor* a) {
    if (!a->HasAbility2(AA2_TrispindleMekkan, false) || !a->pTrispindleMekkanAbility || !a->pBrain) return false;
    GameEntity* target = a->pBrain->GetTarget();
    const ActorTemplateReflect* t = a->GetTemplateReflect();
    if (!target || !t || !target->pLocalToWorld) return false;
    const QVVector3 d = target->pLocalToWorld->Translation3() - a->GetPosition();
    // The setting is multiplied by 100 to compare with world positions: 2.5 holds the robot below
    // 250 units. Height counts in the distance too.
    return d.Magnitude() < 100.0f * t->fAI_MaxMeleeAttackDistance;
}

float MoveMagnitude(Actor* a) { return a->pBrain ? a->pBrain->GetMoveMagnitude() : 0.0f; }
// Gives -1 without a state machine, which matches none of the states compared below.
int Current(const Actor* a) { return a->pSM ? a->pSM->iState : -1; }

}  // namespace

void Actor::SetState(int iActorState, bool bReenterState, bool bSwitchDirection) {
    int s = iActorState;
    // A refusal leaves the running state alone but clears the pending request.
    auto refuse = [&] { requestedState = -1; };
    if (pSM && pSM->iState != -1 && TestStateFlagsAny(ASF_CameraFrustumTarget) && IsPlayerBrainActive())
        CameraRemovePlayerTarget();

    bool walkRun = false;
    switch (iActorState) {
    case ACTORSTATE_Idle:
        // Leaves the switch at once, so neither the vehicle rule nor a pending request can replace
        // the wall idle.
        if (Current(this) != -1 && TestStateFlagsAny(ASF_OnWall)) {
            s = ACTORSTATE_WallIdle;
            break;
        }
        // Later rules overwrite earlier ones: the swarm goal wins over the vehicle's hover idle,
        // and CheckRequestedState may still replace either.
        if (HasAbility(AA_Vehicle, true)) s = ACTORSTATE_HoverIdle;
        if (HasAbility(AA_SabotageMekkan, true) && pSabotageMekkanAbility &&
            pSabotageMekkanAbility->m_bSwarmGoalActive)
            s = ACTORSTATE_SabotageSwarmTarget;
        CheckRequestedState(&s);
        break;
    case ACTORSTATE_WalkRunStart:
        // Without smooth transitions the start state is skipped, and the blend weight goes
        // straight to full.
        if (!HasAbility(AA_SmoothTransitions, false)) {
            fBlendWeight = 1.0f;
            s = ACTORSTATE_WalkRun;
        }
        if (TrispindleHolds(this)) return refuse();
        if (HasAbility(AA_SabotageMekkan, true) &&
            (Current(this) == ACTORSTATE_Hover || Current(this) == ACTORSTATE_SabotageSwarmTarget))
            return refuse();
        walkRun = true;
        break;
    case ACTORSTATE_WalkRun:
        walkRun = true;
        break;
    case ACTORSTATE_IdleTurn90:
        if (TrispindleHolds(this)) return refuse();
        break;
    case ACTORSTATE_WalkRunStop:
        if (!HasAbility(AA_SmoothTransitions, false)) {
            // This call picks the next state itself, so the method returns instead of also passing
            // the stop to the state machine.
            SetState_IdleWalkRunJumpAttackFall();
            return;
        }
        break;
    case ACTORSTATE_Land:
        if (HasAbility(AA_SabotageMekkan, true)) s = ACTORSTATE_QKHoverLand;
        break;
    case ACTORSTATE_Swing: {
        QVAnim* swing = ActorDescriptor_SwingAnim(this);
        if (bSwitchDirection) SetYaw(fYaw + kPi);
        if (swing && pAnimator && pAnimator->pAnimScr) {
            pAnimator->pCurrentSequencer = nullptr;
            pAnimator->pAnimScr->SetAnim(swing, 1.0f, 0.0f, 0, -1);
        }
        // Turned round, the swing shows its first frame at once.
        if (bSwitchDirection && pAnimator) pAnimator->Update(gUpdateTimeDelta);
        break;
    }
    case ACTORSTATE_Death:
        if (HasAbility(AA_SlideAttack, false)) s = ACTORSTATE_HVKDeath;
        break;
    case ACTORSTATE_Flinch:
        if (HasAbility(AA_SabotageMekkan, true) && Current(this) == ACTORSTATE_HomingBomb) return refuse();
        break;
    case ACTORSTATE_IdleFire:
        CheckRequestedState(&s);
        break;
    case ACTORSTATE_FireSecondary:
        if (!(HasAbility(AA_Secondary, false) && HasASecondary())) return refuse();
        break;
    default:
        break;
    }
    // Shared by both walk-run requests. A move magnitude of 0.4 still walks and 0.41 runs; an
    // actor without a brain counts as 0 and walks. The sabotage rule comes second and so overrides
    // this choice.
    if (walkRun) {
        if (HasAbility(AA_BastionMekkan, false)) s = MoveMagnitude(this) <= 0.4f ? ACTORSTATE_RQWalk : ACTORSTATE_RQRun;
        if (HasAbility(AA_SabotageMekkan, true)) {
            // Already taking off or hovering, the robot must not begin its take-off again.
            if (Current(this) == ACTORSTATE_QKHoverTakeOff || Current(this) == ACTORSTATE_QKHover) return refuse();
            s = ACTORSTATE_QKHoverTakeOff;
        }
        CheckRequestedState(&s);
        // WalkRunStart has passed this test above; a plain WalkRun meets it only here.
        if (TrispindleHolds(this)) return refuse();
    }

    // The count survives only from one flinch to the next. Refused requests have returned by now
    // and leave it as it was.
    if (s != ACTORSTATE_Flinch) m_numFlinches = 0;
    if (pSM) pSM->SetState(s, bReenterState);
}

// Rewrites the state SetState is about to enter according to the pending requestedState, which it
// reads but does not clear. A state that no rule below matches is passed through unchanged.
void Actor::CheckRequestedState(int* pActorState) {
    switch (requestedState) {
    case ACTORSTATE_IdleFire:
        if (HasAbility(AA_Strafe, false)) {
            const QVVector3 facing = GetFacing();
            // The tests run from left to right, so the random number is drawn only when the actor
            // could crouch; a draw of 0 out of 0 to 2 allows it. For unit vectors, 0.95 means
            // moving within about 18 degrees of the facing. Failing that, a move magnitude of 0.1
            // or more gives StrafeRun and less gives StrafeIdle.
            if (HasAbility2(AA2_Crouch, false) && ActorDescriptor_CrouchStartAnim(this) && !(iActorFlags & 0x1000) &&
                QVUtil_RandomInt(&QVUtil_gRandomSeed, 0, 3) == 0 && pBrain &&
                pBrain->GetMoveDirection().Dot(facing) >= 0.95f)
                *pActorState = ACTORSTATE_CrouchingFire;
            else
                *pActorState = MoveMagnitude(this) >= 0.1f ? ACTORSTATE_StrafeRun : ACTORSTATE_StrafeIdle;
        } else if (HasAbility(AA_RangedAttack, false) && *pActorState == ACTORSTATE_Idle && MoveMagnitude(this) <= 0.0f) {
            // Reached only from Idle while standing still; a SetState call for IdleFire itself
            // keeps that state here. Flag 0x2000 makes the crouch certain, otherwise it again
            // depends on the draw.
            if (HasAbility2(AA2_Crouch, false) && ActorDescriptor_CrouchStartAnim(this)) {
                if (iActorFlags & 0x2000) *pActorState = ACTORSTATE_CrouchingFire;
                else
                    *pActorState = QVUtil_RandomInt(&QVUtil_gRandomSeed, 0, 3) == 0 ? ACTORSTATE_CrouchingFire
                                                                                     : ACTORSTATE_IdleFire;
            } else {
                *pActorState = ACTORSTATE_IdleFire;
            }
        }
        break;
    case ACTORSTATE_FireSecondary:
        // If the actor cannot fire a secondary, the state stays as it came, whereas SetState
        // refuses a direct request for it.
        if (HasAbility(AA_Secondary, false) && HasASecondary()) *pActorState = ACTORSTATE_FireSecondary;
        break;
    case ACTORSTATE_Shield:
        *pActorState = ACTORSTATE_Shield;
        break;
    default:
        break;
    }
    // Applies after the switch: without a pending IdleFire, a strafing actor gets StrafeIdle in
    // place of whatever state came in or was chosen, FireSecondary excepted. A WalkRun, for
    // example, ends as StrafeIdle.
    if (requestedState != ACTORSTATE_IdleFire && HasAbility(AA_Strafe, false) && *pActorState != ACTORSTATE_FireSecondary)
        *pActorState = ACTORSTATE_StrafeIdle;
}
