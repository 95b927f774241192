#pragma once
// Camera states: each computes where its camera should be. A camera owns one
// object per state kind; the current one writes its camera data every frame.
// This file holds the base and the three states that take no override: the
// Free fly camera, the Orbit camera round the first target, and the Manual
// camera of cutscenes.
#include "game/Camera/Camera.h"

class CameraState : public QVHeapObject {
public:
    const char* m_pName;
    Camera* m_pParent = nullptr;
    CameraData m_cameraDataLocal;

    explicit CameraState(const char* name) : m_pName(name) {}
    virtual ~CameraState() {}
    virtual CameraOverrideBase* GetEntity() { return nullptr; }
    virtual void OnEnter(Camera* cam, CameraOverrideBase* ov);
    virtual void OnExit();
    virtual bool UseFrustumClamping() { return false; }
    virtual void GetTargetCameraData(Camera* cam, CameraOverrideBase* ov, bool snap, CameraData* d) {}
    virtual bool AreAllTargetsWithinFrustum(Camera* cam, CameraOverrideBase* ov);
    virtual CameraData GetLocalCameraData() { return m_cameraDataLocal; }
    virtual void Init() {}
    virtual void Deinit() {}
    virtual void Update(CameraData* out) {}
    virtual void DebugDraw() {}
    virtual bool IsFeatureCamAtEnd() { return false; }
    virtual void Message(QVMessage* msg) {}
};

// The zoom-fit placement of the volume and rail states: from maxZoom behind
// the ideal position to minZoom in front of it, as far forward as every
// player's frame allows. The zoom output receives how far it moved forward.
QVVector3 CalculateIdealCameraPosWithZoom(Camera* cam, const QVVector3& target, const QVVector3& ideal,
                                          float minZoom, float maxZoom, float fov, float* zoom);

class CameraStateFree : public CameraState {
public:
    bool bInvertPitch = true;

    explicit CameraStateFree(const char* name) : CameraState(name) {}
    void OnEnter(Camera* cam, CameraOverrideBase* ov) override;
    void OnExit() override {}
    void Update(CameraData* out) override;
};

class CameraStateOrbit : public CameraState {
public:
    float fRadius = 500.0f;
    QVVector3 vRotation = QVVector3(-0.17f, 0.0f, 0.0f);  // pitch, yaw, roll
    QVVector3 vTargetOffset = QVVector3(0.0f, 115.0f, 0.0f);

    explicit CameraStateOrbit(const char* name) : CameraState(name) {}
    void OnEnter(Camera* cam, CameraOverrideBase* ov) override;
    void Update(CameraData* out) override;
};

class CameraStateManual : public CameraState {
public:
    CameraData m_manualData;

    explicit CameraStateManual(const char* name) : CameraState(name) {}
    void OnEnter(Camera* cam, CameraOverrideBase* ov) override;
    void OnExit() override;
    bool UseFrustumClamping() override { return true; }
    void Update(CameraData* out) override { *out = m_manualData; }
    void Message(QVMessage* msg) override;
};
