#pragma once
// The manager of debug lines, held by the game systems.
#include "game/Tools/Singleton.h"
#include "qv/core/Debug.h"

class LineManager : public Singleton<LineManager> {
public:
    LineManager() { pInstance = this; }
    void Init() { PLACEHOLDER(); }
    void Deinit() { PLACEHOLDER(); }
    void Update() { PLACEHOLDER(); }
    void Draw() { PLACEHOLDER(); }
};
