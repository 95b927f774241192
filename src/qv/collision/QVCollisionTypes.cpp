/*
 * Builds the bounds and derived data that collision queries carry. Matrices hold the axes in rows
 * 0 to 2 and the translation in row 3, and the box extents come from absolute sums of the scaled
 * axis rows. The ray and box Init methods fill their whole record, while the swept box and the
 * ellipsoid get only their bounds here. Ellipsoid bounds must be created one by one before they
 * can be merged into a total.
 */
#include "qv/collision/QVCollisionTypes.h"

#include <cmath>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

QVVector3 Abs3(const QVVector3& v) { return QVVector3(std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)); }
QVVector3 Min3(const QVVector3& a, const QVVector3& b) {
    return QVVector3(Min(a.x, b.x), Min(a.y, b.y), Min(a.z, b.z));
}
QVVector3 Max3(const QVVector3& a, const QVVector3& b) {
    return QVVector3(Max(a.x, b.x), Max(a.y, b.y), Max(a.z, b.z));
}
QVVector3 TransformPoint(const QVVector3& p, const Matrix& m) {
    return m.row[0] * p.x + m.row[1] * p.y + m.row[2] * p.z + m.row[3];
}
// Half size of the box spanned by three scaled axes.
QVVector3 Extent(const Matrix& m, const QVVector3& h) {
    return Abs3(m.row[0] * h.x) + Abs3(m.row[1] * h.y) + Abs3(m.row[2] * h.z);
}

}  // namespace

void QVCollision_CalcAABB(const Matrix* matrix, const QVCollisionAABB& local, QVCollisionAABB* out) {
    for (int i = 0; i < 8; i++) {
        // Bits 0, 1 and 2 of i pick max over min for x, y and z, so i = 5 gives (max.x, min.y,
        // max.z). `local` is read on each pass, so `out` must not be the same box.
        QVVector3 c((i & 1) ? local.max.x : local.min.x, (i & 2) ? local.max.y : local.min.y,
                    (i & 4) ? local.max.z : local.min.z);
        QVVector3 p = TransformPoint(c, *matrix);
        if (i == 0) {
            out->min = p;
            out->max = p;
        } else {
            out->min = Min3(out->min, p);
            out->max = Max3(out->max, p);
        }
    }
}

QVCollisionAABB QVCollision_SegmentBox(const QVVector3& a, const QVVector3& b, float grow) {
    QVCollisionAABB box;
#if defined(__SSE2__)
    // Min and Max lane by lane as their scalar forms take them: (b - a) >= 0
    // keeps a for the minimum, (a - b) >= 0 keeps a for the maximum.
    const __m128 va = _mm_setr_ps(a.x, a.y, a.z, 0.0f), vb = _mm_setr_ps(b.x, b.y, b.z, 0.0f);
    const __m128 g = _mm_setr_ps(grow, grow, grow, 0.0f), zero = _mm_setzero_ps();
    const __m128 aLow = _mm_cmpge_ps(_mm_sub_ps(vb, va), zero), aHigh = _mm_cmpge_ps(_mm_sub_ps(va, vb), zero);
    const __m128 lo = _mm_or_ps(_mm_and_ps(aLow, va), _mm_andnot_ps(aLow, vb));
    const __m128 hi = _mm_or_ps(_mm_and_ps(aHigh, va), _mm_andnot_ps(aHigh, vb));
    _mm_storeu_ps(&box.min.x, _mm_sub_ps(lo, g));
    _mm_storeu_ps(&box.max.x, _mm_add_ps(hi, g));
#else
    const QVVector3 g(grow, grow, grow);
    box.min = Min3(a, b) - g;
    box.max = Max3(a, b) + g;
#endif
    return box;
}

void QVCollisionRay::Init(const QVVector3& s, const QVVector3& e, float r, unsigned int mask) {
    start = s;
    end = e;
    dir = e - s;
    radius = r;
    ignoreMask = mask;
    aabb = QVCollision_SegmentBox(s, e, r);
}

void QVCollisionBox::Init(const Matrix& m, const QVVector3& h, unsigned int mask) {
    matrix = m;
    inverse.Inverse(&m);
    unitMatrix = m;
    for (int r = 0; r < 3; r++) {
        QVVector3& axis = unitMatrix.row[r];
        float s = axis.MagSquared();
        // A zero-length axis stays zero, which avoids dividing by zero.
        if (s > 0.0f) axis *= 1.0f / std::sqrt(s);
    }
    halfExtents = h;
    const QVVector3& X = m.row[0];
    const QVVector3& Y = m.row[1];
    const QVVector3& Z = m.row[2];
    const QVVector3& T = m.row[3];
    QVVector3 e = Extent(m, h);
    aabb.min = T - e;
    aabb.max = T + e;
    QVVector3 Xs = X * h.x, Ys = Y * h.y, Zs = Z * h.z;
    // Normals keep the scale of the matrix: X = (2, 0, 0) and h.x = 3 put this face at T + (6, 0,
    // 0) with normal (2, 0, 0).
    faces[0] = {T + Xs, X};
    faces[1] = {T - Xs, -X};
    faces[2] = {T + Ys, Y};
    faces[3] = {T - Ys, -Y};
    faces[4] = {T + Zs, Z};
    faces[5] = {T - Zs, -Z};
    ignoreMask = mask;
}

void QVSweptBox::SetAABB(Matrix& m, const QVVector3& h, const QVVector3& endP, float scale) {
    QVVector3 e = Extent(m, h);
    const QVVector3& T = m.row[3];
    // The end box reuses the start's axes and changes only in size. With T.x = 0, endP.x = 10, e.x
    // = 2 and scale 0.5, x runs from -2 to 11.
    QVVector3 es = e * scale;
    aabb.min = Min3(T - e, endP - es);
    aabb.max = Max3(T + e, endP + es);
}

void QVCollisionEllipsoid::CreateAABB(Matrix* extra) {
    Matrix M = matrix;
    M.row[0] *= radii.x;
    M.row[1] *= radii.y;
    M.row[2] *= radii.z;
    if (extra) M.Multiply4x4(&M, extra);
    QVVector3 a0 = Abs3(M.row[0]), a1 = Abs3(M.row[1]), a2 = Abs3(M.row[2]);
    // Bounds the root of the summed squares from above without a square root: components 3, 4 and
    // 0 give (7 + 4) / 2 = 5.5, where the exact half size is 5.
    QVVector3 h = (a0 + a1 + a2 + Max3(Max3(a0, a1), a2)) * 0.5f;
    aabb.min = M.row[3] - h;
    aabb.max = M.row[3] + h;
}

QVCollisionAABB QVCollisionEllipsoid::GetTotalAABB(QVCollisionEllipsoid* list, int count) {
    // Read before the loop, so the list needs at least one element whatever `count` says.
    QVCollisionAABB box = list[0].aabb;
    for (int i = 0; i < count; i++) {
        box.min = Min3(box.min, list[i].aabb.min);
        box.max = Max3(box.max, list[i].aabb.max);
    }
    return box;
}
