#pragma once
// PLACEHOLDER header, to be replaced: what the prop descriptors and level
// chunks need of the animation and anim-script modules
// until those modules provide it themselves. Each function here becomes a
// call of the module's own entry point (named beside it) when it lands, and
// this file goes.
class Animation;
class QVAnimScript;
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
