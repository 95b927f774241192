/*
 * A collection of mostly independent helpers for collision response, settings, name lookups,
 * visibility tests, vectors and drawing. The largest, Tools_PushOut, filters contacts into a small
 * set of planes and then calls GetClosest repeatedly to move a position away from them.
 * CalcFustumInfo prepares the values SphereVisibilityTest reads, so it must run again whenever the
 * camera or the field of view changes. QVUtil_DrawBox borrows the shared white material and puts
 * its two parameters back.
 */
#include "gameplay/Tools.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "qv/core/QVString.h"
#include "qv/core/Timer.h"
#include "qv/ini/QVIni.h"
#include "qv/math/QVMath.h"
#include "qv/render/Animation.h"
#include "qv/render/QVMaterial.h"
#include "qv/render/QVModel.h"
#include "qv/render/QVPrimitive.h"

namespace {


// A contact kept as a candidate. result is its index in the caller's arrays, so its used flag can
// be cleared if an earlier contact replaces it.
struct Plane {
    PushOutResult p;
    float time;
    int result;
};

QVVector3 Unit(const QVVector3& v) {
    const float s = v.MagSquared();
    // The limit is on the squared length, so vectors shorter than 1e-6 become zero instead of
    // being divided by almost nothing.
    if (s < 1.0e-12f) return QVVector3::zero;
    const float inv = 1.0f / sqrtf(s);
    return QVVector3(v.x * inv, v.y * inv, v.z * inv);
}

// (Na + Nb) / ((Na + Nb) . Na): the direction that keeps a and b equally far.
QVVector3 TwoPlaneDir(const QVVector3& a, const QVVector3& b) {
    // For unit normals u has the same dot product with a and b, so the result has dot 1 with both
    // and a step of s gains s of clearance from each. Perpendicular x and y normals give (1, 1,
    // 0). Exactly opposite normals give zero.
    const QVVector3 u = a + b;
    const float d = u.Dot(a);
    return d != 0.0f ? u / d : QVVector3::zero;
}

float Cross2D(const QVVector3& u, const QVVector3& v) { return u.x * v.z - u.z * v.x; }

}  // namespace

// ---------------------------------------------------------------------------
// Push-out

bool GetClosest(PushOutResult* planes, int& count, QVVector3& pos, const QVVector3& dir, float& distance, float limit,
                PushOutResult& out) {
    // distance is the clearance shared by the planes already held, and dir raises it by 1 per unit
    // moved. Another plane joins when its own clearance equals that value, which happens after s =
    // (clearance - distance) / (1 - dir . normal). The position advances to the first such plane,
    // or to the limit if none comes earlier, in which case the result is false.
    float best = limit - distance;
    int winner = -1;
    for (int k = 0; k < count; k++) {
        const float e = 1.0f - dir.Dot(planes[k].normal);
        // This plane's clearance grows at least about as fast as the shared distance, so it would
        // not be caught up with.
        if (e <= 0.01f) continue;
        const float s = ((pos - planes[k].pos).Dot(planes[k].normal) - distance) / e;
        if (s < best) {
            best = s;
            winner = k;
        }
    }
    distance += best;
    pos += dir * best;
    if (winner < 0) return false;
    out = planes[winner];
    // The winner is removed by moving the last plane into its slot, so the order of the array
    // changes and a plane is not met twice.
    planes[winner] = planes[--count];
    return true;
}

