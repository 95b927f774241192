#pragma once
// The manager of the game's scene objects, held by the game systems.
#include "game/Tools/Singleton.h"
#include "qv/core/Debug.h"
#include "qv/core/QVHeap.h"

class GameSceneManager : public QVHeapObject, public Singleton<GameSceneManager> {
public:
    GameSceneManager() { pInstance = this; }
    void Init() { PLACEHOLDER(); }
    void Deinit() { PLACEHOLDER(); }
    void Update() { PLACEHOLDER(); }
    void Draw() { PLACEHOLDER(); }
};
