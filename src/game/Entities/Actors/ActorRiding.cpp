// The riding neighbours of the actor that later work builds: the mountable
// ability that carries riders, the table of mount set-ups that start the
// jumps onto each kind of mount, and a rider taking control of its mount.
// Until then each does the least.
#include "game/Entities/Actors/Actor.h"
#include "game/Entities/Actors/ActorAbilities.h"
#include "qv/core/Debug.h"

MountableAbility::MountableAbility(Actor* actor) {
    PLACEHOLDER();
    m_pActor = actor;
}
PassengerData* MountableAbility::GetPassengerData() {
    PLACEHOLDER();
    return nullptr;
}
ActorRiderData* MountableAbility::GetDriverData() {
    PLACEHOLDER();
    return nullptr;
}
void MountableAbility::AddRider(Actor*, ActorRiderMountType, int, bool, float) { PLACEHOLDER(); }
void MountableAbility::MoveAttachedRiders() { PLACEHOLDER(); }
void MountableAbility_RemoveAllRiders(MountableAbility*) { PLACEHOLDER(); }
void MountableAbility_RemoveRiders(Actor*) { PLACEHOLDER(); }

void Actor::CreateMountTable() { PLACEHOLDER(); }
void Actor::DestroyMountTable() { PLACEHOLDER(); }
MountSetup* Actor::FindMountEntry(const char*) {
    PLACEHOLDER();
    return nullptr;
}
void MountSetup_Run(MountSetup*, Actor*, GameEntity*, QVVector3*, int, unsigned int) { PLACEHOLDER(); }
void MountSetup_RunJumpLock(MountSetup*, Actor*, Actor*, QVVector3*) { PLACEHOLDER(); }
const char* MountSetup_GetName(MountSetup*) {
    PLACEHOLDER();
    return nullptr;
}

void Actor::StartRidingMount(Actor*, int) { PLACEHOLDER(); }
void Actor::SetMountData(MountSetup*) { PLACEHOLDER(); }
void Actor::PlayerJumpSideReactAnim(float) { PLACEHOLDER(); }
