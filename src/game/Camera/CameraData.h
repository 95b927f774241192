#pragma once
// The value every camera state produces and every camera blends, the timed
// eased transitions between two of them, and the per-override transition
// record of the level data.
#include "game/Reflection/ReflectRecord.h"
#include "qv/math/Matrix.h"
#include "qv/math/QVQuaternion.h"
#include "qv/math/QVVector3.h"

class CameraData {
public:
    Matrix matrix;          // camera-to-world: rows right, up, view, position
    QVVector3 vTargetPos;   // the point looked at or tracked
    float fRailTime;        // position along a rail or fly-through, 0..1
    float fRoll;            // radians, applied after shake
    float fZoomOffset;      // how far the zoom fit moved the camera forward
    float fNearPlane;
    float fFarPlane;
    float fFov;             // vertical, radians

    CameraData();
    void Set(const CameraData& d) { *this = d; }
};

enum CameraTransitionType {
    CTT_Linear = 0,
    CTT_FastInSlowOut = 1,
    CTT_SlowInSlowOut = 2,
    CTT_SlowInFastOut = 3,
    CTT_Max = 4,
};
extern const EnumReflect CameraTransitionTypeTable[];
extern const int CameraTransitionTypeFlags;

// One entry of an override's transition list: how to blend into the override
// named by pTransitionCameraName.
#define CAMERATRANSITIONDATA_FIELDS(X)                      \
    X(STRREF, pTransitionCameraName, _, _, _)               \
    X(ENUM, type, CTT_Linear, CameraTransitionType, _)      \
    X(FLOAT, fTransitionTime, 0.5f, _, _, 0.5f)
REFLECT_RECORD_CLASS(CameraTransitionData, CAMERATRANSITIONDATA_FIELDS)

class CameraTransition : public QVHeapObject {
public:
    float m_fCurTime = 0.0f;
    float m_fTotalTime = 0.0f;
    CameraTransitionType m_type = CTT_Linear;

    void Start(float totalTime, CameraTransitionType type);
    // A transition with total time 0 is never active.
    bool IsActive() const { return m_fCurTime < m_fTotalTime; }
    // Advances by the frame time and returns the eased weight 0..1.
    float Update();
};

// The blend from the camera data at a switch towards the new state's data.
class CameraOverrideTransition : public CameraTransition {
public:
    CameraData m_cameraDataStart;

    // Null data: inactive (a cut).
    void Start(const CameraData& from, CameraTransitionData* t);
    using CameraTransition::Start;
    CameraData Update(const CameraData& to);
};

// Normalised linear blend of two rotations on the shorter arc.
void QVMath_QuaternionNlerp(QVVector4* out, const QuatRotation& a, const QuatRotation& b, float t);
// Rebuilds the rotation rows of m from a view direction and an up vector;
// the position row is left alone.
void Tools_NormalizeMatrix(Matrix* m, const QVVector3& forward, const QVVector3& up);
