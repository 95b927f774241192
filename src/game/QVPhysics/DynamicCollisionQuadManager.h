#pragma once
// The manager of dynamic collision quads, held by the game systems.
#include "game/Tools/Singleton.h"
#include "qv/core/Debug.h"
#include "qv/core/QVHeap.h"

class DynamicCollisionQuadManager : public QVHeapObject, public Singleton<DynamicCollisionQuadManager> {
public:
    DynamicCollisionQuadManager() { pInstance = this; }
    void Init() { PLACEHOLDER(); }
    void Deinit() { PLACEHOLDER(); }
    void Update() { PLACEHOLDER(); }
    void Draw() { PLACEHOLDER(); }
};
