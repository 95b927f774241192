// Collision models: loading and checking ".cgr" images, triangle access,
// vertex colours, the grid reading rules, the ray walk and the ground probe.
#include "qv/collision/QVCollisionModel.h"

#include <cmath>
#include <cstring>

#include "platform/OS.h"
#include "qv/core/QVString.h"
#include "qv/file/QVArchive.h"
#include "qv/render/QVMaterial.h"

namespace {


// Square root as the queries take it: reciprocal estimate refined once.
inline float FastSqrt(float x) { return QVFastSqrtf(x); }

// Truncation of a grid coordinate that stays defined for any float: values
// are first held inside [-1, limit].
inline int TruncGrid(float g, float limit) {
    if (!(g >= -1.0f)) g = -1.0f;
    if (g > limit) g = limit;
    return (int)g;
}

inline u8 QuantiseByte(float v) { return (u8)(int)(255.0f * QVMath_Clamp(0.0f, v, 1.0f)); }

bool IsFinite(float f) { return std::isfinite(f); }

}  // namespace

// ---------------------------------------------------------------------------
// Loading

const char* QVCollisionModel::CheckImage(const void* image, int size) {
    if (!image || size < CGR_HEADER_SIZE) return "header: file shorter than 208 bytes";
    const ColGridData* g = (const ColGridData*)image;
    const u64 fileSize = (u64)size;
    u64 cellCount = 1;
    for (int k = 0; k < 3; k++) {
        u32 n = g->NumCells(k);
        if (n == 0) return Str_Printf("numCells: %c count is 0", "xyz"[k]);
        cellCount *= n;
        if (cellCount > fileSize) return Str_Printf("numCells: %c count overruns the file", "xyz"[k]);
    }
    const u64 cellBytes = cellCount * CGR_CELL_BYTES;
    if (CGR_HEADER_SIZE + cellBytes > fileSize) return "numCells: cell table runs past the end of the file";
    for (int k = 0; k < 3; k++) {
        float c = g->CellSize(k);
        if (!IsFinite(c) || !(c > 0.0f) || !IsFinite(1.0f / c))
            return Str_Printf("cellSize: %c is not a positive size", "xyz"[k]);
        if (!IsFinite(g->BoxMin(k)) || !IsFinite(g->BoxMax(k))) return Str_Printf("aabb: %c is not finite", "xyz"[k]);
    }
    const u32 numMaterials = g->NumMaterials();
    if (numMaterials > CGR_MAX_MATERIALS) return Str_Printf("numMaterials: %u is above 32", numMaterials);
    const u64 trisOffset = g->TrisOffset();
    if (trisOffset < cellBytes) return "pTris: triangle array overlaps the cell table";
    const u64 trisStart = CGR_HEADER_SIZE + trisOffset;
    if (trisStart > fileSize) return "pTris: triangle array starts past the end of the file";
    const u64 vertsOffset = g->VertsOffset();
    if (vertsOffset % CGR_TRI_BYTES) return "pVerts: triangle array is not whole 14-byte records";
    const u64 vertsStart = trisStart + vertsOffset;
    if (vertsStart > fileSize) return "pVerts: vertex array starts past the end of the file";
    const u64 numTris = vertsOffset / CGR_TRI_BYTES;
    const u64 numVerts = (fileSize - vertsStart) / CGR_VERT_BYTES;
    const u8* base = (const u8*)image;
    const u8* cells = base + CGR_HEADER_SIZE;
    for (u64 c = 0; c < cellCount; c++) {
        const u8* cell = cells + c * CGR_CELL_BYTES;
        if ((u64)ColGridCell_FirstTri(cell) + ColGridCell_NumTris(cell) > numTris)
            return Str_Printf("cells[%llu]: firstTri + numTris runs past the triangle array", (unsigned long long)c);
    }
    const u8* tris = base + trisStart;
    for (u64 t = 0; t < numTris; t++) {
        const u8* tri = tris + t * CGR_TRI_BYTES;
        // An index past numMaterials names one of the header's unused words (never
        // excluded by a mask); only indices past the 32 words are unreadable.
        if (tri[CGR_TRI_MATERIAL] >= CGR_MAX_MATERIALS)
            return Str_Printf("triangle %llu: material %u is above 31", (unsigned long long)t,
                              tri[CGR_TRI_MATERIAL]);
        for (int k = 0; k < 3; k++)
            if (ColGridTri_Vert(tri, k) >= numVerts)
                return Str_Printf("triangle %llu: vertex %u lies past the end of the file", (unsigned long long)t,
                                  ColGridTri_Vert(tri, k));
    }
    if (g->Version() == CGR_VERSION_NAMED) {
        for (u32 i = 0; i < numMaterials; i++) {
            u64 at = vertsStart + g->MaterialID((int)i);
            if (at >= fileSize || !memchr(base + at, 0, (size_t)(fileSize - at)))
                return Str_Printf("materialIDs[%u]: name lies outside the file", i);
        }
    }
    return nullptr;
}

QVCollisionModel::QVCollisionModel()
    : pWorldMatrix(nullptr),
      pWorldQuery(nullptr),
      pGridData(nullptr),
      pNextGround(nullptr),
      numCells{0, 0, 0},
      cells(nullptr),
      tris(nullptr),
      verts(nullptr),
      numTriRecords(0),
      hostIndex(nullptr),
      blocks(nullptr),
      hostCellLines(nullptr),
      hostTris(nullptr),
      hostRoots(nullptr),
      hostNodeLines(nullptr),
      hostOccupied(nullptr),
      hostCellBoxes(nullptr),
      blockCount{0, 0, 0} {}

QVCollisionModel* QVCollisionModel::Create(const char* name, QVModel*) {
    char fileName[256];
    QVString_CopySafe(fileName, Str_Printf("%s.cgr", name), sizeof fileName);
    if (!QVArchive_Exists(fileName, nullptr)) return nullptr;
    int size = 0;
    void* buffer = QVArchive_Load(fileName, &size, nullptr, -1);
    if (!buffer) return nullptr;
    return CreateFromImage(fileName, buffer, size);
}

