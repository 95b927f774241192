#pragma once
// The cheat codes and their effects.
#include "qv/core/Debug.h"

class Cheats {
public:
    void Init() { PLACEHOLDER(); }
    void Deinit() { PLACEHOLDER(); }
    void Update() { PLACEHOLDER(); }
    void Draw() { PLACEHOLDER(); }

    // Reads the cheat table once the game set-up is loaded.
    void InitCheats();
    // Once per frame: the entered codes and the active cheats.
    void UpdateCheats();
};
