#pragma once
// The pool of collision data that entities take theirs from. It starts and
// stops the physics module and drives it once per in-game frame.
#include "game/Tools/Singleton.h"
#include "qv/core/Debug.h"

class CollisionData;

class CollisionManager : public Singleton<CollisionManager> {
public:
    CollisionManager() { pInstance = this; }
    // Starts the physics module.
    void Init();
    // Stops the physics module.
    void Deinit();
    // The frame: the physics collision pass, then the world step.
    void Update();
    void Draw() { PLACEHOLDER(); }

    // A free collision data slot (up to 400); null when none is left.
    CollisionData* Add();
};