QVCollisionModel* QVCollisionModel::CreateFromImage(const char* fileName, void* buffer, int size) {
    if (const char* why = CheckImage(buffer, size)) {
        OSReport("QVCollisionModel: %s refused (%s)\n", fileName, why);
        QVArchive_FreeBuffer(buffer);
        return nullptr;
    }
    QVCollisionModel* model = new (__FILE__, __LINE__) QVCollisionModel;
    if (!model) {
        QVArchive_FreeBuffer(buffer);
        return nullptr;
    }
    ColGridData* g = (ColGridData*)buffer;
    model->pGridData = g;
    model->cells = g->Cells();
    model->tris = g->Tris();
    model->verts = g->Verts();
    model->numTriRecords = g->VertsOffset() / CGR_TRI_BYTES;
    if (g->Version() == CGR_VERSION_NAMED) {
        for (u32 i = 0; i < g->NumMaterials(); i++)
            g->SetMaterialID((int)i,
                             QVCollision_ResolveMaterialNameToID((const char*)model->verts + g->MaterialID((int)i)));
    }
    model->aabb.min.Set(g->BoxMin(0), g->BoxMin(1), g->BoxMin(2), g->BoxMin(3));
    model->aabb.max.Set(g->BoxMax(0), g->BoxMax(1), g->BoxMax(2), g->BoxMax(3));
    model->cellSize.Set(g->CellSize(0), g->CellSize(1), g->CellSize(2));
    model->invCellSize.Set(1.0f / g->CellSize(0), 1.0f / g->CellSize(1), 1.0f / g->CellSize(2));
    for (int k = 0; k < 3; k++) model->numCells[k] = (int)Min<u32>(g->NumCells(k), 0x7FFFFFFF);
    model->BuildHostIndex();
    return model;
}

void QVCollisionModel::Deinit() {
    FreeHostIndex();
    if (pGridData) {
        QVArchive_FreeBuffer(pGridData);
        pGridData = nullptr;
    }
    cells = tris = verts = nullptr;
    numTriRecords = 0;
}

// ---------------------------------------------------------------------------
// Triangles and colours

void QVCollisionModel::Corners(const u8* tri, QVVector3* out) const {
    for (int k = 0; k < 3; k++) {
        const u8* v = verts + CGR_VERT_BYTES * (u32)ColGridTri_Vert(tri, k);
        float x = ReadBEF32(v), y = ReadBEF32(v + 4), z = ReadBEF32(v + 8);
        if (pWorldMatrix) {
            const Matrix& m = *pWorldMatrix;
            out[k].Set(x * m.m[0][0] + y * m.m[1][0] + z * m.m[2][0] + m.m[3][0],
                       x * m.m[0][1] + y * m.m[1][1] + z * m.m[2][1] + m.m[3][1],
                       x * m.m[0][2] + y * m.m[1][2] + z * m.m[2][2] + m.m[3][2]);
        } else {
            out[k].Set(x, y, z);
        }
        memcpy(&out[k].w, v + CGR_VERT_COLOUR, 4);
    }
}

bool QVCollisionModel::GetVerts(unsigned int n, QVVector3* out) {
    if (!pGridData || n >= numTriRecords) return false;
    if (HostCorners(n, out)) return true;
    Corners(Tri(n), out);
    return true;
}

u32 QVCollision_ResolveMaterialNameToID(const char* name) {
    if (QVMaterial* m = QVMaterialInternal_Find(name)) return QVMaterial_GetMaterialID(m);
    QVMaterial* m = QVMaterial_Create(name);
    if (!m) return 0;
    u32 id = QVMaterial_GetMaterialID(m);
    QVMaterial_Destroy(m);
    return id;
}

namespace {

// A corner's colour word (bytes 12 to 15) over 255.
QVVector4 CornerColour(const QVVector3& v) {
    u8 c[4];
    memcpy(c, &v.w, 4);
    const float s = 1.0f / 255.0f;
    return QVVector4(c[0] * s, c[1] * s, c[2] * s, c[3] * s);
}

}  // namespace

void QVCollision_GetVertexColorFromPoly(const QVVector3* verts, QVVector4* colours) {
    for (int k = 0; k < 3; k++) colours[k] = CornerColour(verts[k]);
}

QVVector4 InterpolateVertexColor(const QVVector3& P, const QVVector3* V, const QVVector4* C) {
    QVVector3 e1 = V[1] - V[0], e2 = V[2] - V[0], d = P - V[0];
    QVVector3 n = e2.Cross(e1);
    QVVector3 m = d.Cross(n);
    float den = m.Dot(e1 - e2);
    float t = den == 0.0f ? 0.0f : m.Dot(e1) / den;
    t = QVMath_Clamp(0.0f, t, 1.0f);
    QVVector3 Q = V[1] + (V[2] - V[1]) * t;
    QVVector4 CQ = C[1] + (C[2] - C[1]) * t;
    QVVector3 q = Q - V[0];
    float qq = q.MagSquared();
    float s = qq == 0.0f ? 0.0f : q.Dot(d) / qq;
    s = QVMath_Clamp(0.0f, s, 1.0f);
    return C[0] + (CQ - C[0]) * s;
}

QVVector4 GetInterpolatedColorFromPoly(const QVVector3& point, const QVVector3* verts) {
    QVVector4 colours[3];
    // Three equal colours give the first exactly (its differences are zero and
    // the weights lie in 0..1), which most collision triangles have.
    u32 words[3];
    for (int k = 0; k < 3; k++) memcpy(&words[k], &verts[k].w, 4);
    if (words[0] == words[1] && words[0] == words[2]) return CornerColour(verts[0]);
    QVCollision_GetVertexColorFromPoly(verts, colours);
    return InterpolateVertexColor(point, verts, colours);
}

// ---------------------------------------------------------------------------
// Grid reading

u32 QVCollisionModel::ExclusionMask(u32 ignoreMask) const {
    if (!ignoreMask) return 0;
    u32 mask = 0;
    u32 n = Min<u32>(pGridData->NumMaterials(), CGR_MAX_MATERIALS);
    for (u32 i = 0; i < n; i++)
        if (ignoreMask & pGridData->MaterialID((int)i)) mask |= 1u << i;
    return mask;
}

