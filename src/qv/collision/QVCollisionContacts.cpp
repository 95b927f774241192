// Contact generation for the physics layer: sphere and capsule contacts with
// a collision model, contact merging and reduction, and the clip helpers that
// the contact and box routines share.
#include <cmath>

#include "qv/collision/QVCollisionModel.h"

namespace {


// Right-handed cross product a x b.
inline QVVector3 CrossR(const QVVector3& a, const QVVector3& b) { return a.Cross(b); }

}  // namespace

// ---------------------------------------------------------------------------
// Helpers

void QV2_QV3CullContacts(QVContact* newContacts, int numNew, QVContact* contacts, int* numContacts,
                         int maxContacts, float mergeDistance) {
    // Each new contact first absorbs at most one old contact that is close and faces nearly the
    // same way, and is then added like any other. The merged contact keeps its own depth and
    // normal and takes the midpoint as its position, which is also written back to newContacts.
    const float merge2 = mergeDistance * mergeDistance;
    for (int n = 0; n < numNew; n++) {
        QVContact& c = newContacts[n];
        for (int i = 0; i < *numContacts; i++) {
            QVContact& e = contacts[i];
            // A dot product of 0.996 allows about 5 degrees between unit normals.
            if ((e.pos - c.pos).MagSquared() < merge2 && e.normal.Dot(c.normal) > 0.996f) {
                QVVector3 mid = (c.pos + e.pos) * 0.5f;
                c.pos.Set(mid.x, mid.y, mid.z);
                // The last contact fills the gap, so the list does not keep its order. The slot
                // this frees is the one the merged contact takes below.
                e = contacts[*numContacts - 1];
                (*numContacts)--;
                break;
            }
        }
        if (*numContacts < maxContacts) {
            contacts[(*numContacts)++] = c;
            continue;
        }
        int shallowest = -1;
        float least = 1.0e10f;
        for (int i = 0; i < *numContacts; i++)
            if (contacts[i].depth < least) {
                least = contacts[i].depth;
                shallowest = i;
            }
        // A full list gives up its shallowest contact for a deeper one: with depths 0.3, 0.1 and
        // 0.5, a new 0.2 replaces the 0.1, while a new 0.05 is dropped.
        if (shallowest >= 0 && c.depth > contacts[shallowest].depth) contacts[shallowest] = c;
    }
}

// Gives s and t as fractions of d1 and d2. w is perpendicular to d1 in the plane of both
// directions, so dividing by d2.Dot(w) finds where the second line passes closest to the first.
// Parallel lines have no such single place and start from the middle, t = 0.5.
void QV2_GetClosestPointOnLineSegments(const QVVector3& p1, const QVVector3& d1, const QVVector3& p2,
                                       const QVVector3& d2, float* s, float* t) {
    QVVector3 c = CrossR(d1, d2);
    QVVector3 w = CrossR(c, d1);
    float tt = 0.5f;
    float den = d2.Dot(w);
    if (den != 0.0f) tt = QVMath_Clamp(0.0f, (p1 - p2).Dot(w) / den, 1.0f);
    float ss = QVMath_Clamp(0.0f, (p2 + d2 * tt - p1).Dot(d1) / (d1.Dot(d1) + 1.0e-10f), 1.0f);
    // Once s is held at an end of the first segment, the earlier t no longer belongs to it, so t
    // is found again from that end point.
    if (ss == 0.0f || ss == 1.0f) tt = QVMath_Clamp(0.0f, (p1 + d1 * ss - p2).Dot(d2) / (d2.Dot(d2) + 1.0e-10f), 1.0f);
    *s = ss;
    *t = tt;
}

bool QV2_ClipLineToPlane(QVVector3& p0, QVVector3& p1, const QVVector3& normal, const QVVector3& point) {
    QVVector3 d = p1 - p0;
    float den = d.Dot(normal);
    if (den == 0.0f) return false;
    float t = (point - p0).Dot(normal) / den;
    if (den > 0.0f) {
        if (t <= 0.0f) return false;
        if (t >= 1.0f) return true;
        p1 = p0 + d * t;
        return true;
    }
    if (t <= 0.0f) return true;
    if (t >= 1.0f) return false;
    p0 = p0 + d * t;
    return true;
}

