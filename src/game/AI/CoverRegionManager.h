#pragma once
// The manager of the AI's cover regions, held by the game systems.
#include "qv/core/Debug.h"

class CoverRegionManager {
public:
    void Init() { PLACEHOLDER(); }
    void Deinit() { PLACEHOLDER(); }
    void Update() { PLACEHOLDER(); }
    void Draw() { PLACEHOLDER(); }
};
