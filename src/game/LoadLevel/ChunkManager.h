#pragma once
// Chunk streaming: the chunk slots by group and the load queue that the
// level load and the game script's chunk command fill.
#include "qv/core/Debug.h"

class ChunkManager {
public:
    void Init() { PLACEHOLDER(); }
    void Deinit() { PLACEHOLDER(); }
    void Update() { PLACEHOLDER(); }
    void Draw() { PLACEHOLDER(); }
    static void StaticInit();
    static void StaticDeinit();
    static void UnloadChunk(const char* name);
    static void QueueChunk(const char* name);
};
