// Capsule items: ray, sphere and box tests of a capsule whose colour runs
// from one end to the other.
#include <cmath>

#include "qv/collision/QVCollisionItem.h"

// Keeps a capsule as two end points, a radius and two end colours, and answers ray, sphere and box
// queries on it. Init stores the shape and Update re-reads the ends; both finish by rebuilding the
// bounds here, as must any new code that changes the ends or the radius. The queries read the
// stored copies, so a moving capsule needs Update first. Each query finds a fraction u along the
// axis: the ray and sphere tests turn it into a colour, the box test into a point.
void QVCollisionCapsuleItem::SetBox() {
    QVVector3 r(radius, radius, radius);
    aabb.min = QVVector3(Min(pointA.x, pointB.x), Min(pointA.y, pointB.y), Min(pointA.z, pointB.z)) - r;
    aabb.max = QVVector3(Max(pointA.x, pointB.x), Max(pointA.y, pointB.y), Max(pointA.z, pointB.z)) + r;
}

void QVCollisionCapsuleItem::Init(QVVector3* a, QVVector3* b, float r, const QVVector4& cA, const QVVector4& cB,
                                  QVCollisionMode mode, QVCollisionInfo* info, int linkCount, unsigned int id,
                                  QVCollisionManager* manager, CollisionData* data) {
    InitCommon(info, linkCount, id, manager, data);
    colourA = cA;
    colourB = cB;
    pointA = *a;
    pointB = *b;
    radius = r;
    const bool dynamic = (mode & QVCM_Dynamic) != 0;
    // Update reads through these pointers, so in dynamic mode the caller's points must outlive the
    // item. Without that mode they stay null and Update returns at once.
    pPointA = dynamic ? a : nullptr;
    pPointB = dynamic ? b : nullptr;
    SetBox();
}

void QVCollisionCapsuleItem::Update() {
    if (!pPointA || !pPointB) return;
    pointA = *pPointA;
    pointB = *pPointB;
    SetBox();
}

int QVCollisionCapsuleItem::RayCollide(QVCollisionRay& ray, QVCollisionResult* result) {
    result->pInfo = pInfo;
    result->pCollisionData = pCollisionData;
    result->matID = matID;
    const float rho = radius;

    // The side: the segment against the axis, with both radii together.
    QVCollisionRay grown = ray;
    grown.radius = ray.radius + rho;
    result->time = 1.0f;
    float u = 0.5f;
    bool hit = false;
    if (QVCollision_SweepSphereToEdge(grown, pointA, pointB, result, &u)) {
        result->normal.Normalize();
        result->pos += result->normal * rho;
        hit = true;
    }

    // The two end caps; an end wins over the side on equal times, B over A.
    QVCollisionResult work = *result;
    const QVVector3* ends[2] = {&pointA, &pointB};
    for (int e = 0; e < 2; e++) {
        if (!QVCollision_RaySphereResult(ray, *ends[e], rho, &work)) continue;
        if (work.time <= result->time) {
            // A cap hit sets u to 0 or 1, which gives that end's own colour.
            u = (float)e;
            *result = work;
            hit = true;
        }
    }
    // A miss has already written the info fields and time 1.0 to the result, so go by the return
    // value.
    if (!hit) return 0;
    result->color = ColourAt(QVMath_Clamp(0.0f, u, 1.0f));
    return 1;
}

int QVCollisionCapsuleItem::SphereCollide(QVCollisionRay& sphere, QVCollisionResult* results, int) {
    const QVVector3& S = sphere.start;
    const QVVector3 axis = pointB - pointA;
    const float k1 = (pointA - S).Dot(axis), k2 = (pointB - S).Dot(axis);
    // With A = (0,0,0), B = (10,0,0) and S = (3,2,0), k1 is -30 and k2 is 70, so u = 0.3. Ends
    // that coincide give k1 - k2 = 0 and take A.
    const float u = k1 - k2 == 0.0f ? 0.0f : QVMath_Clamp(0.0f, k1 / (k1 - k2), 1.0f);
    const QVVector3 Q = pointA + axis * u;
    const QVVector3 d = S - Q;
    const float dd = d.MagSquared(), reach = sphere.radius + radius;
    if (dd >= reach * reach) return 0;
    QVCollisionResult& res = results[0];
    res.color = ColourAt(u);
    res.matID = matID;
    res.pInfo = pInfo;
    res.pCollisionData = pCollisionData;
    QVVector3 n;
    float dist;
    if (dd >= 0.01f) {
        n = d;
        n.Normalize();
        dist = std::sqrt(dd);
    } else {
        // On the axis: any direction across it, turned upward.
        QVVector3 x = axis;
        x.Normalize();
        n = x.Dot(QVVector3(0, 1, 0)) >= x.Dot(QVVector3(0, 0, 1)) ? x.Cross(QVVector3(0, 0, 1))
                                                                    : x.Cross(QVVector3(0, 1, 0));
        if (n.y < 0.0f) n = -n;
        dist = 0.0f;
    }
    res.normal = n;
    res.pos = Q + n * radius;
    // Time carries the penetration depth: radii 1 and 2 with the centre 2 from the axis give 3 - 2
    // = 1.
    res.time = reach - dist;
    res.faceNormal = n;
    return 1;
}

int QVCollisionCapsuleItem::BoxCollide(QVCollisionBox& box, QVCollisionResult* results, int) {
    QVCollisionResult& res = results[0];
    res.time = 0.0f;
    const float rho = radius;
    const QVVector3 a = QVMath_ApplyMatrix(pointA, box.inverse);
    const QVVector3 D = QVMath_ApplyMatrix(pointB, box.inverse) - a;
    const QVVector3& H = box.halfExtents;
    float t0, t1;
    if (!QVCollision_Clip3D(a, D, H + QVVector3(rho, rho, rho), t0, t1)) return 0;
    float u = (t0 + t1) * 0.5f;
    float s0, s1;
    // Where the axis also crosses the box at its own size, u is held to that stretch.
    if (QVCollision_Clip3D(a, D, H, s0, s1)) u = QVMath_Clamp(s0, u, s1);
    const QVVector3 P = a + D * u;
    const float pen[6] = {(H.x + rho) - P.x, P.x + (H.x + rho), (H.y + rho) - P.y,
                          P.y + (H.y + rho), (H.z + rho) - P.z, P.z + (H.z + rho)};
    QVVector3 sum;
    float smallest = 100000000000.0f;
    for (int i = 0; i < 6; i++) {
        // The nearest face weighs most: depth 0.5 gives about 1.96, depth 4 about 0.25. pen must
        // keep the order of box.faces.
        sum += box.faces[i].normal * (1.0f / (0.01f + pen[i]));
        smallest = Min(smallest, pen[i]);
    }
    if (!(smallest > 0.0f)) return 0;
    const QVVector3 n = -QVMath_Normalize(sum);
    res.normal = n;
    // With rho 2 and smallest 0.5, P lies 1.5 outside the real box face and moves 1.5 along n; a P
    // inside the box stays.
    res.pos = QVMath_ApplyMatrix(P, box.matrix) + n * Max(rho - smallest, 0.0f);
    res.time = smallest;
    res.matID = matID;
    res.pInfo = pInfo;
    res.pCollisionData = pCollisionData;
    return 1;
}
