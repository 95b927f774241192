// Oriented box against a collision model: contacts by the axis of least
// penetration, and the overlap test that reports one result per triangle.
#include <cmath>

#include "qv/collision/QVCollisionModel.h"

namespace {


// The two box axes other than a.
const int kOtherAxes[3][2] = {{1, 2}, {2, 0}, {0, 1}};

// Box axis i crossed with a box-space vector.
QVVector3 AxisCross(int i, const QVVector3& a) {
    if (i == 0) return QVVector3(0.0f, -a.z, a.y);
    if (i == 1) return QVVector3(a.z, 0.0f, -a.x);
    return QVVector3(-a.y, a.x, 0.0f);
}

// The separating axis with the least penetration so far. boxAxis and edge tell its kind: (i, -1)
// is a box face, (-1, 0) the triangle's face, (i, j) box axis i against triangle edge j. Axes are
// not normalised, so depth is scaled by the square root of lengthSq. sign is true when the
// triangle lies on the axis's positive side, seen from the box centre.
struct BestAxis {
    QVVector3 axis;
    float lengthSq = 1.0f;
    float depth = 1.0e10f;
    bool sign = false;
    int boxAxis = -1;
    int edge = -1;
};

}  // namespace

// Tests 13 axes and returns 0 at the first gap. Otherwise the shallowest axis decides how points
// are built: closest points for an edge pair, polygon clipping for a face. The edge case writes
// contacts[0] without looking at maxContacts, so the caller must offer room for at least one.
int QVCollisionModel::BoxTriContact(const Matrix& M, const Matrix& unitM, const QVVector3& h, QVVector3* V,
                                    QVContact* contacts, int maxContacts) {
    const QVVector3& T = M.row[3];
    const QVVector3* r = M.row;
    QVVector3 L[3];
    for (int k = 0; k < 3; k++) {
        QVVector3 d = V[k] - T;
        L[k].Set(d.Dot(r[0]), d.Dot(r[1]), d.Dot(r[2]));
    }
    BestAxis best;

    // Box axes, on the triangle's box-space bounding box.
    for (int i = 0; i < 3; i++) {
        float lo = Min(Min(QVCollision_Axis(L[0], i), QVCollision_Axis(L[1], i)), QVCollision_Axis(L[2], i));
        float hi = Max(Max(QVCollision_Axis(L[0], i), QVCollision_Axis(L[1], i)), QVCollision_Axis(L[2], i));
        float C = (lo + hi) * 0.5f, H = (hi - lo) * 0.5f;
        // Overlap of two intervals: with half extent 1 and a triangle spanning 0.5 to 2.5, C is
        // 1.5, H is 1 and the depth 0.5. Exactly touching gives 0 and still counts.
        float depth = QVCollision_Axis(h, i) + H - std::fabs(C);
        if (depth < 0.0f) return 0;
        if (depth < best.depth) {
            best.depth = depth;
            best.boxAxis = i;
            best.edge = -1;
            best.sign = C >= 0.0f;
            best.lengthSq = 1.0f;
        }
    }
    // Box faces are favoured: another axis must be more than 10% shallower. For a box depth of 1
    // the bar is 0.81, so a true depth of 0.95 (0.9025) loses and 0.85 (0.7225) wins.
    float value = (0.9f * best.depth) * (0.9f * best.depth);
    auto consider = [&](float d, const QVVector3& a, int boxAxis, int edge, bool sign) {
        float aa = a.MagSquared();
        // Compares squared depths without a root or division. A zero-length axis, from parallel
        // edges or a flat triangle, gives 0 < 0 and is never chosen, so the divisions by its
        // length further down stay valid.
        if (d * d < value * aa) {
            value = d * d / aa;
            best.axis = a;
            best.lengthSq = aa;
            best.depth = d;
            best.boxAxis = boxAxis;
            best.edge = edge;
            best.sign = sign;
        }
    };

    // Triangle normal (world space; e2 x e0 is the back normal).
    QVVector3 e[3] = {V[1] - V[0], V[2] - V[1], V[0] - V[2]};
    QVVector3 N = e[2].Cross(e[0]);
    {
        float rad = h.x * std::fabs(r[0].Dot(N)) + h.y * std::fabs(r[1].Dot(N)) + h.z * std::fabs(r[2].Dot(N));
        float off = (V[0] - T).Dot(N);
        float d = rad - std::fabs(off);
        if (d < 0.0f) return 0;
        consider(d, N, -1, 0, off >= 0.0f);
    }

    // Box axes crossed with the triangle's edges (box space).
    QVVector3 a[3] = {L[0] - L[1], L[1] - L[2], L[2] - L[0]};
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) {
            QVVector3 u = AxisCross(i, a[j]);
            float rad = h.x * std::fabs(u.x) + h.y * std::fabs(u.y) + h.z * std::fabs(u.z);
            float p = L[(j + 2) % 3].Dot(u);
            float q = a[(j + 2) % 3].Dot(u);
            float d = rad + std::fabs(q) - std::fabs(p);
            if (d < 0.0f) return 0;
            consider(d, u, i, j, p >= 0.0f);
        }

    // Every contact carries this face normal, whichever axis won; the axis only settles positions
    // and depths.
    const QVVector3 nh = Normalise(e[0].Cross(e[2]));

    if (best.boxAxis >= 0 && best.edge >= 0) {
        // Box edge against triangle edge: one contact between the closest points.
        const QVVector3& u = best.axis;
        float len = std::sqrt(best.lengthSq);
        QVVector3 m = (r[0] * u.x + r[1] * u.y + r[2] * u.z) / len;
        // Turned to point from the triangle towards the box, so that the loop below walks from the
        // centre to the corner nearest the triangle.
        if (best.sign) m = -m;
        float depth = best.depth / len;
        QVVector3 P = T;
        for (int k = 0; k < 3; k++) {
            if (m.Dot(r[k]) > 0.0f)
                P -= r[k] * QVCollision_Axis(h, k);
            else
                P += r[k] * QVCollision_Axis(h, k);
        }
        // P may be either end of the box edge, because the solution below treats both edges as
        // endless lines.
        const QVVector3& ri = r[best.boxAxis];
        const QVVector3& Vj = V[best.edge];
        const QVVector3& ej = e[best.edge];
        float ee = ej.MagSquared();
        QVVector3 eh = ee < 1.0e-12f ? QVVector3(0.0f, 0.0f, 0.0f) : ej / std::sqrt(ee);
        QVVector3 w = Vj - P;
        float b = ri.Dot(eh);
        float s = 0.0f, t = 0.0f;
        // Solves for the points where the joining line is perpendicular to both edges. Nearly
        // parallel edges would divide by almost zero, so s and t stay 0 and the contact falls
        // midway between P and Vj.
        if (1.0f - b * b > 1.0e-4f) {
            float rw = ri.Dot(w), ew = eh.Dot(w);
            s = (rw - b * ew) / (1.0f - b * b);
            t = (b * rw - ew) / (1.0f - b * b);
        }
        contacts[0].pos = ((P + ri * s) + (Vj + eh * t)) * 0.5f;
        contacts[0].depth = depth;
        contacts[0].normal = nh;
        return 1;
    }

    // Clipping a polygon of n corners by one plane gives at most 3n / 2 of
    // them (n + 1 while it stays convex; rounding can bend it): 3 or 4
    // corners through four or three planes stay within 13.
    QVVector3 bufA[16], bufB[16];
    int count = 0;
    bool triangleFace = best.boxAxis < 0;
    const float s = best.sign ? 1.0f : -1.0f;
    if (!triangleFace) {
        // Box face: the triangle clipped to the box's side slabs.
        const int ax = best.boxAxis, bx = kOtherAxes[ax][0], cx = kOtherAxes[ax][1];
        bufA[0] = V[0];
        bufA[1] = V[1];
        bufA[2] = V[2];
        count = 3;
        const float tb = T.Dot(r[bx]), tc = T.Dot(r[cx]);
        // The four clips alternate buffers and must stay even in number, since the loop below
        // reads bufA.
        QV2_ClipToPlane(bufA, bufB, count, r[bx], tb + QVCollision_Axis(h, bx));
        QV2_ClipToPlane(bufB, bufA, count, r[cx], tc + QVCollision_Axis(h, cx));
        QV2_ClipToPlane(bufA, bufB, count, -r[bx], -tb + QVCollision_Axis(h, bx));
        QV2_ClipToPlane(bufB, bufA, count, -r[cx], -tc + QVCollision_Axis(h, cx));
        const QVVector3& ua = unitM.row[ax];
        int kept = 0;
        for (int i = 0; i < count; i++) {
            QVVector3 p = bufA[i];
            // The spare w holds the depth below the chosen box face: with half extent 1 and s = 1,
            // a point 0.75 along the axis gets 0.25 and stays, while one at 1.25 gets -0.25 and is
            // dropped.
            p.w = QVCollision_Axis(h, ax) - s * (p - T).Dot(ua);
            if (p.w >= 0.0f) bufB[kept++] = p;
        }
        count = kept;
    } else {
        // Triangle face: the box face turned towards the triangle, clipped to
        // the triangle's edges.
        float nl = std::sqrt(N.MagSquared());
        // Points from the triangle's plane towards the box centre.
        QVVector3 nu = N * (-s / nl);
        int ax = 0;
        float l[3] = {r[0].Dot(nu), r[1].Dot(nu), r[2].Dot(nu)};
        // Picks the box axis closest to parallel with nu; its face is the one to clip.
        if (std::fabs(l[1]) > std::fabs(l[ax])) ax = 1;
        if (std::fabs(l[2]) > std::fabs(l[ax])) ax = 2;
        const int ux = ax == 0 ? 1 : 0, vx = ax == 2 ? 1 : 2;
        QVVector3 F = T + r[ax] * (QVCollision_Axis(h, ax) * (l[ax] > 0.0f ? -1.0f : 1.0f));
        QVVector3 U = r[ux] * QVCollision_Axis(h, ux), W = r[vx] * QVCollision_Axis(h, vx);
        // The corners run round the rim; another order would make a crossed polygon that cannot be
        // clipped properly.
        bufA[0] = F + U + W;
        bufA[1] = F + U - W;
        bufA[2] = F - U - W;
        bufA[3] = F - U + W;
        count = 4;
        for (int k = 0; k < 3; k++) {
            // Lies in the triangle's plane and points out of it across edge k.
            QVVector3 pn = nh.Cross(e[k]);
            QV2_ClipToPlane(k == 1 ? bufB : bufA, k == 1 ? bufA : bufB, count, pn, V[k].Dot(pn));
        }
        int kept = 0;
        for (int i = 0; i < count; i++) {
            QVVector3 p = bufB[i];
            // Depth of a box face point beyond the triangle's plane; points still on the box's
            // side are negative and dropped.
            p.w = (V[0] - p).Dot(nu);
            if (p.w >= 0.0f) bufA[kept++] = p;
        }
        // Both branches must leave their points in bufB for the shared code below.
        for (int i = 0; i < kept; i++) bufB[i] = bufA[i];
        count = kept;
    }
    count = QV2_ReduceContacts(bufB, count, 0.5f * Min(Min(h.x, h.y), h.z));
    int n = Min(count, maxContacts);
    for (int i = 0; i < n; i++) {
        const QVVector3& p = bufB[i];
        QVContact& c = contacts[i];
        c.depth = p.w;
        c.normal = nh;
        // Moves the point by half its depth, 0.1 for a depth of 0.2, so the contact sits midway
        // through the overlap.
        QVVector3 shift = nh * (p.w * 0.5f);
        c.pos = triangleFace ? QVVector3(p.x, p.y, p.z) + shift : QVVector3(p.x, p.y, p.z) - shift;
    }
    return n;
}

