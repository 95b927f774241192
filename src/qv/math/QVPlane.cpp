/*
 * Intersects a plane with a line, and three planes with each other, reporting degenerate cases as
 * zero vectors.
 */
#include "qv/math/QVPlane.h"

QVVector3 QVPlane::IntersectRayPlane(const QVVector3& origin, const QVVector3& dir, float* t) const {
    QVVector3 n = GetNormal();
    float e = dir.Dot(n);
    // A t of 0 does not prove the line parallel: an origin already on the plane gives it too.
    if (e == 0.0f) {
        *t = 0.0f;
        return QVVector3(0.0f, 0.0f, 0.0f, 0.0f);
    }
    *t = (n * w - origin).Dot(n) / e;
    return origin + dir * *t;
}

QVVector3 Intersect3Planes(const QVPlane& p1, const QVPlane& p2, const QVPlane& p3) {
    QVVector3 a = p1.GetNormal(), b = p2.GetNormal(), c = p3.GetNormal();
    QVVector3 bc = b.Cross(c);
    float e = a.Dot(bc);
    if (e == 0.0f) return QVVector3(0.0f, 0.0f, 0.0f, 0.0f);
    // Dotting this sum with a leaves p1.w, since the other two cross products are perpendicular to
    // a; likewise for b and c.
    return (bc * p1.w + c.Cross(a) * p2.w + a.Cross(b) * p3.w) / e;
}
