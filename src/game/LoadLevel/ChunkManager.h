#pragma once
// Chunk streaming: a fixed array of chunk slots, one per engine level chunk,
// grouped by the chunk groups of the level list; the nine-entry queue of
// chunks waiting to load; and the slots' own set-up and tear-down, run from
// the engine chunk's hooks while a chunk loads and unloads. One chunk loads
// at a time, the chunks it depends on first.
#include "game/GameInfo/WorldInfo.h"
#include "game/Tools/MemPool.h"
#include "game/Tools/Singleton.h"
#include "qv/core/QVHeap.h"
#include "qv/ini/QVIni.h"

class QVLevelChunk;
class PortalChunkSceneManager;
class QVAnimScript;
class WorldInfo;
struct ChunkGroupInfo;
struct ChunkInfo;
struct LevelInfo;
struct QVChunkRequest;
struct QVMaterial;
struct QVModel;

// A fixed ring of pointers; entry k is data[(head + k) % N].
template <class T, int N>
struct PtrQueue {
    unsigned int head = 0;
    unsigned int count = 0;
    T* data[N] = {};

    T* Peek() const { return count ? data[head] : nullptr; }
    T* Pop() {
        if (!count) return nullptr;
        T* t = data[head];
        head = (head + 1) % N;
        count--;
        return t;
    }
    bool Contains(const T* t) const {
        for (unsigned int k = 0; k < count; k++)
            if (data[(head + k) % N] == t) return true;
        return false;
    }
    // False when the ring is full.
    bool Push(T* t) {
        if (count >= (unsigned int)N) return false;
        data[(head + count) % N] = t;
        count++;
        return true;
    }
    void Clear() { head = count = 0; }
};

#define CHUNK_QUEUE_SIZE 9
#define kNoPreloadMark ((QVHeapPos)-1)

enum ChunkStates { CHUNK_Empty = 0, CHUNK_Loading = 1, CHUNK_Loaded = 2, CHUNK_Unloading = 3, CHUNK_Queued = 4 };

// A player's preloaded model, sound bank and HUD materials.
struct PreloadedPlayer {
    QVModel* pModel;
    int soundBank;
    QVMaterial* pMaterials[3];
};

class ChunkSlot {
public:
    int slot;
    QVLevelChunk* pQVChunk;
    ChunkInfo* pCurrInfo;
    ChunkStates state;
    ChunkGroupInfo* pGroup;
    bool bNeeded;
    bool bEnabled;  // a slot that is not enabled counts as free
    unsigned char sk2State;
    unsigned char sk2sLoaded;
    int idleTime;
    MemPool msgPool;
    int modelCount, materialCount, animCount, sk2Count;
    QVModel** ppSharedModels;
    QVMaterial** ppSharedMaterials;
    QVAnimScript** ppSharedAnims;
    QVIni** ppSharedSk2s;
    char** ppSharedSk2Names;

    static int packageHandle;
    static QVHeapPos preloadMark;  // kNoPreloadMark when none
    static PreloadedPlayer preloadedPlayer[2];

    void Init(int index, ChunkGroupInfo* group);
    // The slot takes the chunk (null: lets it go); the chunk it held and the
    // one it takes learn which slot holds them.
    void SetCurrInfo(ChunkInfo* info);
    void Enable(bool enable);
    // The chunk's last init stage: the group's managers, the message pool and
    // the shared assets of "<chunk>_sh.ini".
    bool PreInit();
    void PostInit();
    void PreDeinit();
    void PostDeinit();
    // One step of loading the chunk's language packages; true when done.
    bool LoadSK2();
    // The name of the slot's group, or "".
    const char* GroupName() const;
};

// The playable characters: model name, player package, HUD image.
struct PlayerPackageRow {
    const char* pModel;
    const char* pPackage;
    const char* pHudImage;
};
#define PLAYER_PACKAGE_ROWS 18
extern const PlayerPackageRow playerPackage[PLAYER_PACKAGE_ROWS];
const char* PackageToModelName(const char* package);
int PackageToIndex(const char* package);

// The one chunk manager.
class ChunkManager final : public Singleton<ChunkManager> {
public:
    ChunkGroupInfo* pChunkGroups = nullptr;
    int chunkGroupCount = 0;
    ChunkSlot* pChunkSlots = nullptr;
    int chunkSlotCount = 0;
    bool bLoadingPlayerChunk = false;
    int workingSlot = -1;
    PtrQueue<ChunkInfo, CHUNK_QUEUE_SIZE> loadQueue;
    QVIni globalModelIni{};
    WorldInfo* pWorldInfo = nullptr;
    LevelInfo* pLevel = nullptr;  // the level being loaded

    static PortalChunkSceneManager* pPortalSceneManager;

    ChunkManager() { pInstance = this; }
    ~ChunkManager();

    // Creates the slots and the portal scene manager for the level named by
    // LoadLevel_GetLevel; false, with a message, when the level list does not
    // know it or asks for more slots than the scene manager holds.
    bool Init(WorldInfo* worldInfo);
    void Deinit();
    static void StaticInit() {}
    static void StaticDeinit() {}
    // Queues the chunk of that name of the level being loaded (nothing when none).
    static void QueueChunk(const char* name);
    // False, with a message, when the queue is full.
    bool Queue(ChunkInfo* info, bool checkSlots);
    // Unloads the chunk of that name from a slot past the global and player slots.
    static void UnloadChunk(const char* name);
    // One step of streaming; true while a chunk loads.
    bool Update();

    ChunkSlot* GetChunkSlot(ChunkInfo* info) const;
    ChunkSlot* GetChunkSlot(QVLevelChunk* chunk) const;
    ChunkInfo* GetChunk(const char* levelName, const char* groupName) const;
    ChunkInfo* GetPlayerChunk() const { return GetChunk("player", "player"); }
    ChunkInfo* GetWorldChunk(const char* levelName) const { return GetChunk(levelName, "world"); }
    static void ResolveChunk(const char*) {}
    void PreloadPlayerPackages();
    void UnloadPlayerModels();
    void UnloadPlayerSounds();

    // The engine chunk hooks (installed in gChunkApp by the game shell).
    static QVLevelChunk* Game_ChunkChooser(QVChunkRequest* request, char** names, int count, QVLevelChunk** chunks,
                                           int chunkCount);
    static bool Game_InitChunkBegin(QVLevelChunk* chunk);
    // The slot set-up (load) or tear-down (unload) of the chunk's user stage.
    static bool Game_UserInit(QVLevelChunk* chunk, bool load);
    static bool Game_ChunkInitComplete(QVLevelChunk* chunk, bool complete);
    static void Game_LoadSoundGetFilename(char*, int) {}
    static const char* Game_GetAlternatePackageFilename(const char* name) { return name; }

private:
    void EnableLoaded(ChunkSlot* s);
};
