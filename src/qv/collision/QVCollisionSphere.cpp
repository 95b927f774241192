// Sphere and swept-sphere tests against single polygons and collision models.
#include <cmath>

#include "qv/collision/QVCollisionModel.h"

namespace {

// Reciprocal square root refined by one Newton step.
inline float RefinedRsqrt(float x) {
    float r = QVFastRsqrt(x);
    // One Newton step, r(3 - r²x)/2, sharpens the estimate: x = 4 with r = 0.49 gives about
    // 0.4997. Zero is not handled here, so callers compare x with a small threshold first.
    return 0.5f * r * (3.0f - r * r * x);
}


}  // namespace

// The normal comes from the first three vertices, so a longer polygon must be flat. The direction
// swaps the operands of the cross product and so flips the sign: (0,0,0), (1,0,0), (0,1,0) give
// (0,0,-1) by default and (0,0,1) otherwise.
QVVector3 QVCollision_PolygonNormal(const QVVector3* V, QVCollisionDirection direction) {
    QVVector3 E1, E2;
    if (direction == QVCD_Default) {
        E1 = V[2] - V[0];
        E2 = V[1] - V[0];
    } else {
        E1 = V[1] - V[0];
        E2 = V[2] - V[0];
    }
    QVVector3 N = E1.Cross(E2);
    float nn = N.MagSquared();
    if (nn >= 1.0e-12f) return N * RefinedRsqrt(nn);
    return QVVector3(0.0f, 0.0f, 0.0f);
}

// result->time is input as well as output. The caller sets the largest squared distance it
// accepts, and a hit lowers it to the squared distance from the centre to the contact point.
bool QVCollision_SphereTest(const QVCollisionRay& sphere, const QVVector3* V, QVCollisionResult* result, int count,
                            QVCollisionDirection direction) {
    const QVVector3& c = sphere.start;
    const float R = sphere.radius;
    result->bCollide = false;
    QVVector3 n = QVCollision_PolygonNormal(V, direction);
    result->faceNormal = n;
    float dist = n.Dot(c - V[0]);
    if (std::fabs(dist) > R) return false;
    QVVector3 P = c - n * dist;

    bool inside = true, first = true, expected = false;
    for (int i = 0; i < count; i++) {
        const QVVector3& A = V[i == 0 ? count - 1 : i - 1];
        const QVVector3& B = V[i];
        // The first edge fixes the expected side and the others must agree, so either winding
        // works, provided the polygon is convex.
        bool neg = n.Cross(B - A).Dot(P - B) < 0.0f;
        if (first) {
            expected = neg;
            first = false;
        } else if (neg != expected) {
            inside = false;
            break;
        }
    }
    if (inside) {
        float d2 = (P - c).MagSquared();
        if (d2 <= result->time) {
            result->pos = P;
            result->time = d2;
            result->bCollide = true;
        }
    }
    for (int i = 0; i < count; i++) {
        const QVVector3& A = V[i == 0 ? count - 1 : i - 1];
        const QVVector3& B = V[i];
        QVVector3 e = B - A;
        float L = e.MagSquared();
        if (L == 0.0f) continue;
        // Clamping u to 0..1 makes the nearest point fall on a vertex when the centre lies beyond
        // an end, so vertices need no pass of their own.
        float u = Max(Min((c - A).Dot(e) / L, 1.0f), 0.0f);
        QVVector3 Q = A + e * u;
        float d2 = (Q - c).MagSquared();
        if (d2 <= result->time && d2 <= R * R) {
            result->pos = Q;
            result->time = d2;
            result->bCollide = true;
        }
    }
    if (result->bCollide) result->normal = n;
    return result->bCollide;
}