// Works in three stages: reduce the contacts to distinct planes and report them in used, merge
// those that touch almost the same point, then raise the clearance from the nearest planes until
// it reaches radius * scale or the planes block further gain.
void Tools_PushOut(QVCollisionResult* results, QVVector3& pos, int count, float radius, bool* used, float scale,
                   const QVVector3* dir, bool facing) {
    Plane held[TOOLS_PUSHOUT_MAX_PLANES];
    int n = 0;
    for (int i = 0; i < count; i++) {
        const QVVector3& N_ = results[i].normal;
        const QVVector3& P = results[i].pos;
        int same = -1;
        for (int k = 0; k < n && same < 0; k++)
            if (held[k].p.normal.Dot(N_) > 0.99985f) same = k;
        // Normals within about one degree count as the same plane. The contact with the smaller
        // time is kept, and the used flag moves with it.
        if (same >= 0) {
            if (results[i].time < held[same].time) {
                used[held[same].result] = false;
                held[same] = Plane{{P, N_}, results[i].time, i};
                used[i] = true;
            } else {
                used[i] = false;
            }
            continue;
        }
        // Contacts are dropped when the table is full or when the normal points down within 60
        // degrees of vertical, whatever facing says. With facing set, those the position is
        // behind, that lie more than 10 behind along dir, or that dir moves away from are dropped
        // too.
        const bool reject = n >= TOOLS_PUSHOUT_MAX_PLANES || (facing && (pos - P).Dot(N_) <= 0.0f) ||
                            (facing && dir && (dir->Dot(P - pos) < -10.0f || dir->Dot(N_) > 0.0f)) || N_.y <= -0.5f;
        if (reject) {
            used[i] = false;
            continue;
        }
        held[n++] = Plane{{P, N_}, results[i].time, i};
        used[i] = true;
    }

    for (int i = 0; i < n; i++) {
        for (int j = i + 1; j < n; j++) {
            // The distance is squared, so contacts less than 0.5 apart become one plane with the
            // averaged direction. The used flags of both stay set.
            if ((held[i].p.pos - held[j].p.pos).MagSquared() < 0.25f) {
                const QVVector3 sum = held[i].p.normal + held[j].p.normal;
                held[i].p.normal = sum.MagSquared() < 1.0e-6f ? QVVector3::zero : Unit(sum);
                held[j] = held[--n];
            }
        }
    }

    PushOutResult planes[TOOLS_PUSHOUT_MAX_PLANES];
    for (int i = 0; i < n; i++) planes[i] = held[i].p;
    const QVVector3 pos0 = pos;
    const float L = radius * scale;
    float D = 0.0f;
    PushOutResult A, B, C, E;
    // The lambda lets each early return land on the cap on the movement below.
    [&] {
        // The nearest plane: with no direction every plane's travel is its distance minus D.
        if (!GetClosest(planes, n, pos, QVVector3::zero, D, L, A)) return;
        // Suppose the clearances are 1 from A and 4 from a perpendicular B, with L = 5. The first
        // call sets D to 1, this one moves 3 along A's normal until both are 4, and the two-plane
        // step moves 1 along each normal to reach 5. The loop ends because every pass that
        // continues has used up a plane.
        if (!GetClosest(planes, n, pos, A.normal, D, L, B)) return;
        for (;;) {
            const QVVector3 u = A.normal + B.normal;
            const float ua = u.Dot(A.normal);
            // The two normals are almost opposite, so moving away from one approaches the other
            // and no more clearance can be gained.
            if (ua < 0.01f) return;
            if (!GetClosest(planes, n, pos, u / ua, D, L, C)) return;
            // A dot product above 1 means that escaping A and C together leaves B behind faster
            // than the clearance grows. B no longer limits the movement and C takes its place; the
            // next test does the same for A.
            if (TwoPlaneDir(A.normal, C.normal).Dot(B.normal) > 1.0f) {
                B = C;
                continue;
            }
            if (TwoPlaneDir(B.normal, C.normal).Dot(A.normal) > 1.0f) {
                A = C;
                continue;
            }
            // Three planes: w . Na = w . Nb = w . Nc = 1.
            Matrix cols = Matrix::identity, t, inv;
            cols.row[0] = A.normal;
            cols.row[1] = B.normal;
            cols.row[2] = C.normal;
            cols.row[0].w = cols.row[1].w = cols.row[2].w = 0.0f;
            // Transposing puts the normals in the columns, so the sum of the first three rows of
            // the inverse has dot 1 with each normal. Perpendicular axis normals give w = (1, 1,
            // 1). The w parts are cleared so that the matrix has no translation.
            t.Transpose3x3(&cols);
            t.row[3] = QVVector3(0.0f, 0.0f, 0.0f, 1.0f);
            t.row[0].w = t.row[1].w = t.row[2].w = 0.0f;
            inv.Inverse(&t);
            const QVVector3 w = inv.row[0] + inv.row[1] + inv.row[2];
            if (!GetClosest(planes, n, pos, QVVector3(w.x, w.y, w.z), D, L, E)) return;
            const QVVector3 aA = TwoPlaneDir(A.normal, E.normal);
            const QVVector3 aB = TwoPlaneDir(B.normal, E.normal);
            const QVVector3 aC = TwoPlaneDir(C.normal, E.normal);
            // With a fourth plane E, these tests look for one held plane that, paired with E,
            // leaves the other two behind. That pair goes on as A and B; if there is none, the
            // position is wedged and the search stops.
            if (aA.Dot(B.normal) > 1.0f && aA.Dot(C.normal) > 1.0f) {
                B = E;
            } else if (aB.Dot(A.normal) > 1.0f && aB.Dot(C.normal) > 1.0f) {
                A = E;
            } else if (aC.Dot(A.normal) > 1.0f && aC.Dot(B.normal) > 1.0f) {
                A = C;
                B = E;
            } else {
                return;
            }
        }
    }();
    const QVVector3 moved = pos - pos0;
    const float m2 = moved.MagSquared();
    // In a narrow wedge the directions above become long, so the total movement is cut back to the
    // clearance reached: a shift of 12 with D = 5 becomes 5. D can be negative when the position
    // starts behind a plane, hence fabsf.
    if (m2 > D * D && m2 > 0.0f) pos = pos0 + moved * (fabsf(D) / sqrtf(m2));
}

