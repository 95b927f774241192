#pragma once
// The manager of effects on characters' bodies, held by the game systems.
#include "qv/core/Debug.h"

class CharacterBodyFXManager {
public:
    void Init() { PLACEHOLDER(); }
    void Deinit() { PLACEHOLDER(); }
    void Update() { PLACEHOLDER(); }
    void Draw() { PLACEHOLDER(); }
};
