#pragma once
// The manager of the level's progress checkpoints, held by the game systems.
#include "qv/core/Debug.h"

class GameEntity;

// A progress checkpoint's record: what holds while it is the active one.
struct ProgressCheckPoint {
    bool bLockToMount = false;  // a rider cannot jump off its mount
};

class ProgressCheckPointManager {
public:
    // The checkpoint the level reached last, or null before it reaches one.
    static ProgressCheckPoint* GetActive() { return pActive; }
    static inline ProgressCheckPoint* pActive = nullptr;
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
