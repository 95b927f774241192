#include "game/Entities/Regions/RegionHelper.h"

#include <cmath>

namespace {
const float kFloatMax = 3.4028235e38f;
}  // namespace

// ---- records

int SphereData::ReflectAll(QVIniLine* line, ReflectMethod m) {
    if (m == RM_Init) fRadiusSq = 0.0f;
    SPHEREDATA_FIELDS(REFLECT_CALL)
    return GameEntityReflect::ReflectAll(line, m);
}

int SphereData::LoadLine(QVIniLine* line) {
    const int handled = ReflectAll(line, RM_LoadLine);
    // The radius is the optional fourth value.
    QVVector4 v;
    if (line && line->IsField("vSphere") && line->LoadVector4("vSphere", &v)) vSphere.w = v.w;
    return handled;
}

int BoxData::ReflectAll(QVIniLine* line, ReflectMethod m) {
    if (m == RM_Init) {
        volume = {QVVector3::zero, QVVector3::zero};
        mWorldToLocal = Matrix::identity;
    }
    BOXDATA_FIELDS(REFLECT_CALL)
    return GameEntityReflect::ReflectAll(line, m);
}

int BoxData::LoadLine(QVIniLine* line) {
    const int handled = ReflectAll(line, RM_LoadLine);
    if (!line || !line->IsField("volume")) return handled;
    // Values 0-2: the bounding sphere's centre (value 3 is not read); 4-6: the half-sizes.
    if (!line->AsVector3(0, &volume.v1) || !line->AsVector3(4, &volume.v2)) return 0;
    return handled;
}

int PolyData::ReflectAll(QVIniLine* line, ReflectMethod m) {
    if (m == RM_Init) {
        fTop = -kFloatMax;
        fBottom = kFloatMax;
    }
    POLYDATA_FIELDS(REFLECT_CALL)
    return GameEntityReflect::ReflectAll(line, m);
}

int RegionReflect::ReflectAll(QVIniLine* line, ReflectMethod m) {
    if (m == RM_Init) bBoundsSet = false;
    REGIONREFLECT_FIELDS(REFLECT_CALL)
    return GameEntityReflect::ReflectAll(line, m);
}

