#pragma once
// Chunk streaming: the chunk slots by group and the load queue that the
// level load and the game script's chunk command fill.
#include "game/LoadLevel/ChunkSlot.h"
#include "qv/core/Debug.h"

class WorldInfo;
struct ChunkInfo;
struct ChunkGroupInfo;

// A ring of at most N pointers: entry k is data[(head + k) % N].
template <class T, unsigned N>
struct PtrQueue {
    unsigned head = 0;
    unsigned count = 0;
    T* data[N] = {};
};

class ChunkManager {
public:
    ChunkGroupInfo* pChunkGroups = nullptr;
    int chunkGroupCount = 0;
    ChunkSlot* pChunkSlots = nullptr;
    int chunkSlotCount = 0;
    bool bLoadingPlayerChunk = false;
    // The slot being loaded, -1 when none.
    int workingSlot = -1;
    PtrQueue<ChunkInfo, 9> loadQueue;

    void Init(WorldInfo* worldInfo);
    void Deinit();
    // One step of streaming; non-zero while chunks are queued or loading.
    int Update();
    void Draw() { PLACEHOLDER(); }
    void Queue(ChunkInfo* info, bool checkSlots);
    static ChunkInfo* GetChunk(const char* levelName, const char* groupName);
    static ChunkInfo* GetPlayerChunk();
    static ChunkInfo* GetWorldChunk(const char* levelName);
    // The game's own manager (the game systems' `chunkManager`), registered
    // by the aggregate when it is built.
    static inline ChunkManager* pInstance = nullptr;
    static ChunkManager* Get() { return pInstance; }
    static void StaticInit();
    static void StaticDeinit();
    static void UnloadChunk(const char* name);
    static void QueueChunk(const char* name);
};
