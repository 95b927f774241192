#pragma once
// The manager of the AI's action points, held by the game systems.
#include "game/Tools/Singleton.h"
#include "qv/core/Debug.h"

class ActionPointManager : public Singleton<ActionPointManager> {
public:
    ActionPointManager() { pInstance = this; }
    void Init() { PLACEHOLDER(); }
    void Deinit() { PLACEHOLDER(); }
    void Update() { PLACEHOLDER(); }
    void Draw() { PLACEHOLDER(); }
};
