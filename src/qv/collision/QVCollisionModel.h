#pragma once
// Static triangle collision models loaded from ".cgr" files (layout in
// CgrFormat.h), indexed by a uniform grid, and their queries: rays, ground
// points, spheres, swept spheres, sphere/capsule/box contacts and box overlap.
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "qv/collision/CgrFormat.h"
#include "qv/collision/QVCollisionTypes.h"
#include "qv/core/QVHeap.h"

struct QVModel;
struct ColGridHostIndex;

// A triangle as the host index keeps it beside the image: its corners in
// model space and their colour words (one cache line), one copy for all the
// records that name its three vertices.
struct alignas(64) ColGridHostTri {
    float corners[9];
    u32 colours[3];
};
static_assert(sizeof(ColGridHostTri) == 64, "a copy is one cache line");

// A triangle record of a cell's run as the host index keeps it: what a ray
// walk step reads of the record (its byte box and material), `runTop`, the
// least top (byte box maximum y) of the run up to this record (a step whose
// ray box lies above it stops the run's scan before the record), and the
// index of its triangle's copy.
struct ColGridHostEntry {
    u8 box[6];  // the record's box minimum and maximum, at their offsets in the record
    u8 material;
    u8 runTop;
    u16 copy;
};
static_assert(CGR_TRI_BOX_MIN == 0 && CGR_TRI_BOX_MAX == 3, "an entry's box reads as a record's");

// A block of cells as the host index sums it up for ray walks: the box of
// the triangles its cells bound (lo above hi when they have none; unbounded
// when a cell holds a triangle that is always tested). A walk step in a block
// the ray cannot reach finds no candidate, so it needs no look at its cell.
struct ColGridHostBlock {
    float lo[3], hi[3];
};
// Blocks are 8 x 8 x 8 cells.
#define QVCOLLISION_HOSTBLOCK_SHIFT 3
#define QVCOLLISION_HOSTBLOCK_SIDE (1 << QVCOLLISION_HOSTBLOCK_SHIFT)

// A ray as the host index's steps read it (QVCollisionModel::PrepareHostRay).
// Per axis in lanes x, y, z (the fourth repeats z): the start, the motion,
// 1 / motion (0 for next to none), the start moved by the boxes' widening
// (toward the minimums, away from the maximums) and the widening of a cell.
struct QVCollisionHostRay {
    alignas(16) float s[4], d[4], inv[4], boxFromLo[4], boxFromHi[4], cellMargin[4];
    float pad;      // widening of the boxes for the rounding of the ray test
    bool usable;    // false: the walk scans whole runs
    bool boxLanes;  // every axis moves: box tests take the axes at once
};

class QVCollisionModel : public QVHeapObject {
public:
    QVCollisionAABB aabb;                // the header's box; its min is the grid origin
    const Matrix* pWorldMatrix;          // set by a placed model for one query
    const QVCollisionRay* pWorldQuery;   // that query in world space, or null
    ColGridData* pGridData;              // the loaded file, owned
    QVVector3 invCellSize;
    QVCollisionModel* pNextGround;       // the collision manager's ground list

    // "<name>.cgr" from the archives, checked and set up; null when the file is
    // missing, cannot be read or is damaged (a message names the file and field).
    static QVCollisionModel* Create(const char* name, QVModel* model);
    // The same set-up on a file image already in memory (taken from
    // QVArchive_AllocBuffer or QVArchive_Load; ownership passes to the model,
    // and the buffer is freed when the image is refused).
    static QVCollisionModel* CreateFromImage(const char* fileName, void* buffer, int size);
    // Null when the image is a well-formed ".cgr" file, else why it is refused (naming the
    // field); the text is in a rotating string buffer.
    static const char* CheckImage(const void* image, int size);

    QVCollisionModel();
    virtual ~QVCollisionModel() {}
    // Frees the file image; the object itself is deleted by its owner.
    virtual void Deinit();