namespace {

void Grow(QVVector3& lo, QVVector3& hi, const QVVector3& c, const QVVector3& e) {
    lo = QVVector3(std::fmin(lo.x, c.x - e.x), std::fmin(lo.y, c.y - e.y), std::fmin(lo.z, c.z - e.z));
    hi = QVVector3(std::fmax(hi.x, c.x + e.x), std::fmax(hi.y, c.y + e.y), std::fmax(hi.z, c.z + e.z));
}

// The world box round the region's volumes, a little larger than they are so
// that rounding never leaves out a point a volume's own test takes in. A box
// whose frame is not a plain turn (scaled alike or not) and move gets no
// bounds: its test is left to itself.
void SetBounds(RegionReflect* region) {
    region->bBoundsSet = false;
    QVVector3 lo(kFloatMax, kFloatMax, kFloatMax), hi(-kFloatMax, -kFloatMax, -kFloatMax);
    for (int i = 0; i < region->iSphereDataCount; i++) {
        const QVVector3& s = region->pSphereData[i].vSphere;
        const float r = std::fabs(s.w);
        Grow(lo, hi, s, QVVector3(r, r, r));
    }
    for (int i = 0; i < region->iBoxDataCount; i++) {
        const BoxData& b = region->pBoxData[i];
        const Matrix& m = b.mLocalToWorld;
        if (m.m[0][3] != 0.0f || m.m[1][3] != 0.0f || m.m[2][3] != 0.0f || m.m[3][3] != 1.0f) return;
        float lenSq[3];
        for (int r = 0; r < 3; r++) {
            lenSq[r] = m.m[r][0] * m.m[r][0] + m.m[r][1] * m.m[r][1] + m.m[r][2] * m.m[r][2];
            if (!(lenSq[r] > 1e-12f)) return;
        }
        for (int r = 0; r < 3; r++) {
            const int q = (r + 1) % 3;
            const float dot = m.m[r][0] * m.m[q][0] + m.m[r][1] * m.m[q][1] + m.m[r][2] * m.m[q][2];
            if (dot * dot > 1e-8f * lenSq[r] * lenSq[q]) return;
        }
        // The test takes |(p - origin) . row| <= half-size for each row.
        const float h[3] = {std::fabs(b.volume.v2.x), std::fabs(b.volume.v2.y), std::fabs(b.volume.v2.z)};
        QVVector3 e;
        for (int k = 0; k < 3; k++)
            (&e.x)[k] = std::fabs(m.m[0][k]) * h[0] / lenSq[0] + std::fabs(m.m[1][k]) * h[1] / lenSq[1] +
                        std::fabs(m.m[2][k]) * h[2] / lenSq[2];
        Grow(lo, hi, m.Translation3(), e);
    }
    for (int i = 0; i < region->iPolyDataCount; i++) {
        const PolyData& p = region->pPolyData[i];
        for (int c = 0; c < p.iPointCount; c++)
            Grow(lo, hi, QVVector3(p.pPoints[c].x, p.fBottom, p.pPoints[c].z), QVVector3::zero);
        if (p.iPointCount > 0) Grow(lo, hi, QVVector3(p.pPoints[0].x, p.fTop, p.pPoints[0].z), QVVector3::zero);
    }
    const float big = std::fmax(std::fmax(std::fmax(std::fabs(lo.x), std::fabs(hi.x)), std::fmax(std::fabs(lo.y), std::fabs(hi.y))),
                                std::fmax(std::fabs(lo.z), std::fabs(hi.z)));
    if (!(big < kFloatMax)) return;  // no volume, or one out of range
    const float size = std::fmax(std::fmax(hi.x - lo.x, hi.y - lo.y), hi.z - lo.z);
    const float pad = std::fmax(big * 1e-5f, 0.01f) + size * 1e-3f;
    region->vBoundsMin = QVVector3(lo.x - pad, lo.y - pad, lo.z - pad);
    region->vBoundsMax = QVVector3(hi.x + pad, hi.y + pad, hi.z + pad);
    region->bBoundsSet = true;
}

}  // namespace

// ---- preparation and tests

void RegionHelper::Resolve(RegionReflect* region) {
    if (!region) return;
    for (int i = 0; i < region->iSphereDataCount; i++) {
        SphereData& s = region->pSphereData[i];
        s.fRadiusSq = s.vSphere.w * s.vSphere.w;
    }
    for (int i = 0; i < region->iBoxDataCount; i++) {
        BoxData& b = region->pBoxData[i];
        b.mWorldToLocal.InverseSimple(&b.mLocalToWorld);
        // A box without a "volume" line: a bounding radius from its size.
        if (b.volume.v1.w == 0.0f) {
            const QVVector3& e = b.volume.v2;
            b.volume.v1.w = std::sqrt(e.x * 0.5f * e.x * 0.5f + e.y * 0.5f * e.y * 0.5f + e.z * 0.5f * e.z * 0.5f);
        }
    }
    for (int i = 0; i < region->iPolyDataCount; i++) {
        PolyData& p = region->pPolyData[i];
        p.fTop = -kFloatMax;
        p.fBottom = kFloatMax;
        for (int c = 0; c < p.iPointCount; c++) {
            if (p.pPoints[c].y > p.fTop) p.fTop = p.pPoints[c].y;
            if (p.pPoints[c].y < p.fBottom) p.fBottom = p.pPoints[c].y;
        }
    }
    SetBounds(region);
}

