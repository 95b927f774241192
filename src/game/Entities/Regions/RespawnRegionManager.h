#pragma once
// The manager of the level's respawn regions, held by the game systems.
#include "game/Tools/Singleton.h"
#include "qv/core/Debug.h"
#include "qv/core/QVHeap.h"
#include "qv/math/QVVector3.h"

class Actor;
class GameEntity;

class RespawnRegionManager : public QVHeapObject, public Singleton<RespawnRegionManager> {
public:
    RespawnRegionManager() { pInstance = this; }
    void Init() { PLACEHOLDER(); }
    void Deinit() { PLACEHOLDER(); }
    void Update() { PLACEHOLDER(); }
    void Draw() { PLACEHOLDER(); }
    // The first region holding the point (with bEnemies only those used by enemies); null when none.
    GameEntity* IsPointInsideRegion(const QVVector3&, bool) {
        PLACEHOLDER();
        return nullptr;
    }
    // Adds the actor to the actors a respawn region brings back.
    void AddRespawnable(Actor*) { PLACEHOLDER(); }
    // Takes the actor off the list of actors the regions bring back.
    void RemoveRespawnable(Actor*) { PLACEHOLDER(); }
};
