// Sets of ellipsoids against a collision model: one grid walk for all of
// them, then per ellipsoid the push that moves it clear of the triangle it
// penetrates most.
#include <cmath>

#include "qv/collision/QVCollisionModel.h"

namespace {

// Candidates kept from one cell, as the walk gives them.
constexpr int kCellCandidates = 256;

QVVector3 RowTimes3x3(const QVVector3& v, const Matrix& m) { return ApplyRotMatrix(v, &m); }

}  // namespace

// Collects one cell's triangles, tests every ellipsoid against them, then empties the list for the
// next cell. Results are not cleared here, so bCollide must be false on entry or an old push
// competes with the new ones.
void QVCollisionModel::EllipsoidsTest(QVCollisionEllipsoid* ellipsoids, int count, QVCollisionAABB box,
                                      QVCollisionResult* results) {
    if (!pGridData || count <= 0) return;
    const u8* candidates[kCellCandidates];
    int found = 0;
    GatherCells(
        box, 0, kCellCandidates,
        [&](u32, const u8* tri) {
            candidates[found++] = tri;
            return true;
        },
        [&](int x, int y, int z) {
            for (int i = 0; i < count; i++) {
                u8 qmin[3], qmax[3];
                QuantiseInCell(ellipsoids[i].aabb, x, y, z, qmin, qmax);
                for (int c = 0; c < found; c++) {
                    const u8* tri = candidates[c];
                    // Stopping here relies on the cell's triangles coming in order of falling top.
                    if (tri[CGR_TRI_BOX_MAX + 1] < qmin[1]) break;
                    if (!ColGridTri_Overlaps(tri, qmin, qmax)) continue;
                    QVVector3 v[3];
                    Corners(tri, v);
                    // Meeting the same triangle again in another cell does no harm: an equal push
                    // does not replace the stored one.
                    EllipsoidIntersectTri(ellipsoids[i], v, &results[i]);
                }
            }
            found = 0;
        });
}

bool QVCollisionModel::EllipsoidIntersectTri(QVCollisionEllipsoid& ellipsoid, QVVector3* V,
                                             QVCollisionResult* result) {
    const Matrix& B = ellipsoid.toLocal;
    const QVVector3& r = ellipsoid.radii;
    const QVVector3 n = (V[1] - V[0]).Cross(V[0] - V[2]);
    const QVVector3 w = RowTimes3x3(n, B);
    const QVVector3 k = w * r;
    // In the local frame the ellipsoid is a unit sphere and m is the plane's normal there, with
    // the plane at m.Dot(x) = d. Radii of 2 and a plane 1 away along a unit normal give m of
    // length 2, so q lies 0.5 from the centre.
    const QVVector3 m = k * r;
    const float d = n.Dot(V[0] - ellipsoid.matrix.row[3]);
    const float mm = m.MagSquared();
    // A triangle without a plane (or an ellipsoid without extent) is left out.
    if (mm == 0.0f) return false;
    if (d * d > mm) return false;

    QVVector3 P[3];
    for (int i = 0; i < 3; i++) P[i] = QVMath_ApplyMatrix(V[i], B);
    const QVVector3 q = m * (d / mm);

    QVVector3 x = q;
    bool edge = false;
    for (int e = 0; e < 3 && !edge; e++) {
        const QVVector3& a = P[e];
        const QVVector3 ab = P[(e + 1) % 3] - a;
        if ((q - a).Dot(ab.Cross(k)) >= 0.0f) continue;
        const float ll = ab.MagSquared();
        const float s = ll == 0.0f ? 0.0f : QVMath_Clamp(0.0f, (q - a).Dot(ab) / ll, 1.0f);
        x = a + ab * s;
        edge = true;
    }
    const float xx = x.MagSquared();
    if (xx > 1.0f) return false;

    QVVector3 D(x.x / (r.x * r.x), x.y / (r.y * r.y), x.z / (r.z * r.z));
    if (d < 0.0f || edge) D = -D;
    const float xD = x.Dot(D), DD = D.MagSquared();
    // The larger root that puts x - D * kappa on the unit sphere. For unit radii, x = (0.5,0,0)
    // and d above 0, kappa is 3 and the push 1.5, carrying the centre through to the front.
    const float kappa = (2.0f * xD + std::sqrt(Max(4.0f * xD * xD - 4.0f * DD * (xx - 1.0f), 0.0f))) /
                        (2.0f * DD + 1e-10f);
    QVVector3 push = (D * r) * kappa;
    if (edge) {
        const float pk = push.Dot(k);
        // An edge push must not drive the ellipsoid behind the face, so its part against the
        // normal is removed.
        if (pk < 0.0f) push = push - k * (pk / k.MagSquared());
    }
    const float L = push.MagSquared();
    if (L == 0.0f) return false;
    // The longest push wins; time holds its squared length, and equal pushes keep the first.
    if (result->bCollide && L <= result->time) return false;
    result->pos = x;
    result->normal = push;
    result->time = L;
    result->bCollide = true;
    return true;
}
