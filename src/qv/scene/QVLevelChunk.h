#pragma once
// A level chunk slot. The scene manager keeps a fixed number of slots; each
// owns two heaps (main and MEM2), a collision manager, the chunk's prop file
// and its sound bank, and runs a state machine that loads a queued chunk over
// many frames, keeps it ready and unloads it again, giving all its memory back
// at once by releasing its heaps to the marks set when the load began. The
// derived chunk supplies the prop lists, drawing and the remaining stages.
#include "qv/core/QVHeap.h"
#include "qv/math/QVVector3.h"

class QVCollisionManager;
class QVFFTWater;
class QVIni;
class QVIniLine;
class QVProp;
class QVPropDescriptor;
class QVTerrainModel;
struct QVMessage;

// The scene manager's set-up record holds one of these per slot.
#define QVSCENE_MAX_CHUNKS 8

struct QVChunkInit {
    int chunkMem;  // bytes of the slot's main heap
    int soundMem;
    int compareMem;
    int maxSounds;
    bool bGlobal;
    void* pAppData;
    int chunkMem2;  // bytes of the slot's MEM2 heap
    int compareMem2;
};

#define QVCHUNK_NAME_LENGTH 32

struct LoadQueue {
    unsigned int flagsToApply;  // public flags set when the load completes
    char loadingLevelName[QVCHUNK_NAME_LENGTH];  // the load in progress
    char loadingChunkName[QVCHUNK_NAME_LENGTH];
    char levelNameToLoad[QVCHUNK_NAME_LENGTH];  // the queued load; an empty chunk name means none
    char chunkNameToLoad[QVCHUNK_NAME_LENGTH];
};

enum InitStage { IS_Begin = 0, IS_Terrain = 1, IS_Collision = 2, IS_Water = 3, IS_User = 4 };
enum DeinitStage {
    DS_Begin = 0,
    DS_Descriptors = 1,
    DS_StaticProps = 2,
    DS_DynamicProps = 3,
    DS_User = 4,
    DS_Water = 5,
    DS_Terrain = 6,
    DS_Collision = 7,
    DS_Ini = 8,
};
enum ChunkState {
    CS_Invalid = 0,
    CS_Unloaded = 1,
    CS_LoadingIni = 2,
    CS_LoadSound = 3,
    CS_Loading = 4,
    CS_Init = 5,
    CS_Resolve = 6,
    CS_Optimise = 7,
    CS_Reset = 8,
    CS_Ready = 9,
    CS_Deinit = 10,
    CS_Release = 11,
    CS_ApplicationLocked = 12,
};

// publicFlags.
enum : unsigned int { QVCHUNK_PUBLIC_DRAWN = 0x1, QVCHUNK_PUBLIC_UPDATED = 0x2, QVCHUNK_PUBLIC_COLLISION = 0x4 };

// privateFlags.
enum : unsigned int {
    QVCHUNK_COLLISION_INIT = 0x1,
    QVCHUNK_COLLISION_REGISTERED = 0x2,
    QVCHUNK_TERRAIN_ADDED = 0x4,
    QVCHUNK_WATER_CREATED = 0x8,
    QVCHUNK_USER_INIT = 0x10,
    QVCHUNK_LOCK_REQUESTED = 0x20,
    QVCHUNK_LOCKED = 0x40,
    QVCHUNK_LOCK_TAKEN = 0x80,
    QVCHUNK_LOCK_KEEP = 0x100,
    QVCHUNK_LOCK_EMPTY = 0x200,
    QVCHUNK_BUSY = 0x400,
    QVCHUNK_USE_ALL_RESOURCES = 0x800,
    QVCHUNK_APP_TOLD_GOING = 0x1000,
    QVCHUNK_PROPFILE_PACKAGE = 0x10000,
    QVCHUNK_PROPFILE_OPEN = 0x20000,
    QVCHUNK_SOUND_DONE = 0x40000,
    QVCHUNK_PACKAGE_LOADED = 0x80000,
    QVCHUNK_PROPS_CREATED = 0x100000,
    QVCHUNK_PROPS_RESOLVED = 0x200000,
    QVCHUNK_OPTIMISED = 0x400000,
    QVCHUNK_RESET = 0x800000,
    QVCHUNK_TORN_DOWN = 0x1000000,
    QVCHUNK_RELEASED = 0x2000000,
    QVCHUNK_PROGRESS_BITS = 0x3FF0000,  // 0x10000 to 0x2000000
};