void QVCollisionModel::CellBounds(const QVCollisionAABB& box, int lo[3], int hi[3]) const {
    for (int k = 0; k < 3; k++) {
        float origin = QVCollision_Axis(aabb.min, k), inv = QVCollision_Axis(invCellSize, k);
        float last = (float)(numCells[k] - 1);
        float gmin = Max((QVCollision_Axis(box.min, k) - origin) * inv, 0.0f);
        float gmax = Min((QVCollision_Axis(box.max, k) - origin) * inv, last);
        lo[k] = TruncGrid(gmin, last + 1.0f);
        hi[k] = TruncGrid(gmax, last);
    }
}

bool QVCollisionModel::CellRange(const QVCollisionAABB& box, int lo[3], int hi[3]) const {
    CellBounds(box, lo, hi);
    return lo[0] <= hi[0] && lo[1] <= hi[1] && lo[2] <= hi[2];
}

void QVCollisionModel::QuantiseInCell(const QVCollisionAABB& box, int x, int y, int z, u8 qmin[3],
                                      u8 qmax[3]) const {
#if defined(__SSE2__)
    // The axes in lanes, as QuantiseByte takes each: a value that is not
    // below 1 (or not a number) gives 255, one not above 0 gives 0.
    const __m128 origin = _mm_add_ps(_mm_setr_ps(aabb.min.x, aabb.min.y, aabb.min.z, 0.0f),
                                     _mm_mul_ps(_mm_setr_ps(cellSize.x, cellSize.y, cellSize.z, 0.0f),
                                                _mm_cvtepi32_ps(_mm_setr_epi32(x, y, z, 0))));
    const __m128 inv = _mm_setr_ps(invCellSize.x, invCellSize.y, invCellSize.z, 0.0f);
    const __m128 one = _mm_set1_ps(1.0f), zero = _mm_setzero_ps(), scale = _mm_set1_ps(255.0f);
    auto quantise = [&](const QVVector3& v, u8 out[3]) {
        const __m128 f = _mm_mul_ps(_mm_sub_ps(_mm_setr_ps(v.x, v.y, v.z, 0.0f), origin), inv);
        const __m128 below = _mm_cmple_ps(f, one);
        const __m128 held = _mm_or_ps(_mm_and_ps(below, f), _mm_andnot_ps(below, one));
        alignas(16) int q[4];
        _mm_store_si128((__m128i*)q, _mm_cvttps_epi32(_mm_mul_ps(scale, _mm_and_ps(_mm_cmpgt_ps(held, zero), held))));
        for (int k = 0; k < 3; k++) out[k] = (u8)q[k];
    };
    quantise(box.min, qmin);
    quantise(box.max, qmax);
#else
    const int idx[3] = {x, y, z};
    for (int k = 0; k < 3; k++) {
        float origin = QVCollision_Axis(aabb.min, k) + QVCollision_Axis(cellSize, k) * (float)idx[k];
        float inv = QVCollision_Axis(invCellSize, k);
        qmin[k] = QuantiseByte((QVCollision_Axis(box.min, k) - origin) * inv);
        qmax[k] = QuantiseByte((QVCollision_Axis(box.max, k) - origin) * inv);
    }
#endif
}

// ---------------------------------------------------------------------------
// Slab clips

bool QVCollision_Clip2(float d, float p, float h, float& t0, float& t1) {
    float e = -p - h, f = h - p;
    if (d > 0.0f) {
        if (e > d) return false;
        if (e > 0.0f)
            t0 = e / d;
        else if (f < 0.0f)
            return false;
        if (f < d) t1 = f / d;
        return true;
    }
    if (d < 0.0f) {
        if (e > 0.0f) return false;
        if (e > d)
            t1 = e / d;
        else if (f < d)
            return false;
        if (f < 0.0f) t0 = f / d;
        return true;
    }
    return -h < p && p < h;
}

bool Clip(float d, float p, float h, float& t0, float& t1) {
    float lo = p - h, hi = p + h;
    if (d > 0.0f) {
        if (lo > d * t1) return false;
        if (lo > d * t0)
            t0 = lo / d;
        else if (hi < d * t0)
            return false;
        if (hi < d * t1) t1 = hi / d;
        return true;
    }
    if (d < 0.0f) {
        if (lo > d * t0) return false;
        if (lo > d * t1)
            t1 = lo / d;
        else if (hi < d * t1)
            return false;
        if (hi < d * t0) t0 = hi / d;
        return true;
    }
    return -h < p && p < h;
}

bool QVCollision_Clip3D(const QVVector3& origin, const QVVector3& delta, const QVVector3& halfExtents, float& t0,
                        float& t1) {
    t0 = 0.0f;
    t1 = 1.0f;
    for (int k = 0; k < 3; k++)
        if (!Clip(QVCollision_Axis(delta, k), -QVCollision_Axis(origin, k), QVCollision_Axis(halfExtents, k), t0, t1)) return false;
    return true;
}

// ---------------------------------------------------------------------------
// Ray walk

