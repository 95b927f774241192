#include "game/Entities/Brains/AIBrain.h"

#include "game/Entities/Actors/Actor.h"
#include "game/Entities/Actors/ActorReflect.h"
#include "qv/core/Debug.h"

void AIBrain::CreateActionTable() { PLACEHOLDER(); }
void AIBrain::DestroyActionTable() { PLACEHOLDER(); }

int AIBrain::GetCurrentActionType() {
    PLACEHOLDER();
    return -1;
}
// The brain reads and writes its flags in the placed actor's own record.
static AIBrainData* InstanceBrainData(Actor* actor) {
    ActorReflect* inst = actor ? static_cast<ActorReflect*>(actor->pReflect) : nullptr;
    return inst ? &inst->brainData : nullptr;
}

void AIBrain::SetActor(Actor* actor) {
    pActor = actor;
    pData = InstanceBrainData(actor);
}
void AIBrain::Init(Actor* actor) {
    PLACEHOLDER();
    pActor = actor;
    pData = InstanceBrainData(actor);
}
void AIBrain::Resolve() { PLACEHOLDER(); }
void AIBrain::Reset() { PLACEHOLDER(); }
void AIBrain::Update() { PLACEHOLDER(); }
void AIBrain::DebugDraw() { PLACEHOLDER(); }
bool AIBrain::PeekPressed(GameInputAction) {
    PLACEHOLDER();
    return false;
}
bool AIBrain::PopPressed(GameInputAction) {
    PLACEHOLDER();
    return false;
}
void AIBrain::ClearPressed(GameInputAction) { PLACEHOLDER(); }
float AIBrain::GetState(GameInputAction) {
    PLACEHOLDER();
    return 0.0f;
}
float AIBrain::GetPrevState(GameInputAction) {
    PLACEHOLDER();
    return 0.0f;
}
bool AIBrain::Pressed(GameInputAction) {
    PLACEHOLDER();
    return false;
}
bool AIBrain::Released(GameInputAction) {
    PLACEHOLDER();
    return false;
}
bool AIBrain::Held(GameInputAction) {
    PLACEHOLDER();
    return false;
}
void AIBrain::ClearInput() { PLACEHOLDER(); }
QVVector3 AIBrain::GetMoveDirection() {
    PLACEHOLDER();
    return QVVector3::zero;
}
QVVector3 AIBrain::GetFaceDirection() {
    PLACEHOLDER();
    return QVVector3::zero;
}
float AIBrain::GetMoveMagnitude() {
    PLACEHOLDER();
    return 0.0f;
}
void AIBrain::SetMoveDirection(const QVVector3&) { PLACEHOLDER(); }
void AIBrain::SetFaceDirection(const QVVector3&) { PLACEHOLDER(); }
void AIBrain::SetAbsoluteDirection(const QVVector3&) { PLACEHOLDER(); }
GameEntity* AIBrain::GetTarget() {
    PLACEHOLDER();
    return nullptr;
}
void AIBrain::SetTarget(GameEntity*) { PLACEHOLDER(); }
bool AIBrain::IsPlayerBrain() { return false; }
bool AIBrain::IsNetworkBrain() {
    PLACEHOLDER();
    return false;
}
bool AIBrain::CanTargetDestructibles() {
    PLACEHOLDER();
    return false;
}
bool AIBrain::CanFireWhileMoving() {
    PLACEHOLDER();
    return false;
}
void AIBrain::Disable() { bEnabled = false; }
void AIBrain::Enable() { bEnabled = true; }
bool AIBrain::IsEnabled() { return bEnabled; }
void AIBrain::Alert(bool) { PLACEHOLDER(); }
bool AIBrain::IsAlert() {
    PLACEHOLDER();
    return false;
}
float AIBrain::GetThrust() {
    PLACEHOLDER();
    return 0.0f;
}
float AIBrain::GetDesiredThrust() {
    PLACEHOLDER();
    return 0.0f;
}
void AIBrain::Deinit() { PLACEHOLDER(); }
void AIBrain::UpdateWhileMounted() { PLACEHOLDER(); }

int AIBrain::GetCurrentLinkFlags() {
    PLACEHOLDER();
    return 0;
}
NodeGraph* AIBrain::GetNodeGraph() {
    PLACEHOLDER();
    return pNodeGraph;
}
QVVector3 AIBrain::GetPos() const { return pActor ? pActor->GetPosition() : QVVector3::zero; }
void AIBrain::DoCustomAttack() { PLACEHOLDER(); }
void AIBrain::SetCurrentAttacker(GameEntity*, bool) { PLACEHOLDER(); }