// Lock types of LockChunk.
enum { QVCHUNK_LOCK_TYPE_KEEP = 1, QVCHUNK_LOCK_TYPE_EMPTY = 2 };

// Updates a slot spends in CS_Release before its memory is given back (the
// graphics processor may still read it).
#define QVCHUNK_RELEASE_WAIT 4
// Sound updates a slot waits for another bank load before it loads without its bank.
#define QVCHUNK_BANK_WAIT 800

// The game's side of chunk loading, installed by the game (a null entry does
// the least: no dependency, the names unchanged, nothing told).
class QVLevelChunk;
struct QVChunkAppHooks {
    bool (*InitChunkBegin)(QVLevelChunk* chunk);             // a load begins
    void (*LoadSoundGetFilename)(char* name, int size);      // may rewrite the bank name
    const char* (*GetAlternatePackageFilename)(const char* name);  // the chunk's package
    void (*UserInit)(QVLevelChunk* chunk, bool init);        // the game's set-up / tear-down
    void (*ChunkInitComplete)(QVLevelChunk* chunk, bool ready);  // ready / about to go
};
extern QVChunkAppHooks gChunkApp;

typedef void (*QVTerrainDrawCallback)(QVLevelChunk* chunk, void* userData);

class QVLevelChunk : public QVHeapObject {
public:
    struct QVLevelChunkInit {
        bool bGlobal;
        void* pAppData;
    };

    InitStage initStage = IS_Begin;
    DeinitStage deinitStage = DS_Begin;
    void* pAppData = nullptr;
    LoadQueue loadQ = {};
    int uniqueID = -1;
    unsigned int publicFlags = 0;
    unsigned int privateFlags = 0;
    unsigned int customFlags = 0;
    float maxTerrainDrawDist = 0.0f;
    unsigned int sceneGroupsEnabledMask = 0;
    unsigned int sceneGroupsDisabledMask = 0;
    QVCollisionManager* pColMan = nullptr;
    int packageHandle = 0;
    QVHeap chunkHeap = {};
    QVHeapPos firstMark = (QVHeapPos)-1;
    QVHeapPos heapMark = (QVHeapPos)-1;
    int memCompareValue = 0;
    QVHeap chunkMem2Heap = {};
    QVHeapPos firstMarkMem2 = (QVHeapPos)-1;
    QVHeapPos heapMarkMem2 = (QVHeapPos)-1;
    int mem2CompareValue = 0;
    int frameDestroyCount = 0;
    bool bGlobalChunk = false;
    QVIni* pLv3Ini = nullptr;
    ChunkState currentState = CS_Invalid;
    QVFFTWater* pWaterModel = nullptr;
    short* pWaterSubobjects = nullptr;
    int refCountDependentChunks = 0;
    QVLevelChunk* pDependentChunk = nullptr;
    bool theme = false;
    int workingChunkIndex = -1;
    QVProp* pWorkingProp = nullptr;
    QVPropDescriptor* pWorkingDescriptor = nullptr;
    int soundBankMemID = -2;
    int soundReservedCount = 0;
    bool bankLoadStarted = false;  // this load started the slot's bank (host: which bank id is ours)
    QVTerrainDrawCallback pTerrainDrawCallback = nullptr;

    static int idCounter;
    static void (*pResolver)(const char* chunkName);

