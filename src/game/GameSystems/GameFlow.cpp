#include "game/GameSystems/GameFlow.h"

#include <cstdlib>

#include "game/Entities/GameEntity.h"
#include "qv/core/Debug.h"
#include "qv/scene/QVSceneManager.h"

GlobalData gb;

World* World::Get() {
    PLACEHOLDER();
    return nullptr;
}
GameEntity* World::Find(const char* text) { return text ? Find(atoi(text)) : nullptr; }
GameEntity* World::Find(int id) { return static_cast<GameEntity*>(QVSceneManager::PropResolver_Resolve(id)); }
void World::EnableWeather(bool) { PLACEHOLDER(); }
WorldInfo* WorldInfo::Get() {
    PLACEHOLDER();
    return nullptr;
}
const void* WorldInfo::GetLevel(const char*) const {
    PLACEHOLDER();
    return nullptr;
}
PlayerManager* PlayerManager::Get() {
    PLACEHOLDER();
    return nullptr;
}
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
void PlayerCollectiveData_CollectUnlockable(int) { PLACEHOLDER(); }
float GameInput::GetButtonState(const char*) { return 0.0f; }
void LoadLevel_SetLevel(const char*) { PLACEHOLDER(); }
void LoadLevel_Activate(bool, bool) { PLACEHOLDER(); }
void ChunkManager::UnloadChunk(const char*) { PLACEHOLDER(); }
void ChunkManager::QueueChunk(const char*) { PLACEHOLDER(); }
void Music_AddToStack(const char*, bool) { PLACEHOLDER(); }
void Music_Play(const char*, bool) { PLACEHOLDER(); }
void Music_Stop(float) { PLACEHOLDER(); }
