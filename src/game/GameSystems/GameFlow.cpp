#include "game/GameSystems/GameFlow.h"

#include <cstdlib>

#include "game/Entities/GameEntity.h"
#include "qv/core/Debug.h"
#include "qv/scene/QVSceneManager.h"

GameEntity* World::Find(const char* text) { return text ? Find(atoi(text)) : nullptr; }
GameEntity* World::Find(int id) { return static_cast<GameEntity*>(QVSceneManager::PropResolver_Resolve(id)); }
void World::EnableWeather(bool) { PLACEHOLDER(); }
bool PlayerManager::IsMultiplayer() {
    PLACEHOLDER();
    return false;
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
void PlayerCollectiveData_CollectUnlockable(int) { PLACEHOLDER(); }
void ChunkManager::UnloadChunk(const char*) { PLACEHOLDER(); }
void ChunkManager::QueueChunk(const char*) { PLACEHOLDER(); }
