#pragma once
// The manager of shaped trail effects, held by the game systems.
#include "game/Tools/Singleton.h"
#include "qv/core/Debug.h"

class ShapedTrailFXManager : public Singleton<ShapedTrailFXManager> {
public:
    ShapedTrailFXManager() { pInstance = this; }
    void Init() { PLACEHOLDER(); }
    void Deinit() { PLACEHOLDER(); }
    void Update() { PLACEHOLDER(); }
    void Draw() { PLACEHOLDER(); }
};
