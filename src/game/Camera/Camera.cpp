/*
 * Runs a camera's state machine, its target lists and the matrices derived from its pose.
 * Overrides choose a state by type, and the states live in pStates, to which pStateCur and
 * pStatePrev point. Targets are pooled entries whose positions are refreshed by message whenever
 * an average is asked for. SetProjectionMatrix publishes the final pose to the view, the frusta
 * and the global camera values.
 */
#include "game/Camera/Camera.h"

#include <cmath>

#include "game/Camera/CameraManager.h"
#include "game/Camera/CameraOverrideBase.h"
#include "game/Camera/CameraTarget.h"
#include "game/Camera/States/CameraState.h"
#include "qv/render/QVView.h"

Matrix gGlobalCameraMatrix = Matrix::identity;
Matrix gCameraViewProjectionMatrixForShadows = Matrix::identity;
float gGlobalCameraFOV = 1.0471976f;

namespace {
// The fixed pose every camera starts from.
const Matrix kStartPose(0.0357859768f, 0.0f, -0.9993594885f, 0.0f, 0.4048098922f, 0.9142859578f, 0.0144958021f, 0.0f,
                        0.9137003422f, -0.4050693512f, 0.0327186175f, 0.0f, -150.545f, 180.0f, 69.95f, 1.0f);

// The matrix is the camera's pose in the world, so it is inverted to get the view. Vectors are
// rows here, with the translation in the last row, so view comes before projection.
Matrix ViewProjection(const Matrix& camera, float fov, float aspect, float nearPlane, float farPlane) {
    Matrix view, proj, vp;
    view.Inverse(&camera);
    proj.SetProjection(fov, aspect, nearPlane, farPlane);
    vp.Multiply4x4(&view, &proj);
    return vp;
}
}  // namespace

QVVector3 Camera_TargetPos(const MsgGetCameraTargetInfo& info, const QVVector3& previous) {
    QVVector3 p = info.m_vPos;
    // A jump does not lift the camera: with a previous y of 100 and a jump up to 160, y stays 100
    // while x and z follow.
    if (info.m_bIsJumping) p.y = previous.y;
    return p;
}

Camera::Camera(const char* name) : pName(name), m_vUp(QVVector3::up), m_vLastAveragePos(QVVector3::zero) {
    m_cameraDataVisual.matrix = kStartPose;
    // An empty slot marks a state this camera lacks, and SetCameraStateInternal refuses it.
    for (int i = 0; i < CST_Max; i++) pStates[i] = nullptr;
    frustumTargetList.InitPool(CAMERA_MAX_TARGETS);
    targetList.InitPool(CAMERA_MAX_TARGETS);
    m_cutsceneFadeTransition.pTransitionCameraName = "Cutscene";
    m_cutsceneFadeTransition.type = CTT_Linear;
    m_cutsceneFadeTransition.fTransitionTime = 0.0f;
}

// The camera owns the states in pStates. The current and previous pointers only refer to them and
// must not be deleted as well.
Camera::~Camera() {
    for (int i = 0; i < CST_Max; i++) {
        delete pStates[i];
        pStates[i] = nullptr;
    }
    frustumTargetList.DeinitPool();
    targetList.DeinitPool();
}

void Camera::SetProjection(float nearPlane, float farPlane, float fov) {
    m_cameraDataVisual.fNearPlane = nearPlane;
    m_cameraDataVisual.fFarPlane = farPlane;
    m_cameraDataVisual.fFov = fov;
}

QVFrustum Camera::CalculateFrustumFromCameraData(const CameraData* d, bool shift) {
    Matrix m = d->matrix;
    if (shift) {
        // Only the local copy moves, against its own z axis: with that axis at (0, 0, 1) and an
        // offset of 50, z goes from 10 to -40.
        QVVector3 p = m.Translation3() - m.ZAxis3() * d->fZoomOffset;
        m.SetTranslation(p);
    }
    QVFrustum f;
    QVFrustum_FromMatrix(ViewProjection(m, d->fFov, QVView_GetAspectRatio(), d->fNearPlane, d->fFarPlane), &f);
    return f;
}

CameraState* Camera::StateOf(CameraOverrideBase* ov) {
    const CameraStateType type = ov ? ov->GetState() : CST_None;
    // CST_None and CST_Max are both outside the valid range, so a null override yields no state.
    return type > CST_None && type < CST_Max ? pStates[type] : nullptr;
}

void Camera::SetCameraStateInternal(CameraOverrideBase* ov, CameraStateType type, CameraTransitionData*) {
    if (type <= CST_None || type >= CST_Max || !pStates[type]) return;
    pStatePrev = pStateCur;
    pStateCur = pStates[type];
    // Both pointers are already switched when the callbacks run, and the old state leaves before
    // the new one enters. Choosing the current state again makes it exit and enter once more.
    if (pStatePrev) pStatePrev->OnExit();
    pStateCur->OnEnter(this, ov);
}