bool RegionHelper::IsTargetWithin(RegionReflect* region, const QVVector3& p, Matrix* matrix, QVVector3* offset) {
    if (!region) return false;
    if (!matrix && region->bBoundsSet &&
        (p.x < region->vBoundsMin.x || p.y < region->vBoundsMin.y || p.z < region->vBoundsMin.z ||
         p.x > region->vBoundsMax.x || p.y > region->vBoundsMax.y || p.z > region->vBoundsMax.z))
        return false;
    for (int i = 0; i < region->iSphereDataCount; i++)
        if (IsTargetInside(&region->pSphereData[i], p, matrix, offset)) return true;
    for (int i = 0; i < region->iBoxDataCount; i++)
        if (IsTargetInside(&region->pBoxData[i], p, matrix, offset)) return true;
    for (int i = 0; i < region->iPolyDataCount; i++)
        if (IsTargetInside(&region->pPolyData[i], p)) return true;
    return false;
}

bool RegionHelper::IsTargetInside(SphereData* sphere, const QVVector3& p, Matrix* matrix, QVVector3* offset) {
    if (!sphere) return false;
    QVVector3 c(sphere->vSphere.x, sphere->vSphere.y, sphere->vSphere.z, 0.0f);
    if (matrix) {
        // Turned about the world origin only: a matrix's owner hands the
        // target over relative to its own origin.
        if (offset) c = QVVector3(c.x + offset->x, c.y + offset->y, c.z + offset->z, 0.0f);
        c = ApplyRotMatrix(c, matrix);
    }
    const float dx = p.x - c.x, dy = p.y - c.y, dz = p.z - c.z;
    return dx * dx + dy * dy + dz * dz < sphere->fRadiusSq;
}

bool RegionHelper::IsTargetInside(BoxData* box, const QVVector3& p, Matrix* matrix, QVVector3* offset) {
    if (!box) return false;
    Matrix toLocal;
    if (!matrix) {
        toLocal = box->mWorldToLocal;
    } else if (!offset) {
        // The box carried by the matrix.
        Matrix carried;
        carried.Multiply(&box->mLocalToWorld, matrix);
        toLocal.InverseSimple(&carried);
    } else {
        // A trap's box: the target comes relative to the matrix's origin; the
        // frame turns with the matrix about that origin, at the box's own
        // position turned the same way. The offset does not move the box.
        Matrix frame = *matrix;
        frame.SetTranslation(ApplyRotMatrix(box->mLocalToWorld.Translation3(), matrix));
        toLocal.InverseSimple(&frame);
    }
    const QVVector3 l = QVMath_ApplyMatrix(p, toLocal);
    const QVVector3& e = box->volume.v2;
    return std::fabs(l.x) <= e.x && std::fabs(l.y) <= e.y && std::fabs(l.z) <= e.z;
}

bool RegionHelper::IsTargetInside(PolyData* poly, const QVVector3& p) {
    if (!poly || p.y > poly->fTop || p.y < poly->fBottom) return false;
    // Crossings of the segment from p to a point far along +x with the edges.
    const QVVector3 far(kFloatMax, 0.0f, p.z);
    const QVVector3 d = Sub2D(far, p);
    int crossings = 0;
    for (int i = 0; i < poly->iPointCount; i++) {
        const QVVector3& a = poly->pPoints[i];
        const QVVector3& b = poly->pPoints[i + 1 < poly->iPointCount ? i + 1 : 0];
        if (IsCounterClockWise(d, Sub2D(b, p)) == IsCounterClockWise(d, Sub2D(a, p))) continue;
        const QVVector3 edge = Sub2D(b, a);
        if (IsCounterClockWise(edge, Sub2D(far, a)) != IsCounterClockWise(edge, Sub2D(p, a))) crossings++;
    }
    return (crossings & 1) != 0;
}

QVVector3 RegionHelper::Sub2D(const QVVector3& a, const QVVector3& b) {
    return QVVector3(b.x - a.x, 0.0f, b.z - a.z, 0.0f);
}

bool RegionHelper::IsCounterClockWise(const QVVector3& u, const QVVector3& v) { return u.x * v.z > u.z * v.x; }