// ---------------------------------------------------------------------------
// Sizes and lookups

int Tools_SizeToInt(const char* text, int fallback) {
    // Null gives 0, while the word "default" gives the fallback. "1.5 mb" becomes 1572864 and "64
    // kb" becomes 65536. Text without a known unit goes to atoi, so "4096" is taken as bytes and
    // text that does not start with a number gives 0.
    if (!text) return 0;
    if (Str_CompareIgnoreCase(text, "default") == 0) return fallback;
    float number = 0.0f;
    char word[32] = "";
    if (sscanf(text, "%f %31s", &number, word) == 2) {
        if (Str_CompareIgnoreCase(word, "mb") == 0) return (int)(number * 1024.0f * 1024.0f);
        if (Str_CompareIgnoreCase(word, "kb") == 0) return (int)(number * 1024.0f);
        if (Str_CompareIgnoreCase(word, "bytes") == 0) return (int)number;
    }
    return atoi(text);
}

bool Tools_LoadSize(QVIniLine* line, const char* name, int* first, int* second, int fallback) {
    // False leaves the outputs untouched, so the caller can try the line against other fields.
    if (!line->IsField(name)) return false;
    const int v = Tools_SizeToInt(line->GetString(0), fallback);
    *first = v;
    if (second) *second = v;
    return true;
}

int Tools_GetMatchingNodeIndex(Animation* animation, const char* name) {
    if (!animation || !name) return -1;
    const int n = QVAnimation_GetNmbrOfNodes(animation);
    for (int i = 0; i < n; i++) {
        const char* node = QVAnimation_GetNodeName(animation, i);
        if (node && Str_CompareIgnoreCase(node, name) == 0) return i;
    }
    return -1;
}

int Tools_GetMatchingNodeIndex(QVModel* model, const char* name) {
    return model ? Tools_GetMatchingNodeIndex(QVModel_GetAnimation(model), name) : -1;
}

int Tools_GetMatchingRefPointIndex(QVModel* model, const char* name) {
    if (!model || !name) return -1;
    const int len = (int)strlen(name);
    const int n = QVModel_GetNmbrOfRefPoints(model);
    for (int i = 0; i < n; i++) {
        const char* r = QVModel_GetRefPointName(model, i);
        if (!r) continue;
        // k is the length of the prefix in front of the searched name. "hand" matches "left_hand",
        // where k is 5 and r[4] is '_', but not "lefthand". The first match in model order wins,
        // even if an exact name comes later.
        const int k = (int)strlen(r) - len;
        if (k == 0 && Str_CompareIgnoreCase(r, name) == 0) return i;
        if (k > 0 && r[k - 1] == '_' && Str_CompareIgnoreCase(r + k, name) == 0) return i;
    }
    return -1;
}

int Tools_GetMatchingSubobjectIndex(QVModel* model, const char* name) {
    // 65535, not -1, is the answer for a null model.
    int index = 65535;
    if (model) QVModel_SubObjectExists(model, SOT_Mesh, name, &index);
    return index;
}

int Tools_GetTimeInSeconds() {
    TimerInfo t;
    Timer_GetSystemTime(&t);
    // Months count as 30 days and the year is left out, so this suits measuring short spans and is
    // not a calendar time; the value drops at the new year.
    return t.month * 2592000 + t.day * 86400 + t.hours * 3600 + t.minutes * 60 + t.seconds;
}

// ---------------------------------------------------------------------------
// View cone and frustum

void CalcFustumInfo(FrustumInfo* info, const Matrix* camera, float hfov, float vfov) {
    // cp is the camera position measured along the camera's own axes, so the visibility test needs
    // one dot product and one subtraction per axis. The angles are full fields of view, and their
    // halves must stay below 90 degrees for the reciprocal cosines to be usable.
    const QVVector3& t = camera->row[3];
    info->cp = QVVector3(camera->row[0].Dot(t), camera->row[1].Dot(t), camera->row[2].Dot(t));
    info->sin_hfov = sinf(hfov * 0.5f);
    info->icos_hfov = 1.0f / cosf(hfov * 0.5f);
    info->sin_vfov = sinf(vfov * 0.5f);
    info->icos_vfov = 1.0f / cosf(vfov * 0.5f);
}