    virtual ~QVLevelChunk() {}
    virtual void Create(int chunkMem, int soundMem, int maxSounds, int compareMem, const char* name, int chunkMem2,
                        int compareMem2);
    virtual void Destroy();
    virtual void SetActivePoint(const QVVector3& point) = 0;
    virtual void SetActivePoint(int index, const QVVector3& point) = 0;
    virtual void ResetActivePoints() = 0;
    // One step of the state machine (once per frame, with the slot's heap active).
    virtual void UpdateState();
    // These return true when their work is complete, false to be called again.
    virtual bool ResetAllProps() = 0;
    virtual bool ResolveAllProps() = 0;
    virtual void CalculateVisibility(bool force) = 0;
    virtual void CalculateUpdateDistances() = 0;
    virtual bool Optimise() = 0;
    virtual void UpdateProps() = 0;
    virtual void DrawTerrain(int pass) = 0;
    virtual void DrawProps(int pass) = 0;
    virtual void SendMessage(QVMessage* msg, unsigned int mask, bool all, QVVector3* centre, float radius,
                             bool enabledOnly) = 0;
    virtual void LockChunk(int lockType, bool useAllResources);
    virtual void UnlockChunk();
    virtual void SetTerrainDrawCallback(QVTerrainDrawCallback callback) = 0;
    virtual void SetTerrainUserData(const char* name, void* userData) = 0;
    virtual QVPropDescriptor* GetDescriptorList() const = 0;
    virtual void Init(QVLevelChunkInit* init);
    // A blocking unload.
    virtual void Deinit();
    virtual void AddProp(QVProp* prop) = 0;
    virtual void AddDescriptor(QVPropDescriptor* descriptor) = 0;
    virtual void AddTerrainModel(const char* name, int number) = 0;
    virtual QVPropDescriptor* FindDescriptor(const char* name) = 0;
    virtual QVProp* FindProp(const char* name) = 0;
    virtual QVTerrainModel* FindTerrainModel(const char* name) = 0;
    virtual void DrawWater(int pass) = 0;
    virtual void PostDrawWater() = 0;
    // Base set-up stages IS_Terrain to IS_User; false for any other stage.
    virtual bool InitChunk();
    // Base tear-down stages DS_Begin, DS_User, DS_Water, DS_Collision and DS_Ini; false for others.
    virtual bool DeinitChunk();
    virtual float GetDistanceFromPoint(const QVVector3& point) = 0;
    virtual void EnableTerrainModel(const char* name, bool on) = 0;
    virtual int GetPropsInRange(QVProp** out, int max, const QVVector3& centre, float radius, int mask,
                                bool enabledOnly) = 0;
    virtual void ResolveAllPropsBlocking() = 0;
    virtual void DrawEnvironment(unsigned int pass) = 0;
    virtual void AddEnvironmentModel(const char* name) = 0;
    virtual float CalcDistanceSq(const QVVector3& point) = 0;

    // The heap a slot's MEM2 block is taken from by Create: the MEM2 heap of
    // the current pair, else the main heap (null when no heap exists).
    static QVHeap* Mem2BlockHeap();

    void QueueChunkLoad(const char* levelName, const char* chunkName, bool enable);
    // Ready (or lent to the application) with nothing queued.
    bool IsReady() const;
    // The chunk's name without extension, or none.
    const char* GetChunkName() const;
    void UnloadChunkAsync();
    void SetDependentChunk(QVLevelChunk* chunk);
    void ApplyFlags(unsigned int flags);
    void Activate();
    void Deactivate();
    QVHeap* GetHeap();
    QVHeap* GetMem2Heap();
    void SetHeapOverflow(bool main, bool mem2);

private:
    int StateUnloaded();
    int StateLoadSound();
    int StateLoadingIni();
    int StateLoading();
    int StateInit();
    int StateResolve();
    int StateReset();
    int StateReady();
    int StateApplicationLocked();
    int StateDeinit();
    int StateRelease();

    bool NewLoadOrLock() const;
    void MarkHeaps();
    void StartSoundBank();
    void SoundBankName(char* name, int size) const;
    void FreeHeldPackage();
    void LeaveDependency();
    void RegisterCollision(bool on);
    // The lines of this chunk's entry in the global level ini, by calls of `fn`.
    template <class F>
    void ForEachEntryLine(F fn);
};
