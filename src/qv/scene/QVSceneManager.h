#pragma once
// The abstract scene manager of a level. The base owns what is the same for
// any scene organisation: the prop creation table, descriptors built from the
// type sections of the global model ini along their "alias" chains, prop
// creation by type name (now or deferred), the id resolver, and the reading of
// a chunk's prop file within a per-frame time budget. Chunks, visibility and
// drawing are the derived class's.
#include "platform/OS.h"
#include "qv/math/QVFrustum.h"
#include "qv/math/QVVector3.h"
#include "qv/scene/QVLevelChunk.h"

class QVIni;
class QVIniLine;
class QVProp;
class QVPropDescriptor;
class QVTerrainModel;
class QVCollisionManager;
struct QVMessage;

// One row per prop class; a table ends with a row with no name.
typedef QVPropDescriptor* (*QVCreateDescFunc)();
typedef QVProp* (*QVCreatePropFunc)(QVPropDescriptor* descriptor);
struct QVPropCreationTable {
    const char* pName;
    QVCreateDescFunc pCreateDescFunc;  // none: a plain QVPropDescriptor
    QVCreatePropFunc pCreatePropFunc;
};

// Called between a created prop's Init and LoadDone.
typedef void (*QVPropCallback)(QVProp* prop, void* userData);

#define QVSCENE_DEFERRED_PROPS 128
struct DeferredProp {
    QVProp** ppProp;
    const char* pPropName;  // none marks a free entry
    QVPropCallback pCallback;
    void* pUserData;
    int depth;  // how many deferred creations were running when it was asked for
    int family;  // the first request it comes from (a slot of the family table)
};
// A deferred creation asked for by this many nested deferred creations is
// refused: a type whose attachment names its own type would never end.
#define QVSCENE_MAX_DEFERRED_DEPTH 16
// A request and everything the props it creates ask for in turn, and theirs,
// are at most this many creations: two attachments that every type inherits
// would otherwise double at each level of the depth limit.
#define QVSCENE_MAX_DEFERRED_FAMILY 32
// The families with a request waiting or being created: at most one per
// waiting request, and the one being created.
#define QVSCENE_DEFERRED_FAMILIES (QVSCENE_DEFERRED_PROPS + 1)
struct DeferredFamily {
    int left;  // creations the family may still ask for
    int live;  // its requests waiting or being created; 0: the slot is free
};

// Props whose LoadDone runs now, one inside another (a type's load may create
// props of the types it names) are at most this many deep.
#define QVSCENE_MAX_LOADING_DEPTH 16

#define QVSCENE_RESOLVER_SLOTS 1024
struct QVPropMapping {
    int id;  // -1 when the slot is empty
    QVProp* pProp;
};

// Alias chains hold at most this many sections, the type's own included.
#define QVSCENE_MAX_ALIAS_CHAIN 16

// A request to load (or lock) a chunk into a slot that the game chooses.
struct QVChunkRequest {
    int lockType;
    char* pChunkName;
    int sizeInKB;
    bool bTemporary;
    bool bGlobal;
    void* pAppData;  // the game's choice of slot
};

typedef QVLevelChunk* (*QVChunkCreator)();
typedef void (*QVChunkResolver)(const char* chunkName);

struct QVSceneManagerInit {
    BoundingVolume volume;
    float propDistMultiplier;
    float minPropDist;
    QVIni* pGlobalModelIni;
    QVIni* pGlobalLevelIni;
    QVPropCreationTable* pPropCreationTable;
    int maxLoadedChunks;
    float availableFrameTime;  // fraction of a frame that chunk loading may take
    QVChunkInit chunkInit[QVSCENE_MAX_CHUNKS];
    QVChunkCreator chunkCreator;
    QVChunkResolver chunkResolver;
};

enum PropInitState {
    PIS_Descriptor = 0,
    PIS_DescriptorDependents = 1,
    PIS_Instance = 2,
    PIS_InstanceDependents = 3,
};

// Ticks of the console's timer in one sixtieth of a second: the unit of the
// chunk-loading budget.
#define QVSCENE_FRAME_TICKS 1012500

