/*
 * Owns the two cameras and the list of loaded overrides, updates the cameras and answers which one
 * is drawn, which override applies at a point and which planes bound the players. Cameras are
 * looked up by id through a slot table, so their creation order need not follow the ids. Init must
 * run before overrides are added, because additions are ignored while the list pointer is null.
 */
#include "game/Camera/CameraManager.h"

#include "game/Camera/CameraDebug.h"
#include "game/Camera/CameraOverrideBase.h"
#include "game/Camera/CameraPlayer.h"
#include "game/Camera/States/CameraState.h"
#include "platform/OS.h"

void CameraManager::Init() {
    cameraEntities.Init(CAMERA_MAX_OVERRIDES);
    iCameraID[CID_Player] = iCameraID[CID_Debug] = CID_Undefined;
    iCameraCount = 0;
    cameraZoomFrameWidth = 600.0f;
    cameraZoomFrameHeight = 380.0f;
    cameraZoomFrameHeightOffset = 100.0f;
    // Created first, the debug camera takes slot 0 and updates before the player camera in slot 1,
    // so while off it copies the player view of the previous update.
    CreateCamera("DebugCam", CID_Debug);
    Camera* player = CreateCamera("PlayerCam", CID_Player);
    player->iFlags |= CF_Active | CF_FirstUpdate;
}

Camera* CameraManager::CreateCamera(const char* name, CameraID id) {
    if (iCameraCount >= CID_MAX || id < 0 || id >= CID_MAX) return nullptr;
    Camera* c = id == CID_Debug ? (Camera*)QV_NEW CameraDebug(name) : (Camera*)QV_NEW CameraPlayer(name);
    cameraList[iCameraCount] = c;
    iCameraID[id] = (CameraID)iCameraCount;
    iCameraCount++;
    return c;
}

void CameraManager::DestroyCameras() {
    for (int i = 0; i < iCameraCount; i++) {
        delete cameraList[i];
        cameraList[i] = nullptr;
    }
    iCameraID[CID_Player] = iCameraID[CID_Debug] = CID_Undefined;
    iCameraCount = 0;
}

void CameraManager::Deinit() {
    // Removes entries directly from the list, without the state switch that RemoveCameraOverride
    // makes, since the cameras are deleted next.
    if (cameraEntities.list)
        while (!cameraEntities.IsEmpty()) cameraEntities.Remove(*cameraEntities.list);
    DestroyCameras();
    cameraEntities.Deinit();
}

void CameraManager::Update(bool bPaused) {
    for (int i = 0; i < CID_MAX; i++)
        if (cameraList[i]) cameraList[i]->Update(bPaused);
}

Camera* CameraManager::GetCamera(CameraID id) {
    if (id < 0 || id >= CID_MAX || iCameraID[id] < 0) return nullptr;
    return cameraList[iCameraID[id]];
}

Camera* CameraManager::GetActiveCamera() {
    Camera* debug = GetCamera(CID_Debug);
    if (debug && (debug->iFlags & CF_Active)) return debug;
    return GetCamera(CID_Player);
}

void CameraManager::AddCameraOverride(CameraOverrideBase* ov) {
    if (!ov || !cameraEntities.list) return;
    if (cameraEntities.IsFull()) {
        OSReport("CameraManager: more than %d camera overrides loaded; one is left out\n", CAMERA_MAX_OVERRIDES);
        return;
    }
    cameraEntities.Add(ov);
}

void CameraManager::RemoveCameraOverride(CameraOverrideBase* ov) {
    if (!ov || !cameraEntities.list) return;
    cameraEntities.Remove(ov);
    for (int i = 0; i < iCameraCount; i++) {
        Camera* c = cameraList[i];
        // Only a camera whose current state holds the leaving override is moved off it; the others
        // keep their state.
        if (!c || !c->pStateCur || c->pStateCur->GetEntity() != ov) continue;
        c->pStateCur->OnExit();
        c->SetCameraState(CST_Rail, 0.0f);
    }
}

CameraOverrideBase* CameraManager::FindCameraOverrideAtPos(Camera* camera, CameraOverrideBase* current,
                                                       const QVVector3& pos) {
    CameraOverrideBase* best = nullptr;
    int bestPriority = -1;
    // The current override is kept without the frustum test, and the strict comparison below lets
    // it win ties: at priority 5 it yields to a 6 but not to another 5.
    if (current && current->IsTargetWithin(pos)) {
        best = current;
        bestPriority = current->GetPriority();
    }
    if (!cameraEntities.list) return best;
    for (CameraOverrideBase** p = cameraEntities.list; *p; p++) {
        CameraOverrideBase* ov = *p;
        if (!ov->IsTargetWithin(pos)) continue;
        const int priority = ov->GetPriority();
        // The frustum test comes last, so it runs only for an override that would win. With no
        // camera, only the current override can be returned.
        if (priority > bestPriority && camera && camera->AreAllTargetsWithinFrustum(ov)) {
            best = ov;
            bestPriority = priority;
        }
    }
    return best;
}

void CameraManager::GetPlayerFrustum(const QVFrustum** outFrustum, int* outPlanes, bool kill) {
    *outFrustum = nullptr;
    *outPlanes = 0;
    Camera* player = GetCamera(CID_Player);
    CameraState* s = player ? player->pStateCur : nullptr;
    CameraOverrideBase* ov = s ? s->GetEntity() : nullptr;
    // The outputs stay null and 0 when no override is shown or the state does not clamp, so
    // callers must check the frustum pointer. Push and kill share one frustum and differ only in
    // the plane mask.
    if (!ov || !s->UseFrustumClamping()) return;
    *outFrustum = &player->frustumShiftedNearPlane;
    *outPlanes = kill ? ov->GetKillPlanes() : ov->GetPushPlanes();
}

void CameraManager::GetPlayerClampFrustum(const QVFrustum** outFrustum, int* outPlanes) {
    GetPlayerFrustum(outFrustum, outPlanes, false);
}

void CameraManager::GetPlayerKillFrustum(const QVFrustum** outFrustum, int* outPlanes) {
    GetPlayerFrustum(outFrustum, outPlanes, true);
}

bool CameraManager::IsFeatureCamPlaying() const {
    CameraManager* self = const_cast<CameraManager*>(this);
    Camera* player = self->GetCamera(CID_Player);
    // Testing the current state for null keeps it from matching an empty feature slot.
    return player && player->pStateCur && player->pStateCur == player->pStates[CST_Feature];
}

