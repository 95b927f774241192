#pragma once
// PLACEHOLDER header, to be replaced: what the prop descriptors and level
// chunks need of the animation, anim-script and collision-manager modules
// until those modules provide it themselves. Each function here becomes a
// call of the module's own entry point (named beside it) when it lands, and
// this file goes.
class Animation;
class QVAnimScript;
class QVCollisionManager;
class QVLevelChunk;
class QVSceneManager;
struct QVModel;

// Animation::Create(name, cacheMode): creates or shares an animation; null when it cannot.
Animation* SceneAnim_Create(const char* name, int cacheMode);
// Animation::Destroy().
void SceneAnim_Destroy(Animation* animation);
// QVAnimation_IsAvailable(name): an animation template of that name is loaded and usable.
bool SceneAnim_IsAvailable(const char* name);

// QVAnimScript::Create(name, cacheMode, true): a script with a model of its own.
QVAnimScript* SceneAnimScript_Create(const char* name, int cacheMode, bool ownModel);
// The script's model.
QVModel* SceneAnimScript_GetModel(QVAnimScript* script);
// QVAnimScript::Destroy(): the script with its model and animation.
void SceneAnimScript_Destroy(QVAnimScript* script);
// QVAnimScript_IsAvailable(name).
bool SceneAnimScript_IsAvailable(const char* name);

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
