/*
 * Each function reports itself through PLACEHOLDER and then gives the empty answer, null for a
 * script, animation or model and false for availability, so callers must cope with having none.
 */
#include "qv/scene/SceneNeighbours.h"

#include "qv/core/Debug.h"

Animation* SceneAnim_Create(const char*, int) {
    PLACEHOLDER();
    return nullptr;
}
void SceneAnim_Destroy(Animation*) { PLACEHOLDER(); }
bool SceneAnim_IsAvailable(const char*) {
    PLACEHOLDER();
    return false;
}

QVAnimScript* SceneAnimScript_Create(const char*, int, bool) {
    PLACEHOLDER();
    return nullptr;
}
QVModel* SceneAnimScript_GetModel(QVAnimScript*) {
    PLACEHOLDER();
    return nullptr;
}
void SceneAnimScript_Destroy(QVAnimScript*) { PLACEHOLDER(); }
bool SceneAnimScript_IsAvailable(const char*) {
    PLACEHOLDER();
    return false;
}
