#pragma once
// The manager of the level's respawn regions, held by the game systems.
#include "game/Tools/Singleton.h"
#include "qv/core/Debug.h"
#include "qv/core/QVHeap.h"

class RespawnRegionManager : public QVHeapObject, public Singleton<RespawnRegionManager> {
public:
    RespawnRegionManager() { pInstance = this; }
    void Init() { PLACEHOLDER(); }
    void Deinit() { PLACEHOLDER(); }
    void Update() { PLACEHOLDER(); }
    void Draw() { PLACEHOLDER(); }
};
