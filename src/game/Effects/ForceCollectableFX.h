#pragma once
// The manager of the force collectables' effects, held by the game systems.
#include "qv/core/Debug.h"
#include "qv/math/QVVector3.h"

class GameEntity;

class ForceCollectableFX {
public:
    void Init() { PLACEHOLDER(); }
    void Deinit() { PLACEHOLDER(); }
    void Update() { PLACEHOLDER(); }
    void Draw() { PLACEHOLDER(); }
    // A force collectable flies from the position to the collector.
    static void Spawn(const QVVector3& pos, GameEntity* collector, bool big) {
        (void)pos, (void)collector, (void)big;
        PLACEHOLDER();
    }
};