void Camera::SetAndSuspendLastCameraStateEntity(CameraOverrideBase* ov, CameraTransitionData*) {
    CameraState* s = StateOf(ov);
    if (!s) return;
    // The outgoing state gets no OnExit: it is only suspended, so RestoreLastCameraStateEntity can
    // resume it without an OnEnter.
    pStatePrev = pStateCur;
    pStateCur = s;
    pStateCur->OnEnter(this, ov);
}

CameraTransitionData* Camera::RestoreLastCameraStateEntity() {
    if (!pStatePrev) return nullptr;
    // This must come before the switch, because the lookup starts from the override of the state
    // that is still current.
    CameraTransitionData* t = GetTransitionData(pStatePrev->GetEntity());
    pStateCur = pStatePrev;
    return t;
}

void Camera::TargetAdd(HandleTarget* target) {
    if (!target) return;
    // Removing first keeps an entity in the list once, so adding it again only renews its entry.
    TargetRemove(target->HandleEntity());
    CameraTrackTarget* t = targetList.Take();
    if (!t) return;
    t->hTarget = target;
    // The starting position gives a target that is already jumping a height to hold.
    t->vPos = CameraTarget::PositionOf(target->HandleProp());
}

void Camera::TargetRemove(GameEntity* entity) {
    for (CameraTrackTarget** p = targetList.Begin(); p && *p; p++) {
        if ((*p)->hTarget.pEntity == entity) {
            (*p)->hTarget = nullptr;
            // The walk stops right after this, as destroying the entry changes the list p points
            // into.
            targetList.Destroy(p);
            return;
        }
    }
}

void Camera::TargetRemoveAll() {
    // The boss flag goes with the targets, or the next ones would be averaged by the boss rules.
    iFlags &= ~CF_BossTarget;
    for (CameraTrackTarget** p = targetList.Begin(); p && *p; p++) (*p)->hTarget = nullptr;
    targetList.DestroyAll();
}

// Unlike TargetAdd, this does not look for an earlier entry, so one owner can hold several, and
// each FrustumTargetRemove takes out one.
void Camera::FrustumTargetAdd(HandleTarget* owner, const QVVector3& pos) {
    CameraPlayerMoveTarget* t = frustumTargetList.Take();
    if (!t) return;
    t->hOwner = owner;
    t->hTargetActor = nullptr;
    t->vTargetPos = pos;
}

void Camera::FrustumTargetRemove(GameEntity* owner) {
    for (CameraPlayerMoveTarget** p = frustumTargetList.Begin(); p && *p; p++) {
        if ((*p)->hOwner.pEntity == owner) {
            (*p)->hOwner = nullptr;
            frustumTargetList.Destroy(p);
            return;
        }
    }
}

// On false the info was never filled in and must not be read.
bool Camera::AskTarget(const GameEntityHandle& h, MsgGetCameraTargetInfo* info) {
    if (!h.IsValid()) return false;
    h.Message(info);
    return true;
}

// Players are averaged into one point P, then each other target pulls the result away from P by a
// weight that falls with distance. Without an answering, counted player the last average is
// returned, so the camera holds its place.
QVVector3 Camera::TargetGetAveragePos(QVPtrListDL<CameraTrackTarget>& list) {
    if (!list.Begin() || !*list.Begin()) return m_vLastAveragePos;
    const bool boss = (iFlags & CF_BossTarget) != 0;
    QVVector3 playerSum = QVVector3::zero;
    int players = 0;
    QVVector3 others[CAMERA_MAX_TARGETS];
    int otherCount = 0;
    for (CameraTrackTarget** p = list.Begin(); *p; p++) {
        CameraTrackTarget* t = *p;
        MsgGetCameraTargetInfo info;
        if (!AskTarget(t->hTarget, &info)) continue;
        // The dead drop out of the average, except in a boss fight.
        if (info.m_bIsDead && !boss) continue;
        const QVVector3 pos = Camera_TargetPos(info, t->vPos);
        // Storing the position back is what freezes y through a whole jump, as the next call reads
        // it as the previous one.
        t->vPos = pos;
        if (info.m_bIsPlayerBrain) {
            playerSum += pos;
            players++;
        } else if (otherCount < CAMERA_MAX_TARGETS) {
            others[otherCount++] = pos;
        }
    }
    if (players == 0) return m_vLastAveragePos;
    const QVVector3 P = players > 1 ? playerSum * (1.0f / (float)players) : playerSum;
    QVVector3 result = P;
    if (otherCount > 0) {
        QVVector3 sum = P;
        for (int i = 0; i < otherCount; i++) {
            // Boss targets count in full at any distance.
            if (boss) {
                sum += others[i];
                continue;
            }
            const float lo = m_fMinAITargetRange, hi = m_fMaxAITargetRange;
            float d = (others[i] - P).Magnitude();
            d = d < lo ? lo : d > hi ? hi : d;
            // With a range of 200 to 1000, a target 600 away gets (600 - 1000) / (200 - 1000) =
            // 0.5. If P is at x = 0 and it stands at x = 600, it adds 300, and the result is 300 /
            // 2 = 150. Beyond 1000 it adds P itself. Equal limits give 1 and avoid a division by
            // zero.
            const float w = lo != hi ? (d - hi) / (lo - hi) : 1.0f;
            sum += P + (others[i] - P) * w;
        }
        result = sum * (1.0f / (float)(otherCount + 1));
    }
    result.w = 0.0f;
    m_vLastAveragePos = result;
    return result;
}

