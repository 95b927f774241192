#include "game/Camera/CameraManager.h"

void TargetFrustumManager::DebugEnable(const char*, bool) { PLACEHOLDER(); }
void TargetFrustumManager::CalculateFrustums(QVModel*, const Matrix&) { PLACEHOLDER(); }
bool TargetFrustumManager::GetFrustum(const char*, TargetFrustumInfo*) {
    PLACEHOLDER();
    return false;
}
