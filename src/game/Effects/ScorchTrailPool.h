#pragma once
// The manager of the pool of scorch trails, held by the game systems.
#include "game/Tools/Singleton.h"
#include "qv/core/Debug.h"

class ScorchTrailPool : public Singleton<ScorchTrailPool> {
public:
    ScorchTrailPool() { pInstance = this; }
    void Init() { PLACEHOLDER(); }
    void Deinit() { PLACEHOLDER(); }
    void Update() { PLACEHOLDER(); }
    void Draw() { PLACEHOLDER(); }
};
