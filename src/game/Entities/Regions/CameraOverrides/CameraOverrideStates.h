#pragma once
// The camera states of the camera overrides: box and sphere volume (the
// camera moves in a second volume at the place matching the players'), rail
// (camera and look point along two designer paths) and feature (a scripted
// fly-through along the override's nodes).
#include "game/Camera/States/CameraState.h"
#include "game/Entities/Regions/CameraOverrides/CameraOverride.h"

// What the override states share: the override they follow, taken on entry
// and let go on exit.
template <class T>
class CameraStateOverrideOf : public CameraState {
public:
    T* m_pEntity = nullptr;

    explicit CameraStateOverrideOf(const char* name) : CameraState(name) {}
    CameraOverrideBase* GetEntity() override { return m_pEntity; }
    void OnExit() override {
        CameraState::OnExit();
        m_pEntity = nullptr;
    }
};

// The box, sphere and rail states: the camera stands each frame where the
// override's target data puts it, and entering snaps it there.
template <class T>
class CameraStateTrackingOf : public CameraStateOverrideOf<T> {
public:
    explicit CameraStateTrackingOf(const char* name) : CameraStateOverrideOf<T>(name) {}
    void Init() override { this->m_pEntity = nullptr; }
    bool UseFrustumClamping() override { return true; }
    void OnEnter(Camera* cam, CameraOverrideBase* ov) override {
        this->m_pEntity = static_cast<T*>(ov);
        this->GetTargetCameraData(cam, ov, true, &this->m_cameraDataLocal);
        CameraState::OnEnter(cam, ov);
    }
    void Update(CameraData* out) override {
        if (!this->m_pParent || !this->m_pParent->HasTargets()) return;
        this->GetTargetCameraData(this->m_pParent, this->m_pEntity, false, &this->m_cameraDataLocal);
        *out = this->m_cameraDataLocal;
    }
};

class CameraStateBoxVolume : public CameraStateTrackingOf<CameraOverrideBoxVolume> {
public:
    explicit CameraStateBoxVolume(const char* name) : CameraStateTrackingOf(name) {}
    void GetTargetCameraData(Camera* cam, CameraOverrideBase* ov, bool snap, CameraData* d) override;
    static QVVector3 GetIdealCameraPos(CameraOverrideBoxVolume* ov, const QVVector3& target);
};

class CameraStateSphereVolume : public CameraStateTrackingOf<CameraOverrideSphereVolume> {
public:
    explicit CameraStateSphereVolume(const char* name) : CameraStateTrackingOf(name) {}
    void GetTargetCameraData(Camera* cam, CameraOverrideBase* ov, bool snap, CameraData* d) override;
    static QVVector3 GetIdealCameraPos(CameraOverrideSphereVolume* ov, const QVVector3& target);
};

class CameraStateRail : public CameraStateTrackingOf<CameraOverrideRail> {
public:
    explicit CameraStateRail(const char* name) : CameraStateTrackingOf(name) {}
    void GetTargetCameraData(Camera* cam, CameraOverrideBase* ov, bool snap, CameraData* d) override;
};

class CameraStateFeature : public CameraStateOverrideOf<CameraOverrideFeature> {
public:
    explicit CameraStateFeature(const char* name) : CameraStateOverrideOf(name) {}
    void OnEnter(Camera* cam, CameraOverrideBase* ov) override;
    void Update(CameraData* out) override;
    bool IsFeatureCamAtEnd() override { return m_cameraDataLocal.fRailTime >= 1.0f; }
};

// Gives a camera the four states above in their slots, which must be empty.
// The game systems give them to the player camera once the camera manager
// has made it; a null camera gets nothing.
void CameraOverrideStates_Create(Camera* cam);