int QVCollisionModel::BoxContactTest(const QVCollisionBox& box, QVContact* contacts, int maxContacts) {
    if (!pGridData || maxContacts < 1) return 0;
    const u32 exclusion = ExclusionMask(box.ignoreMask);
    QVContact tmpl[7];
    // BoxTriContact fills only position, depth and normal; the other fields keep what Init gave
    // them.
    for (QVContact& c : tmpl) c.Init();
    int count = 0;
    QVVector3 corners[3];
    Gather(box.aabb, exclusion, 256, [&](u32, const u8* tri) {
        Corners(tri, corners);
        int k = BoxTriContact(box.matrix, box.unitMatrix, box.halfExtents, corners, tmpl, 7);
        for (int i = 0; i < k; i++) {
            tmpl[i].matID = MaterialIDOf(tri);
            tmpl[i].colour = GetInterpolatedColorFromPoly(tmpl[i].pos, corners);
        }
        // count is passed by address and carries the running total from triangle to triangle.
        QV2_QV3CullContacts(tmpl, k, contacts, &count, maxContacts, box.halfExtents.x * 0.5f);
        return true;
    });
    return count;
}

// Clips the triangle to the box in box space and sums up the remaining patch as one result. When
// clipping leaves nothing, only bCollide is written.
bool QVCollisionModel::BoxTestTri(const QVCollisionBox& box, QVVector3* verts, QVCollisionResult* result) {
    result->bCollide = false;
    const QVVector3& h = box.halfExtents;
    // Room for any sequence of slab clips (each can at most double the count).
    QVVector3 bufA[24], bufB[24];
    for (int k = 0; k < 3; k++) bufA[k] = ApplyMatrix(verts[k], &box.inverse);
    QVVector3 N = (bufA[1] - bufA[0]).Cross(bufA[2] - bufA[0]);
    const float nx = std::fabs(N.x), ny = std::fabs(N.y), nz = std::fabs(N.z);
    int dom;
    // Finds the normal's largest component: (1, -3, 2) gives axis 1. Measuring area along it keeps
    // the divisor below as large as possible.
    if (nx > nz)
        dom = nx > ny ? 0 : 1;
    else
        dom = ny > nz ? 1 : 2;
    int count = 3;
    if (!QVCollision_Scissor(bufA, bufB, count, 1, h.y)) return false;
    if (!QVCollision_Scissor(bufB, bufA, count, 0, h.x)) return false;
    if (!QVCollision_Scissor(bufA, bufB, count, 2, h.z)) return false;
    QVVector3 A(0.0f, 0.0f, 0.0f), S(0.0f, 0.0f, 0.0f);
    // Splits the patch into a fan around corner 0 and weights each centroid by area: areas 1 and 3
    // with centroids at 0 and 4 average to 3.
    for (int i = 1; i + 1 < count; i++) {
        QVVector3 Ai = (bufB[i] - bufB[0]).Cross(bufB[i + 1] - bufB[0]) * 0.5f;
        QVVector3 Gi = (bufB[0] + bufB[i] + bufB[i + 1]) / 3.0f;
        A += Ai;
        S += Gi * QVCollision_Axis(Ai, dom);
    }
    // The small term avoids 0 / 0 for a patch without area.
    QVVector3 c = S / (QVCollision_Axis(A, dom) + 1.0e-5f);
    // Distances to the faces in the order +x, -x, +y, -y, +z, -z; box.faces must match, and j / 2
    // recovers the axis.
    const float d[6] = {h.x - c.x, h.x + c.x, h.y - c.y, h.y + c.y, h.z - c.z, h.z + c.z};
    float W = 0.0f, Q = 0.0f, dmin = 1.0e11f;
    QVVector3 G(0.0f, 0.0f, 0.0f);
    for (int j = 0; j < 6; j++) {
        // Near faces dominate: distance 0 weighs 100, distance 0.99 weighs 1.
        float w = 1.0f / (0.01f + d[j]);
        W += w;
        G += box.faces[j].normal * w;
        Q += w * std::fabs(QVCollision_Axis(A, j / 2));
        dmin = Min(dmin, d[j]);
    }
    result->pos = ApplyMatrix(c, &box.matrix);
    float gg = G.MagSquared();
    // Opposite faces at equal distances cancel, so a centred patch gets a zero normal.
    QVVector3 n = gg < 1.0e-12f ? QVVector3(0.0f, 0.0f, 0.0f) : -G / std::sqrt(gg);
    result->normal.Set(n.x, n.y, n.z, Q / W);
    // Here time holds the distance from the patch's centre to the nearest box face.
    result->time = dmin;
    result->bCollide = QVCollision_Axis(A, dom) != 0.0f;
    return result->bCollide;
}

int QVCollisionModel::BoxTest(const QVCollisionBox& box, QVCollisionResult* results, int maxResults) {
    if (!pGridData || maxResults < 1) return 0;
    const u32 exclusion = ExclusionMask(box.ignoreMask);
    int n = 0;
    QVVector3 corners[3];
    Gather(box.aabb, exclusion, 256, [&](u32 index, const u8* tri) {
        Corners(tri, corners);
        // A miss leaves n alone, so the next triangle reuses the slot.
        if (!BoxTestTri(box, corners, &results[n])) return true;
        results[n].tri.triangleID = index;
        results[n].matID = MaterialIDOf(tri);
        // Returns false once the array is full, which keeps results[n] within bounds.
        return ++n < maxResults;
    });
    return n;
}
