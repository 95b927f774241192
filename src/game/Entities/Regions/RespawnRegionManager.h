#pragma once
// The manager of the level's respawn regions, held by the game systems: the
// loaded regions (200 at most) and the actors that respawn with the players
// (4 at most).
#include "game/GameUser/GameActorHandle.h"
#include "game/Tools/GameModule.h"
#include "game/Tools/Singleton.h"
#include "qv/core/QVHeap.h"
#include "qv/math/QVVector3.h"

class Actor;
class GameEntity;
class RespawnRegion;

class RespawnRegionManager : public QVHeapObject, public GameModule, public Singleton<RespawnRegionManager> {
public:
    static constexpr int kMaxRegions = 200;
    static constexpr int kMaxRespawnable = 4;

    GameEntityHandle m_list[kMaxRegions];
    int m_count = 0;
    GameActorHandle m_respawnable[kMaxRespawnable];
    int m_respawnableCount = 0;

    RespawnRegionManager() { pInstance = this; }
    void Init() override {}
    void Deinit() override;
    void Draw() {}
    void DebugDraw() {}
    // Lists a region; false, with a message naming it, when 200 are listed.
    bool Add(GameEntity* region);
    // Takes it out (the last one moves into its place); nothing when absent.
    void Remove(GameEntity* region);
    // Lists an actor once; false, with a message naming it, when 4 are listed.
    bool AddRespawnable(Actor* actor);
    void RemoveRespawnable(Actor* actor);
    // The first listed enabled region holding the point (with forEnemies,
    // only those used by enemies); null when none.
    RespawnRegion* IsPointInsideRegion(const QVVector3& point, bool forEnemies);
};
