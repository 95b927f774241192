/*
 * Holds the out-of-line bodies of the chunk manager's static calls and the unlockable call, each
 * consisting of PLACEHOLDER alone.
 */
#include "game/GameSystems/GameFlow.h"

#include <cstdlib>

#include "qv/core/Debug.h"
#include "qv/scene/QVSceneManager.h"

void PlayerCollectiveData_CollectUnlockable(int) { PLACEHOLDER(); }
void ChunkManager::StaticInit() { PLACEHOLDER(); }
void ChunkManager::StaticDeinit() { PLACEHOLDER(); }
void ChunkManager::UnloadChunk(const char*) { PLACEHOLDER(); }
void ChunkManager::QueueChunk(const char*) { PLACEHOLDER(); }
