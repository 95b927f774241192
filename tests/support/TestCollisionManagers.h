#pragma once
// The collision module with one manager of shapes that a test adds, seen by
// the global queries: Start makes an empty one; Stop takes the manager out
// and ends the module, however the manager was filled.
#include "qv/collision/QVCollision.h"
#include "qv/collision/QVCollisionManager.h"

inline void TestCollisionManagers_Start(QVCollisionManager& manager) {
    QVCollision_Init();
    manager.Init(nullptr, -1, nullptr, 0);
    QVCollision_AddManager(&manager);
}

inline void TestCollisionManagers_Stop(QVCollisionManager& manager) {
    QVCollision_RemoveManager(&manager);
    manager.Deinit();
    QVCollision_Deinit();
}
