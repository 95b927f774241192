// The brain's target and weapon choice. Not built yet.
#include "game/Entities/Brains/AIBrain.h"
#include "qv/core/Debug.h"

void AIBrain::UpdateTargetOption() { PLACEHOLDER(); }
void AIBrain::UpdateTarget() { PLACEHOLDER(); }
GameEntity* AIBrain::FindClosestEnemy(float) {
    PLACEHOLDER();
    return nullptr;
}
GameEntity* AIBrain::AcquireTarget() {
    PLACEHOLDER();
    return nullptr;
}
void AIBrain::SetTarget(GameEntity*) { PLACEHOLDER(); }
void AIBrain::SetCurrentAttacker(GameEntity*, bool) { PLACEHOLDER(); }
GameEntity* AIBrain::FindClosestGlyd(float) {
    PLACEHOLDER();
    return nullptr;
}
ItemLocation AIBrain::SelectBestWeapon() {
    PLACEHOLDER();
    return ItemLocation_None;
}
ItemLocation AIBrain::SelectBestRangedWeapon() {
    PLACEHOLDER();
    return ItemLocation_None;
}
ItemLocation AIBrain::SelectRangedWeapon(ItemType) {
    PLACEHOLDER();
    return ItemLocation_None;
}
float AIBrain::ProcessMeleeWeapon(AttachedItem*, float) {
    PLACEHOLDER();
    return 0.0f;
}
float AIBrain::ProcessProjectileWeapon(AttachedItem*, float, bool) {
    PLACEHOLDER();
    return 0.0f;
}
float AIBrain::ProcessPlacementWeapon(AttachedItem*, float) {
    PLACEHOLDER();
    return 0.0f;
}
void AIBrain::ChooseAttack() { PLACEHOLDER(); }
bool AIBrain::IsPrimaryWeapon(ItemLocation) {
    PLACEHOLDER();
    return false;
}
void AIBrain::DisableItems(int) { PLACEHOLDER(); }
void AIBrain::SetEnabledWeaponType(unsigned int, bool) { PLACEHOLDER(); }
void AIBrain::AdoptCoverPointBehaviour(CoverPoint*) { PLACEHOLDER(); }
void AIBrain::ClearCoverPointBehaviour() { PLACEHOLDER(); }
