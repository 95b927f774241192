/*
 * Decides whether spheres and boxes can be seen, and converts between a view-projection matrix and
 * its six planes. Frustum tests work on the offset from the eye, so its side planes need no
 * distance term, and the box overloads reduce their input to a centre and three half-size axes for
 * one shared test. QVFrustum keeps raw planes for rebuilding the matrix and unit ones for
 * measuring distances. The tests can accept a shape just outside a corner where planes meet.
 */
#include "qv/math/QVFrustum.h"

#include <cmath>

bool Frustum::IsVisible(const QVVector3& centre, float radius) const {
    QVVector3 d = centre - pos;
    float f = d.Dot(forwardNormal);
    // With near 1, far 100 and radius 2, f may run from -1 to 102.
    if (f < nearDist - radius || f > farDist + radius) return false;
    return d.Dot(leftNormal) > -radius && d.Dot(rightNormal) > -radius && d.Dot(bottomNormal) > -radius &&
           d.Dot(topNormal) > -radius;
}

bool Frustum::IsBoxVisible(const QVVector3& centre, const QVVector3 axes[3]) const {
    // Projected half-size of the box on a normal n: the sum of |n . axis| over
    // its three half-size axes (world-space vectors, rows of the scaled matrix).
    auto radius = [&](const QVVector3& n) {
        // The absolute values pick the corner reaching farthest along n. Half sizes 1, 2, 3 on the
        // world axes and n = (0.6, 0, 0.8) give 0.6 + 0 + 2.4 = 3.
        return std::fabs(n.Dot(axes[0])) + std::fabs(n.Dot(axes[1])) + std::fabs(n.Dot(axes[2]));
    };
    QVVector3 d = centre - pos;
    float f = d.Dot(forwardNormal);
    float R = radius(forwardNormal);
    if (f < nearDist - R || f > farDist + R) return false;
    const QVVector3* sides[4] = {&leftNormal, &rightNormal, &bottomNormal, &topNormal};
    for (const QVVector3* n : sides)
        if (d.Dot(*n) < -radius(*n)) return false;
    return true;
}

bool Frustum::IsVisible(const BoundingVolume* volume) const {
    QVVector3 h = volume->v2 * 0.5f;
    QVVector3 axes[3] = {QVVector3(h.x, 0.0f, 0.0f), QVVector3(0.0f, h.y, 0.0f), QVVector3(0.0f, 0.0f, h.z)};
    return IsBoxVisible(volume->v1 + h, axes);
}

bool Frustum::IsVisible(const Matrix* M, const BoundingVolume* volume) const {
    QVVector3 h = volume->v2 * 0.5f;
    QVVector3 centre = ApplyMatrix(volume->v1 + h, M);
    Matrix A;
    // Row i of M times half-size i is that half axis in world space, so the box is tested turned
    // as it is, not through a larger aligned box.
    A.Scale3x3(M, h);
    QVVector3 axes[3] = {QVVector3(A.m[0][0], A.m[0][1], A.m[0][2]), QVVector3(A.m[1][0], A.m[1][1], A.m[1][2]),
                         QVVector3(A.m[2][0], A.m[2][1], A.m[2][2])};
    return IsBoxVisible(centre, axes);
}

int QVFrustum_IsSphereVisible(const QVFrustum& frustum, const QVVector4& sphere, const Matrix& M) {
    QVVector3 c(sphere.x, sphere.y, sphere.z);
    // Only the centre is transformed; the radius is used as given, so a scale in M does not change
    // it.
    if (&M != &Matrix::identity) c = QVMath_ApplyMatrix(c, M);
    for (const QVVector4& p : frustum.planes_n)
        if (p.x * c.x + p.y * c.y + p.z * c.z + p.w < -sphere.w) return 0;
    return 1;
}

void QVFrustum::SetPlane(int i, const QVVector4& p) {
    planes[i] = p;
    float sq = p.x * p.x + p.y * p.y + p.z * p.z;
    // The limit on the squared length means a normal of 1e-6. The raw plane stays unscaled because
    // QVFrustum_ToMatrix adds and subtracts planes, which works only at their original scale.
    planes_n[i] = sq > 1e-12f ? p * QVFastRsqrt(sq) : p;
}

namespace {

QVVector4 Column(const Matrix& m, int k) { return QVVector4(m.m[0][k], m.m[1][k], m.m[2][k], m.m[3][k]); }

void SetColumn(Matrix* m, int k, const QVVector4& v) {
    m->m[0][k] = v.x;
    m->m[1][k] = v.y;
    m->m[2][k] = v.z;
    m->m[3][k] = v.w;
}

}  // namespace

void QVFrustum_FromMatrix(const Matrix& m, QVFrustum* out) {
    QVVector4 c0 = Column(m, 0), c1 = Column(m, 1), c2 = Column(m, 2), c3 = Column(m, 3);
    // Column k dotted with (p, 1) gives clip coordinate k. Inside means -w <= x <= w, so x + w >=
    // 0 yields column 3 plus column 0.
    out->SetPlane(QVFRUSTUM_LEFT, c3 + c0);
    out->SetPlane(QVFRUSTUM_RIGHT, c3 - c0);
    out->SetPlane(QVFRUSTUM_BOTTOM, c3 + c1);
    out->SetPlane(QVFRUSTUM_TOP, c3 - c1);
    // Clip depth starts at 0, not -w, so column 2 alone is the near plane.
    out->SetPlane(QVFRUSTUM_NEAR, c2);
    out->SetPlane(QVFRUSTUM_FAR, c3 - c2);
}

void QVFrustum_ToMatrix(const QVFrustum& f, Matrix* out) {
    QVVector4 c2 = f.planes[QVFRUSTUM_NEAR];
    // The far plane is c3 - c2, so adding the near plane c2 restores c3, which the other two
    // columns need.
    QVVector4 c3 = c2 + f.planes[QVFRUSTUM_FAR];
    SetColumn(out, 2, c2);
    SetColumn(out, 3, c3);
    SetColumn(out, 1, c3 - f.planes[QVFRUSTUM_TOP]);
    SetColumn(out, 0, c3 - f.planes[QVFRUSTUM_RIGHT]);
}
