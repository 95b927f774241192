// The smooth transitions of actors with that ability: a walk-run start that
// blends its two animations by the stick, a half turn on the spot, and two
// running half turns (from a standstill and at speed). The rotate rule of
// the turning rows has already turned the actor about on entry.
#include "game/Animation/Animator.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Abilities/ActorAbilities.h"
#include "game/Entities/Actors/Records/ActorDescriptor.h"
#include "game/Entities/Actors/States/ActorStatesGround.h"
#include "qv/core/FrameGlobals.h"

namespace {

// Starts the turn animation (when the type has one) and applies its first frame at once.
void StartTurn(Actor* a, QVAnim* anim) {
    GroundPlay(a, anim, 1.0f, 0.0f);
    if (a->pAnimator) a->pAnimator->Update(gUpdateTimeDelta);
}

// A running turn hands over to the walk-run, or stops when the stick was released.
void EndRunTurn(Actor* a, bool fromStandstill) {
    if (!GroundAnimFinished(a)) return;
    const float m = GroundMoveMagnitude(a);
    if (m == 0.0f) a->SetState(ACTORSTATE_WalkRunStop);
    else a->SetState_WalkRun(fromStandstill ? 1.0f - m : 0.0f);
}

QVAnimSequencer* StartSequencer(const Actor* a) {
    return a->pSmoothTransitionsAbility ? a->pSmoothTransitionsAbility->pWalkRunStartSequencer : nullptr;
}

}  // namespace

void Actor::State_IdleTurn180_Enter() { StartTurn(this, GroundAnims(this).pIdleTurn180); }
void Actor::State_IdleTurn180_Exit() {}

void Actor::State_IdleTurn180_Update() {
    if (pSM->fTimeInState > 0.3f && GroundMoveMagnitude(this) > 0.8f) {
        SetState(ACTORSTATE_WalkRunStart);
        return;
    }
    if (GroundAnimFinished(this)) SetState_IdleWalkRunJumpAttackFall();
}

void Actor::State_RunStart180_Enter() { StartTurn(this, GroundAnims(this).pRunStart180); }
void Actor::State_RunStart180_Exit() {}
void Actor::State_RunStart180_Update() { EndRunTurn(this, true); }

void Actor::State_Run180_Enter() { StartTurn(this, GroundAnims(this).pRun180); }
void Actor::State_Run180_Exit() {}
void Actor::State_Run180_Update() { EndRunTurn(this, false); }

void Actor::State_WalkRunStart_Enter() {
    QVAnimSequencer* seq = StartSequencer(this);
    if (!seq) {
        SetState_WalkRun(1.0f - GroundMoveMagnitude(this));  // nothing to blend: walk or run at once
        return;
    }
    fBlendWeight = 0.5f;
    if (pAnimator) pAnimator->PlayAnim(seq, 0.0f, 1.0f, 1.0f, 0.0f);
}

void Actor::State_WalkRunStart_Exit() {}

void Actor::State_WalkRunStart_Update() {
    QVAnimSequencer* seq = StartSequencer(this);
    // Left here without a start blend (its walk-run was refused): nothing to
    // play, so the general choice decides.
    if (!seq) {
        SetState_IdleWalkRunJumpAttackFall();
        return;
    }
    if (UpdateTargetActions(false, false, false)) return;
    UpdateBlendWeight(seq, 1.0f - GroundMoveMagnitude(this), ActorDescriptor::blendInc);
    if (GroundJumpPressed(this)) {
        if (!UpdateTargetActions(false, false, false)) SetStateJump(AJT_Normal, nullptr, nullptr);
        return;
    }
    if (GroundOffPlane(this)) {
        SetState(ACTORSTATE_IdleTurn90);
        return;
    }
    if (!GroundAnimFinished(this)) return;
    if (GroundMoveMagnitude(this) > 0.0f) SetState_WalkRun(fBlendWeight);
    else SetState_IdleWalkRunJumpAttackFall();
}
