/*
 * Turns yaw and pitch into directions and back, steps angles and directions toward targets, and
 * builds orientation axes. Angle steps go through TZMath_GetSmallestAngle, so they take the short
 * way across the wrap at 2 pi, and their results are normalised again. The random functions all
 * draw from gViewSeed, so the number and order of draws affect later results.
 */
#include "gameplay/TZMath.h"

#include <cmath>

#include "qv/math/QVRand.h"
#include "qv/math/QVTrig.h"

float TZMath_NormaliseAngle(float a) { return NormaliseAngle(a); }

float TZMath_GetSmallestAngle(float a, float b) {
    float d = TZMath_NormaliseAngle(b) - TZMath_NormaliseAngle(a);
    // From 0.1 to 6.2 the plain difference is 6.1; taking off 2 pi leaves about -0.18, the short
    // way back through 0.
    if (d > QV_PI) return d - QV_2PI;
    if (d < -QV_PI) return d + QV_2PI;
    return d;
}

float TZMath_SmoothToAngle(float a, float b, float rate, float dt) {
    // The cap at 1 prevents overshoot. With rate * dt = 1, k is 0.5 and the two steps cover 0.5 +
    // 0.25 = 0.75 of the turn.
    float k = Min(0.5f * rate * dt, 1.0f);
    float a1 = a + k * TZMath_GetSmallestAngle(a, b);
    return TZMath_NormaliseAngle(a1 + k * TZMath_GetSmallestAngle(a1, b));
}

float TZMath_TurnToAngle(float a, float b, float rate, float dt) {
    float d = TZMath_GetSmallestAngle(a, b);
    float step = rate * dt;
    if (std::fabs(d) <= step) return TZMath_NormaliseAngle(b);
    if (d < 0.0f) return TZMath_NormaliseAngle(a - step);
    return TZMath_NormaliseAngle(a + step);
}

float TZMath_TurnToAngle(float a, float b, float step) { return TZMath_TurnToAngle(a, b, step, 1.0f); }

QVVector3 TZMath_GetDirection(float yaw) {
    float s, c;
    QVSinCos(yaw, &s, &c);
    return QVVector3(s, 0.0f, -c);
}

QVVector3 TZMath_GetDirection(float yaw, float pitch) {
    float sy, cy, sp, cp;
    QVSinCos(yaw, &sy, &cy);
    QVSinCos(pitch, &sp, &cp);
    return QVVector3(cp * sy, -sp, -cp * cy);
}

float TZMath_GetYaw(const QVVector3& v) {
    if (v.x == 0.0f && v.z == 0.0f) return 0.0f;
    return std::atan2(v.x, -v.z);
}

float TZMath_GetYaw(const Matrix* M) { return TZMath_GetYaw(-M->ZAxis3()); }

float TZMath_GetPitch(const QVVector3& v) {
    if (v.y == 0.0f) return 0.0f;
    float len = v.Magnitude();
    if (len == 0.0f) return 0.0f;
    // The clamp keeps rounding from pushing the ratio outside the domain of acos. Straight down
    // gives acos(-1) - pi/2 = +pi/2.
    return std::acos(QVMath_Clamp(-1.0f, v.y / len, 1.0f)) - QV_HALFPI;
}

bool TZMath_BuildMatrixFromFwd(Matrix* M, const QVVector3& fwd, const QVVector3* up) {
    QVVector3 u = up ? *up : QVVector3(0.0f, 1.0f, 0.0f);
    if (fwd.MagSquared() == 0.0f) return false;
    // The 0.99 limit is compared with a plain dot product, so it measures the angle only for unit
    // vectors.
    QVVector3 r = fwd.Dot(u) > 0.99f ? QVVector3::forward : u;
    QVVector3 z = QVMath_Normalize(-fwd);
    QVVector3 x = r.Cross(z);
    if (x.MagSquared() == 0.0f) return false;
    x.Normalize();
    QVVector3 y = z.Cross(x);
    M->SetXAxis(x);
    M->SetYAxis(y);
    M->SetZAxis(z);
    return true;
}

