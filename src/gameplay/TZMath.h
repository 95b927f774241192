#pragma once
// Gameplay math: yaw and pitch as characters and cameras use them, turning and
// easing toward angles, facing matrices, direction interpolation, closest
// points, frame-rate-independent smoothing and random directions.
//
// Conventions: angles are radians; yaw turns about +y and yaw a faces
// (sin a, 0, -cos a), so yaw 0 faces -z; pitch is positive looking down. A
// facing matrix has row 2 = -facing, row 1 = up and row 0 = right. Normalised
// angles lie in [0, 2 pi), signed differences in [-pi, pi].
#include "qv/math/Matrix.h"
#include "qv/math/QVVector3.h"

// a wrapped into [0, 2 pi).
float TZMath_NormaliseAngle(float a);
// The signed turn from a to b, in [-pi, pi] (a difference of exactly pi stays +pi).
float TZMath_GetSmallestAngle(float a, float b);
// Eases a toward b: two half steps of Min(0.5 * rate * dt, 1) of the remaining turn.
float TZMath_SmoothToAngle(float a, float b, float rate, float dt);
// Turns a toward b by at most rate * dt, snapping to b when within reach.
float TZMath_TurnToAngle(float a, float b, float rate, float dt);
float TZMath_TurnToAngle(float a, float b, float step);

// Facing of a yaw: (sin yaw, 0, -cos yaw).
QVVector3 TZMath_GetDirection(float yaw);
// Facing of a yaw and a pitch: (cos p sin y, -sin p, -cos p cos y).
QVVector3 TZMath_GetDirection(float yaw, float pitch);
// atan2(v.x, -v.z); 0 when v.x and v.z are both 0.
float TZMath_GetYaw(const QVVector3& v);
// Yaw of the matrix's facing (negated row 2).
float TZMath_GetYaw(const Matrix* M);
// Pitch of a direction, positive downward; 0 for v.y = 0 or a zero vector.
float TZMath_GetPitch(const QVVector3& v);

// Rows 0-2 of an orientation facing along fwd (up defaults to +y; a forward
// along up switches to +z as the reference). False, with M unchanged, for a
// zero forward or one opposite the up direction.
bool TZMath_BuildMatrixFromFwd(Matrix* M, const QVVector3& fwd, const QVVector3* up = nullptr);
// Rows 0-2 of an orientation whose up axis is up, facing as close to fwd as
// possible. False, with M unchanged, for a zero up or fwd along up.
bool TZMath_BuildMatrixFromUp(Matrix* M, const QVVector3& up, const QVVector3& fwd);

// Unit direction a turned toward unit direction b along the great circle by
// at most maxAngle.
QVVector3 TZMath_Slerp(const QVVector3& a, const QVVector3& b, float maxAngle);
// Spherical interpolation from unit a toward unit b by the fraction t.
QVVector3 TZMath_Slerp2(const QVVector3& a, const QVVector3& b, float t);
// a + t * (b - a), t not clamped.
float TZMath_Lerp(float a, float b, float t);

// Closest point to P on the segment A-B. *atEnd tells whether an end was
// taken and *t is the fraction along the segment; either pointer may be null.
// A segment of zero length gives A (atEnd true, t 0).
QVVector3 TZMath_ClosestPointOnLineSegment(const QVVector3& A, const QVVector3& B, const QVVector3& P, bool* atEnd,
                                           float* t);

// Frame-rate-independent smoothing of current toward target: two steps of the
// fraction Min(0.5 * rate * dt, 1). For float and QVVector3.
template <class T>
T TZMath_Smooth(const T& current, const T& target, float rate, float dt) {
    float k = Min(0.5f * rate * dt, 1.0f);
    T s = current + (target - current) * k;
    return s + (target - s) * k;
}

// Random directions, drawn from gViewSeed.
// A random horizontal facing.
QVVector3 TZRand_UnitVectorXZ();
// A random direction uniform on the sphere (two draws: the angle, then y).
QVVector3 TZRand_UnitVector();
// Each component drawn between min and max, x first, then y, then z.
QVVector3 TZRand_Vector(const QVVector3& min, const QVVector3& max);