bool SphereVisibilityTest(const Matrix* camera, float nearDist, const FrustumInfo* info, const QVVector3& centre,
                          float radius) {
    const float z = camera->row[2].Dot(centre) - info->cp.z;
    if (z < nearDist - radius) return false;
    const float x = camera->row[0].Dot(centre) - info->cp.x;
    // This is half the width of the cone at depth z, widened so that the sphere may touch the side
    // plane from outside. With a 90 degree field, z = 10 and radius 1, it is about 11.41. There is
    // no far limit.
    const float hx = info->icos_hfov * (z * info->sin_hfov + radius);
    if (x * x > hx * hx) return false;
    const float y = camera->row[1].Dot(centre) - info->cp.y;
    const float hy = info->icos_vfov * (z * info->sin_vfov + radius);
    return y * y <= hy * hy;
}

bool SweepSpherePlaneIntersect(const QVVector4& plane, const QVVector3& start, const QVVector3& end, float radius,
                               float& tBest, QVVector4& hitPlane) {
    // Planes the sphere moves along or away from are ignored, so a sphere already outside can come
    // back in.
    if (plane.Dot3(end - start) > -0.02f) return false;
    const float ds = plane.Dot3(start) + plane.w;
    const float de = plane.Dot3(end) + plane.w;
    if (ds == de) return false;
    // t is where the centre is one radius from the plane: distances of 5 at the start and -5 at
    // the end with radius 1 give 4 / 10 = 0.4. A sphere already touching gets 0. True means this
    // plane is hit, even when an earlier hit keeps tBest.
    float t = (ds - radius) / (ds - de);
    if (t < 0.0f) t = 0.0f;
    if (t > 1.0f) return false;
    if (t < tBest) {
        tBest = t;
        hitPlane = plane;
    }
    return true;
}

bool Tools_SweepSphereFrustumIntersect(const QVFrustum* frustum, const QVVector3& start, const QVVector3& end,
                                       float radius, float* t, QVVector3* hitPos, QVVector4* hitPlane,
                                       unsigned int mask) {
    static const int kOrder[6] = {0, 1, 2, 3, 5, 4};
    // Starting above 1 marks that nothing was hit, and the outputs are written only after a hit.
    // Equal times keep the plane tested first, so plane 5 wins over plane 4.
    float tBest = 1.1f;
    QVVector4 plane(0.0f, 1.0f, 0.0f, 0.0f);
    for (int k : kOrder)
        if (mask & (1u << k)) SweepSpherePlaneIntersect(frustum->planes_n[k], start, end, radius, tBest, plane);
    if (tBest > 1.0f) return false;
    *hitPlane = plane;
    *hitPos = start + (end - start) * tBest;
    *t = tBest;
    return true;
}

bool Tools_IsSphereInsideEnabledFrustumPlanes(const QVFrustum* frustum, const QVVector4& sphere, unsigned int mask,
                                              bool partial, const QVVector3* dir) {
    // With partial set the centre may be up to a radius outside a plane; otherwise it must be at
    // least a radius inside. For radius 2, a distance of -1 passes the first test and fails the
    // second.
    const float limit = partial ? -sphere.w : sphere.w;
    const QVVector3 centre(sphere.x, sphere.y, sphere.z);
    for (int k = 0; k < 6; k++) {
        if (!(mask & (1u << k))) continue;
        const QVVector4& p = frustum->planes_n[k];
        const float dist = p.Dot3(centre) + p.w;
        if (dist < limit) {
            // With dir given, a plane that fails is forgiven unless the motion heads out through
            // it.
            if (dir && p.Dot3(*dir) > -0.02f) continue;
            return false;
        }
    }
    return true;
}

bool Tools_LineToLineIntersect2D(const QVVector3& a0, const QVVector3& a1, const QVVector3& b0, const QVVector3& b1,
                                 float* ta, float* tb) {
    const QVVector3 d0 = a0 - b0, da = a1 - a0, db = b1 - b0;
    // Solves a0 + sa * da = b0 + sb * db in the xz plane. Parallel segments have no single
    // crossing and return false, even when they overlap.
    const float den = Cross2D(da, db);
    if (den == 0.0f) return false;
    const float sa = Cross2D(db, d0) / den;
    if (sa < 0.0f || sa > 1.0f) return false;
    const float sb = Cross2D(da, d0) / den;
    // The start of b is excluded and its end included, so a crossing at the joint of two chained b
    // segments is reported for the earlier one. Both ends of a count.
    if (sb < 1.0e-7f || sb > 1.0f) return false;
    if (ta) *ta = sa;
    if (tb) *tb = sb;
    return true;
}