// Keeps the part of the polygon where the dot product with normal is at most planeDist. Each edge
// emits its end rather than its start, so a kept corner is written once. The output is written
// while the input is still being read, so the two arrays must be separate.
bool QV2_ClipToPlane(QVVector3* in, QVVector3* out, int& count, const QVVector3& normal, float planeDist) {
    int n = 0;
    for (int i = 0; i < count; i++) {
        const QVVector3& cur = in[i];
        const QVVector3& next = in[(i + 1) % count];
        float dc = cur.Dot(normal) - planeDist, dn = next.Dot(normal) - planeDist;
        if (dc <= 0.0f && dn <= 0.0f) {
            out[n++] = next;
        } else if (dc <= 0.0f && dn > 0.0f) {
            // The edge leaves the kept side: distances -1 and 3 give -1 / -4 = 0.25 of the way to
            // next.
            out[n++] = cur - (cur - next) * (dc / (dc - dn));
        } else if (dc > 0.0f && dn <= 0.0f) {
            out[n++] = cur - (cur - next) * (dc / (dc - dn));
            out[n++] = next;
        }
    }
    count = n;
    return n > 0;
}

bool QVCollision_Scissor(QVVector3* in, QVVector3* out, int& count, int axis, float halfExtent) {
    int n = 0;
    if (count > 0) {
        QVVector3 prev = in[count - 1];
        for (int i = 0; i < count; i++) {
            const QVVector3 cur = in[i];
            float t0 = 0.0f, t1 = 1.0f;
            if (QVCollision_Clip2(QVCollision_Axis(cur, axis) - QVCollision_Axis(prev, axis), QVCollision_Axis(prev, axis), halfExtent, t0, t1)) {
                // The start of the clipped edge is written only when it was cut; an uncut prev was
                // already emitted as the end of the edge before it.
                if (t0 != 0.0f) out[n++] = prev + (cur - prev) * t0;
                out[n++] = prev + (cur - prev) * t1;
            }
            prev = cur;
        }
    }
    count = n;
    return n > 0;
}

