// Sphere items: closed-form ray, sphere, box and swept-box tests of one
// sphere, which reports its own colour and material bits.
#include <cmath>

#include "qv/collision/QVCollisionItem.h"

namespace {


// The swept-box entries a sphere may fill.
constexpr int kSweepEntries = 12;

}  // namespace

// Grows the sphere by the ray's radius and treats the ray as a point, so a sweep needs no separate
// formula. The normal is left unnormalised, and a miss leaves out untouched.
bool QVCollision_RaySphereResult(const QVCollisionRay& ray, const QVVector3& c, float rho, QVCollisionResult* out) {
    const float r = ray.radius, R = rho + r;
    float t;
    if (!QVCollision_PointSweepSphere(ray.start, ray.dir, c, R, &t)) return false;
    const QVVector3 P = ray.start + ray.dir * t;
    const QVVector3 toP = P - c;
    out->normal = toP;
    // Steps back from the ray's centre to the surface of the sphere: with rho = 3 and r = 1, a
    // quarter of toP is removed, which leaves 3 of its 4 units. The test for zero also avoids 0 /
    // 0 when both radii are zero.
    out->pos = r == 0.0f ? P : P - toP * (r / R);
    out->time = t;
    return true;
}

void QVCollisionSphereItem::SetBox() {
    QVVector3 r(radius, radius, radius);
    aabb.min = centre - r;
    aabb.max = centre + r;
}

void QVCollisionSphereItem::Init(QVVector3* position, float r, float offset, const QVVector4& c,
                                 QVCollisionMode mode, QVCollisionInfo* info, int linkCount, unsigned int id,
                                 QVCollisionManager* manager, CollisionData* data) {
    InitCommon(info, linkCount, id, manager, data);
    colour = c;
    centre = *position + QVVector3(0.0f, offset, 0.0f);
    radius = r;
    yOffset = offset;
    // A dynamic item keeps the caller's pointer and reads it again in Update, so the position must
    // outlive the item's use. Other modes read it once, here.
    pPosition = (mode & QVCM_Dynamic) ? position : nullptr;
    SetBox();
}

void QVCollisionSphereItem::Update() {
    if (!pPosition) return;
    centre = *pPosition + QVVector3(0.0f, yOffset, 0.0f);
    // The bounding box is derived from centre and must be rebuilt whenever that moves.
    SetBox();
}

int QVCollisionSphereItem::RayCollide(QVCollisionRay& ray, QVCollisionResult* result) {
    // These fields are filled before the test, so they change even when the ray misses.
    result->color = colour;
    result->pInfo = pInfo;
    result->matID = matID;
    result->pCollisionData = pCollisionData;
    return QVCollision_RaySphereResult(ray, centre, radius, result) ? 1 : 0;
}

int QVCollisionSphereItem::SweepSphereCollide(QVCollisionRay& ray, QVCollisionResult* result, unsigned int) {
    // The ray's own radius makes this a sphere sweep. The qualified name keeps the call on this
    // class even if a derived one overrides RayCollide.
    return QVCollisionSphereItem::RayCollide(ray, result);
}

int QVCollisionSphereItem::SphereCollide(QVCollisionRay& sphere, QVCollisionResult* results, int) {
    QVVector3 d = sphere.start - centre;
    const float R = radius + sphere.radius;
    const float dd = d.MagSquared();
    // Spheres that just touch do not count as a hit.
    if (dd >= R * R) return 0;
    QVCollisionResult& res = results[0];
    const float dist = std::sqrt(dd);
    QVVector3 n = d;
    n.Normalize();
    res.color = colour;
    res.normal = n;
    res.faceNormal = n;
    res.matID = matID;
    res.pInfo = pInfo;
    res.pCollisionData = pCollisionData;
    res.pos = centre + n * radius;
    // time holds the penetration depth here: radii 3 and 1 with centres 3.5 apart give 0.5.
    res.time = R - dist;
    return 1;
}