// ---------------------------------------------------------------------------
// Small helpers

QVVector3 Sub2D(const QVVector3& a, const QVVector3& b) { return QVVector3(a.x - b.x, 0.0f, a.z - b.z); }

QVVector3 Tools_Normalize2D(const QVVector3& v) {
    const float s = v.x * v.x + v.z * v.z;
    // Vectors shorter than 0.001 in the plane give zero, so callers must expect a result without a
    // direction.
    if (s < 1.0e-6f) return QVVector3::zero;
    const float inv = 1.0f / QVFastSqrtf(s);
    return QVVector3(v.x * inv, 0.0f, v.z * inv);
}

QVVector3 Tools_Normalize2D_XY(const QVVector3& v) {
    const float s = v.x * v.x + v.y * v.y;
    if (s < 1.0e-6f) return QVVector3::zero;
    const float inv = 1.0f / sqrtf(s);
    return QVVector3(v.x * inv, v.y * inv, 0.0f);
}

float Tools_ApproxMagnitude(const QVVector3& v) {
    const float x = fabsf(v.x), y = fabsf(v.y), z = fabsf(v.z);
    // Takes the largest component plus a quarter of the other two, which avoids a square root. (3,
    // 4, 0) gives 4.75 instead of 5, while a vector along one axis is exact.
    if (x >= y && x >= z) return x + 0.25f * (y + z);
    if (y >= z) return y + 0.25f * (x + z);
    return z + 0.25f * (x + y);
}

float Clamp(float lo, float v, float hi) { return QVMath_Clamp(lo, v, hi); }
// Eases from 0 to 1 with zero slope at both ends and 0.5 at the middle. t is not clamped: t = 2
// gives -4.
float naturalTransition(float t) { return 3.0f * t * t - 2.0f * t * t * t; }
float Cube(float x) { return x * x * x; }

int Tools_QuickStringCompare(const char* a, const char* b) {
    // Clearing bit 0x20 makes the first letters compare without case, so most mismatches end here.
    // The 1 means different, not greater, so the result cannot be used for sorting. Both pointers
    // must be valid.
    if ((a[0] & ~0x20) != (b[0] & ~0x20)) return 1;
    return Str_CompareIgnoreCase(a, b);
}

unsigned int Tools_Vector4ToInt(const QVVector4& c) {
    // 1.0 maps to 128, with w in the top byte and x in the lowest, so all ones give 0x80808080.
    // Components must be at least 0 and below 2, or they spill into the neighbouring bytes.
    return ((unsigned int)(int)(c.w * 128.0f) << 24) | ((unsigned int)(int)(c.z * 128.0f) << 16) |
           ((unsigned int)(int)(c.y * 128.0f) << 8) | (unsigned int)(int)(c.x * 128.0f);
}

void QVUtil_DrawBox(const QVVector4& colour, float x0, float y0, float x1, float y1) {
    QVMaterial* white = gpQVWhiteMaterial;
    // The white material is shared, so its parameters are read first and written back after
    // drawing. Without it the box is drawn with whatever material is set.
    const int cull = white ? QVMaterial_GetParameter(white, QVMP_CullMode) : 0;
    const int blend = white ? QVMaterial_GetParameter(white, QVMP_BlendMode) : 0;
    if (white) {
        QVMaterial_SetParameter(white, QVMP_CullMode, 0);
        // An opaque box covers what lies under it: blended by its alpha of
        // one it gives the same pixels as drawn opaque, at a blend's cost.
        if (colour.w >= 1.0f) QVMaterial_SetParameter(white, QVMP_BlendMode, 0);
        QVMaterial_SetMaterial(white);
    }
    QVSetMatrix(Matrix::identity);
    QVPrimitive(12, 1);
    QVBegin(4);
    QVSetColorV(colour);
    QVSetTexCoord1F(0.0f, 0.0f);
    // The corners go along one side and then along the other, not around the outline. The texture
    // coordinate is set before the position it belongs to.
    QVSetPositionF(x0, y0, 0.0f);
    QVSetTexCoord1F(0.0f, 1.0f);
    QVSetPositionF(x0, y1, 0.0f);
    QVSetTexCoord1F(1.0f, 0.0f);
    QVSetPositionF(x1, y0, 0.0f);
    QVSetTexCoord1F(1.0f, 1.0f);
    QVSetPositionF(x1, y1, 0.0f);
    QVEnd();
    QVEndPrimitive();
    if (white) {
        QVMaterial_SetParameter(white, QVMP_CullMode, cull);
        QVMaterial_SetParameter(white, QVMP_BlendMode, blend);
    }
}
