#pragma once
// The manager of the force collectables' effects, held by the game systems.
#include "qv/core/Debug.h"

class ForceCollectableFX {
public:
    void Init() { PLACEHOLDER(); }
    void Deinit() { PLACEHOLDER(); }
    void Update() { PLACEHOLDER(); }
    void Draw() { PLACEHOLDER(); }
};