namespace {

// The part of a..b (model space) inside a grid of n cells per axis from
// `origin` with `scale` cells per unit, in grid coordinates held inside the
// grid; false when there is none. Each axis is clipped as QVCollision_Clip2
// clips it, with both quotients taken and the clip's branches chosen by
// selection (all three axes at once where the lanes are there): a ray's
// signs are not something branches predict.
// ClipToGridLanes gives the ends in lanes x, y, z (the fourth lane 1).
#if defined(__SSE2__)
inline bool ClipToGridLanes(const float origin[3], const float scale[3], const float n[3], const QVVector3& a,
                            const QVVector3& b, __m128* p0, __m128* p1) {
    // The three axes in lanes; the fourth is an axis of two cells on whose
    // middle the segment stands still, which the clip always keeps.
    const __m128 axes = _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0));
    const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f), all = _mm_cmpeq_ps(zero, zero);
    const __m128 sign = _mm_set1_ps(-0.0f);
    const __m128 o = _mm_setr_ps(origin[0], origin[1], origin[2], 0.0f);
    const __m128 sc = _mm_setr_ps(scale[0], scale[1], scale[2], 0.0f);
    const __m128 nv = _mm_setr_ps(n[0], n[1], n[2], 2.0f);
    const __m128 pa = _mm_or_ps(_mm_and_ps(axes, _mm_mul_ps(_mm_sub_ps(_mm_setr_ps(a.x, a.y, a.z, 0.0f), o), sc)),
                                _mm_andnot_ps(axes, one));
    const __m128 d =
        _mm_and_ps(axes, _mm_sub_ps(_mm_mul_ps(_mm_sub_ps(_mm_setr_ps(b.x, b.y, b.z, 0.0f), o), sc), pa));
    const __m128 h = _mm_mul_ps(nv, _mm_set1_ps(0.5f)), p = _mm_sub_ps(pa, h);
    const __m128 e = _mm_sub_ps(_mm_xor_ps(p, sign), h), f = _mm_sub_ps(h, p);
    const __m128 qe = _mm_div_ps(e, d), qf = _mm_div_ps(f, d);
    const __m128 up = _mm_cmpgt_ps(d, zero), down = _mm_cmplt_ps(d, zero);
    const __m128 eOverD = _mm_cmpgt_ps(e, d), eOver0 = _mm_cmpgt_ps(e, zero);
    const __m128 fUnder0 = _mm_cmplt_ps(f, zero), fUnderD = _mm_cmplt_ps(f, d);
    const __m128 okUp = _mm_andnot_ps(eOverD, _mm_or_ps(eOver0, _mm_xor_ps(fUnder0, all)));
    const __m128 okDown = _mm_andnot_ps(eOver0, _mm_or_ps(eOverD, _mm_xor_ps(fUnderD, all)));
    const __m128 okStill = _mm_and_ps(_mm_cmplt_ps(_mm_xor_ps(h, sign), p), _mm_cmplt_ps(p, h));
    const __m128 ok = _mm_or_ps(_mm_and_ps(up, okUp),
                                _mm_andnot_ps(up, _mm_or_ps(_mm_and_ps(down, okDown), _mm_andnot_ps(down, okStill))));
    if (_mm_movemask_ps(ok) != 15) return false;
    const __m128 t0 = _mm_or_ps(_mm_and_ps(up, _mm_and_ps(eOver0, qe)),
                                _mm_andnot_ps(up, _mm_and_ps(_mm_and_ps(down, fUnder0), qf)));
    const __m128 upT1 = _mm_or_ps(_mm_and_ps(fUnderD, qf), _mm_andnot_ps(fUnderD, one));
    const __m128 downOut = _mm_and_ps(down, eOverD);
    const __m128 t1 = _mm_or_ps(_mm_and_ps(up, upT1),
                                _mm_andnot_ps(up, _mm_or_ps(_mm_and_ps(downOut, qe), _mm_andnot_ps(downOut, one))));
    // Max(Max(Max(-FLT_MAX, x), y), z) and Min(Min(Min(FLT_MAX, x), y), z) of
    // the axes, as the scalar forms take them (Max keeps a when a - b >= 0,
    // Min when b - a >= 0), in every lane.
    auto most = [&](__m128 m, __m128 v) {
        const __m128 keep = _mm_cmpge_ps(_mm_sub_ps(m, v), zero);
        return _mm_or_ps(_mm_and_ps(keep, m), _mm_andnot_ps(keep, v));
    };
    auto least = [&](__m128 m, __m128 v) {
        const __m128 keep = _mm_cmpge_ps(_mm_sub_ps(v, m), zero);
        return _mm_or_ps(_mm_and_ps(keep, m), _mm_andnot_ps(keep, v));
    };
    const __m128 tEnter = most(most(most(_mm_set1_ps(-FLT_MAX), _mm_shuffle_ps(t0, t0, 0x00)), _mm_shuffle_ps(t0, t0, 0x55)),
                               _mm_shuffle_ps(t0, t0, 0xAA));
    const __m128 tExit = least(least(least(_mm_set1_ps(FLT_MAX), _mm_shuffle_ps(t1, t1, 0x00)), _mm_shuffle_ps(t1, t1, 0x55)),
                               _mm_shuffle_ps(t1, t1, 0xAA));
    if (_mm_cvtss_f32(tEnter) >= _mm_cvtss_f32(tExit)) return false;
    // Min(v, n - 0.0001) then Max(v, 0), as the scalar forms take them.
    const __m128 top = _mm_sub_ps(nv, _mm_set1_ps(0.0001f));
    auto hold = [&](__m128 t) {
        const __m128 v = _mm_add_ps(pa, _mm_mul_ps(d, t));
        const __m128 below = _mm_cmpge_ps(_mm_sub_ps(top, v), zero);
        const __m128 m = _mm_or_ps(_mm_and_ps(below, v), _mm_andnot_ps(below, top));
        return _mm_and_ps(_mm_cmpge_ps(m, zero), m);
    };
    *p0 = hold(tEnter);
    *p1 = hold(tExit);
    return true;
}
#endif

