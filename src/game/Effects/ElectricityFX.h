#pragma once
// The manager of electricity effects, held by the game systems.
#include "qv/core/Debug.h"

class ElectricityFX {
public:
    void Init() { PLACEHOLDER(); }
    void Deinit() { PLACEHOLDER(); }
    void Update() { PLACEHOLDER(); }
    void Draw() { PLACEHOLDER(); }
};

// The points an actor offers to electricity effects that strike it (each
// actor's effect record holds one; its work comes with the effects).
class ElectricityFXTargetManager {};