int QVCollisionModel::SphereTest(const QVCollisionRay& sphere, QVCollisionResult* results, int capacity) {
    if (!pGridData || capacity < 1) return 0;
    const u32 exclusion = ExclusionMask(sphere.ignoreMask);
    const QVCollisionRay& q = pWorldQuery ? *pWorldQuery : sphere;
    // The depth is measured where the distance is: in world space for a
    // placed model (whose query argument carries a rescaled radius).
    const float R = q.radius;
    int count = 0;
    QVVector3 corners[3];
    // Triangles are gathered with the argument's box but tested with q. A miss leaves count alone,
    // so the next triangle reuses the slot.
    Gather(sphere.aabb, exclusion, 256, [&](u32 index, const u8* tri) {
        Corners(tri, corners);
        QVCollisionResult* slot = &results[count];
        if (!QVCollision_SweepSphereTest(q, corners, slot, 3, QVCD_Default)) return true;
        // Turns the squared distance into a depth: R = 2 and a stored 2.25 give 0.5. This relies
        // on q.start equalling q.end, because a moving query stores a sweep fraction in time
        // instead.
        slot->time = R - QVFastSqrtf(slot->time);
        slot->tri.triangleID = index;
        slot->matID = MaterialIDOf(tri);
        return ++count < capacity;
    });
    return count;
}

// D is the signed distance from S to the plane along n, and V is the part of the movement along n.
// Opposite signs mean the sphere is moving away, which rejects it even when it overlaps the plane.
bool SweepToPlane(const QVVector3& S, const QVVector3& E, float R, const QVVector3& n, const QVVector3& P0,
                  QVCollisionResult* result) {
    float D = n.Dot(P0 - S);
    float V = n.Dot(E - S);
    if (V * D < 0.0f) return false;
    if (std::fabs(D) <= R) {
        result->normal = n;
        result->pos = S + n * D;
        result->time = 0.0f;
        return true;
    }
    if (std::fabs(V) < 1.0e-5f) return false;
    float sigma = D > 0.0f ? 1.0f : -1.0f;
    // Solves for the moment the centre is still R short of the plane: D = -5, V = -8 and R = 1
    // give (-5 + 1) / -8 = 0.5.
    float t = (D - R * sigma) / V;
    // The negated comparisons also reject a NaN time, which the plain forms would let through.
    if (!(t >= 0.0f) || !(t <= result->time)) return false;
    result->normal = n;
    result->pos = S + (E - S) * t - n * R;
    result->time = t;
    return true;
}

bool QVCollision_SweepSphereToEdge(const QVCollisionRay& sweep, const QVVector3& A, const QVVector3& B,
                                   QVCollisionResult* result, float* u) {
    const QVVector3& S = sweep.start;
    const QVVector3& d = sweep.dir;
    const float R = sweep.radius;
    QVVector3 e = B - A;
    QVVector3 m = e.Cross(d);
    float mm = m.MagSquared();
    if (mm <= 1.0e-10f) return false;
    QVVector3 w = A - S;
    float mw = m.Dot(w);
    if (R * R * mm < mw * mw) return false;
    float h = QVFastSqrtf(Max(R * R - mw * mw / mm, 0.0f));
    QVVector3 c = e.Cross(m);
    float cc = c.MagSquared();
    c = cc < 1.0e-12f ? QVVector3(0.0f, 0.0f, 0.0f) : c * RefinedRsqrt(cc);
    QVCollisionResult L;
    L.Init();
    if (!SweepToPlane(S, sweep.end, h, c, A, &L)) return false;
    if (L.time > result->time) return false;
    *u = (L.pos - A).Dot(e) / e.Dot(e);
    // Beyond the ends the nearest point is a vertex, which the caller tests separately with
    // QVCollision_PointSweepSphere.
    if (*u < 0.0f || *u > 1.0f) return false;
    QVVector3 C = A + e * *u;
    result->time = L.time;
    result->pos = C;
    result->normal = (S + d * L.time) - C;
    return true;
}

