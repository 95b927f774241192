#pragma once
// The manager of the pool of weapon trails, held by the game systems.
#include "game/Tools/Singleton.h"
#include "qv/core/Debug.h"

class WeaponTrailPool : public Singleton<WeaponTrailPool> {
public:
    WeaponTrailPool() { pInstance = this; }
    void Init() { PLACEHOLDER(); }
    void Deinit() { PLACEHOLDER(); }
    void Update() { PLACEHOLDER(); }
    void Draw() { PLACEHOLDER(); }
};