class QVSceneManager {
public:
    float propDistMultiplier = 0.0f;
    float minPropDist = 0.0f;
    DeferredProp* pDeferredPropQueue = nullptr;
    int deferredPropHead = 0;  // next to fill
    int deferredPropTail = 0;  // next to create
    int deferredDepth = 0;     // deferred creations running now, one inside another
    int deferredFamily = -1;   // the family of the deferred creation running now, -1 none
    DeferredFamily deferredFamilies[QVSCENE_DEFERRED_FAMILIES] = {};
    // The types of the props whose LoadDone runs now, outermost first: a
    // type that asks for a prop of itself there, directly or through the
    // types it creates, would create props until the heap runs out.
    const char* loadingTypes[QVSCENE_MAX_LOADING_DEPTH] = {};
    int loadingDepth = 0;
    bool bInitialised = false;
    bool bHasBeenOptimised = false;
    QVPropCreationTable* pSceneCreationTable = nullptr;
    int numberOfCreatorFunctions = 0;
    QVIni* pGlobalModelIni = nullptr;
    QVIni* pGlobalLevelIni = nullptr;
    Frustum frustum;
    int activeSection = 0;
    char* pActiveSection = nullptr;
    float availableFrameFraction = 0.0f;
    // The chunk-loading cursor.
    PropInitState propInitState = PIS_Descriptor;
    int propDependentCount = 0;
    int propinit_instancePoolCount = 0;
    QVIniLine* pCurrentLv3Line = nullptr;
    QVIniLine* propinit_pOldLine = nullptr;  // the section line in hand
    QVPropCreationTable* propinit_pCreator = nullptr;
    QVPropDescriptor* propinit_pDescriptor = nullptr;
    QVProp* propinit_pInstance = nullptr;
    QVIni* propinit_pIni = nullptr;  // the chunk ini being read

    static bool bChunksUseHeaps;
    static QVPropMapping* pPropMapping;
    static int nmbrOfMappings;
    static bool bPackageSystemInUse;  // a chunk slot is using the package queue

    virtual ~QVSceneManager() {}

    virtual void Init(QVSceneManagerInit* init);
    virtual void Deinit();
    virtual bool Optimise() = 0;
    virtual void ResetAll() = 0;
    virtual bool ResolveAllProps() = 0;
    virtual void Update() = 0;
    virtual void UpdateState() = 0;
    virtual void DrawProps(int pass) = 0;
    virtual void DrawTerrain(int pass) = 0;
    // The chunk slots, indexed by a prop's parentChunkID.
    virtual QVLevelChunk** GetChunkArray() = 0;
    virtual bool IsChunkLoaded(const char* name) = 0;
    virtual bool QueueChunkLoad(const char* levelName, QVChunkRequest* requests, char** names, int count,
                                const char* chunkName, bool enable, bool wait) = 0;
    virtual QVLevelChunk* LockChunk(QVChunkRequest* requests, char** names, int count) = 0;
    virtual void UnlockChunk(QVLevelChunk* chunk) = 0;
    virtual bool IsLockedChunkReadyForUse(QVLevelChunk* chunk) = 0;
    virtual void EnableAllChunks(bool on) = 0;
    virtual void BeginChunkLoad(QVIni* chunkIni);
    // Advances the reading of the chunk begun by BeginChunkLoad; true once
    // every section is done.
    virtual bool LoadChunk();
    // Puts a new prop / descriptor into the working chunk, which then owns it.
    virtual void AddProp(QVProp* prop) = 0;
    virtual void AddTerrainModel(const char* name, int number) = 0;
    virtual void AddPropDescriptor(QVPropDescriptor* descriptor) = 0;
    virtual QVPropDescriptor* FindDescriptor(const char* name) = 0;
    virtual QVProp* FindProp(const char* name) = 0;
    virtual void DrawWater() = 0;
    virtual void PostDrawWater() = 0;
    virtual void DrawDebug() {}
    virtual void DumpState() {}
    // Also sets QVResource::sWorkingChunkID and sWorkingChunkIndex.
    virtual void SetWorkingChunk(QVLevelChunk* chunk) = 0;
    virtual void SetActivePoint(const QVVector3& point) = 0;
    virtual void SetActivePoint(int index, const QVVector3& point) = 0;
    virtual void ResetActivePoints() = 0;
    virtual QVLevelChunk* GetWorkingChunk() = 0;
    virtual QVLevelChunk* GetChunkAt(const QVVector3& point) = 0;
    virtual QVCollisionManager* GetCollisionManager() = 0;
    virtual void EnableTerrainModel(const char* name, bool on) = 0;
    virtual void CalculateVisibility(bool force) = 0;
    virtual void CalculateUpdateDistances() = 0;
    virtual void SendMessage(QVMessage* msg, unsigned int mask, bool all, QVVector3* centre, float radius,
                             bool enabledOnly) = 0;
    virtual int GetPropsInRange(QVProp** out, int max, const QVVector3& centre, float radius, int mask,
                                bool enabledOnly) = 0;
    virtual bool IsEnabled(const QVTerrainModel* model, int chunk) const = 0;
    virtual bool IsEnabled(const QVProp* prop, int chunk) const = 0;
    virtual void EnableZones(unsigned int zones, bool on, int chunk) = 0;
    virtual void DisableZones(unsigned int zones, bool on, int chunk) = 0;
    virtual void SetChunkUpdateOrder(QVLevelChunk** order) = 0;
    virtual void SetChunkDrawOrder(QVLevelChunk** order) = 0;
    // The working chunk's descriptor of that name, or none.
    virtual QVPropDescriptor* FindDescriptorInLocalChunk(const char* name) = 0;
    virtual void DrawEnvironment() = 0;
    virtual void DrawViZoneTerrain(int zone, int pass) = 0;
    virtual QVTerrainModel* FindTerrainModel(const char* name) = 0;

