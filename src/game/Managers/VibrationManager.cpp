/*
 * Every entry point only runs PLACEHOLDER, and Get yields null, so callers must test the pointer
 * before use.
 */
#include "game/Managers/VibrationManager.h"

#include "qv/core/Debug.h"

VibrationManager* VibrationManager::Get() {
    PLACEHOLDER();
    return nullptr;
}
void VibrationManager::VibrationPlay(int, int, float, float) { PLACEHOLDER(); }
void VibrationManager::VibrationPlay3D(int, int, const QVVector3&, const QVVector3&, float, float, float) {
    PLACEHOLDER();
}
