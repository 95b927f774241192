/*
 * Turns the time since a camera switch into an eased weight and blends stored start data towards
 * the target passed in each frame. Start must precede Update, as it resets the clock and keeps the
 * start data. Separate helpers blend two rotations and rebuild a matrix's rotation rows.
 */
#include "game/Camera/CameraData.h"

#include <cmath>

#include "game/Camera/Camera.h"
#include "qv/core/FrameGlobals.h"
#include "qv/math/QVTrig.h"

const EnumReflect CameraTransitionTypeTable[] = {
    {"CTT_Linear", CTT_Linear},
    {"CTT_FastInSlowOut", CTT_FastInSlowOut},
    {"CTT_SlowInSlowOut", CTT_SlowInSlowOut},
    {"CTT_SlowInFastOut", CTT_SlowInFastOut},
    {nullptr, 0},
};
const int CameraTransitionTypeFlags = 0;

CameraData::CameraData()
    : matrix(Matrix::identity),
      vTargetPos(QVVector3::zero),
      fRailTime(0.0f),
      fRoll(0.0f),
      fZoomOffset(0.0f),
      fNearPlane(10.0f),
      fFarPlane(100000.0f),
      fFov(1.0471976f) {}

REFLECT_RECORD_REFLECTALL(CameraTransitionData, CAMERATRANSITIONDATA_FIELDS)

void CameraTransition::Start(float totalTime, CameraTransitionType type) {
    m_type = type;
    m_fTotalTime = totalTime;
    m_fCurTime = 0.0f;
}

float CameraTransition::Update() {
    m_fCurTime = std::fmin(m_fCurTime + gUpdateTimeDelta, m_fTotalTime);
    // A zero total gives weight 1 at once instead of a division by zero.
    const float t = m_fTotalTime > 0.0f ? m_fCurTime / m_fTotalTime : 1.0f;
    const float kQuarter = 1.570796f;          // the curves' own constant, just below pi/2
    const float kHalfPi = 1.5707963705062866f;
    switch (m_type) {
        case CTT_FastInSlowOut:
            return _table_sinf(kQuarter * t);
        case CTT_SlowInSlowOut:
            // The quarter-turn shift makes the sine a cosine: t = 0.25 gives 0.5 * (1 - 0.707),
            // about 0.146.
            return 0.5f * (1.0f - _table_sinf(3.14159265f * t + kHalfPi));
        case CTT_SlowInFastOut:
            return 1.0f - _table_sinf(kQuarter * t + kHalfPi);
        default:
            return t;
    }
}

void CameraOverrideTransition::Start(const CameraData& from, CameraTransitionData* t) {
    if (!t) {
        // Equal times keep IsActive false, which makes the switch a cut.
        m_fCurTime = m_fTotalTime = 0.0f;
        return;
    }
    CameraTransition::Start(t->fTransitionTime, (CameraTransitionType)t->type);
    m_cameraDataStart = from;
}

CameraData CameraOverrideTransition::Update(const CameraData& to) {
    return Camera::Tween(m_cameraDataStart, to, CameraTransition::Update());
}

void QVMath_QuaternionNlerp(QVVector4* out, const QuatRotation& a, const QuatRotation& b, float t) {
    const float d = a.Dot(b);
    const float s = 1.0f - t;
    // A quaternion and its negative are the same rotation, so flipping a's weight takes the
    // shorter arc.
    const float sa = d > 0.0f ? s : -s;
    const float x = a.x * sa + b.x * t, y = a.y * sa + b.y * t, z = a.z * sa + b.z * t, w = a.w * sa + b.w * t;
    const float len = std::sqrt(x * x + y * y + z * z + w * w);
    const float r = len > 0.0f ? 1.0f / len : 0.0f;
    *out = QVVector4(x * r, y * r, z * r, w * r);
}

void Tools_NormalizeMatrix(Matrix* m, const QVVector3& forward, const QVVector3& up) {
    QVVector3 z = Normalize(forward);
    // The engine's cross product order: row 0 = row 2 x up, row 1 = row 0 x row 2.
    QVVector3 x = Normalize(Cross(z, up));
    // Needs no normalising, since x and z are perpendicular unit vectors. Forward must not be
    // parallel to up, or row 0 has no direction.
    QVVector3 y = Cross(x, z);
    m->SetXAxis(x);
    m->SetYAxis(y);
    m->SetZAxis(z);
}
