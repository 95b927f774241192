#pragma once
// The game's scene manager (reached through gQV): one portal level chunk per
// chunk slot, the level's path map, the chunks' update and draw orders and
// the working chunk whose heap is current while its props are created,
// resolved or updated. Most operations fan out to the chunks: in array order
// for state steps and lookups, in update order for prop updates, in draw
// order for drawing.
#include "game/AI/PathMap.h"
#include "qv/scene/QVSceneManager.h"

typedef QVLevelChunk* (*PortalChunkCreator)(const char* name);

class PortalChunkSceneManager : public QVSceneManager {
public:
    PathMap pathMap;
    QVLevelChunk** ppChunkDrawList = nullptr;
    QVLevelChunk** ppChunkUpdateList = nullptr;
    PortalChunkCreator pChunkCreator = nullptr;
    QVLevelChunk** ppChunks = nullptr;
    int maxLoadedChunks = 0;
    int activeChunk = 0;
    QVLevelChunk* pWorkingChunk = nullptr;
    // Props still in the id resolver once Deinit has torn every chunk down
    // (none, unless a prop's tear-down forgot to leave it); read by the
    // chunk manager's report.
    int propsLeftAtDeinit = 0;

    static bool IsLive(const QVLevelChunk* chunk);

    void Init(QVSceneManagerInit* init) override;
    void Deinit() override;
    bool Optimise() override;
    void ResetAll() override {}
    bool ResolveAllProps() override { return true; }
    void Update() override;
    void UpdateState() override;
    void DrawProps(int layer) override;
    void DrawTerrain(int layer) override;
    QVLevelChunk** GetChunkArray() override { return ppChunks; }
    bool IsChunkLoaded(const char* name) override;
    bool QueueChunkLoad(const char* levelName, QVChunkRequest* request, char** names, int count,
                        const char* chunkName, bool enable, bool sync) override;
    QVLevelChunk* LockChunk(QVChunkRequest* request, char** names, int count) override;
    void UnlockChunk(QVLevelChunk* chunk) override;
    bool IsLockedChunkReadyForUse(QVLevelChunk* chunk) override;
    void EnableAllChunks(bool enable) override;
    void AddProp(QVProp* prop) override;
    void AddTerrainModel(const char* name, int layer) override;
    void AddPropDescriptor(QVPropDescriptor* descriptor) override;
    QVPropDescriptor* FindDescriptor(const char* name) override;
    QVProp* FindProp(const char* name) override;
    void DrawWater() override;
    void PostDrawWater() override;
    void SetWorkingChunk(QVLevelChunk* chunk) override;
    void SetActivePoint(const QVVector3& point) override;
    void SetActivePoint(int player, const QVVector3& point) override;
    void ResetActivePoints() override;
    QVLevelChunk* GetWorkingChunk() override { return pWorkingChunk; }
    QVLevelChunk* GetChunkAt(const QVVector3& p) override;
    QVCollisionManager* GetCollisionManager() override;
    void EnableTerrainModel(const char* name, bool enable) override;
    void CalculateVisibility(bool cameraUnderWater) override;
    void CalculateUpdateDistances() override;
    void SendMessage(QVMessage* msg, unsigned int searchMask, bool includeStatic, QVVector3* pos, float radius,
                     bool onlyEnabled) override;
    int GetPropsInRange(QVProp** out, int max, const QVVector3& centre, float radius, int searchMask,
                        bool unused) override;
    bool IsEnabled(const QVTerrainModel* model, int chunk) const override;
    bool IsEnabled(const QVProp* prop, int chunk) const override;
    void EnableZones(unsigned int mask, bool set, int chunk) override;
    void DisableZones(unsigned int mask, bool set, int chunk) override;
    void SetChunkUpdateOrder(QVLevelChunk** list) override;
    void SetChunkDrawOrder(QVLevelChunk** list) override;
    QVPropDescriptor* FindDescriptorInLocalChunk(const char* name) override;
    void DrawEnvironment() override;
    void DrawViZoneTerrain(int first, int last) override;
    QVTerrainModel* FindTerrainModel(const char* name) override;

    // The group mask test of a chunk's zone masks.
    static bool ZoneEnabled(unsigned int groupMask, unsigned int enabled, unsigned int disabled, unsigned int bits);

private:
    QVLevelChunk* ChooseChunk(QVChunkRequest* request);
    QVLevelChunk* ChunkOfID(int id) const;
};
