#pragma once
// The manager of decals, held by the game systems.
#include "game/Tools/Singleton.h"
#include "qv/core/Debug.h"

class DecalFX : public Singleton<DecalFX> {
public:
    DecalFX() { pInstance = this; }
    void Init() { PLACEHOLDER(); }
    void Deinit() { PLACEHOLDER(); }
    void Update() { PLACEHOLDER(); }
    void Draw() { PLACEHOLDER(); }
};
