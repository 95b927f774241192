#pragma once
// The manager of effects of the user interface, held by the game systems.
#include "qv/core/Debug.h"

class UIEffects {
public:
    void Init() { PLACEHOLDER(); }
    void Deinit() { PLACEHOLDER(); }
    void Update() { PLACEHOLDER(); }
    void Draw() { PLACEHOLDER(); }
};
