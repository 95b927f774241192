#pragma once
// The camera states of the camera overrides: box and sphere volume (the
// camera moves in a second volume at the place matching the players'), rail
// (camera and look point along two designer paths) and feature (a scripted
// fly-through along the override's nodes).
#include "game/Camera/States/CameraState.h"
#include "game/Entities/Regions/CameraOverrides/CameraOverride.h"

class CameraStateBoxVolume : public CameraState {
public:
    CameraOverrideBoxVolume* m_pEntity = nullptr;

    explicit CameraStateBoxVolume(const char* name) : CameraState(name) {}
    CameraOverrideBase* GetEntity() override { return m_pEntity; }
    void Init() override { m_pEntity = nullptr; }
    void OnEnter(Camera* cam, CameraOverrideBase* ov) override;
    void OnExit() override;
    bool UseFrustumClamping() override { return true; }
    void Update(CameraData* out) override;
    void GetTargetCameraData(Camera* cam, CameraOverrideBase* ov, bool snap, CameraData* d) override;
    static QVVector3 GetIdealCameraPos(CameraOverrideBoxVolume* ov, const QVVector3& target);
};

class CameraStateSphereVolume : public CameraState {
public:
    CameraOverrideSphereVolume* m_pEntity = nullptr;

    explicit CameraStateSphereVolume(const char* name) : CameraState(name) {}
    CameraOverrideBase* GetEntity() override { return m_pEntity; }
    void Init() override { m_pEntity = nullptr; }
    void OnEnter(Camera* cam, CameraOverrideBase* ov) override;
    void OnExit() override;
    bool UseFrustumClamping() override { return true; }
    void Update(CameraData* out) override;
    void GetTargetCameraData(Camera* cam, CameraOverrideBase* ov, bool snap, CameraData* d) override;
    static QVVector3 GetIdealCameraPos(CameraOverrideSphereVolume* ov, const QVVector3& target);
};

class CameraStateRail : public CameraState {
public:
    CameraOverrideRail* m_pEntity = nullptr;

    explicit CameraStateRail(const char* name) : CameraState(name) {}
    CameraOverrideBase* GetEntity() override { return m_pEntity; }
    void Init() override { m_pEntity = nullptr; }
    void OnEnter(Camera* cam, CameraOverrideBase* ov) override;
    void OnExit() override;
    bool UseFrustumClamping() override { return true; }
    void Update(CameraData* out) override;
    void GetTargetCameraData(Camera* cam, CameraOverrideBase* ov, bool snap, CameraData* d) override;
};

class CameraStateFeature : public CameraState {
public:
    CameraOverrideFeature* m_pEntity = nullptr;

    explicit CameraStateFeature(const char* name) : CameraState(name) {}
    CameraOverrideBase* GetEntity() override { return m_pEntity; }
    void OnEnter(Camera* cam, CameraOverrideBase* ov) override;
    void OnExit() override;
    void Update(CameraData* out) override;
    bool IsFeatureCamAtEnd() override { return m_cameraDataLocal.fRailTime >= 1.0f; }
};

// Gives a camera the four states above in their slots, which must be empty.
// The game systems give them to the player camera once the camera manager
// has made it; a null camera gets nothing.
void CameraOverrideStates_Create(Camera* cam);