    // The host-side index of the triangles of each cell that ray walks use to
    // skip triangles they cannot reach (same answers, same order). Made at
    // load; without it (freed, or no memory for it) rays scan whole runs.
    void BuildHostIndex();
    void FreeHostIndex();
    bool HasHostIndex() const { return hostIndex != nullptr; }
    // The records a ray walk step in cell (x, y, z) must test: those whose
    // triangle the ray can reach inside the cell, ascending by their position
    // in the run (none when the run's first top lies below qminY; the step
    // stops at the first whose entry's runTop does). Each is the position
    // << 16 | the index of its triangle's copy (HostTris); *entries are the
    // run's entries by position, *first is its first record. -1 when the step
    // must scan the run (no index, a placed model, or more candidates than
    // `out` holds).
    int HostIndexCandidates(const QVCollisionHostRay& ray, int x, int y, int z, u8 qminY, u32* out,
                            const ColGridHostEntry** entries, u32* first) const;
    // The index's triangle copies (valid while it stands).
    const ColGridHostTri* HostTris() const { return hostTris; }
    // A ray walk's ray as the host index reads it, made once per walk.
    void PrepareHostRay(const QVCollisionRay& ray, QVCollisionHostRay* out) const;
    // The block of cell (x, y, z), and whether a prepared (usable) ray can
    // reach a triangle of it: false only when no step in the block would find
    // a candidate.
    int HostBlockOf(int x, int y, int z) const {
        return (x >> QVCOLLISION_HOSTBLOCK_SHIFT) +
               blockCount[0] * ((z >> QVCOLLISION_HOSTBLOCK_SHIFT) + blockCount[2] * (y >> QVCOLLISION_HOSTBLOCK_SHIFT));
    }
    bool HostBlockReached(const QVCollisionHostRay& ray, int block) const { return HostBoxReached(ray, blocks[block]); }
    // Whether a walk step in cell (x, y, z) can find a candidate for a
    // prepared (usable) ray: false when the cell's run is empty or the ray
    // cannot reach its tree's box (HostIndexCandidates then finds none).
    bool HostCellReached(const QVCollisionHostRay& ray, int x, int y, int z) const {
        const u32 c = (u32)x + (u32)numCells[0] * ((u32)z + (u32)numCells[2] * (u32)y);
        return (hostOccupied[c / 64] >> (c % 64) & 1) && HostBoxReached(ray, hostCellBoxes[c]);
    }
    // Whether a prepared (usable) ray can reach a triangle a step tests
    // against the box (a block's or a cell's tree box): false only when no
    // step in it would find a candidate.
    static bool HostBoxReached(const QVCollisionHostRay& ray, const ColGridHostBlock& b);
    // Starts fetching what a walk step in cell (x, y, z) reads first: the
    // cell's index and its tree's root.
    void PrefetchHostCell(int x, int y, int z) const {
        const u32 c = (u32)x + (u32)numCells[0] * ((u32)z + (u32)numCells[2] * (u32)y);
        __builtin_prefetch(hostCellLines + 64 * c);
        if (hostRoots[c] != 0xFFFFFFFFu) __builtin_prefetch(hostNodeLines + 64 * (u64)hostRoots[c]);
    }
    // GetVerts from the index's copy of the record (the same corners and
    // colour words); false when there is none or a world matrix is set.
    bool HostCorners(u32 n, QVVector3* out) const;

    // The three corners of triangle n (positions, colour word as the fourth
    // word); false without writing when n is past the triangle array.
    bool GetVerts(unsigned int n, QVVector3* out);

    bool RayTest(const QVCollisionRay& ray, QVCollisionResult* result);
    bool GetGroundPoint(const QVCollisionRay& probe, QVCollisionResult* result, QVCollisionGroundHint* hint);
    int SphereTest(const QVCollisionRay& sphere, QVCollisionResult* results, int capacity);
    bool SweepSphereTest(const QVCollisionRay& sweep, QVCollisionResult* result, unsigned int flags);
    int SphereContactTest(const QVCollisionRay& sphere, QVContact* contacts, int maxContacts);
    int CapsuleContactTest(const QVCollisionRay& capsule, QVContact* contacts, int maxContacts);
    int BoxContactTest(const QVCollisionBox& box, QVContact* contacts, int maxContacts);
    int BoxTest(const QVCollisionBox& box, QVCollisionResult* results, int maxResults);
    // The earliest time each box corner, edge and face meets a triangle along
    // the sweep (8, 12 and 6 records; a record takes only an earlier time).
    void SweepBoxTest(const QVSweptBox& box, QVBestResult* cornerHits, QVBestResult* edgeHits,
                      QVBestResult* faceHits, int ignoreMask, QVCollisionInfo* info);
    static void SweepBoxToTri(const QVSweptBox& box, QVVector3* verts, QVBestResult* cornerHits, QVBestResult* edgeHits,
                              QVBestResult* faceHits, unsigned int materialIndex, QVCollisionInfo* info);
    // Each ellipsoid's largest push out of the triangles it penetrates; `box`
    // encloses them all in model space.
    void EllipsoidsTest(QVCollisionEllipsoid* ellipsoids, int count, QVCollisionAABB box,
                        QVCollisionResult* results);
    static bool EllipsoidIntersectTri(QVCollisionEllipsoid& ellipsoid, QVVector3* verts, QVCollisionResult* result);

