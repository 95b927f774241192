// Three states beside the locomotion loop: a startled alert animation, a
// fleeing run the brain steers, and the free-flying debug move of a player
// that scripts switch on and off.
#include "game/Entities/Actors/States/ActorStatesAlert.h"

#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Abilities/ActorAbilities.h"
#include "game/Entities/Actors/Records/ActorDescriptor.h"
#include "game/Entities/Actors/States/ActorStatesGround.h"
#include "game/Entities/Actors/Movement/MovementObject.h"
#include "game/Entities/Brains/PlayerBrain.h"
#include "game/GameUser/GameInput.h"
#include "qv/core/FrameGlobals.h"
#include "qv/core/QVUtil.h"
#include "qv/input/QVInput.h"
#include "qv/math/QVRand.h"

namespace {

constexpr float kCheatMoveSpeed = 1000.0f;
constexpr float kCheatClimbSpeed = 1500.0f;
constexpr int kSpeedUpInput = 1;
constexpr int kUpInput = 4;
constexpr int kDownInput = 6;

// The checks every frame of Flee and Alert make first; true when they changed the state.
bool AlertLeaves(Actor* a) { return a->CheckRunWalkJumpTransition(0.0f) || a->ChangeToFallStateIfInAir(0.2f); }

}  // namespace

float CheatMoveSpeedScale(float speedUpInput) { return speedUpInput > 0.9f ? 10.0f : 1.0f; }

void Actor::State_Flee_Enter() {
    ActorReportStep(this, "flees");
    GroundPlay(this, GroundAnims(this).pFlee, 1.0f, 0.1f);
}
void Actor::State_Flee_Exit() {}
void Actor::State_Flee_Update() {
    if (AlertLeaves(this)) return;
    if (requestedState == -1)
        SetState(ACTORSTATE_Idle, false, false);
    else if (requestedState != ACTORSTATE_Flee)
        SetState(requestedState, false, false);
    else
        requestedState = -1;
}

void Actor::State_Alert_Enter() {
    const ActorAnims& anims = GroundAnims(this);
    QVAnim* const alerts[3] = {anims.pAlert1, anims.pAlert2, anims.pAlert3};
    int n = 0;
    while (n < 3 && alerts[n]) n++;
    if (n == 0) return;
    if (pRangedAttackAbility) pRangedAttackAbility->EnableUpperBody(false);
    GroundPlay(this, alerts[QVUtil_RandomInt(&QVUtil_gRandomSeed, 0, n)], 1.0f, 0.1f);
}
void Actor::State_Alert_Exit() {}
void Actor::State_Alert_Update() {
    if (AlertLeaves(this)) return;
    if (GroundAnimFinished(this)) SetState(requestedState >= 0 ? requestedState : ACTORSTATE_Idle, false, false);
}

void Actor::State_CheatMove_Enter() {
    Detach(true);
    GroundPlay(this, GroundAnims(this).pFall, 1.0f, 0.1f);
}
void Actor::State_CheatMove_Exit() {}
void Actor::State_CheatMove_Update() {
    if (!pMovementObject) return;
    const QVVector3 dir = GroundMoveDirection(this);
    if (dir.MagSquared() > 0.0f) SetTargetYaw(dir);
    // Without a player brain there is no controller: no speed-up and no climbing.
    const GameInput* input = pPlayerBrain ? pPlayerBrain->pInput : nullptr;
    auto read = [input](int control) {
        return input ? QVInput_GetState(control, input->device, nullptr, nullptr) : 0.0f;
    };
    const float dt = gUpdateTimeDelta;
    const float k = CheatMoveSpeedScale(read(kSpeedUpInput));
    QVVector3 p = pMovementObject->GetPosition() + dir * (k * (dt * kCheatMoveSpeed * GroundMoveMagnitude(this)));
    p.y += dt * kCheatClimbSpeed * k * read(kUpInput);
    p.y -= dt * kCheatClimbSpeed * k * read(kDownInput);
    pMovementObject->Teleport(p, 0x1ff);
}