    // The descriptor of a type (its "alias" chain loaded base section first),
    // shared within the working chunk; none when no class is found for the
    // type or its chain is refused. The creator row is stored through
    // `creator` when given (none when not found).
    QVPropDescriptor* CreateDescriptor(const char* name, QVPropCreationTable** creator);
    // Creates, initialises and adds a prop of the type now; none when the
    // type has no class, and none, with a message, when a prop of the type
    // is loading now (the type contains itself) or the props loading now are
    // nested QVSCENE_MAX_LOADING_DEPTH deep.
    QVProp* CreateProp(const char* name, QVPropCallback callback, void* userData);
    // Queues the creation for the chunk loading now (or the next one); none
    // is stored through `out` until then. False, with a message, when all
    // 128 entries are waiting.
    bool CreatePropDeferred(const char* name, QVProp** out, QVPropCallback callback, void* userData);
    // The name up to the first `c`, as a copy in the string module's
    // rotating buffers; the name itself when `c` does not occur or stands first.
    static const char* StripExtension(const char* name, char c);

    static void PropResolver_Init();
    // Registers a prop with a uniqueID above 0 (the name is not stored).
    static void PropResolver_Add(QVProp* prop, const char* name);
    static void PropResolver_Remove(QVProp* prop);
    // The prop of that id, when it lies in the working chunk or a chunk that
    // is ready; none otherwise.
    static QVProp* PropResolver_Resolve(int id);
    static void PropResolver_Deinit();

    // The name of the working chunk for messages.
    const char* WorkingChunkName();

private:
    QVPropCreationTable* FindCreator(const char* name) const;
    // Creates one deferred prop per call while the ring holds requests;
    // false when the ring is empty.
    bool CreateNextDeferred();
    // Creator, pDescriptor and Init of a new prop; none when the class has no prop creator.
    QVProp* NewProp(QVPropCreationTable* creator, QVPropDescriptor* descriptor, const char* what);
    bool OverBudget(OSTick start) const;
    // The prop's LoadDone, with its type on the loading stack meanwhile.
    void LoadProp(QVProp* prop);
    // Whether a prop of the type may be created now (see CreateProp); says
    // why not.
    bool MayCreateNow(const char* name);
};

// The one scene manager of the level.
extern QVSceneManager* gQV;