inline bool ClipToGrid(const float origin[3], const float scale[3], const float n[3], QVVector3* a, QVVector3* b) {
#if defined(__SSE2__)
    __m128 q0, q1;
    if (!ClipToGridLanes(origin, scale, n, *a, *b, &q0, &q1)) return false;
    alignas(16) float p0[4], p1[4];
    _mm_store_ps(p0, q0);
    _mm_store_ps(p1, q1);
#else
    float pa[3], d[3];
    for (int k = 0; k < 3; k++) {
        pa[k] = (QVCollision_Axis(*a, k) - origin[k]) * scale[k];
        d[k] = (QVCollision_Axis(*b, k) - origin[k]) * scale[k] - pa[k];
    }
    float tEnter = -FLT_MAX, tExit = FLT_MAX;
    bool ok = true;
    for (int k = 0; k < 3; k++) {
        const float h = n[k] * 0.5f, p = pa[k] - h, dk = d[k];
        const float e = -p - h, f = h - p;
        const float qe = e / dk, qf = f / dk;
        const bool up = dk > 0.0f, down = dk < 0.0f;
        const bool okUp = !(e > dk) && (e > 0.0f || !(f < 0.0f));
        const bool okDown = !(e > 0.0f) && (e > dk || !(f < dk));
        const bool okStill = -h < p && p < h;
        ok = ok && (up ? okUp : (down ? okDown : okStill));
        const float t0 = up ? (e > 0.0f ? qe : 0.0f) : (down && f < 0.0f ? qf : 0.0f);
        const float t1 = up ? (f < dk ? qf : 1.0f) : (down && e > dk ? qe : 1.0f);
        tEnter = Max(tEnter, t0);
        tExit = Min(tExit, t1);
    }
    if (!ok || tEnter >= tExit) return false;
    float p0[3], p1[3];
    for (int k = 0; k < 3; k++) {
        p0[k] = Max(Min(pa[k] + d[k] * tEnter, n[k] - 0.0001f), 0.0f);
        p1[k] = Max(Min(pa[k] + d[k] * tExit, n[k] - 0.0001f), 0.0f);
    }
#endif
    a->Set(p0[0], p0[1], p0[2]);
    b->Set(p1[0], p1[1], p1[2]);
    return true;
}

}  // namespace

bool FindClippedLocalRay(const QVVector3& inv, const ColGridData* grid, QVVector3* a, QVVector3* b) {
    float origin[3], scale[3], n[3];
    for (int k = 0; k < 3; k++) {
        origin[k] = grid->BoxMin(k);
        scale[k] = QVCollision_Axis(inv, k);
        n[k] = (float)grid->NumCells(k);
    }
    return ClipToGrid(origin, scale, n, a, b);
}

namespace {

// The bodies of QVCollision_InsideTriangle and RayTestTri, which the ray
// walk takes in line.
inline bool InsideTriangle(const QVVector3& N, const QVVector3* P, const QVVector3& H) {
    const float n[3] = {std::fabs(N.x), std::fabs(N.y), std::fabs(N.z)};
    int k = 0;
    if (n[0] < n[1]) k = 1;
    if (n[k] < n[2]) k = 2;
    // The two other axes, read by index (no branch on the normal).
    static constexpr int kNext[3] = {1, 2, 0}, kLast[3] = {2, 0, 1};
    const int u = kNext[k], w = kLast[k];
    const QVVector3 ea = P[1] - P[0], eb = P[2] - P[0], ep = H - P[0];
    const float a[3] = {ea.x, ea.y, ea.z}, b[3] = {eb.x, eb.y, eb.z}, p[3] = {ep.x, ep.y, ep.z};
    auto cross2 = [&](const float* m, const float* o) { return m[u] * o[w] - m[w] * o[u]; };
    float c = cross2(a, b), beta = cross2(p, b), gamma = cross2(a, p);
    return beta * c >= 0.0f && gamma * c >= 0.0f && std::fabs(gamma * c) + std::fabs(beta * c) <= c * c;
}

inline bool RayHitsTriangle(QVCollisionModel* model, const QVCollisionRay& ray, const QVVector3* P,
                            QVCollisionResult* result) {
    const QVCollisionRay& q = model->pWorldQuery ? *model->pWorldQuery : ray;
    QVVector3 N = (P[2] - P[1]).Cross(P[1] - P[0]);
    result->normal = N;
    result->faceNormal = N;
    float den = N.Dot(q.dir);
    if (den > 0.015f) return false;
    float t = N.Dot(P[0] - q.start) / den;
    if (t < 0.0f || t > result->time || !(t <= 1.0f)) return false;
    QVVector3 H = q.start + q.dir * t;
    result->pos.Set(H.x, H.y, H.z);
    if (!InsideTriangle(N, P, H)) return false;
    result->time = t;
    return true;
}

// How far (in cells) a hit may lie off the walk's cell by rounding and still
// be taken there when the walk will not reach its cell: well below the
// widening of the cells the host index looks at (a thousandth of a cell).
constexpr float kFaceSlack = 5.0e-4f;

// The walk with its triangle test known at compile time; `plainRays` when the
// test is the plain ray test, whose answers the host index knows.
template <class Test>
bool WalkGrid(QVCollisionModel* model, const QVCollisionRay& ray, QVCollisionResult* result, Test&& test,
              bool plainRays) {
    const u32 exclusion = model->ExclusionMask(ray.ignoreMask);
    // The accepted hit so far. The plain ray test writes only the position,
    // the normals and the time, so with the triangle and material those are
    // all an accepted hit changes in the caller's record; for other tests the
    // whole record is kept.
    QVCollisionResult best;
    if (!plainRays) best.Init();
    QVVector3 bestPos, bestNormal, bestFace;
    float bestTime = FLT_MAX;
    u32 bestTri = 0, bestMat = 0;
    bool hit = false;
    float bestDist = 1.0e9f;
    QVVector3 a = ray.start, b = ray.end;
    // The grid's numbers as the image holds them (FindClippedLocalRay's clip).
    const float origin[3] = {model->aabb.min.x, model->aabb.min.y, model->aabb.min.z};
    const float scale[3] = {model->invCellSize.x, model->invCellSize.y, model->invCellSize.z};
    const float sizes[3] = {(float)model->NumCells(0), (float)model->NumCells(1), (float)model->NumCells(2)};
#if defined(__SSE2__)
    __m128 ends0, ends1;
    if (!ClipToGridLanes(origin, scale, sizes, a, b, &ends0, &ends1)) return false;
#else
    if (!ClipToGrid(origin, scale, sizes, &a, &b)) return false;
    QVVector3 d = b - a;
#endif

    const unsigned numCells[3] = {(unsigned)model->NumCells(0), (unsigned)model->NumCells(1),
                                  (unsigned)model->NumCells(2)};
    // Per axis: the cell, the direction of motion, the time between cell
    // boundaries, the time of the first boundary, the steps taken along the
    // axis so far and the time of its next boundary, first + taken * tDelta
    // (so the state after any number of steps is known without taking them).
    int cell[3], step[3], taken[3] = {0, 0, 0};
    // rate: boundaries per unit of time (1 / tDelta near enough).
    float tDelta[3], tFirst[3], tMax[3], rate[3];
#if defined(__SSE2__)
    {
        // The axes in lanes, the same sums as below.
        const __m128 xyz = _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0));
        const __m128 dv = _mm_and_ps(xyz, _mm_sub_ps(ends1, ends0)), av = _mm_and_ps(xyz, ends0);
        const __m128 half = _mm_set1_ps(0.5f);
        const __m128 up = _mm_cmpgt_ps(dv, _mm_setzero_ps());
        const __m128 stepF = _mm_or_ps(_mm_and_ps(up, _mm_set1_ps(1.0f)), _mm_andnot_ps(up, _mm_set1_ps(-1.0f)));
        const __m128i cellV = _mm_cvttps_epi32(av);
        const __m128 rates = _mm_add_ps(_mm_set1_ps(1.0e-10f), _mm_andnot_ps(_mm_set1_ps(-0.0f), dv));
        const __m128 delta = _mm_div_ps(_mm_set1_ps(1.0f), rates);
        const __m128 next = _mm_mul_ps(
            delta, _mm_sub_ps(half, _mm_mul_ps(stepF, _mm_sub_ps(_mm_sub_ps(av, _mm_cvtepi32_ps(cellV)), half))));
        alignas(16) int cells[4];
        alignas(16) float deltas[4], nexts[4], ratesOut[4];
        _mm_store_ps(ratesOut, rates);
        _mm_store_si128((__m128i*)cells, cellV);
        _mm_store_ps(deltas, delta);
        _mm_store_ps(nexts, next);
        const int ups = _mm_movemask_ps(up);
        for (int k = 0; k < 3; k++) {
            step[k] = ups >> k & 1 ? 1 : -1;
            cell[k] = cells[k];
            tDelta[k] = deltas[k];
            tFirst[k] = tMax[k] = nexts[k];
            rate[k] = ratesOut[k];
        }
    }