    static bool SphereTriContact(const QVVector3& centre, float radius, QVVector3* verts, QVContact* contact);
    static int CapsuleTriContact(const QVVector3& a, const QVVector3& b, float radius, QVVector3* verts,
                                 QVContact* contacts);
    static int BoxTriContact(const Matrix& boxMatrix, const Matrix& unitBoxMatrix, const QVVector3& halfExtents,
                             QVVector3* verts, QVContact* contacts, int maxContacts);
    static bool BoxTestTri(const QVCollisionBox& box, QVVector3* verts, QVCollisionResult* result);

    // Grid reading shared by the queries (model space).
    int NumCells(int axis) const { return numCells[axis]; }
    float CellSizeY() const { return cellSize.y; }
    u32 NumTriangleRecords() const { return numTriRecords; }
    // Bit i set when the mask shares a bit with material i's id.
    u32 ExclusionMask(u32 ignoreMask) const;
    // Cell range of a box; false when it is empty on some axis.
    bool CellRange(const QVCollisionAABB& box, int lo[3], int hi[3]) const;
    // The same bounds without the emptiness check (lo above hi on an empty axis).
    void CellBounds(const QVCollisionAABB& box, int lo[3], int hi[3]) const;
    // The box quantised into cell (x, y, z): bytes 0 to 255 per axis.
    void QuantiseInCell(const QVCollisionAABB& box, int x, int y, int z, u8 qmin[3], u8 qmax[3]) const;
    const u8* Cell(int x, int y, int z) const {
        return cells + CGR_CELL_BYTES * ((u32)x + (u32)numCells[0] * ((u32)z + (u32)numCells[2] * (u32)y));
    }
    const u8* Tri(u32 n) const { return tris + CGR_TRI_BYTES * n; }
    // Corners of a triangle record, carried into world space while a world
    // matrix is set.
    void Corners(const u8* tri, QVVector3* out) const;
    u32 MaterialIDOf(const u8* tri) const { return pGridData->MaterialID(tri[CGR_TRI_MATERIAL]); }

    // Visits the candidates of the cells under `box`: the scan of a cell ends
    // at the first record whose top lies below the box, and records of an
    // excluded material, copies seen in an earlier cell of the range (when
    // `dupFlags`) and records whose byte box misses the box are left out; at
    // most `perCell` per cell. `visit(triangleIndex, record)` returns false to
    // end the walk.
    template <class Visit>
    void Gather(const QVCollisionAABB& box, u32 exclusion, int perCell, Visit&& visit) const {
        GatherCells(box, exclusion, perCell, visit, [](int, int, int) {});
    }
    // The same walk, telling `cellDone(x, y, z)` when a cell's candidates are all visited.
    template <class Visit, class CellDone>
    void GatherCells(const QVCollisionAABB& box, u32 exclusion, int perCell, Visit&& visit,
                     CellDone&& cellDone) const;

private:
    int numCells[3];
    QVVector3 cellSize;
    const u8* cells;
    const u8* tris;
    const u8* verts;
    u32 numTriRecords;
    ColGridHostIndex* hostIndex;
    const ColGridHostBlock* blocks;  // the host index's, by HostBlockOf
    const u8* hostCellLines;         // the host index's cells, one cache line each
    const ColGridHostTri* hostTris;  // the host index's triangle copies
    const u32* hostRoots;            // the host index's root node of each cell, or all ones
    const u8* hostNodeLines;         // the host index's tree nodes, one cache line each
    const u64* hostOccupied;         // the host index's bit per cell: its run is not empty
    const ColGridHostBlock* hostCellBoxes;  // the host index's box of each cell's tree
    int blockCount[3];               // blocks along x, y, z
};

// Most candidates HostIndexCandidates hands back.
#define QVCOLLISION_HOSTINDEX_MAX 256