namespace {

// cur lies within tol of the line prev -> next.
bool NearLine(const QVVector3& prev, const QVVector3& cur, const QVVector3& next, float tol2) {
    // The cross product's length is the distance from the line times the length of prev to next,
    // so comparing squares avoids a division and a root.
    return CrossR(cur - prev, next - prev).MagSquared() < (next - prev).MagSquared() * tol2;
}

QVVector3 Mid4(const QVVector3& a, const QVVector3& b) {
    return QVVector3((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f, (a.w + b.w) * 0.5f);
}

void RemoveAt(QVVector3* points, int& count, int at) {
    for (int j = at; j < count - 1; j++) points[j] = points[j + 1];
    count--;
}

}  // namespace

// Thins a closed outline in place and returns the new count. After a removal i stays put, so the
// point now there is tested against its new neighbours. With tolerance 0.1, the outline (0,0),
// (1,0), (2,0), (2,2) loses (1,0), which lies on the line between its neighbours.
int QV2_ReduceContacts(QVVector3* points, int count, float tolerance) {
    const float tol2 = tolerance * tolerance;
    int i = 0;
    while (i < count - 1) {
        const QVVector3 prev = points[(i + count - 1) % count];
        QVVector3& cur = points[i];
        const QVVector3 next = points[i + 1];
        if ((cur - next).MagSquared() < tol2) {
            cur = Mid4(cur, next);
            RemoveAt(points, count, i + 1);
        } else if (NearLine(prev, cur, next, tol2)) {
            RemoveAt(points, count, i);
        } else {
            i++;
        }
    }
    // The walk above stops before the last point, so the pair that closes the outline is handled
    // here.
    while (count >= 2 && (points[count - 1] - points[0]).MagSquared() < tol2) {
        points[0] = Mid4(points[0], points[count - 1]);
        count--;
    }
    if (count >= 3 && NearLine(points[count - 2], points[count - 1], points[0], tol2)) count--;
    return count;
}

// ---------------------------------------------------------------------------
// Sphere contacts

bool QVCollisionModel::SphereTriContact(const QVVector3& p, float r, QVVector3* V, QVContact* contact) {
    // The caller reuses one contact for many triangles, so the flag from an earlier edge hit must
    // be cleared.
    contact->bIsEdge = false;
    QVVector3 e[3] = {V[1] - V[0], V[2] - V[1], V[0] - V[2]};
    QVVector3 n = CrossR(e[0], e[2]);
    float nn = n.Dot(n);
    if (nn == 0.0f) {
        contact->faceNormal = QVVector3(0.0f, 0.0f, 0.0f);
        return false;
    }
    // Drops the centre onto the triangle's plane; dividing by nn makes up for n not being unit
    // length.
    QVVector3 q = p - n * ((p - V[0]).Dot(n) / nn);
    for (int k = 0; k < 3; k++) {
        // The cross product points out of the triangle across edge k. The first edge that has q
        // outside takes it, clamped to the edge's ends.
        if (CrossR(n, e[k]).Dot(q - V[k]) > 0.0f) {
            float t = QVMath_Clamp(0.0f, (q - V[k]).Dot(e[k]) / e[k].Dot(e[k]), 1.0f);
            q = V[k] + e[k] * t;
            contact->bIsEdge = true;
            break;
        }
    }
    contact->faceNormal = nn >= 1.0e-12f ? n / std::sqrt(nn) : QVVector3(0.0f, 0.0f, 0.0f);
    QVVector3 d = p - q;
    float D = d.Dot(d);
    // A centre practically on the surface gives no direction to divide out, so it is rejected
    // along with one out of reach.
    if (D > r * r || D < 1.0e-10f) return false;
    float dist = std::sqrt(D);
    QVVector3 dir = d / dist;
    // Triangles are one-sided: a centre behind the face makes no contact.
    if (dir.Dot(n) < 0.0f) return false;
    contact->depth = r - dist;
    contact->pos = q + dir * (contact->depth * 0.5f);
    contact->normal = nn >= 1.0e-6f ? n / std::sqrt(nn) : QVVector3(0.0f, 0.0f, 0.0f);
    return true;
}

int QVCollisionModel::SphereContactTest(const QVCollisionRay& sphere, QVContact* contacts, int maxContacts) {
    if (!pGridData || maxContacts < 1) return 0;
    const u32 exclusion = ExclusionMask(sphere.ignoreMask);
    QVContact tmpl;
    tmpl.Init();
    int count = 0;
    QVVector3 corners[3];
    Gather(sphere.aabb, exclusion, 256, [&](u32, const u8* tri) {
        Corners(tri, corners);
        if (!SphereTriContact(sphere.start, sphere.radius, corners, &tmpl)) return true;
        tmpl.matID = MaterialIDOf(tri);
        tmpl.colour = GetInterpolatedColorFromPoly(tmpl.pos, corners);
        // Merging within half the radius lets neighbouring triangles of a flat surface share one
        // contact. Material and colour are set first because the contact is copied into the list
        // here.
        QV2_QV3CullContacts(&tmpl, 1, contacts, &count, maxContacts, sphere.radius * 0.5f);
        return true;
    });
    return count;
}

// ---------------------------------------------------------------------------
// Capsule contacts

int QVCollisionModel::CapsuleTriContact(const QVVector3& a, const QVVector3& b, float r, QVVector3* V,
                                        QVContact* contacts) {
    QVVector3 e[3] = {V[1] - V[0], V[2] - V[1], V[0] - V[2]};
    QVVector3 nh = Normalise(CrossR(e[0], e[2]));
    QVVector3 mid = (a + b) * 0.5f, axis = b - a;
    float c = (mid - V[0]).Dot(nh);
    // Half the axis's extent along the normal plus the radius, less the midpoint's distance: an
    // axis of length 4 along the normal, r = 1 and distance 2.5 give 2 + 1 - 2.5 = 0.5.
    float planeDepth = 0.5f * std::fabs(axis.Dot(nh)) + r - std::fabs(c);
    if (planeDepth < 0.0f) return 0;

    int best = 0;
    float bestD2 = 1.0e10f;
    QVVector3 segPoint[3], edgePoint[3];
    for (int k = 0; k < 3; k++) {
        float s = 0.0f, t = 0.0f;
        QV2_GetClosestPointOnLineSegments(a, axis, V[k], e[k], &s, &t);
        segPoint[k] = a + axis * s;
        edgePoint[k] = V[k] + e[k] * t;
        float d2 = (segPoint[k] - edgePoint[k]).MagSquared();
        if (d2 < bestD2) {
            bestD2 = d2;
            best = k;
        }
    }
    QVVector3 sep = segPoint[best] - edgePoint[best];
    float proj = 1.0e30f;
    // For j == best this is bestD2 itself, so proj can only be equal or smaller. It is smaller
    // when another edge's point reaches further towards the capsule along sep.
    for (int j = 0; j < 3; j++) proj = Min(proj, (segPoint[best] - edgePoint[j]).Dot(sep));
    if (proj > r * r) return 0;
    float edgeDepth = r - proj / (1.0e-10f + std::sqrt(bestD2));
    // The direction with the smaller depth wins. An edge gives one contact, the face up to two.
    if (edgeDepth < planeDepth) {
        QVContact& ct = contacts[0];
        ct.depth = edgeDepth;
        float ss = sep.MagSquared();
        // A very short sep is a poor direction, so the face normal stands in below 0.1 squared
        // length.
        ct.normal = ss < 0.1f ? nh : sep / std::sqrt(ss);
        ct.pos = edgePoint[best] - ct.normal * (ct.depth * 0.5f);
        return 1;
    }
    QVVector3 p[2] = {a, b};
    // Cuts the axis down to the part over the triangle; the plane normals point outward and the
    // clip keeps what lies behind them.
    for (int k = 0; k < 3; k++)
        if (!QV2_ClipLineToPlane(p[0], p[1], CrossR(nh, e[k]), V[k])) return 0;
    const float side = c >= 0.0f ? 1.0f : -1.0f;
    int n = 0;
    for (int i = 0; i < 2; i++) {
        float depth = r - side * (p[i] - V[0]).Dot(nh);
        if (depth > 0.0f) {
            QVContact& ct = contacts[n++];
            ct.depth = depth;
            ct.normal = nh;
            ct.pos = p[i] - nh * (r - depth * 0.5f);
        }
    }
    // Two contacts closer than 0.4 of the radius count as one, and the deeper is kept: for r = 0.5
    // the limit is 0.2.
    if (n == 2 && (contacts[0].pos - contacts[1].pos).MagSquared() < (0.4f * r) * (0.4f * r)) {
        if (contacts[1].depth > contacts[0].depth) contacts[0] = contacts[1];
        n = 1;
    }
    return n;
}

int QVCollisionModel::CapsuleContactTest(const QVCollisionRay& capsule, QVContact* contacts, int maxContacts) {
    if (!pGridData || maxContacts < 1) return 0;
    const u32 exclusion = ExclusionMask(capsule.ignoreMask);
    // Two entries, the most CapsuleTriContact writes for a triangle. It fills just depth, normal
    // and position; material and colour are set below, and other fields stay as Init left them.
    QVContact tmpl[2];
    tmpl[0].Init();
    tmpl[1].Init();
    int count = 0;
    QVVector3 corners[3];
    Gather(capsule.aabb, exclusion, 256, [&](u32, const u8* tri) {
        Corners(tri, corners);
        int k = CapsuleTriContact(capsule.start, capsule.end, capsule.radius, corners, tmpl);
        for (int i = 0; i < k; i++) {
            tmpl[i].matID = MaterialIDOf(tri);
            tmpl[i].colour = GetInterpolatedColorFromPoly(tmpl[i].pos, corners);
        }
        QV2_QV3CullContacts(tmpl, k, contacts, &count, maxContacts, capsule.radius * 0.5f);
        return true;
    });
    return count;
}
