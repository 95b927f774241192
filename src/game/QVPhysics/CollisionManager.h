#pragma once
// The pool of collision data that entities take theirs from.
#include "game/Tools/Singleton.h"
#include "qv/core/Debug.h"

class CollisionData;

class CollisionManager : public Singleton<CollisionManager> {
public:
    CollisionManager() { pInstance = this; }
    void Init() { PLACEHOLDER(); }
    void Deinit() { PLACEHOLDER(); }
    void Update() { PLACEHOLDER(); }
    void Draw() { PLACEHOLDER(); }

    // A free collision data slot (up to 400); null when none is left.
    CollisionData* Add();
};
