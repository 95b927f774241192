#pragma once
// The manager of the level's progress checkpoints, held by the game systems.
#include "qv/core/Debug.h"

class GameEntity;

class ProgressCheckPointManager {
public:
    void Init() { PLACEHOLDER(); }
    void Deinit() { PLACEHOLDER(); }
    void Update() { PLACEHOLDER(); }
    void Draw() { PLACEHOLDER(); }
    // Brings the player back at the last checkpoint reached.
    static void RespawnPlayer(GameEntity* player) {
        (void)player;
        PLACEHOLDER();
    }
};
