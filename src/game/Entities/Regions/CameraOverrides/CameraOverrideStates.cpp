/*
 * Works out where the camera stands and looks while an override is in charge. The box, sphere and
 * rail states take the average position of the camera's targets, raised by the record's height
 * offset, derive an ideal place from it, and either jump there on a snap or ease towards it by a
 * share of the frame time. The CameraData passed in carries position, zoom offset and rail time
 * between calls, so easing starts from what it already holds. The feature state instead flies a
 * node path on its own clock, kept in m_cameraDataLocal.fRailTime.
 */
#include "game/Entities/Regions/CameraOverrides/CameraOverrideStates.h"

#include "game/GameUser/PlayerManager.h"
#include "qv/core/Debug.h"
#include "qv/core/QVString.h"
#include "qv/core/FrameGlobals.h"

namespace {
const float kDegToRad = 0.0174532924f;

QVVector3 Dir(const QVVector3& v) {
    QVVector3 n = v.MagSquared() < 1e-12f ? QVVector3::zero : Normalize(v);
    n.w = 0.0f;
    return n;
}
// Drops w, which can hold something other than a coordinate, such as a sphere's radius, and would
// otherwise travel through the sums.
QVVector3 Point(const QVVector3& v) {
    QVVector3 p = v;
    p.w = 0.0f;
    return p;
}
// Caps an easing share at 1, so that a long frame lands on the goal instead of going past it.
float Min1(float v) { return v < 1.0f ? v : 1.0f; }
// The position a target asks the camera to look at (MSG_GetCameraTargetPos).
QVVector3 TargetCameraPos(const GameEntityHandle& h) {
    // The entity answers by writing into the message; if it leaves the value alone, the result is
    // the zero it started with.
    MsgVector m(MSG_GetCameraTargetPos, QVVector3::zero);
    h.Message(&m);
    return Point(m.vValue);
}
}  // namespace

void CameraOverrideStates_Create(Camera* cam) {
    if (!cam) return;
    CameraState** states = cam->pStates;
    // Meant to run once per camera: a second run would overwrite the four pointers and lose the
    // first states.
    QV_ASSERT(!states[CST_Rail] && !states[CST_SphereVolume] && !states[CST_BoxVolume] && !states[CST_Feature],
              "camera %s already has its override states", cam->pName);
    states[CST_Rail] = QV_NEW CameraStateRail("Rail");
    states[CST_SphereVolume] = QV_NEW CameraStateSphereVolume("SphereVolume");
    states[CST_BoxVolume] = QV_NEW CameraStateBoxVolume("BoxVolume");
    states[CST_Feature] = QV_NEW CameraStateFeature("Feature");
    for (int i = CST_Rail; i <= CST_BoxVolume; i++) states[i]->Init();
    states[CST_Feature]->m_cameraDataLocal.fRailTime = 0.0f;
}

// ---- box volume

QVVector3 CameraStateBoxVolume::GetIdealCameraPos(CameraOverrideBoxVolume* ov, const QVVector3& target) {
    CameraOverrideBoxVolumeReflect* r = ov->Box();
    if (!r->region.iBoxDataCount) return target;
    const BoxData& region = r->region.pBoxData[0];
    const BoxData& cam = r->camera;
    const QVVector3 L = QVMath_ApplyMatrix(target, region.mWorldToLocal);
    auto corner = [](const BoxData& b) { return b.volume.v1 - b.volume.v2; };
    auto size = [](const BoxData& b) { return b.volume.v2 * 2.0f; };
    const QVVector3 rs = size(region), cs = size(cam);
    const QVVector3 rel = L - corner(region);
    // Place of the target in the region box as a fraction per axis: 50 units from the corner of a
    // 200 wide box gives 0.25, which is 100 units into a camera box 400 wide. A flat axis counts
    // as the middle. Nothing is clamped, so a target outside gives a point outside.
    const QVVector3 t(rs.x != 0.0f ? rel.x / rs.x : 0.5f, rs.y != 0.0f ? rel.y / rs.y : 0.5f,
                      rs.z != 0.0f ? rel.z / rs.z : 0.5f);
    const QVVector3 C = corner(cam) + cs * t;
    return Point(QVMath_ApplyMatrix(Point(C), cam.mLocalToWorld));
}

