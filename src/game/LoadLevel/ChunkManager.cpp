#include "game/LoadLevel/ChunkManager.h"

#include "qv/core/Debug.h"

void ChunkManager::StaticInit() { PLACEHOLDER(); }
void ChunkManager::StaticDeinit() { PLACEHOLDER(); }
void ChunkManager::UnloadChunk(const char*) { PLACEHOLDER(); }
void ChunkManager::QueueChunk(const char*) { PLACEHOLDER(); }
