/*
 * Keeps the actor it is bound to and an enabled flag, the only state these methods change. The
 * input, movement and target queries give fixed neutral answers: false, zero, a zero vector or
 * null. Those answers depend on neither the actor nor the flag.
 */
#include "game/Brains/PlayerBrain.h"

#include "qv/core/Debug.h"

void PlayerBrain::SetLeftAnalogDeadZone(float) { PLACEHOLDER(); }

// The pointer is only stored, here and in Init, and a later call replaces it. The brain does not
// free the actor.
void PlayerBrain::SetActor(Actor* actor) { pActor = actor; }
void PlayerBrain::Init(Actor* actor) {
    PLACEHOLDER();
    pActor = actor;
}
void PlayerBrain::Resolve() { PLACEHOLDER(); }
void PlayerBrain::Reset() { PLACEHOLDER(); }
void PlayerBrain::Update() { PLACEHOLDER(); }
void PlayerBrain::DebugDraw() { PLACEHOLDER(); }
bool PlayerBrain::PeekPressed(GameInputAction) {
    PLACEHOLDER();
    return false;
}
bool PlayerBrain::PopPressed(GameInputAction) {
    PLACEHOLDER();
    return false;
}
void PlayerBrain::ClearPressed(GameInputAction) { PLACEHOLDER(); }
float PlayerBrain::GetState(GameInputAction) {
    PLACEHOLDER();
    return 0.0f;
}
float PlayerBrain::GetPrevState(GameInputAction) {
    PLACEHOLDER();
    return 0.0f;
}
bool PlayerBrain::Pressed(GameInputAction) {
    PLACEHOLDER();
    return false;
}
bool PlayerBrain::Released(GameInputAction) {
    PLACEHOLDER();
    return false;
}
bool PlayerBrain::Held(GameInputAction) {
    PLACEHOLDER();
    return false;
}
void PlayerBrain::ClearInput() { PLACEHOLDER(); }
QVVector3 PlayerBrain::GetMoveDirection() {
    PLACEHOLDER();
    // A zero vector has no direction, so a caller must check its length before dividing by it.
    return QVVector3::zero;
}
QVVector3 PlayerBrain::GetFaceDirection() {
    PLACEHOLDER();
    return QVVector3::zero;
}
float PlayerBrain::GetMoveMagnitude() {
    PLACEHOLDER();
    return 0.0f;
}
void PlayerBrain::SetMoveDirection(const QVVector3&) { PLACEHOLDER(); }
void PlayerBrain::SetFaceDirection(const QVVector3&) { PLACEHOLDER(); }
void PlayerBrain::SetAbsoluteDirection(bool) { PLACEHOLDER(); }
GameEntity* PlayerBrain::GetTarget() {
    PLACEHOLDER();
    // Callers have to be ready for null here.
    return nullptr;
}
// Constant, so it holds before an actor is set and while the brain is disabled.
bool PlayerBrain::IsPlayerBrain() { return true; }
bool PlayerBrain::IsNetworkBrain() {
    PLACEHOLDER();
    return false;
}
bool PlayerBrain::CanTargetDestructibles() {
    PLACEHOLDER();
    return false;
}
bool PlayerBrain::CanFireWhileMoving() {
    PLACEHOLDER();
    return false;
}
// Disabling flips the flag and nothing else: the actor stays bound, and Enable needs no new Init.
// The flag starts out true, so a brain that should wait must be disabled explicitly.
void PlayerBrain::Disable() { bEnabled = false; }
void PlayerBrain::Enable() { bEnabled = true; }
bool PlayerBrain::IsEnabled() { return bEnabled; }
void PlayerBrain::Alert(bool) { PLACEHOLDER(); }
bool PlayerBrain::IsAlert() {
    PLACEHOLDER();
    return false;
}
float PlayerBrain::GetThrust() {
    PLACEHOLDER();
    return 0.0f;
}
float PlayerBrain::GetDesiredThrust() {
    PLACEHOLDER();
    return 0.0f;
}
void PlayerBrain::Deinit() { PLACEHOLDER(); }
float PlayerBrain::GetMoveMagnitude_Disabled() {
    PLACEHOLDER();
    return 0.0f;
}
int PlayerBrain::GetAttackType() {
    PLACEHOLDER();
    return 0;
}
void PlayerBrain::SetController(int) { PLACEHOLDER(); }
void PlayerBrain::EnableController(bool) { PLACEHOLDER(); }