// The ray against the box, widened more than a cell step widens the boxes it
// tests (twice the pad, and ten times the slack of the parameters).
inline bool QVCollisionModel::HostBoxReached(const QVCollisionHostRay& ray, const ColGridHostBlock& b) {
    if (!(b.lo[0] <= b.hi[0])) return false;
#if defined(__SSE2__)
    if (ray.boxLanes) {
        // lo0 lo1 lo2 hi0 and lo2 hi0 hi1 hi2, each taken to x y z z.
        const __m128 lo4 = _mm_loadu_ps(b.lo), hi4 = _mm_loadu_ps(b.lo + 2);
        const __m128 lo = _mm_shuffle_ps(lo4, lo4, _MM_SHUFFLE(2, 2, 1, 0));
        const __m128 hi = _mm_shuffle_ps(hi4, hi4, _MM_SHUFFLE(3, 3, 2, 1));
        const __m128 inv = _mm_load_ps(ray.inv);
        const __m128 a = _mm_mul_ps(_mm_sub_ps(lo, _mm_load_ps(ray.boxFromLo)), inv);
        const __m128 c = _mm_mul_ps(_mm_sub_ps(hi, _mm_load_ps(ray.boxFromHi)), inv);
        __m128 tn = _mm_min_ps(a, c), tf = _mm_max_ps(a, c);
        tn = _mm_max_ps(tn, _mm_shuffle_ps(tn, tn, _MM_SHUFFLE(2, 3, 0, 1)));
        tf = _mm_min_ps(tf, _mm_shuffle_ps(tf, tf, _MM_SHUFFLE(2, 3, 0, 1)));
        tn = _mm_max_ss(_mm_max_ss(tn, _mm_movehl_ps(tn, tn)), _mm_setzero_ps());
        tf = _mm_min_ss(_mm_min_ss(tf, _mm_movehl_ps(tf, tf)), _mm_set_ss(1.0f));
        return _mm_cvtss_f32(tn) <= _mm_cvtss_f32(tf) + 1.0e-3f;
    }
#endif
    const float pad = 2.0f * ray.pad;
    float t0 = 0.0f, t1 = 1.0f;
    for (int k = 0; k < 3; k++) {
        const float lo = b.lo[k] - pad, hi = b.hi[k] + pad, s = ray.s[k];
        if (ray.inv[k] == 0.0f) {
            const float d = ray.d[k] < 0.0f ? -ray.d[k] : ray.d[k];
            if (!(s >= lo - d && s <= hi + d)) return false;
            continue;
        }
        float a = (lo - s) * ray.inv[k], c = (hi - s) * ray.inv[k];
        if (a > c) {
            const float x = a;
            a = c;
            c = x;
        }
        if (a > t0) t0 = a;
        if (c < t1) t1 = c;
    }
    return t0 <= t1 + 1.0e-3f;
}

// Component k (0 x, 1 y, 2 z) of a vector.
inline float QVCollision_Axis(const QVVector3& v, int k) { return k == 0 ? v.x : (k == 1 ? v.y : v.z); }
inline float& QVCollision_Axis(QVVector3& v, int k) { return k == 0 ? v.x : (k == 1 ? v.y : v.z); }

// True when the material index has its bit in the exclusion mask (an index
// of 32 or more never has), and the same of a record's material.
inline bool ColGridMaterial_Excluded(u32 material, u32 exclusion) {
    return material < 32 && (exclusion & (1u << material));
}
inline bool ColGridTri_Excluded(const u8* tri, u32 exclusion) {
    return ColGridMaterial_Excluded(tri[CGR_TRI_MATERIAL], exclusion);
}

// True when the record's byte box overlaps the quantised query box.
inline bool ColGridTri_Overlaps(const u8* tri, const u8 qmin[3], const u8 qmax[3]) {
    const u8* bmin = tri + CGR_TRI_BOX_MIN;
    const u8* bmax = tri + CGR_TRI_BOX_MAX;
    return bmax[0] >= qmin[0] && bmin[0] <= qmax[0] && bmax[1] >= qmin[1] && bmin[1] <= qmax[1] &&
           bmax[2] >= qmin[2] && bmin[2] <= qmax[2];
}

template <class Visit, class CellDone>
void QVCollisionModel::GatherCells(const QVCollisionAABB& box, u32 exclusion, int perCell, Visit&& visit,
                                   CellDone&& cellDone) const {
    int lo[3], hi[3];
    if (!CellRange(box, lo, hi)) return;
    u32 dup = 0;
    for (int y = lo[1]; y <= hi[1]; y++) {
        dup &= ~ColTri_AlsoInPrevZ;
        for (int z = lo[2]; z <= hi[2]; z++) {
            dup &= ~ColTri_AlsoInPrevX;
            for (int x = lo[0]; x <= hi[0]; x++) {
                u8 qmin[3], qmax[3];
                QuantiseInCell(box, x, y, z, qmin, qmax);
                const u8* cell = Cell(x, y, z);
                u32 first = ColGridCell_FirstTri(cell);
                u32 count = ColGridCell_NumTris(cell);
                int found = 0;
                for (u32 i = 0; i < count; i++) {
                    const u8* tri = Tri(first + i);
                    if (tri[CGR_TRI_BOX_MAX + 1] < qmin[1]) break;
                    if (tri[CGR_TRI_FLAGS] & dup) continue;
                    if (ColGridTri_Excluded(tri, exclusion)) continue;
                    if (!ColGridTri_Overlaps(tri, qmin, qmax)) continue;
                    if (!visit(first + i, tri)) return;
                    if (++found >= perCell) break;
                }
                cellDone(x, y, z);
                dup |= ColTri_AlsoInPrevX;
            }
            dup |= ColTri_AlsoInPrevZ;
        }
        dup |= ColTri_AlsoInPrevY;
    }
}

