#pragma once
// The side of a camera-override entity that the cameras hold. The override
// entities rank above the cameras and derive from this: the camera manager
// keeps the loaded ones, the player camera picks one by region and priority,
// and the camera state that shows one holds it and runs its scripts.
#include "game/Camera/Camera.h"

class CameraOverrideBase {
public:
    // The kind of camera state that shows this override.
    virtual CameraStateType GetState() = 0;
    // True while the override is enabled and the point lies in its region.
    virtual bool IsTargetWithin(const QVVector3& p) = 0;
    // The region choice's priority: the higher wins.
    virtual int GetPriority() = 0;
    // How far the clamp frustum's near plane lies beyond the camera's.
    virtual float GetNearPlaneOffset() = 0;
    // The planes of the clamp frustum (CameraOverrideSweepFrustumFlag bits)
    // that push the players back, and those that kill them.
    virtual int GetPushPlanes() = 0;
    virtual int GetKillPlanes() = 0;
    // The transition entry of this override towards `to` (null for none and
    // for a null `to`).
    virtual CameraTransitionData* TransitionDataTo(CameraOverrideBase* to) = 0;
    // The override's enter and exit scripts.
    virtual void OnEnter() = 0;
    virtual void OnExit() = 0;

protected:
    ~CameraOverrideBase() = default;
};
