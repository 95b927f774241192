#pragma once
// The manager of the level's jump splines, held by the game systems.
#include "game/Tools/Singleton.h"
#include "qv/core/Debug.h"
#include "qv/core/QVHeap.h"

class JumpSplineManager : public QVHeapObject, public Singleton<JumpSplineManager> {
public:
    JumpSplineManager() { pInstance = this; }
    void Init() { PLACEHOLDER(); }
    void Deinit() { PLACEHOLDER(); }
    void Update() { PLACEHOLDER(); }
    void Draw() { PLACEHOLDER(); }
};