// Colours of the three corners (bytes 12 to 15 of each, over 255).
void QVCollision_GetVertexColorFromPoly(const QVVector3* verts, QVVector4* colours);
// The material-ID flag word of a material name (the loaded material's, or a
// material made and freed for it); 0 when it cannot be created.
u32 QVCollision_ResolveMaterialNameToID(const char* name);
QVVector4 InterpolateVertexColor(const QVVector3& point, const QVVector3* verts, const QVVector4* colours);
QVVector4 GetInterpolatedColorFromPoly(const QVVector3& point, const QVVector3* verts);

// Grid walk along a ray and the ray-triangle test.
typedef bool (*QVCollisionTriTest)(QVCollisionModel* model, const QVCollisionRay& ray, int flags,
                                   const QVVector3* corners, QVCollisionResult* result);
bool IterateGridAlongLine(QVCollisionModel* model, const QVCollisionRay& ray, QVCollisionResult* result,
                          QVCollisionTriTest test);
// H, a point of the plane of triangle P with normal N, lies inside it
// (edges and corners count), tested in the plane of the two axes other than
// N's dominant one.
bool QVCollision_InsideTriangle(const QVVector3& N, const QVVector3* P, const QVVector3& H);
bool RayTestTri(QVCollisionModel* model, const QVCollisionRay& ray, int flags, const QVVector3* corners,
                QVCollisionResult* result);
bool FindClippedLocalRay(const QVVector3& invCellSize, const ColGridData* grid, QVVector3* a, QVVector3* b);

// Slab clips: the part of p + t * d, t in [0, 1], inside -h..h.
bool QVCollision_Clip2(float d, float p, float h, float& t0, float& t1);
bool Clip(float d, float p, float h, float& t0, float& t1);
bool QVCollision_Clip3D(const QVVector3& origin, const QVVector3& delta, const QVVector3& halfExtents, float& t0,
                        float& t1);

// Single-polygon sphere tests.
QVVector3 QVCollision_PolygonNormal(const QVVector3* verts, QVCollisionDirection direction);
bool QVCollision_SphereTest(const QVCollisionRay& sphere, const QVVector3* verts, QVCollisionResult* result,
                            int count, QVCollisionDirection direction);
bool QVCollision_SweepSphereTest(const QVCollisionRay& sweep, const QVVector3* verts, QVCollisionResult* result,
                                 int count, QVCollisionDirection direction);
bool QVCollision_SweepSphereToEdge(const QVCollisionRay& sweep, const QVVector3& a, const QVVector3& b,
                                   QVCollisionResult* result, float* u);
// A point moving from s along d (time 0 to 1) against a sphere of centre c and
// radius r: false when it starts moving away from the centre (d . (s - c) > 0),
// misses, is shorter than about 0.003 units or first touches at time 1 or
// later; else the time of contact, 0 when it starts inside.
bool QVCollision_PointSweepSphere(const QVVector3& s, const QVVector3& d, const QVVector3& c, float r, float* t);
bool SweepToPlane(const QVVector3& start, const QVVector3& end, float radius, const QVVector3& normal,
                  const QVVector3& point, QVCollisionResult* result);

// Contact helpers.
void QV2_QV3CullContacts(QVContact* newContacts, int numNew, QVContact* contacts, int* numContacts,
                         int maxContacts, float mergeDistance);
void QV2_GetClosestPointOnLineSegments(const QVVector3& p1, const QVVector3& d1, const QVVector3& p2,
                                       const QVVector3& d2, float* s, float* t);
bool QV2_ClipLineToPlane(QVVector3& p0, QVVector3& p1, const QVVector3& planeNormal, const QVVector3& planePoint);
bool QV2_ClipToPlane(QVVector3* in, QVVector3* out, int& count, const QVVector3& planeNormal, float planeDist);
bool QVCollision_Scissor(QVVector3* in, QVVector3* out, int& count, int axis, float halfExtent);
int QV2_ReduceContacts(QVVector3* points, int count, float tolerance);
