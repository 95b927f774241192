#pragma once
// The manager of spoken phrases, held by the game systems.
#include "qv/core/Debug.h"

class PhrasePlayer {
public:
    void Init() { PLACEHOLDER(); }
    void Deinit() { PLACEHOLDER(); }
    void Update() { PLACEHOLDER(); }
    void Draw() { PLACEHOLDER(); }
};