bool TZMath_BuildMatrixFromUp(Matrix* M, const QVVector3& up, const QVVector3& fwd) {
    if (up.MagSquared() == 0.0f) return false;
    QVVector3 x = up.Cross(-fwd);
    if (x.MagSquared() == 0.0f) return false;
    x.Normalize();
    QVVector3 y = QVMath_Normalize(up);
    M->SetXAxis(x);
    M->SetYAxis(y);
    M->SetZAxis(x.Cross(y));
    return true;
}

QVVector3 TZMath_Slerp(const QVVector3& a, const QVVector3& b, float maxAngle) {
    float d = Max(Min(a.Dot(b), 1.0f), -1.0f);
    // Directions this close would make theta nearly 0, and it is a divisor below.
    if (1.0f - d <= 1e-6f) return b;
    float theta = std::acos(d);
    // An angle of 1 with maxAngle 0.25 gives t = 0.25; a maxAngle beyond theta ends at b.
    float t = Min(maxAngle / theta, 1.0f);
    QVVector3 v = (a * _table_sinf(theta * (1.0f - t)) + b * _table_sinf(theta * t)) / Max(1e-6f, _table_sinf(theta));
    if (d <= -1.0f) v.Normalize();
    return v;
}

QVVector3 TZMath_Slerp2(const QVVector3& a, const QVVector3& b, float t) {
    float d = Max(Min(a.Dot(b), 1.0f), -1.0f);
    // Removes the part of b along a. What is left is perpendicular to a, so a * cos + p * sin
    // starts at a for t = 0 and reaches b at t = 1.
    QVVector3 p = b - a * d;
    p.Normalize();
    float s, c;
    QVSinCos(t * std::acos(d), &s, &c);
    return a * c + p * s;
}

float TZMath_Lerp(float a, float b, float t) { return QVMath_Lerp(a, b, t); }

QVVector3 TZMath_ClosestPointOnLineSegment(const QVVector3& A, const QVVector3& B, const QVVector3& P, bool* atEnd,
                                           float* t) {
    QVVector3 ab = B - A;
    float len2 = ab.MagSquared();
    // A zero-length segment has only the one point A.
    float u = len2 != 0.0f ? (P - A).Dot(ab) / len2 : 0.0f;
    // Written as a negation so that a NaN also ends at A.
    if (!(u > 0.0f)) {
        if (atEnd) *atEnd = true;
        if (t) *t = 0.0f;
        return A;
    }
    if (u >= 1.0f) {
        if (atEnd) *atEnd = true;
        if (t) *t = 1.0f;
        return B;
    }
    if (atEnd) *atEnd = false;
    if (t) *t = u;
    return A + ab * u;
}

QVVector3 TZRand_UnitVectorXZ() {
    float a = QVRand_Float(&gViewSeed, 0.0f, QV_2PI);
    float s, c;
    QVSinCos(a, &s, &c);
    return QVVector3(s, 0.0f, -c);
}

QVVector3 TZRand_UnitVector() {
    QVVector3 h = TZRand_UnitVectorXZ();
    // Equal bands of height on a sphere have equal area, so a uniform y gives a uniform direction.
    // For y = 0.6 the horizontal part is scaled by 0.8.
    float y = QVRand_Float(&gViewSeed, -1.0f, 1.0f);
    float s = QVFastSqrtf(1.0f - y * y);
    return QVVector3(h.x * s, y, h.z * s);
}

QVVector3 TZRand_Vector(const QVVector3& min, const QVVector3& max) {
    // One statement per draw: the order x, y, z is part of the result.
    float x = QVRand_Float(&gViewSeed, min.x, max.x);
    float y = QVRand_Float(&gViewSeed, min.y, max.y);
    float z = QVRand_Float(&gViewSeed, min.z, max.z);
    return QVVector3(x, y, z);
}
