#include "qv/scene/SceneNeighbours.h"

#include "qv/core/Debug.h"

QVCollisionManager* SceneCol_Create(QVLevelChunk*) {
    PLACEHOLDER();
    return nullptr;
}
void SceneCol_Init(QVCollisionManager*, const char**, int, QVSceneManager*) { PLACEHOLDER(); }
void SceneCol_Enable(QVCollisionManager*, bool) { PLACEHOLDER(); }
void SceneCol_Deinit(QVCollisionManager*) { PLACEHOLDER(); }
void SceneCol_Destroy(QVCollisionManager*) { PLACEHOLDER(); }
void SceneCol_Register(QVCollisionManager*) { PLACEHOLDER(); }
void SceneCol_Unregister(QVCollisionManager*) { PLACEHOLDER(); }