#else
    for (int k = 0; k < 3; k++) {
        float dk = QVCollision_Axis(d, k), ak = QVCollision_Axis(a, k);
        step[k] = dk > 0.0f ? 1 : -1;
        cell[k] = (int)ak;
        rate[k] = 1.0e-10f + std::fabs(dk);
        tDelta[k] = 1.0f / rate[k];
        tFirst[k] = tMax[k] = tDelta[k] * (0.5f - (float)step[k] * (ak - (float)cell[k] - 0.5f));
    }
#endif
    // The time of the boundary after n steps along axis k: a product and a
    // sum, each rounded (the lanes below take it the same way, and the
    // language's default keeps the two from being fused).
    auto boundary = [&](int k, int n) { return tFirst[k] + (float)n * tDelta[k]; };
    QVVector3 corners[3];
    u8 qmin[3], qmax[3];
    u32 first = 0;
    // One candidate record of the current cell, at position i of its run:
    // `tri` is the record or the host index's entry for it (both begin with
    // the byte box), `flags` the record's flags; its corners are read from
    // the image unless given.
    auto consider = [&](u32 i, const u8* tri, u32 material, int flags, const QVVector3* given) {
        if (ColGridMaterial_Excluded(material, exclusion)) return;
        if (!ColGridTri_Overlaps(tri, qmin, qmax)) return;
        result->time = FLT_MAX;
        if (!given) {
            // Only an image record comes without its corners.
            model->Corners(tri, corners);
            given = corners;
        }
        if (!(plainRays ? RayHitsTriangle(model, ray, given, result)
                        : test(model, ray, flags, given, result)))
            return;
        if (result->time > bestTime) {
            hit = true;
            return;
        }
        float dist = FastSqrt((result->pos - ray.start).MagSquared());
        if (result->time == 0.0f && bestTime == 0.0f && dist > bestDist) return;
        // A hit that lies in another cell is taken when the walk reaches it.
        // Well inside the cell the clip leaves the point's grid coordinates
        // as they are; near a face they are taken as the clip gives them.
        bool inside = true;
        for (int k = 0; k < 3; k++) {
            float g = (QVCollision_Axis(result->pos, k) - QVCollision_Axis(model->aabb.min, k)) *
                      QVCollision_Axis(model->invCellSize, k);
            float f = g - (float)cell[k];
            inside = inside && f >= 1.0e-3f && f <= 0.999f;
        }
        if (!inside) {
            QVVector3 pa = result->pos, pb = result->pos;
            FindClippedLocalRay(model->invCellSize, model->pGridData, &pa, &pb);
            for (int k = 0; k < 3; k++) {
                const float g = QVCollision_Axis(pa, k);
                if (!(g >= -1.0f && g < 2147483520.0f)) return;
                if ((int)g == cell[k]) continue;
                // A point off the cell by no more than rounding, on the side
                // the walk came from or on an axis it will not step along
                // again (a ray lying on a cell face), lies in a cell the walk
                // never comes to: it is taken here.
                const float f = g - (float)cell[k];
                const bool behind = step[k] > 0 ? f < 0.0f : f >= 1.0f;
                const float off = f < 0.0f ? -f : f - 1.0f;
                if (!(off <= kFaceSlack) || (!behind && tMax[k] <= 1.0f)) return;
            }
        }
        bestDist = dist;
        result->tri.triangleID = first + i;
        result->matID = model->pGridData->MaterialID((int)material);
        bestTime = result->time;
        if (plainRays) {
            bestPos = result->pos;
            bestNormal = result->normal;
            bestFace = result->faceNormal;
            bestTri = result->tri.triangleID;
            bestMat = result->matID;
        } else {
            best = *result;
        }
        hit = true;
    };
    // The host index knows which triangles the plain ray test can accept.
    QVCollisionHostRay hostRay;
    hostRay.usable = false;
    if (plainRays) model->PrepareHostRay(ray, &hostRay);
    u32 candidates[QVCOLLISION_HOSTINDEX_MAX];
    const ColGridHostEntry* entries = nullptr;
    const ColGridHostTri* copies = model->HostTris();
    QVVector3 copied[3];
    // Steps through a block of cells the ray cannot reach find nothing: the
    // block's box is tested when the walk enters it.
    int block = -1;
    bool blockReached = true;
    if (hostRay.usable) {
        model->PrefetchHostCell(cell[0], cell[1], cell[2]);
        block = model->HostBlockOf(cell[0], cell[1], cell[2]);
        blockReached = model->HostBlockReached(hostRay, block);
    }
    // A step along an axis enters another block when the new cell is at the
    // block's side it comes in by.
    constexpr int kBlockMask = (1 << QVCOLLISION_HOSTBLOCK_SHIFT) - 1;
    const int entrySide[3] = {step[0] > 0 ? 0 : kBlockMask, step[1] > 0 ? 0 : kBlockMask,
                              step[2] > 0 ? 0 : kBlockMask};
    // The grid's last cell along each axis.
    const int lastCell[4] = {(int)numCells[0] - 1, (int)numCells[1] - 1, (int)numCells[2] - 1, 0};
    // The axis of the walk's next step: the one whose next cell boundary
    // comes first (a tie goes to the later axis).
    auto following = [&](bool along[3]) {
        along[0] = tMax[0] < tMax[1] && tMax[0] < tMax[2];
        along[1] = !(tMax[0] < tMax[1]) && tMax[1] < tMax[2];
        along[2] = !along[0] && !along[1];
    };
    // Leaves a block the ray cannot reach in one go, and the blocks after it
    // that it cannot reach either, landing on the cell and tMax the walk step
    // by step would come to. The walk leaves a block along the axis whose last
    // step in the block comes first (a tie going to the later axis, as
    // `following` picks); which step that is does not depend on where in the
    // block the walk is, so from block to block only that axis's last step
    // moves on. In the block reached the other axes take the steps that come
    // before the leaving one, counted from a first guess by their rate and
    // checked against its neighbours. False when the walk ends first or
    // leaves the grid.
    auto leaveBlock = [&]() {
        int lastStep[3], at[3];
        float ends[3];
        for (int k = 0; k < 3; k++) {
            const int inBlock = (cell[k] & kBlockMask) ^ (step[k] > 0 ? kBlockMask : 0);
            const int inGrid = ((step[k] > 0 ? lastCell[k] : 0) - cell[k]) * step[k];
            lastStep[k] = taken[k] + (inBlock < inGrid ? inBlock : inGrid);
            ends[k] = boundary(k, lastStep[k]);
            at[k] = cell[k];
        }
        for (;;) {
            const int out = ends[0] < ends[1] && ends[0] < ends[2] ? 0 : (!(ends[0] < ends[1]) && ends[1] < ends[2] ? 1 : 2);
            const float leave = ends[out];
            if (leave > 1.0f) return false;
            // The cell the leaving step comes to, and the block it is in.
            const int next = cell[out] + (lastStep[out] + 1 - taken[out]) * step[out];
            if ((unsigned)next >= numCells[out]) return false;
            at[out] = next;
            block = model->HostBlockOf(at[0], at[1], at[2]);
            if (model->HostBlockReached(hostRay, block)) {
                for (int k = 0; k < 3; k++) {
                    int count = lastStep[k] + 1;
                    if (k != out) {
                        // The first step that does not come before the leaving one.
                        auto before = [&](int m) {
                            const float t = boundary(k, m);
                            return t < leave || (t == leave && k > out);
                        };
                        count = taken[k];
                        const float guess = (leave - tFirst[k]) * rate[k];
                        if (guess > (float)count) count = guess < (float)lastStep[k] ? (int)std::ceil(guess) : lastStep[k];
                        while (count > taken[k] && !before(count - 1)) count--;
                        while (count < lastStep[k] && before(count)) count++;
                    }
                    cell[k] += (count - taken[k]) * step[k];
                    taken[k] = count;
                    tMax[k] = boundary(k, count);
                }
                blockReached = true;
                return true;
            }
            // Across the next block (or to the grid's side) along the axis.
            const int side = step[out] > 0 ? Min(next | kBlockMask, lastCell[out]) : Max(next & ~kBlockMask, 0);
            lastStep[out] += 1 + (side - next) * step[out];
            ends[out] = boundary(out, lastStep[out]);
        }
    };
    for (;;) {
        if (!blockReached) {
            if (!leaveBlock()) break;
            continue;
        }
        {
            int n = -1;
            if (hostRay.usable && !model->HostCellReached(hostRay, cell[0], cell[1], cell[2])) {
                n = 0;
            } else if (hostRay.usable) {
                // The next cell's index is fetched while this one is looked at.
                bool along[3];
                following(along);
                const int nx = cell[0] + (along[0] ? step[0] : 0), ny = cell[1] + (along[1] ? step[1] : 0),
                          nz = cell[2] + (along[2] ? step[2] : 0);
                if (((unsigned)nx < numCells[0]) & ((unsigned)ny < numCells[1]) & ((unsigned)nz < numCells[2]))
                    model->PrefetchHostCell(nx, ny, nz);
                // The bottom of the ray's box in the cell, as QuantiseInCell gives it:
                // the rest is needed only when the index finds candidates.
                const float bottom = model->aabb.min.y + model->CellSizeY() * (float)cell[1];
                const u8 qminY = QuantiseByte((ray.aabb.min.y - bottom) * model->invCellSize.y);
                n = model->HostIndexCandidates(hostRay, cell[0], cell[1], cell[2], qminY, candidates, &entries,
                                               &first);
            }
            if (n) {
                model->QuantiseInCell(ray.aabb, cell[0], cell[1], cell[2], qmin, qmax);
                if (n < 0) first = ColGridCell_FirstTri(model->Cell(cell[0], cell[1], cell[2]));
            }
            if (n >= 0) {
                for (int j = 0; j < n; j++) {
                    const ColGridHostTri& t = copies[candidates[j] & 0xFFFF];
                    const ColGridHostEntry& e = entries[candidates[j] >> 16];
                    // Where the plain scan stops: the running tops fall along the run.
                    if (e.runTop < qmin[1]) break;
                    for (int k = 0; k < 3; k++)
                        copied[k].Set(t.corners[3 * k], t.corners[3 * k + 1], t.corners[3 * k + 2]);
                    consider(candidates[j] >> 16, e.box, e.material, 0, copied);
                }
            } else {
                const u32 count = ColGridCell_NumTris(model->Cell(cell[0], cell[1], cell[2]));
                for (u32 i = 0; i < count; i++) {
                    const u8* tri = model->Tri(first + i);
                    if (tri[CGR_TRI_BOX_MAX + 1] < qmin[1]) break;
                    consider(i, tri, tri[CGR_TRI_MATERIAL], tri[CGR_TRI_FLAGS], nullptr);
                }
            }
            if (hit) break;
        }
        bool along[3];
        following(along);
        const bool alongX = along[0], alongY = along[1], alongZ = along[2];
        const float next = alongX ? tMax[0] : (alongY ? tMax[1] : tMax[2]);
        if (next > 1.0f) break;
        cell[0] += alongX ? step[0] : 0;
        cell[1] += alongY ? step[1] : 0;
        cell[2] += alongZ ? step[2] : 0;
        if (((unsigned)cell[0] >= numCells[0]) | ((unsigned)cell[1] >= numCells[1]) |
            ((unsigned)cell[2] >= numCells[2]))
            break;
        taken[0] += alongX;
        taken[1] += alongY;
        taken[2] += alongZ;
        tMax[0] = alongX ? boundary(0, taken[0]) : tMax[0];
        tMax[1] = alongY ? boundary(1, taken[1]) : tMax[1];
        tMax[2] = alongZ ? boundary(2, taken[2]) : tMax[2];
        const bool entersBlock = (alongX & ((cell[0] & kBlockMask) == entrySide[0])) |
                                 (alongY & ((cell[1] & kBlockMask) == entrySide[1])) |
                                 (alongZ & ((cell[2] & kBlockMask) == entrySide[2]));
        if (hostRay.usable && entersBlock) {
            block = model->HostBlockOf(cell[0], cell[1], cell[2]);
            blockReached = model->HostBlockReached(hostRay, block);
        }
    }
    if (!plainRays) {
        *result = best;
    } else if (hit) {
        result->pos = bestPos;
        result->normal = bestNormal;
        result->faceNormal = bestFace;
        result->time = bestTime;
        result->tri.triangleID = bestTri;
        result->matID = bestMat;
    } else {
        result->Init();
    }
    return hit;
}

}  // namespace

