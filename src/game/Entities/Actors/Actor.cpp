/*
 * Supplies the actor operations that other parts of the game call. Two of them change state: one
 * collects entities for a force push, the other adds a push to the movement object. The remaining
 * bodies only call PLACEHOLDER, and those with a result give false or null, so callers have to
 * cope with a null mount or template.
 */
#include "game/Entities/Actors/Actor.h"

#include "qv/core/Debug.h"

bool Actor::IsPlayerBrainActive() const {
    PLACEHOLDER();
    return false;
}
bool Actor::IsBoss() const {
    PLACEHOLDER();
    return false;
}
bool Actor::IsVardan() const {
    PLACEHOLDER();
    return false;
}
void Actor::TeleportTransform(const Matrix&, bool) { PLACEHOLDER(); }
void Actor::SetTargetYaw(const QVVector3&) { PLACEHOLDER(); }
void Actor::SetState_IdleWalkRunJumpAttackFall() { PLACEHOLDER(); }
void Actor::SetAIPlayer() { PLACEHOLDER(); }
void Actor::CreateMountTable() { PLACEHOLDER(); }
void Actor::DestroyMountTable() { PLACEHOLDER(); }

// Entities are stored in order of arrival without a check for duplicates, so one added twice takes
// two of the 16 places.
void Actor::ForceSystem_AddForcePropTarget(GameEntity* e) {
    if (!e || m_ForcePropTargetCount >= kMaxForcePropTargets) return;
    m_ForcePropTargetList[m_ForcePropTargetCount++] = e;
}
Actor* Actor::GetMount() const {
    PLACEHOLDER();
    return nullptr;
}
void Actor::EnableCheatMove() { PLACEHOLDER(); }
void Actor::DisableCheatMove() { PLACEHOLDER(); }
void Actor::AlterHealth(float, int) { PLACEHOLDER(); }
void Actor::CutsceneEnableWeapon(int, bool, int) { PLACEHOLDER(); }
void Actor::ModifyWeaponDamage(float) { PLACEHOLDER(); }

const ActorTemplateReflect* Actor::GetTemplateReflect() const {
    PLACEHOLDER();
    return nullptr;
}
bool Actor::CanPush() const {
    PLACEHOLDER();
    return false;
}
bool Actor::IsPushable() const {
    PLACEHOLDER();
    return false;
}
bool Actor::TestStateFlags(unsigned int) const {
    PLACEHOLDER();
    return false;
}

// Pushes add up, but the last one decides the hard mark: a hard push followed by a soft one leaves
// both velocities summed and MOF_PushedHard cleared.
void Actor::AddPushVelocity(const QVVector3& v, bool hard) {
    MovementObject* mo = pMovementObject;
    if (!mo) return;
    mo->vPushVelocity += v;
    mo->flags |= MOF_Pushed;
    if (hard) mo->flags |= MOF_PushedHard;
    else mo->flags &= ~MOF_PushedHard;
}

void ForcePower_AdjustForceLevel(Actor*, float, bool) { PLACEHOLDER(); }
void HoverAbility_EnableJetPack(Actor*, bool) { PLACEHOLDER(); }
void SpawnAbility_AttachActorToVehicle(Actor*, Actor*, int) { PLACEHOLDER(); }
void MovementObject_Teleport(Actor*, const QVVector3&, int) { PLACEHOLDER(); }
