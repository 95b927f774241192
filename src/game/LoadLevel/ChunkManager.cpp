#include "game/LoadLevel/ChunkManager.h"

#include "qv/core/Debug.h"

void ChunkManager::StaticInit() { PLACEHOLDER(); }
void ChunkManager::StaticDeinit() { PLACEHOLDER(); }
void ChunkManager::UnloadChunk(const char*) { PLACEHOLDER(); }
void ChunkManager::QueueChunk(const char*) { PLACEHOLDER(); }
void ChunkManager::Init(WorldInfo*) {
    PLACEHOLDER();
    workingSlot = -1;
    loadQueue.head = loadQueue.count = 0;
}
void ChunkManager::Deinit() {
    PLACEHOLDER();
    loadQueue.head = loadQueue.count = 0;
}
int ChunkManager::Update() {
    PLACEHOLDER();
    return 0;
}
void ChunkManager::Queue(ChunkInfo*, bool) { PLACEHOLDER(); }
ChunkInfo* ChunkManager::GetChunk(const char*, const char*) {
    PLACEHOLDER();
    return nullptr;
}
ChunkInfo* ChunkManager::GetPlayerChunk() { return GetChunk("player", "player"); }
ChunkInfo* ChunkManager::GetWorldChunk(const char* levelName) { return GetChunk(levelName, "world"); }

void ChunkSlot::Init(int index, ChunkGroupInfo* group) {
    PLACEHOLDER();
    slot = index;
    pGroup = group;
}
void ChunkSlot::Enable(bool enable) {
    PLACEHOLDER();
    bEnabled = enable;
}