int QVCollisionSphereItem::BoxCollide(QVCollisionBox& box, QVCollisionResult* results, int) {
    const float rho = radius;
    QVVector3 sum;
    float smallest = 100000000000.0f;
    float outside[6];
    int k = 0;
    for (int i = 0; i < 6; i++) {
        const QVCollisionBox::Face& f = box.faces[i];
        // pen is the radius plus the centre's distance inside this face, so a negative value means
        // the sphere lies wholly beyond it. A value below rho means the centre itself is outside
        // the face.
        const float pen = rho + (f.point - centre).Dot(f.normal);
        if (pen < 0.0f) return 0;
        const float g = pen < rho ? 0.1f * pen : 0.1f * rho + (pen - rho);
        // Near faces dominate the blended normal: with rho = 1, pen = 0.5 weighs about 16.7 and
        // pen = 2 about 0.9. Both forms of g equal 0.1 * rho at pen = rho, so the weight does not
        // jump there.
        sum += f.normal * (1.0f / (0.01f + g));
        if (pen < rho) outside[k++] = rho - pen;
        smallest = Min(smallest, pen);
    }
    QVVector3 n = -sum;
    n.Normalize();
    float depth = smallest;
    // Outside two or three faces the nearest feature is an edge or a corner, so the overshoots
    // combine as a root of squares. With rho = 6, overshoots of 3 and 4 give e = 5 and depth 1,
    // not the 2 that the faces alone suggest.
    if (k == 2 || k == 3) {
        float ee = 0.0f;
        for (int i = 0; i < k; i++) ee += outside[i] * outside[i];
        const float e = std::sqrt(ee);
        if (rho - e < 0.0f) return 0;
        depth = rho - e;
    }
    QVCollisionResult& res = results[0];
    // Once the centre is inside the box, depth is at least rho and the contact point stays at the
    // centre.
    res.pos = centre + n * Max(rho - depth, 0.0f);
    res.normal = n;
    res.normal.w = 0.0f;
    res.time = depth;
    res.pInfo = pInfo;
    res.pCollisionData = pCollisionData;
    res.matID = matID;
    res.color = colour;
    return 1;
}

void QVCollisionSphereItem::SweepBoxCollide(const QVSweptBox& box, QVBestResult*, QVBestResult* hits,
                                            QVBestResult*, int) {
    const float rho = radius;
    Matrix inverse;
    inverse.InverseSimple(&box.matrix);
    // The test runs in box space, where the box is centred on the origin and aligned with the
    // axes. The radius is used there unscaled, so box.matrix must preserve lengths.
    const QVVector3 p = QVMath_ApplyMatrix(centre, inverse);
    const QVVector3& H = box.halfExtents;
    const QVVector3 q(QVMath_Clamp(-H.x, p.x, H.x), QVMath_Clamp(-H.y, p.y, H.y), QVMath_Clamp(-H.z, p.z, H.z));
    const QVVector3 gap = q - p;
    const float gg = gap.MagSquared();
    if (gg >= rho * rho) return;
    const QVVector3 u = QVMath_Normalize(-p);
    QVVector3 v = u;
    if (!(q == p)) {
        QVVector3 m = gap;
        m.Normalize();
        // Blends two directions by depth: a shallow contact follows the line to the nearest box
        // point, a deep one the line to the box centre. With rho = 2 and a gap of 0.5, the nearest
        // point gets a weight of 0.25.
        v = u + (m - u) * (std::sqrt(gg) / rho);
    }
    v.Normalize();
    const QVVector3 s = p + v * rho;
    const float depth = std::sqrt((s - q).MagSquared());
    QVBestResult* entry = nullptr;
    // An entry is free while its time lies outside the open range 0 to 1, so the caller must
    // preset the times. Writing 0.99 below claims the entry; with none free, the contact is
    // dropped.
    for (int i = 0; i < kSweepEntries && !entry; i++)
        if (hits[i].time <= 0.0f || hits[i].time >= 1.0f) entry = &hits[i];
    if (!entry) return;
    const QVVector3 hitPoint = QVMath_ApplyMatrix(s, box.matrix);
    const QVVector3 normal = ApplyRotMatrix(v, &box.matrix);
    entry->boxPoint = hitPoint - normal * depth;
    entry->hitPoint = hitPoint;
    entry->normal = normal;
    entry->depth = depth;
    entry->time = 0.99f;
    entry->matID = matID;
    entry->pInfo = pInfo;
    entry->pCollisionData = pCollisionData;
}