void CameraStateBoxVolume::GetTargetCameraData(Camera* cam, CameraOverrideBase* ov, bool snap, CameraData* d) {
    if (!cam || !cam->HasTargets() || !ov) return;
    CameraOverrideBoxVolume* box = static_cast<CameraOverrideBoxVolume*>(ov);
    CameraOverrideBoxVolumeReflect* r = box->Box();
    QVVector3 T = cam->TargetGetAveragePos();
    T.y += r->fTargetHeightOffset;
    if (snap) {
        d->vTargetPos = T;
        const QVVector3 I = GetIdealCameraPos(box, T);
        const QVVector3 n = Dir(I - T);
        // Stands fMaxZoom beyond the ideal point on the line away from the target: 300 from the
        // target with 500 of zoom makes 800.
        d->matrix.SetLookAt(I + n * r->fMaxZoom, T);
        d->fFov = r->fFieldOfView * kDegToRad;
        d->fZoomOffset = 0.0f;
        return;
    }
    const QVVector3 I = GetIdealCameraPos(box, T);
    const QVVector3 P =
        CalculateIdealCameraPosWithZoom(cam, T, I, r->fMinZoom, r->fMaxZoom, d->fFov, &d->fZoomOffset);
    const float k = 2.0f * gUpdateTimeDelta;
    const QVVector3 C = Point(d->matrix.Translation3()), G = Point(d->matrix.ZAxis3());
    const QVVector3 N = C + (P - C) * k;
    const QVVector3 F = G + (Dir(T - N) - G) * k;
    d->vTargetPos = T;
    d->matrix.SetTranslation(N);
    Tools_NormalizeMatrix(&d->matrix, F, QVVector3::up);
}

// ---- sphere volume

QVVector3 CameraStateSphereVolume::GetIdealCameraPos(CameraOverrideSphereVolume* ov, const QVVector3& target) {
    CameraOverrideSphereVolumeReflect* r = ov->Sphere();
    if (!r->region.iSphereDataCount) return target;
    const QVVector3& region = r->region.pSphereData[0].vSphere;
    const QVVector3& cam = r->camera.vSphere;
    QVVector3 d = Point(target) - Point(region);
    float l = d.Magnitude();
    QVVector3 n = d.MagSquared() < 1e-6f ? QVVector3::zero : d * (1.0f / l);
    if (d.MagSquared() < 1e-6f) l = 0.0f;
    // Distance from the region's centre as a share of its radius: 100 out of 400 gives 0.25, so a
    // camera sphere of radius 1000 puts the camera 250 from its own centre, in the same direction.
    // At the centre, or with a zero radius, the camera sphere's centre is the answer.
    const float ratio = region.w != 0.0f ? l / region.w : 0.0f;
    return Point(Point(cam) + n * (ratio * cam.w));
}

void CameraStateSphereVolume::GetTargetCameraData(Camera* cam, CameraOverrideBase* ov, bool snap, CameraData* d) {
    if (!cam || !cam->HasTargets() || !ov) return;
    CameraOverrideSphereVolume* sphere = static_cast<CameraOverrideSphereVolume*>(ov);
    CameraOverrideSphereVolumeReflect* r = sphere->Sphere();
    QVVector3 T = cam->TargetGetAveragePos();
    T.y += r->fTargetHeightOffset;
    if (snap) {
        d->vTargetPos = T;
        d->fFov = r->fFieldOfView * kDegToRad;
        const QVVector3 I = GetIdealCameraPos(sphere, T);
        d->matrix.SetLookAt(I + Dir(I - T) * r->fMaxZoom, T);
        d->fZoomOffset = 0.0f;
        return;
    }
    const QVVector3 I = GetIdealCameraPos(sphere, T);
    const QVVector3 P =
        CalculateIdealCameraPosWithZoom(cam, T, I, r->fMinZoom, r->fMaxZoom, d->fFov, &d->fZoomOffset);
    const float k = 5.0f * gUpdateTimeDelta;
    const QVVector3 C = Point(d->matrix.Translation3());
    const QVVector3 N = C + (P - C) * k;
    // Here the look point is eased and the matrix aims straight at it, while the box state eases
    // the facing itself.
    d->vTargetPos = Point(d->vTargetPos + (T - d->vTargetPos) * k);
    d->matrix.SetLookAt(N, d->vTargetPos);
}

// ---- rail

void CameraStateRail::GetTargetCameraData(Camera* cam, CameraOverrideBase* ov, bool snap, CameraData* d) {
    if (!cam || !cam->HasTargets() || !ov) return;
    CameraOverrideRail* rail = static_cast<CameraOverrideRail*>(ov);
    CameraRailSplines& s = rail->splines;
    if (!s.pCamera) return;  // refused at load
    CameraOverrideRailReflect* r = rail->Rail();
    QVVector3 T = cam->TargetGetAveragePos();
    T.y += r->fTargetHeightOffset;
    // bUseCameraRail decides which spline is searched for the point nearest the targets; the
    // resulting time is then used on all four splines, which keeps them in step.
    float t = (r->bUseCameraRail ? s.pCamera : s.pTarget)->GetClosestTime(T);
    t = s.GetMinTime(t);
    if (!snap) {
        // From 0.2 towards 0.6 with a frame of 0.025 the share is 0.1, giving 0.24. Gaps under
        // 0.001 are closed at once.
        if (std::fabs(t - d->fRailTime) >= 0.001f) t = d->fRailTime + (t - d->fRailTime) * Min1(4.0f * gUpdateTimeDelta);
    }
    d->fRailTime = t;
    const QVVector3 C = Point(s.pCamera->GetPoint(t)), R = Point(s.pTarget->GetPoint(t));
    const QVVector3 data = s.pData->GetPoint(t), zoom = s.pZoom->GetPoint(t);
    const float wo = data.x, wt = data.y, fov = data.z;
    // A weight wt of 0 looks at the rail's own target point, 1 at the raised average of the
    // camera's targets.
    const QVVector3 L = Point(R + (T - R) * wt);
    // wo blends two placements: 0 stands on the camera rail itself, 1 keeps the rail's offset from
    // its target but measured from L. Along one axis with C 10, R 0 and L 4 these are 10 and 14,
    // and 0.5 gives 12.
    QVVector3 P = Point(L + (C - R) * wo + (C - L) * (1.0f - wo));
    QVVector3 Q, F;
    if (snap) {
        P = Point(P + Dir(P - L) * zoom.y);
        d->fZoomOffset = 0.0f;
        Q = P;
        F = Dir(L - Q);
    } else {
        P = CalculateIdealCameraPosWithZoom(cam, L, P, zoom.x, zoom.y, fov, &d->fZoomOffset);
        const float k = Min1(5.0f * gUpdateTimeDelta);
        const QVVector3 cur = Point(d->matrix.Translation3()), fwd = Point(d->matrix.ZAxis3());
        Q = Point(cur + (P - cur) * k);
        F = fwd + (Dir(L - Q) - fwd) * k;
    }
    d->fRoll = zoom.z;
    // Taken from the spline without conversion, so the spline has to hold radians already, as the
    // other states store here.
    d->fFov = fov;
    d->matrix.SetTranslation(Q);
    d->vTargetPos = L;
    Tools_NormalizeMatrix(&d->matrix, F, cam->m_vUp);
}

