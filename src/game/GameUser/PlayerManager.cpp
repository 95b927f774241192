#include "game/GameUser/PlayerManager.h"

bool PlayerManager::IsMultiplayer() {
    PLACEHOLDER();
    return false;
}
PlayerInfo* PlayerManager::GetPlayerBySlot(int) {
    PLACEHOLDER();
    return nullptr;
}
GameEntity* PlayerManager::GetPlayerEntity(int) {
    PLACEHOLDER();
    return nullptr;
}
bool PlayerManager::HasPlayerRecord(int) {
    PLACEHOLDER();
    return false;
}
bool PlayerManager::IsPlayerActive(int) {
    PLACEHOLDER();
    return false;
}
int PlayerManager::GetNmbrOfHumanPlayers() {
    PLACEHOLDER();
    return 0;
}
void PlayerManager::LockPlayerControls() { PLACEHOLDER(); }
void PlayerManager::UnlockPlayerControls() { PLACEHOLDER(); }
