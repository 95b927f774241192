#include "game/Entities/Actors/Actor.h"

#include "game/Entities/EntityNeighbours.h"
#include "qv/core/Debug.h"

bool Actor::IsPlayerBrainActive() const {
    return gEntityNeighbours.ActorPlayerBrainActive(const_cast<Actor*>(this));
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

void ForcePower_AdjustForceLevel(Actor*, float, bool) { PLACEHOLDER(); }
void HoverAbility_EnableJetPack(Actor*, bool) { PLACEHOLDER(); }
void SpawnAbility_AttachActorToVehicle(Actor*, Actor*, int) { PLACEHOLDER(); }
void MovementObject_Teleport(Actor*, const QVVector3&, int) { PLACEHOLDER(); }