void Camera::CutsceneFadeOut(float time) {
    m_cutsceneFadeTransition.fTransitionTime = time;
    iFlags &= ~CF_Locked;
}

void Camera::SetProjectionMatrix(Matrix* m, float fov, float nearPlane, float farPlane) {
    Matrix camera = m ? *m : m_cameraDataVisual.matrix;
    // Without a matrix the camera's own pose and lens are used and the other arguments are
    // ignored.
    if (!m) {
        fov = m_cameraDataVisual.fFov;
        nearPlane = m_cameraDataVisual.fNearPlane;
        farPlane = m_cameraDataVisual.fFarPlane;
    }
    const Matrix vp = ViewProjection(camera, fov, CAMERA_ASPECT_RATIO, nearPlane, farPlane);
    gCameraViewProjectionMatrixForShadows = vp;
    QVFrustum_FromMatrix(vp, &frustum);
    QVView_SetCameraMatrix(camera);
    gGlobalCameraMatrix = camera;
    // The near plane is shifted only for the camera's own pose; with a matrix passed in, both
    // frusta come out the same.
    const float offset = m ? 0.0f : GetNearPlaneShiftedOffset();
    gGlobalCameraFOV = fov;
    QVFrustum_FromMatrix(ViewProjection(camera, fov, CAMERA_ASPECT_RATIO, nearPlane + offset, farPlane),
                         &frustumShiftedNearPlane);
    QVView_SetProjection(fov, nearPlane, farPlane);
    QVView_SetAspectRatio(CAMERA_ASPECT_RATIO);
}

void Camera::SetCameraState(CameraStateType type, float) {
    // These three types take effect at once and lock the camera. Any other type only unlocks it
    // and leaves the current state running.
    if (type == CST_Free || type == CST_Orbit || type == CST_Manual) {
        iFlags |= CF_Locked;
        SetCameraStateInternal(nullptr, type, nullptr);
        return;
    }
    iFlags &= ~CF_Locked;
}

void Camera::SetCameraStateEntity(CameraOverrideBase* ov, CameraTransitionData* t) {
    if (!ov) return;
    SetCameraStateInternal(ov, ov->GetState(), t);
}

CameraTransitionData* Camera::GetTransitionData(CameraOverrideBase* to) {
    if (!pStateCur || !to) return nullptr;
    CameraOverrideBase* cur = pStateCur->GetEntity();
    return cur ? cur->TransitionDataTo(to) : nullptr;
}

CameraOverrideBase* Camera::GetCurrentOverride() const { return pStateCur ? pStateCur->GetEntity() : nullptr; }

CameraStateType Camera::GetCurrentStateType() const {
    // The type is found by comparing pointers, so it is the state's slot in pStates.
    for (int i = 0; i < CST_Max; i++)
        if (pStateCur && pStates[i] == pStateCur) return (CameraStateType)i;
    return CST_None;
}

CameraData Camera::Tween(const CameraData& from, const CameraData& to, float t) {
    // Near and far planes and whatever else is not blended below come from the target at once.
    CameraData r = to;
    // The end pose is returned exactly, free of rounding from the blend.
    if (t == 1.0f) return r;
    const QVVector3 pos = from.matrix.Translation3() + (to.matrix.Translation3() - from.matrix.Translation3()) * t;
    QVVector4 q;
    QVMath_QuaternionNlerp(&q, from.matrix.GetRotationQ(), to.matrix.GetRotationQ(), t);
    r.matrix = Matrix::identity;
    r.matrix.SetRotationQ(q);
    r.matrix.SetTranslation(pos);
    // At t = 0.5 a field of view going from 1.0 to 0.6 is 0.8. The code does not clamp t, so
    // callers keep it within 0 to 1.
    r.fFov = from.fFov + (to.fFov - from.fFov) * t;
    return r;
}
