#pragma once
// The game's collision table for one test. A table's teardown clears the one
// global instance; this one then gives back the instance that was in place
// before it, so that what runs after it in the same process still finds that
// one (a game systems' table, or an outer test's).
#include "game/QVPhysics/CollisionManager.h"

struct KeepCollisionManager {
    CollisionManager* previous = CollisionManager::pInstance;
    ~KeepCollisionManager() { CollisionManager::pInstance = previous; }
};

// The kept instance is taken before the table sets itself and given back
// after the table has cleared it (bases are built in order, torn down in reverse).
class TestCollisionManager : private KeepCollisionManager, public CollisionManager {};