// ---- feature

void CameraStateFeature::OnEnter(Camera* cam, CameraOverrideBase* ov) {
    m_pEntity = static_cast<CameraOverrideFeature*>(ov);
    m_cameraDataLocal.fRailTime = 0.0f;
    CameraOverrideFeatureReflect* r = m_pEntity ? m_pEntity->Feature() : nullptr;
    if (!r || r->iNodeCount < 1 || !m_pEntity->pPositionSpline) {
        m_cameraDataLocal.fRailTime = 1.0f;  // nothing to fly through: ends at once
    } else {
        if (m_pEntity->hTargetEntity.IsValid()) {
            const QVVector3 target = TargetCameraPos(m_pEntity->hTargetEntity);
            m_cameraDataLocal.matrix.SetLookAt(Point(m_pEntity->pPositionSpline->GetMeasure(0.0f, TZSpline_PositionMixer)),
                                               target);
            m_cameraDataLocal.vTargetPos = target;
        } else {
            m_cameraDataLocal.matrix = r->pNode[0].mWorldMatrix;
        }
        m_cameraDataLocal.fFov = r->pNode[0].fFieldOfView * kDegToRad;
    }
    CameraState::OnEnter(cam, ov);
    if (PlayerManager* pm = PlayerManager::Get()) pm->LockPlayerControls();
}

void CameraStateFeature::Update(CameraData* out) {
    CameraData& l = m_cameraDataLocal;
    CameraOverrideFeatureReflect* r = m_pEntity ? m_pEntity->Feature() : nullptr;
    float& t = l.fRailTime;
    // Once t is 1 this block is skipped, so the completion script runs at most once per entry and
    // the last pose is held.
    if (r && m_pEntity->pPositionSpline && t >= 0.0f && t < 1.0f) {
        t += gUpdateTimeDelta * m_pEntity->fTimeMod;
        if (t >= 1.0f) {
            t = 1.0f;
            m_pEntity->RunCompletionScript();
        }
        const int N = r->iNodeCount;
        if (N > 1) {
            const float step = m_pEntity->fTimeStep;
            int i = (int)(t / step);
            // At t = 1 the division gives the last node, which has no successor, so the index
            // steps back and u becomes 1. With 5 nodes, a step of 0.25 and t of 0.6, i is 2 and u
            // is 0.4.
            if (i > N - 2) i = N - 2;
            float u = (t - (float)i * step) / step;
            u = u < 0.0f ? 0.0f : u > 1.0f ? 1.0f : u;
            const CameraOverrideFeatureNode& A = r->pNode[i];
            const CameraOverrideFeatureNode& B = r->pNode[i + 1];
            const QVVector3 pos = Point(m_pEntity->pPositionSpline->GetMeasure(t, TZSpline_PositionMixer));
            if (m_pEntity->hTargetEntity.IsValid()) {
                const QVVector3 target = TargetCameraPos(m_pEntity->hTargetEntity);
                l.matrix.SetLookAt(pos, target);
                l.vTargetPos = target;
            } else {
                QVVector4 q;
                QVMath_QuaternionNlerp(&q, A.mWorldMatrix.GetRotationQ(), B.mWorldMatrix.GetRotationQ(), u);
                l.matrix = Matrix::identity;
                l.matrix.SetRotationQ(q);
                l.matrix.SetTranslation(pos);
                l.vTargetPos = pos;
            }
            // Blended in degrees and then converted: from 60 to 40 at u 0.4 gives 52.
            l.fFov = (A.fFieldOfView + (B.fFieldOfView - A.fFieldOfView) * u) * kDegToRad;
        }
    }
    *out = l;
}
