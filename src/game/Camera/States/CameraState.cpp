/*
 * Holds the shared enter, exit and framing steps of the camera states, the zoom placement, and the
 * Free, Orbit and Manual states. A camera calls OnEnter before Update; Free and Orbit then build
 * each frame's view from input and keep it in m_cameraDataLocal, while Manual repeats data that
 * messages deliver.
 */
#include "game/Camera/States/CameraState.h"

#include <cmath>

#include "game/Camera/CameraOverrideBase.h"
#include "game/Camera/CameraTarget.h"
#include "game/Camera/CameraPlayer.h"
#include "game/GameUser/GameInput.h"
#include "qv/core/FrameGlobals.h"
#include "qv/input/QVInput.h"

namespace {
const float kPi = 3.14159265f;

// Rescales what lies beyond the dead zone so that the output starts at 0 without a jump: 0.3 gives
// 0, 0.65 gives 0.5 and 1 gives 1.
float DeadZone(float v) {
    if (std::fabs(v) <= 0.3f) return 0.0f;
    return v > 0.0f ? (v - 0.3f) / 0.7f : (v + 0.3f) / 0.7f;
}
float Clamp(float v, float lo, float hi) { return v < lo ? lo : v > hi ? hi : v; }
float Input(int control) { return QVInput_GetState(control, QVIDEV_JoyAll, nullptr, nullptr); }
}  // namespace

// The enter script runs for whatever GetEntity returns, so a state with an override must store the
// new one before calling this.
void CameraState::OnEnter(Camera* cam, CameraOverrideBase*) {
    m_pParent = cam;
    if (CameraOverrideBase* ov = GetEntity()) ov->OnEnter();
}

void CameraState::OnExit() {
    if (CameraOverrideBase* ov = GetEntity()) ov->OnExit();
}

bool CameraState::AreAllTargetsWithinFrustum(Camera* cam, CameraOverrideBase* ov) {
    // Without targets the answer is false, although FrustumCanMove accepts a camera that has
    // nothing to test.
    if (!cam || !cam->HasTargets()) return false;
    CameraData data;
    GetTargetCameraData(cam, ov, true, &data);
    return cam->FrustumCanMove(cam->CalculateFrustumFromCameraData(&data, true));
}

QVVector3 CalculateIdealCameraPosWithZoom(Camera* cam, const QVVector3& target, const QVVector3& ideal,
                                          float minZoom, float maxZoom, float fov, float* zoom) {
    QVVector3 n = ideal - target;
    n = n.MagSquared() < 1e-12f ? QVVector3::zero : Normalize(n);
    n.w = 0.0f;
    // Starts maxZoom behind the ideal position and moves forward by z. With minZoom 100 and
    // maxZoom 200, z reaches at most 300, which ends 100 in front; z of 120 ends 80 behind.
    const QVVector3 F = ideal + n * maxZoom;
    Matrix M;
    M.SetLookAt(F, target);
    if (cam && cam->pStateCur) cam->pStateCur->m_cameraDataLocal.vTargetPos = target;
    // Only the player camera fits its zoom.
    CameraPlayer* player = dynamic_cast<CameraPlayer*>(cam);
    const float z = player ? player->CalculateZoom(M, fov, minZoom + maxZoom) : 0.0f;
    if (zoom) *zoom = z;
    QVVector3 r = F - n * z;
    r.w = 0.0f;
    return r;
}

// ---- Free

void CameraStateFree::OnEnter(Camera* cam, CameraOverrideBase* ov) {
    if (cam) m_cameraDataLocal = cam->m_cameraDataVisual;
    CameraState::OnEnter(cam, ov);
}

