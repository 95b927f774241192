#include "game/Camera/CameraManager.h"

#include "qv/core/Debug.h"

void Camera::Message(QVMessage*) { PLACEHOLDER(); }
void Camera::TargetRemoveAll() { PLACEHOLDER(); }
void Camera::TargetAdd(GameEntity*) { PLACEHOLDER(); }
CameraTransitionData* Camera::GetTransitionData(CameraOverride*) {
    PLACEHOLDER();
    return nullptr;
}
void Camera::SetAndSuspendLastCameraStateEntity(CameraOverride*, CameraTransitionData*) { PLACEHOLDER(); }
CameraManager* CameraManager::Get() {
    PLACEHOLDER();
    return nullptr;
}
Camera* CameraManager::GetCamera(CameraID) {
    PLACEHOLDER();
    return nullptr;
}
void Camera::SetProjectionMatrix(Matrix*, float, float, float) { PLACEHOLDER(); }
Camera* CameraManager::GetActiveCamera() {
    PLACEHOLDER();
    return nullptr;
}
QVFrustum* CameraManager::GetPlayerClampFrustum(unsigned int* mask) {
    PLACEHOLDER();
    if (mask) *mask = 0;
    return nullptr;
}
bool CameraManager::IsFeatureCamPlaying() {
    PLACEHOLDER();
    return false;
}
void TargetFrustumManager::DebugEnable(const char*, bool) { PLACEHOLDER(); }
