#pragma once
// PLACEHOLDER header, to be replaced: what the prop descriptors and level
// chunks need of the collision-manager module
// until those modules provide it themselves. Each function here becomes a
// call of the module's own entry point (named beside it) when it lands, and
// this file goes.
class QVCollisionManager;
class QVLevelChunk;
class QVSceneManager;
struct QVModel;

// new QVCollisionManager, told its chunk.
QVCollisionManager* SceneCol_Create(QVLevelChunk* chunk);
// QVCollisionManager::Init(names, -1, sceneManager, count).
void SceneCol_Init(QVCollisionManager* manager, const char** names, int count, QVSceneManager* sceneManager);
// QVCollisionManager::Enable(on).
void SceneCol_Enable(QVCollisionManager* manager, bool on);
// QVCollisionManager::Deinit().
void SceneCol_Deinit(QVCollisionManager* manager);
// Deletes the manager.
void SceneCol_Destroy(QVCollisionManager* manager);
// QVCollision_AddManager / QVCollision_RemoveManager.
void SceneCol_Register(QVCollisionManager* manager);
void SceneCol_Unregister(QVCollisionManager* manager);