void CameraStateFree::Update(CameraData* out) {
    GameInput input;
    input.Init(QVIDEV_Joy0);
    auto c = [&](int n) { return input.ControlGetState(n); };
    const Matrix& L = m_cameraDataLocal.matrix;
    QVVector3 P = L.Translation3();
    const QVVector3 right = L.XAxis3(), up = L.YAxis3(), fwd = L.ZAxis3();
    QVVector3 angles = L.GetRotationPYR();
    QVVector3 m = up * (c(34) - c(35)) + right * (c(39) - c(38)) + fwd * (c(36) - c(37));
    const float a = DeadZone(c(43)), b = DeadZone(c(42));
    m += fwd * b + right * a;
    // Base speed is 1500 units per second; control 32 at 1 doubles it and control 33 at 1 halves
    // it.
    m = m * ((1.0f + c(32)) / (1.0f + c(33)) * 1500.0f * gUpdateTimeDelta);
    const float s = bInvertPitch ? -1.0f : 1.0f;
    const QVVector3 r = QVVector3(s * c(40), -c(41), 0.0f) * (3.0f * gUpdateTimeDelta);
    P += m;
    angles += r;
    // Pitch stops at straight up and straight down so the view cannot tip over; yaw only wraps to
    // stay small.
    angles.x = Clamp(angles.x, -kPi / 2.0f, kPi / 2.0f);
    angles.y = std::fmod(angles.y, 2.0f * kPi);
    out->matrix = Matrix::identity;
    out->matrix.SetRotationPYR(angles);
    out->matrix.SetTranslation(P);
    // The next frame reads position and angles back from here, not from the camera.
    m_cameraDataLocal = *out;
}

// ---- Orbit

void CameraStateOrbit::OnEnter(Camera* cam, CameraOverrideBase* ov) {
    CameraState::OnEnter(cam, ov);
    if (cam) m_cameraDataLocal = cam->m_cameraDataVisual;
    fRadius = 250.0f;
    vRotation = QVVector3(0.3f, 0.0f, 0.0f);
    vTargetOffset = QVVector3(0.0f, 115.0f, 0.0f);
}

void CameraStateOrbit::Update(CameraData* out) {
    if (!m_pParent || !m_pParent->HasTargets()) return;
    CameraTrackTarget* first = *m_pParent->targetList.Begin();
    QVProp* prop = first->hTarget.IsValid() ? first->hTarget.pProp : nullptr;
    const QVVector3 T = CameraTarget::PositionOf(prop);
    out->vTargetPos = T;
    BoundingVolume V = {QVVector3::zero, QVVector3::zero};
    if (CameraTarget* e = CameraTarget::Of(prop)) V = e->GetVolume();
    // While control 2 is held, control 18 tilts the view; otherwise it changes the distance and
    // control 19 turns.
    const bool held = Input(2) != 0.0f;
    if (held) vRotation.x += Input(18) * gUpdateTimeDelta;
    vRotation.x = Clamp(vRotation.x, -0.43f, 1.0f);
    // Aims above the prop's position by three quarters of the half height, so 80 gives 60. A prop
    // that is no entity has a zero volume and is aimed at directly.
    vTargetOffset.y = 0.75f * V.v2.y;
    const QVVector3 pivot = T + vTargetOffset;
    if (!held) {
        vRotation.y -= Input(19) * 3.0f * gUpdateTimeDelta;
        fRadius += 500.0f * gUpdateTimeDelta * Input(18);
        // The limits grow with the target's radius: a radius of 60 allows 180 to 1060.
        fRadius = Clamp(fRadius, 120.0f + V.v1.w, 1000.0f + V.v1.w);
    }
    Matrix rot = Matrix::identity;
    rot.SetRotationPYR(vRotation);
    QVVector3 eye = pivot + ApplyRotMatrix(QVVector3(0.0f, 0.0f, fRadius), &rot);
    eye.w = 0.0f;
    out->matrix.SetLookAt(eye, pivot);
    m_cameraDataLocal = *out;
}

// ---- Manual

void CameraStateManual::OnEnter(Camera* cam, CameraOverrideBase* ov) {
    CameraState::OnEnter(cam, ov);
    if (!cam) return;
    cam->iFlags |= CF_Manual;
    // Holds the present view until the first MSG_CameraSetManual arrives.
    m_manualData = cam->m_cameraDataVisual;
}

void CameraStateManual::OnExit() {
    CameraState::OnExit();
    if (m_pParent) m_pParent->iFlags &= ~CF_Manual;
}

void CameraStateManual::Message(QVMessage* msg) {
    if (msg->eType == MSG_CameraSetManual) {
        MsgCameraSetManual* m = static_cast<MsgCameraSetManual*>(msg);
        // Only these four values are replaced; the rest stays as it was on entry.
        m_manualData.matrix = m->m_matrix;
        m_manualData.fFov = m->m_fFov;
        m_manualData.fNearPlane = m->m_fNearPlane;
        m_manualData.fFarPlane = m->m_fFarPlane;
    } else if (msg->eType == MSG_CameraCutsceneFade && m_pParent) {
        m_pParent->CutsceneFadeOut(static_cast<MsgCameraCutsceneFade*>(msg)->m_fFadeTime);
    }
}
