#pragma once
// The manager of the level's water volumes, held by the game systems.
#include "game/Tools/Singleton.h"
#include "qv/core/Debug.h"

class WaterVolumeManager : public Singleton<WaterVolumeManager> {
public:
    WaterVolumeManager() { pInstance = this; }
    void Init() { PLACEHOLDER(); }
    void Deinit() { PLACEHOLDER(); }
    void Update() { PLACEHOLDER(); }
    void Draw() { PLACEHOLDER(); }
};
