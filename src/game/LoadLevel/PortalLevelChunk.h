#pragma once
// The game's level chunk: the engine chunk plus what the portal scene needs.
// It finds its entry in the level list, reads the sectors and portals of its
// ".LV3" file and hands them to the portal visibility system, loads its
// terrain, overlay and environment models into eight layers placed in sector
// containers, keeps its props in three lists (static, dynamic, global), picks
// each frame which update and which are drawn in five draw layers, and
// resolves and resets its props in time slices after a load.
#include "game/Props/EntityContainer.h"
#include "game/Props/GameSceneManager.h"
#include "game/Props/PortalAwareProp.h"
#include "qv/scene/QVLevelChunk.h"
#include "qv/scene/QVProp.h"
#include "qv/scene/SMTree.h"

class PathMap;
struct ViZoneData;
struct QVPhysicsActor;

#define PORTALCHUNK_TERRAIN_LAYERS 8
// Layers 0 to 5 are named by number on an overlay line; 6 holds the overlays
// marked "alpha"; 7 the environment models (sky domes) alone.
#define PORTALCHUNK_OVERLAY_LAYERS 6
#define PORTALCHUNK_ALPHA_LAYER 6
#define PORTALCHUNK_ENV_LAYER 7
#define PORTALCHUNK_WATER_SORT 500
// The prop flag of a prop that lives in a sector container.
#define PORTALCHUNK_PORTAL_AWARE PORTALAWARE_PROP_FLAG

// A terrain, overlay or environment model of a chunk.
struct PortalTerrainModel : public QVHeapObject {
    ViZoneData* pViZone = nullptr;
    QVModel* pModel = nullptr;
    SMTree tree;
    unsigned int nameCRC = 0;
    unsigned int groupMask = 0;  // bit 31: disabled
    float drawDist = 0.0f;
    PortalTerrainModel* pNext = nullptr;
    PortalTerrainModel* pNextDraw = nullptr;
    PortalAwareEntity m_portalAwareEntity;
};

struct ActivePoint {
    QVVector3 point;
    bool active;
};

struct SortProp {
    QVProp* pProp;
    float viewDepth;
};

enum OptimiseInitState {
    OIS_Invalid = 0,
    OIS_Begin = 1,
    OIS_Terrain = 2,
    OIS_TerrainBuild = 3,
    OIS_LanguagePackages = 4,
    OIS_SortVRAM = 5,
};

class PortalLevelChunk : public QVLevelChunk {
public:
    QVPropDescriptor* pDescriptors = nullptr;
    QVPortalSystemSceneDescriptor m_portalSceneDescriptor = {};
    bool bCameraUnderWater = false;
    ActivePoint activePoints[2] = {};
    bool bHasBeenOptimised = false;
    QVProp updateList[2];
    int currentUpdateList = 0;
    unsigned int groupsEnabled = 0xFFFFFF;
    unsigned int groupsDisabled = 0x80000000u;
    int aboveWaterSortCount = 0;
    int belowWaterSortCount = 0;
    SortProp aboveWaterSort[PORTALCHUNK_WATER_SORT];
    SortProp belowWaterSort[PORTALCHUNK_WATER_SORT];
    QVProp staticPropArray;
    QVProp dynamicPropArray;
    QVProp globalPropArray;
    PortalTerrainModel terrainModel[PORTALCHUNK_TERRAIN_LAYERS];
    PathMap* pPathMap = nullptr;
    ViZoneData** pViZones = nullptr;
    int numViZones = 0;
    QVIniLine* pChunkParentLine = nullptr;
    QVPropDescriptor* pDL_SolidLayer = nullptr;
    QVPropDescriptor* pDL_DrawLastLayer = nullptr;
    QVPropDescriptor* pDL_DrawVeryLastLayer = nullptr;
    QVProp* pDL_BelowWaterLayer = nullptr;
    QVProp* pDL_AboveWaterLayer = nullptr;
    OptimiseInitState optimiseInitState = OIS_Invalid;
    int terrainOptimiseLayer = 0;
    PortalTerrainModel* pTerrainOptimiseModel = nullptr;
    int numBackgroundPhysicsActors = 0;
    QVPhysicsActor** ppActor = nullptr;
    // Props a water layer could not take this frame (drawn unsorted after it).
    int waterOverflowReported = 0;

    static QVLevelChunk* ChunkCreator(const char* name);

