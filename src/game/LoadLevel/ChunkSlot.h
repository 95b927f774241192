#pragma once
// One chunk slot: an engine level chunk of one chunk group, the chunk loaded
// into it, and the chunk's own memory (its message pool).
#include "game/Tools/MemPool.h"

class QVLevelChunk;
struct ChunkInfo;
struct ChunkGroupInfo;

enum ChunkStates {
    CHUNK_Empty = 0,
    CHUNK_Loading = 1,
    CHUNK_Loaded = 2,
    CHUNK_Unloading = 3,
    CHUNK_Queued = 4,
};

class ChunkSlot {
public:
    int slot = 0;
    QVLevelChunk* pQVChunk = nullptr;
    ChunkInfo* pCurrInfo = nullptr;
    ChunkStates state = CHUNK_Empty;
    ChunkGroupInfo* pGroup = nullptr;
    bool bNeeded = false;
    // A slot whose chunk is not enabled counts as free.
    bool bEnabled = false;
    unsigned char sk2State = 0;
    unsigned char sk2sLoaded = 0;
    int idleTime = 0;
    // The chunk's message memory; its lights and grids come from it too.
    MemPool msgPool{};

    void Init(int index, ChunkGroupInfo* group);
    // Switches the chunk's update, draw and collision on or off.
    void Enable(bool enable);
};