// Takes the smaller root of |w + d * t| = r. Starting 5 away with r = 1 and moving 8 straight at c
// gives (80 - 16) / 128 = 0.5. As b <= 0 here, a negative root means the start is already inside,
// so it becomes 0.
bool QVCollision_PointSweepSphere(const QVVector3& s, const QVVector3& d, const QVVector3& c, float r, float* t) {
    QVVector3 w = s - c;
    float b = 2.0f * w.Dot(d);
    if (b > 0.0f) return false;
    float a = d.Dot(d);
    float disc = b * b - 4.0f * a * (w.Dot(w) - r * r);
    if (disc < 0.0f || a < 1.0e-5f) return false;
    float time = (-b - std::sqrt(disc)) / (2.0f * a);
    if (!(time < 1.0f)) return false;
    *t = Max(time, 0.0f);
    return true;
}

bool QVCollision_SweepSphereTest(const QVCollisionRay& sweep, const QVVector3* V, QVCollisionResult* result,
                                 int count, QVCollisionDirection direction) {
    const QVVector3& S = sweep.start;
    const QVVector3& E = sweep.end;
    if (S.x == E.x && S.y == E.y && S.z == E.z) return QVCollision_SphereTest(sweep, V, result, count, direction);
    const float R = sweep.radius;
    const QVVector3& d = sweep.dir;
    QVVector3 n = QVCollision_PolygonNormal(V, direction);
    result->faceNormal = n;
    QVCollisionResult L;
    L.Init();
    if (!SweepToPlane(S, E, R, n, V[0], &L)) return false;
    // The polygon lies in its plane, so no edge or vertex can be touched before the plane is, and
    // an interior hit can return at once. Otherwise the edge and vertex passes share result->time
    // as a falling limit, which keeps the earliest contact.
    if (count == 3 && L.time <= result->time && QVCollision_InsideTriangle(n, V, L.pos)) {
        *result = L;
        result->faceNormal = n;
        return true;
    }
    bool any = false;
    for (int i = 0; i < count; i++) {
        float u;
        if (QVCollision_SweepSphereToEdge(sweep, V[i], V[(i + 1) % count], result, &u)) any = true;
    }
    for (int i = 0; i < count; i++) {
        float t;
        if (!QVCollision_PointSweepSphere(S, d, V[i], R, &t)) continue;
        if (t <= result->time) {
            result->pos = V[i];
            result->normal = (S + d * t) - V[i];
            result->time = t;
            any = true;
        }
    }
    result->bCollide = any;
    return any;
}

bool QVCollisionModel::SweepSphereTest(const QVCollisionRay& sweep, QVCollisionResult* result, unsigned int flags) {
    QVCollisionResult best;
    best.Init();
    if (!pGridData) {
        *result = best;
        return false;
    }
    const u32 exclusion = ExclusionMask(sweep.ignoreMask);
    const QVCollisionRay& q = pWorldQuery ? *pWorldQuery : sweep;
    bool hit = false;
    float bestDist = 1.0e9f;
    QVVector3 corners[3];
    Gather(sweep.aabb, exclusion, 0x7FFFFFFF, [&](u32 index, const u8* tri) {
        // Resetting the limit lets each triangle be judged alone; best carries the winner between
        // triangles, and result is just scratch space until the end.
        result->time = FLT_MAX;
        Corners(tri, corners);
        if (!QVCollision_SweepSphereTest(q, corners, result, 3, QVCD_Default)) return true;
        if ((flags & 1) && q.dir.Dot(result->faceNormal) > 0.0f) return true;
        if (result->time > best.time) return true;
        float dist = QVFastSqrtf((result->pos - q.start).MagSquared());
        // Sweeps that begin in contact all have time 0, so the contact point nearest the start
        // decides between them.
        if (result->time == 0.0f && best.time == 0.0f && dist >= bestDist) return true;
        bestDist = dist;
        result->tri.triangleID = index;
        result->matID = MaterialIDOf(tri);
        best = *result;
        hit = true;
        return true;
    });
    *result = best;
    return hit;
}
