#pragma once
// The manager of dynamic collision quads (one-sided walls that block players
// walking into their front face), held by the game systems.
#include "game/Tools/Singleton.h"
#include "qv/core/Debug.h"
#include "qv/core/QVHeap.h"
#include "qv/math/QVVector3.h"

struct DynamicCollisionQuad {
    QVVector3 vBottomCorner;
    QVVector3 vTop;
    QVVector3 vWidthAndHeight;  // x: the width along vPlaneDir
    QVVector3 vPlaneDir;
    QVVector3 vPlaneNormal;
    bool bEnabled;
};

class DynamicCollisionQuadManager : public QVHeapObject, public Singleton<DynamicCollisionQuadManager> {
public:
    DynamicCollisionQuadManager() { pInstance = this; }
    void Init() { PLACEHOLDER(); }
    void Deinit() { PLACEHOLDER(); }
    void Update() { PLACEHOLDER(); }
    void Draw() { PLACEHOLDER(); }
    int GetQuadCount() {
        PLACEHOLDER();
        return 0;
    }
    DynamicCollisionQuad* GetQuad(int) {
        PLACEHOLDER();
        return nullptr;
    }
};
