#pragma once
// The cameras as the rest of the game reaches them: the single owner of the
// player and debug cameras and of the list of camera overrides loaded in the
// level.
#include "game/Camera/Camera.h"
#include "game/Tools/Singleton.h"
#include "qv/core/Debug.h"

struct QVModel;

#define CAMERA_MAX_OVERRIDES 100

class CameraManager : public Singleton<CameraManager> {
public:
    QVPtrList<CameraOverrideBase> cameraEntities;
    Camera* cameraList[CID_MAX] = {nullptr, nullptr};
    CameraID iCameraID[CID_MAX] = {CID_Undefined, CID_Undefined};
    int iCameraCount = 0;
    float cameraZoomFrameWidth = 600.0f;
    float cameraZoomFrameHeight = 380.0f;
    float cameraZoomFrameHeightOffset = 100.0f;

    CameraManager() { pInstance = this; }
    void Init();
    void Deinit();
    void Update(bool bPaused);
    void Draw() {}

    Camera* CreateCamera(const char* name, CameraID id);
    void DestroyCameras();
    // The camera of that id, or null when none is set.
    Camera* GetCamera(CameraID id);
    // The debug camera while it exists and is switched on, else the player camera.
    Camera* GetActiveCamera();
    // Overrides add themselves when they finish loading.
    void AddCameraOverride(CameraOverrideBase* ov);
    void RemoveCameraOverride(CameraOverrideBase* ov);
    CameraOverrideBase* FindCameraOverrideAtPos(Camera* camera, CameraOverrideBase* current, const QVVector3& pos);
    void GetPlayerClampFrustum(const QVFrustum** outFrustum, int* outPlanes);
    void GetPlayerKillFrustum(const QVFrustum** outFrustum, int* outPlanes);
    bool IsFeatureCamPlaying() const;

private:
    void GetPlayerFrustum(const QVFrustum** outFrustum, int* outPlanes, bool kill);
};