    // Loading (PortalLevelChunk.cpp).
    void Init(QVLevelChunkInit* init) override;
    void Deinit() override;
    bool InitChunk() override;
    bool DeinitChunk() override;
    bool Optimise() override;
    void AddDescriptor(QVPropDescriptor* descriptor) override;
    void AddTerrainModel(const char* name, int layer) override;
    void AddEnvironmentModel(const char* name) override;
    QVPropDescriptor* FindDescriptor(const char* name) override;
    QVTerrainModel* FindTerrainModel(const char*) override { return nullptr; }
    void EnableTerrainModel(const char* name, bool enable) override;
    float GetDistanceFromPoint(const QVVector3& p) override;
    QVPropDescriptor* GetDescriptorList() const override { return pDescriptors; }
    void SetTerrainDrawCallback(QVTerrainDrawCallback callback) override { pTerrainDrawCallback = callback; }
    void SetTerrainUserData(const char*, void*) override {}
    QVIniLine* FindChunkLine();
    void LoadPortalDescriptor();
    // Reads the portal part of an open chunk file into the descriptor; false
    // when the file has none.
    bool ReadPortalDescriptor(QVIni* ini);
    void UnLoadPortalDescriptor();
    bool LoadTerrainModels();
    void SetupFog(ViZoneData* zone);
    // The layer's first model (the sentinel when empty).
    PortalTerrainModel* FirstTerrainModel(int layer) { return terrainModel[layer].pNext; }

    // Props (PortalLevelChunkProps.cpp).
    void SetActivePoint(const QVVector3&) override {}
    void SetActivePoint(int i, const QVVector3& p) override;
    void ResetActivePoints() override;
    bool ResetAllProps() override;
    bool ResolveAllProps() override;
    void ResolveAllPropsBlocking() override;
    void CalculateVisibility(bool cameraUnderWater) override;
    void CalculateUpdateDistances() override {}
    void UpdateProps() override;
    void DrawTerrain(int layer) override;
    void DrawProps(int layer) override;
    void DrawEnvironment(unsigned int pass) override;
    void DrawWater(int pass) override;
    void PostDrawWater() override;
    void SendMessage(QVMessage* msg, unsigned int searchMask, bool includeStatic, QVVector3* pos, float radius,
                     bool enabledOnly) override;
    void AddProp(QVProp* prop) override;
    QVProp* FindProp(const char* name) override;
    int GetPropsInRange(QVProp** out, int max, const QVVector3& centre, float radius, int searchMask,
                        bool unused) override;
    float CalcDistanceSq(const QVVector3& p) override;

    void UpdateProp(QVProp* prop, QVMessage* msg);
    bool IsEnabled(unsigned int mask) const;
    void CalcStaticPropVis();
    void CalcDynamicPropVis();
    void CalcGlobalPropVis();
    void UpdateCameraAlpha(QVProp* prop);
    void AddPropToDrawList(QVProp* prop);
    void AddPropToDrawList(QVProp* prop, int vis, float distSq, float maxDistSq);
    void DL_Init(QVPropDescriptor* d);
    void DL_Begin();
    void DL_Add_SolidLayer(QVProp* prop);
    void DL_Add_BelowWaterLayer(QVProp* prop);
    void DL_Add_AboveWaterLayer(QVProp* prop);
    void DL_Add_DrawLastLayer(QVProp* prop);
    void DL_Add_DrawVeryLastLayer(QVProp* prop);
    void DL_Draw_SolidLayer();
    void DL_Draw_BelowWaterLayer();
    void DL_Draw_AboveWaterLayer();
    void DL_Draw_DrawLastLayer();
    void DL_Draw_DrawVeryLastLayer();
    void DrawProp(QVProp* prop);
    void SetCell(QVProp* prop);
    void UpdateCell(QVProp* prop, unsigned int flags);
    // The sentinel of the list a descriptor's props go into.
    QVProp* ListFor(const QVPropDescriptor* d);
    int ListCount(const QVProp& sentinel) const { return sentinel.uniqueID; }

private:
    void EmptyPropLists();
    void EmptyTerrainLayers();
    void FreeTerrainModels();
    void RemoveBackgroundActors();
    void CreateBackgroundActors();
    bool SliceOver(unsigned int start) const;
    template <class F>
    bool WalkProps(F fn);
    // Calls fn on the props of the static, dynamic and global lists in turn,
    // from pWorkingProp (from the first when null), until the frame's slice
    // that began at `start` is over: then pWorkingProp marks the next prop and
    // the answer is false; at the end it is null and the answer true.
    template <class F>
    bool WalkPropsSliced(unsigned int start, F fn);
};

int SortPropCompare(const void* a, const void* b);
// Sends the message to the prop when it passes the search mask and range.
void SendMessageToProp(QVProp* prop, QVMessage* msg, unsigned int searchMask, QVVector3* pos, float radius,
                       QVVector3* unused);
