#pragma once
// The player camera: chooses the camera override around the players, keeps
// the players inside the resulting frustum by refusing or softening moves
// that would push them out, blends between overrides, plays feature
// fly-throughs and returns afterwards, and applies shake and roll last.
#include "game/Camera/Camera.h"

class CameraEffects;

class CameraPlayer : public Camera {
public:
    CameraData m_cameraDataTarget;
    Matrix m_preShakeMatrix;
    CameraOverrideTransition* m_pCameraOverrideTransition = nullptr;
    CameraEffects* m_pEffect = nullptr;
    float m_fTweenTime = 0.0f;

    explicit CameraPlayer(const char* name);
    ~CameraPlayer() override;

    void Update(bool paused) override;
    void Message(QVMessage* msg) override;
    void SetProjection(float nearPlane, float farPlane, float fov) override;
    const CameraData& GetCameraMatrixTarget() const override { return m_cameraDataTarget; }
    bool FrustumCanMove(const QVFrustum& f) override;
    bool AreAllTargetsWithinFrustum(CameraOverrideBase* ov) override;
    void SetCameraStateInternal(CameraOverrideBase* ov, CameraStateType type, CameraTransitionData* t) override;
    void SetAndSuspendLastCameraStateEntity(CameraOverrideBase* ov, CameraTransitionData* t) override;
    CameraTransitionData* RestoreLastCameraStateEntity() override;
    float GetNearPlaneShiftedOffset() override;
    bool IsStateTransitioning() const override;

    bool IsFeatureCamActive() const;
    float CalculateZoom(const Matrix& m, float fov, float zoom);
    CameraData UpdateCamera(const CameraData& from, bool snap);
    void UpdateCameraEntities();
    void MessageHandler_CameraRoll(MsgCameraRoll* msg);

private:
    bool Passes(const CameraData& d) { return FrustumCanMove(CalculateFrustumFromCameraData(&d, true)); }
};