bool IterateGridAlongLine(QVCollisionModel* model, const QVCollisionRay& ray, QVCollisionResult* result,
                          QVCollisionTriTest test) {
    return WalkGrid(model, ray, result, test, test == RayTestTri);
}

bool RayTestTri(QVCollisionModel* model, const QVCollisionRay& ray, int, const QVVector3* P,
                QVCollisionResult* result) {
    return RayHitsTriangle(model, ray, P, result);
}

bool QVCollision_InsideTriangle(const QVVector3& N, const QVVector3* P, const QVVector3& H) {
    return InsideTriangle(N, P, H);
}

bool QVCollisionModel::RayTest(const QVCollisionRay& ray, QVCollisionResult* result) {
    if (!pGridData) return false;
    return WalkGrid(this, ray, result, RayTestTri, true);
}

// ---------------------------------------------------------------------------
// Ground probe

bool QVCollisionModel::GetGroundPoint(const QVCollisionRay& probe, QVCollisionResult* result,
                                      QVCollisionGroundHint* hint) {
    if (!pGridData) return false;
    const u32 exclusion = ExclusionMask(probe.ignoreMask);
    const QVCollisionRay& q = pWorldQuery ? *pWorldQuery : probe;
    int lo[3], hi[3];
    CellBounds(probe.aabb, lo, hi);
    if (lo[2] > hi[2] || lo[0] > hi[0]) return false;
    float bottom = aabb.min.y + (float)hi[1] * cellSize.y;
    QVVector3 P[3];
    for (int y = hi[1]; y >= lo[1]; y--, bottom -= cellSize.y) {
        u8 qminY = QuantiseByte((probe.aabb.min.y - bottom) * invCellSize.y);
        const u8* c = Cell(lo[0], y, lo[2]);
        u32 first = ColGridCell_FirstTri(c), count = ColGridCell_NumTris(c);
        for (u32 i = 0; i < count; i++) {
            const u8* tri = Tri(first + i);
            if (tri[CGR_TRI_BOX_MAX + 1] < qminY) break;
            if (ColGridTri_Excluded(tri, exclusion)) continue;
            Corners(tri, P);
            const float px = q.start.x, pz = q.start.z;
            if (px < Min(Min(P[0].x, P[1].x), P[2].x) || px > Max(Max(P[0].x, P[1].x), P[2].x)) continue;
            if (pz < Min(Min(P[0].z, P[1].z), P[2].z) || pz > Max(Max(P[0].z, P[1].z), P[2].z)) continue;
            bool inside = true;
            for (int e = 0; e < 3 && inside; e++) {
                const QVVector3& A = P[e];
                const QVVector3& B = P[(e + 1) % 3];
                inside = (pz - A.z) * (B.x - A.x) >= (px - A.x) * (B.z - A.z);
            }
            if (!inside) continue;
            QVVector3 N = (P[2] - P[1]).Cross(P[1] - P[0]);
            result->normal = N;
            float den = N.y * q.dir.y;
            if (std::fabs(den) < 0.015f) continue;
            float t = N.Dot(P[0] - q.start) / den;
            if (!(t >= 0.0f)) continue;
            result->pos.Set(q.start.x, q.start.y + t * q.dir.y, q.start.z);
            result->tri.triangleID = first + i;
            result->matID = MaterialIDOf(tri);
            result->time = t;
            if (hint)
                hint->OnGroundTriangle(pGridData, &result->normal, first + i, result->matID, tri + CGR_TRI_VERTS);
            return true;
        }
    }
    return false;
}
