// The host-side index of a loaded collision model: beside the kept image,
// each cell's run of triangle records gets a small tree of boxes over the
// triangles' corners, so that a ray walk visits only the records whose
// triangles the ray can reach. The walk then treats those records exactly as a
// full scan would, in the same order, so answers do not change: a record left
// out is one whose triangle test could only have failed.
//
// Boxes are widened enough to cover the rounding of the ray-triangle test,
// and a triangle whose shape or numbers make that test ill-conditioned
// (slivers, tiny triangles, values that are not finite) gets an unbounded box
// and is always visited. Runs of arbitrary files may overlap; an image whose runs together
// hold far more records than its triangle array gets no index (the plain walk
// answers for it).
#include <algorithm>
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "qv/collision/QVCollisionModel.h"
#include "qv/file/QVArchive.h"

// A child link of a tree node. A leaf's children are triangles, each linked
// as its run position << 16 | the index of its copy; another node's children
// are nodes, each linked by its index, flagged when it is a leaf. Either may
// have no child in a place.
#define HOSTINDEX_LEAF 0x80000000u
#define HOSTINDEX_NONE 0xFFFFFFFFu

struct ColGridHostIndex {
    // 64 bytes: four children's boxes in the cell's quantised frame (rounded
    // outward; an absent child's box is empty), by axis so that one read
    // gives an axis's side of all four, and their links.
    struct Node {
        u16 lo[3][4];  // minimum x, y, z of each child
        u16 hi[3][4];  // maximum x, y, z of each child
        u32 child[4];  // links (see HOSTINDEX_LEAF), or HOSTINDEX_NONE
    };
    // One cache line per cell.
    struct alignas(64) CellIndex {
        u16 count;        // the run's length
        u16 bounded;      // items in the tree; the run's other items are always tested
        u32 itemStart;    // first entry of `items` and `entries` for this cell
        u32 root;         // the tree's link (HOSTINDEX_LEAF when a leaf), or the one bounded triangle's
        float rootLo[3], rootHi[3];  // the tree's box; its minimum is the origin of the quantised frame
        float scale[3];   // the quantised frame: q = (p - rootLo) * scale
        float unit[3];    // 1 / scale, or 0 with it
        u8 top;           // the run's first top (0 for an empty run)
        u16 first;        // the run's first record
    };
    static_assert(sizeof(Node) == 64 && sizeof(CellIndex) == 64, "nodes and cells are one cache line each");
    CellIndex* cells;
    u64* occupied;  // bit c set when cell c's run is not empty (read before its CellIndex)
    Node* nodes;
    u16* items;   // positions in their cell's run: the tree's items, then the unbounded ones
    ColGridHostTri* tris;       // one copy of each triangle the runs hold
    ColGridHostEntry* entries;  // each cell's records, in run order
    u32* copyOf;  // per triangle record: the index of its triangle's copy in `tris`, or HOSTINDEX_NONE
    u32* roots;   // per cell: its tree's root node (read to fetch it early), or HOSTINDEX_NONE
    ColGridHostBlock* blocks;
    // Per axis (the fourth lane repeats z), the parts of a ray step's cell
    // widening that do not depend on the ray: a thousandth of a cell, and the
    // rounding of the grid's numbers.
    float marginCell[4], marginGrid[4];
    // Per cell, its tree's box (unbounded when the run has a triangle outside
    // the tree): a ray that misses it finds no candidate in the cell, which a
    // step learns without reading the cell's index.
    ColGridHostBlock* cellBoxes;
};

namespace {

struct TriBox {
    float lo[3], hi[3], centre[3];
};

// The box a triangle's ray test can accept hits in, widened for rounding; an
// unbounded box when the test is not well-conditioned for it.
TriBox BoxOf(const QVVector3* P) {
    TriBox b;
    bool finite = true;
    float scale = 0.0f, extent = 0.0f;
    for (int k = 0; k < 3; k++) {
        float lo = QVCollision_Axis(P[0], k), hi = lo;
        for (int c = 1; c < 3; c++) {
            lo = Min(lo, QVCollision_Axis(P[c], k));
            hi = Max(hi, QVCollision_Axis(P[c], k));
        }
        b.lo[k] = lo;
        b.hi[k] = hi;
        b.centre[k] = 0.5f * lo + 0.5f * hi;
        finite = finite && std::isfinite(lo) && std::isfinite(hi) && std::isfinite(b.centre[k]);
        scale = Max(scale, Max(std::fabs(lo), std::fabs(hi)));
        extent = Max(extent, hi - lo);
    }
    bool wellShaped = false;
    if (finite && scale < 1.0e18f) {
        // The sine of the triangle's angle at P0: slivers are left unbounded.
        double a[3], c[3];
        for (int k = 0; k < 3; k++) {
            a[k] = (double)QVCollision_Axis(P[1], k) - QVCollision_Axis(P[0], k);
            c[k] = (double)QVCollision_Axis(P[2], k) - QVCollision_Axis(P[0], k);
        }
        double n0 = a[1] * c[2] - a[2] * c[1], n1 = a[2] * c[0] - a[0] * c[2], n2 = a[0] * c[1] - a[1] * c[0];
        double nn = n0 * n0 + n1 * n1 + n2 * n2;
        double aa = a[0] * a[0] + a[1] * a[1] + a[2] * a[2], cc = c[0] * c[0] + c[1] * c[1] + c[2] * c[2];
        // The inside test multiplies edge products in single precision: edges
        // shorter than 1e-4 let them underflow to zero, where every point passes.
        wellShaped = nn > 1.0e-4 * aa * cc && aa >= 1.0e-8 && cc >= 1.0e-8;
    }
    if (!wellShaped) {
        for (int k = 0; k < 3; k++) {
            b.lo[k] = -INFINITY;
            b.hi[k] = INFINITY;
            if (!std::isfinite(b.centre[k])) b.centre[k] = 0.0f;
        }
        return b;
    }
    const float pad = 1.0e-3f * extent + 1.0e-5f * scale + 1.0e-30f;
    for (int k = 0; k < 3; k++) {
        b.lo[k] -= pad;
        b.hi[k] += pad;
    }
    return b;
}

// The child groups of a node over n items (at least two): their number, and
// their edges from 0 to n in edge[0..groups]. Up to four items are a leaf's
// children; up to sixteen are cut in even groups of two to four (each a leaf:
// few nodes to read), more in four even groups. So a node's children are
// all items or all nodes.
int GroupsOf(u32 n, u32 edge[5]) {
    const int groups = n <= 4 ? (int)n : (n <= 16 ? (int)((n + 3) / 4) : 4);
    const u32 even = n <= 4 ? 1 : n / (u32)groups, more = n <= 4 ? 0 : n % (u32)groups;
    edge[0] = 0;
    for (int g = 0; g < groups; g++) edge[g + 1] = edge[g] + even + ((u32)g < more ? 1 : 0);
    return groups;
}

struct Builder {
    ColGridHostIndex* index;
    const TriBox* boxes;  // by run position of the cell being built
    const ColGridHostEntry* entries;  // the cell's, by run position
    const float* origin;  // the cell's quantised frame
    const float* scale;
    u32 nextNode;

    u16 Down(float v, int k) const {
        float q = std::floor((v - origin[k]) * scale[k]);
        return (u16)(q > 0.0f ? Min(q, 65535.0f) : 0.0f);
    }
    u16 Up(float v, int k) const {
        float q = std::ceil((v - origin[k]) * scale[k]);
        return (u16)(q > 0.0f ? Min(q, 65535.0f) : 0.0f);
    }

    // Puts the items of [a, b) that come before position m along the axis
    // their centres spread most on before it.
    void Split(u16* items, u32 a, u32 b, u32 m) const {
        float clo[3], chi[3];
        for (int k = 0; k < 3; k++) {
            clo[k] = INFINITY;
            chi[k] = -INFINITY;
        }
        for (u32 i = a; i < b; i++)
            for (int k = 0; k < 3; k++) {
                clo[k] = Min(clo[k], boxes[items[i]].centre[k]);
                chi[k] = Max(chi[k], boxes[items[i]].centre[k]);
            }
        int axis = 0;
        for (int k = 1; k < 3; k++)
            if (chi[k] - clo[k] > chi[axis] - clo[axis]) axis = k;
        const TriBox* bx = boxes;
        std::nth_element(items + a, items + m, items + b,
                         [bx, axis](u16 p, u16 q) { return bx[p].centre[axis] < bx[q].centre[axis]; });
    }

    // Builds a node over items[a, b) (at least two) and returns its link.
    u32 Build(u16* items, u32 a, u32 b) {
        const u32 at = nextNode++;
        u32 edge[5];
        const int groups = GroupsOf(b - a, edge);
        for (int g = 0; g <= groups; g++) edge[g] += a;
        const bool leaf = b - a <= 4;
        // Each cut splits its range along the axis the range's centres spread most on.
        if (groups == 4 && !leaf) {
            Split(items, a, b, edge[2]);
            Split(items, a, edge[2], edge[1]);
            Split(items, edge[2], b, edge[3]);
        } else if (!leaf) {
            Split(items, a, b, edge[1]);
            if (groups == 3) Split(items, edge[1], b, edge[2]);
        }
        ColGridHostIndex::Node& n = index->nodes[at];
        for (int g = 0; g < 4; g++) {
            if (g >= groups) {
                for (int k = 0; k < 3; k++) {
                    n.lo[k][g] = 65535;
                    n.hi[k][g] = 0;
                }
                n.child[g] = HOSTINDEX_NONE;
                continue;
            }
            float lo[3] = {INFINITY, INFINITY, INFINITY}, hi[3] = {-INFINITY, -INFINITY, -INFINITY};
            for (u32 i = edge[g]; i < edge[g + 1]; i++)
                for (int k = 0; k < 3; k++) {
                    lo[k] = Min(lo[k], boxes[items[i]].lo[k]);
                    hi[k] = Max(hi[k], boxes[items[i]].hi[k]);
                }
            for (int k = 0; k < 3; k++) {
                n.lo[k][g] = Down(lo[k], k);
                n.hi[k][g] = Up(hi[k], k);
            }
            n.child[g] = leaf ? (u32)items[edge[g]] << 16 | entries[items[edge[g]]].copy
                              : Build(items, edge[g], edge[g + 1]);
        }
        return leaf ? at | HOSTINDEX_LEAF : at;
    }
};

// Nodes of a tree over n items (as Builder splits them).
u32 NodesFor(u32 n) {
    if (n <= 1) return 0;
    u32 edge[5];
    const int groups = GroupsOf(n, edge);
    u32 nodes = 1;
    if (n > 4)
        for (int g = 0; g < groups; g++) nodes += NodesFor(edge[g + 1] - edge[g]);
    return nodes;
}

}  // namespace

void QVCollisionModel::BuildHostIndex() {
    FreeHostIndex();
    if (!pGridData) return;
    const u64 numCellsTotal = (u64)numCells[0] * (u64)numCells[1] * (u64)numCells[2];
    u64 records = 0, maxNodes = 0;
    u32 longestRun = 1;
    for (u64 c = 0; c < numCellsTotal; c++) {
        const u32 count = ColGridCell_NumTris(cells + c * CGR_CELL_BYTES);
        records += count;
        maxNodes += NodesFor(count);
        longestRun = Max(longestRun, count);
    }
    // Runs that overlap heavily and triangle arrays longer than the tool
    // writes (only damaged or hand-made files) are not indexed: copies and
    // records are numbered in 16 bits.
    if (records > (u64)numTriRecords + CGR_MAX_TRI_RECORDS || numCellsTotal > 0x1000000 ||
        numTriRecords > CGR_MAX_TRI_RECORDS)
        return;
    const u64 occupiedWords = (numCellsTotal + 63) / 64;
    int blockCounts[3];
    u64 numBlocks = 1;
    for (int k = 0; k < 3; k++) {
        blockCounts[k] = (numCells[k] + (1 << QVCOLLISION_HOSTBLOCK_SHIFT) - 1) >> QVCOLLISION_HOSTBLOCK_SHIFT;
        numBlocks *= (u64)blockCounts[k];
    }
    // A triangle that several cells hold is copied once: records naming the
    // same three vertices share the copy of the first of them (by record
    // index). `same[r]` is that record; only records of some run are copied.
    u32* same = (u32*)QVArchive_AllocBuffer((int)((u64)numTriRecords * (sizeof(u64) + sizeof(u32)) + 8), false);
    if (!same) return;
    u32 numCopies = 0;
    {
        u64* keys = (u64*)(same + numTriRecords + (numTriRecords & 1));
        for (u32 r = 0; r < numTriRecords; r++) {
            const u8* tri = Tri(r);
            // The vertices, then the record (records number at most 65535).
            keys[r] = (u64)ColGridTri_Vert(tri, 0) << 48 | (u64)ColGridTri_Vert(tri, 1) << 32 |
                      (u64)ColGridTri_Vert(tri, 2) << 16 | r;
        }
        std::sort(keys, keys + numTriRecords);
        for (u32 i = 0; i < numTriRecords; i++) {
            const bool fresh = i == 0 || keys[i] >> 16 != keys[i - 1] >> 16;
            same[keys[i] & 0xFFFF] = fresh ? (u32)(keys[i] & 0xFFFF) : same[keys[i - 1] & 0xFFFF];
        }
        // Count the copies: a record's first sharer marks itself with the top bit.
        for (u64 c = 0; c < numCellsTotal; c++) {
            const u8* cell = cells + c * CGR_CELL_BYTES;
            const u32 first = ColGridCell_FirstTri(cell), count = ColGridCell_NumTris(cell);
            for (u32 i = 0; i < count; i++) {
                u32& mark = same[same[first + i] & 0x7FFFFFFF];
                if (!(mark & 0x80000000u)) numCopies++;
                mark |= 0x80000000u;
            }
        }
        for (u32 r = 0; r < numTriRecords; r++) same[r] &= 0x7FFFFFFF;
    }
    // The nodes, the copies and the cells start on cache lines.
    const u64 bytes = 5 * 64 + maxNodes * sizeof(ColGridHostIndex::Node) + (u64)numCopies * sizeof(ColGridHostTri) +
                      records * sizeof(ColGridHostEntry) + numCellsTotal * sizeof(ColGridHostIndex::CellIndex) +
                      occupiedWords * sizeof(u64) + (numBlocks + numCellsTotal) * sizeof(ColGridHostBlock) +
                      (u64)numTriRecords * sizeof(u32) + numCellsTotal * sizeof(u32) + records * sizeof(u16);
    u8* block = bytes > 0x7FFFFFF0 ? nullptr : (u8*)QVArchive_AllocBuffer((int)bytes, false);
    if (!block) {
        QVArchive_FreeBuffer(same);
        return;  // queries walk the grid plainly
    }
    ColGridHostIndex* index = (ColGridHostIndex*)block;
    auto lineUp = [](u8* p) { return (u8*)(((uintptr_t)p + 63) & ~(uintptr_t)63); };
    u8* at = lineUp(block + sizeof(ColGridHostIndex));
    static_assert(sizeof(ColGridHostIndex) <= 128, "the index's record heads its block");
    index->nodes = (ColGridHostIndex::Node*)at;
    at += maxNodes * sizeof(ColGridHostIndex::Node);
    index->occupied = (u64*)at;
    at += occupiedWords * sizeof(u64);
    memset(index->occupied, 0, occupiedWords * sizeof(u64));
    at = lineUp(at);
    index->tris = (ColGridHostTri*)at;
    at += (u64)numCopies * sizeof(ColGridHostTri);
    index->entries = (ColGridHostEntry*)at;
    at += records * sizeof(ColGridHostEntry);
    at = lineUp(at);
    index->cells = (ColGridHostIndex::CellIndex*)at;
    at += numCellsTotal * sizeof(ColGridHostIndex::CellIndex);

    index->blocks = (ColGridHostBlock*)at;
    at += numBlocks * sizeof(ColGridHostBlock);
    for (u64 b = 0; b < numBlocks; b++)
        for (int k = 0; k < 3; k++) {
            index->blocks[b].lo[k] = INFINITY;
            index->blocks[b].hi[k] = -INFINITY;
        }
    index->cellBoxes = (ColGridHostBlock*)at;  // set cell by cell below
    at += numCellsTotal * sizeof(ColGridHostBlock);
    index->copyOf = (u32*)at;
    at += (u64)numTriRecords * sizeof(u32);
    memset(index->copyOf, 0xFF, (size_t)numTriRecords * sizeof(u32));
    index->roots = (u32*)at;
    at += numCellsTotal * sizeof(u32);
    index->items = (u16*)at;
    at += records * sizeof(u16);

    // Boxes of one run at a time, by run position.
    TriBox* boxes = (TriBox*)QVArchive_AllocBuffer((int)(longestRun * sizeof(TriBox)), false);
    if (!boxes) {
        QVArchive_FreeBuffer(same);
        QVArchive_FreeBuffer(block);
        return;
    }
    u32 nextNode = 0, itemAt = 0, nextCopy = 0;
    QVVector3 P[3];
    // Corners in model space, as a ground model's queries read them.
    const Matrix* placed = pWorldMatrix;
    pWorldMatrix = nullptr;
    for (u64 c = 0; c < numCellsTotal; c++) {
        const u8* cell = cells + c * CGR_CELL_BYTES;
        const u32 first = ColGridCell_FirstTri(cell), count = ColGridCell_NumTris(cell);
        ColGridHostIndex::CellIndex& ci = index->cells[c];
        ci.itemStart = itemAt;
        ci.count = (u16)count;
        ci.top = 0;
        ci.first = (u16)first;
        if (count) index->occupied[c / 64] |= 1ull << (c % 64);
        ci.bounded = 0;
        ci.root = nextNode;
        index->roots[c] = HOSTINDEX_NONE;
        u8 top = 255;
        u16* items = index->items + itemAt;
        u32 bounded = 0, unbounded = count;
        float lo[3] = {INFINITY, INFINITY, INFINITY}, hi[3] = {-INFINITY, -INFINITY, -INFINITY};
        for (u32 i = 0; i < count; i++) {
            const u8* tri = Tri(first + i);
            top = Min(top, tri[CGR_TRI_BOX_MAX + 1]);
            if (i == 0) ci.top = top;
            Corners(tri, P);
            boxes[i] = BoxOf(P);
            // The record's entry, and its triangle's copy with the corners
            // when no earlier run made it.
            u32& copy = index->copyOf[same[first + i]];
            if (copy == HOSTINDEX_NONE) {
                copy = nextCopy++;
                ColGridHostTri& t = index->tris[copy];
                for (int k = 0; k < 3; k++) {
                    t.corners[3 * k] = P[k].x;
                    t.corners[3 * k + 1] = P[k].y;
                    t.corners[3 * k + 2] = P[k].z;
                    memcpy(&t.colours[k], &P[k].w, 4);
                }
            }
            index->copyOf[first + i] = copy;
            ColGridHostEntry& e = index->entries[itemAt + i];
            memcpy(e.box, tri + CGR_TRI_BOX_MIN, 6);
            e.material = tri[CGR_TRI_MATERIAL];
            e.runTop = top;
            e.copy = (u16)copy;
            if (std::isfinite(boxes[i].lo[0])) {
                items[bounded++] = (u16)i;
                for (int k = 0; k < 3; k++) {
                    lo[k] = Min(lo[k], boxes[i].lo[k]);
                    hi[k] = Max(hi[k], boxes[i].hi[k]);
                }
            } else {
                items[--unbounded] = (u16)i;
            }
        }
        std::reverse(items + bounded, items + count);  // the unbounded ones in run order
        itemAt += count;
        ci.bounded = (u16)bounded;
        ColGridHostBlock& box = index->cellBoxes[c];
        for (int k = 0; k < 3; k++) {
            box.lo[k] = bounded == count ? lo[k] : -INFINITY;
            box.hi[k] = bounded == count ? hi[k] : INFINITY;
        }
        if (!bounded) continue;
        for (int k = 0; k < 3; k++) {
            const float extent = hi[k] - lo[k], scale = 65535.0f / extent;
            ci.rootLo[k] = lo[k];
            ci.rootHi[k] = hi[k];
            // A flat or unmeasurable extent: every box spans the whole frame.
            ci.scale[k] = extent > 0.0f && std::isfinite(scale) ? scale : 0.0f;
            ci.unit[k] = ci.scale[k] != 0.0f ? extent / 65535.0f : 0.0f;
        }
        if (bounded < 2) {
            ci.root = (u32)items[0] << 16 | index->entries[itemAt - count + items[0]].copy;
            continue;
        }
        Builder builder{index, boxes, index->entries + ci.itemStart, ci.rootLo, ci.scale, nextNode};
        ci.root = builder.Build(items, 0, bounded);
        index->roots[c] = ci.root & ~HOSTINDEX_LEAF;
        nextNode = builder.nextNode;
    }
    pWorldMatrix = placed;
    QVArchive_FreeBuffer(boxes);
    QVArchive_FreeBuffer(same);
    hostIndex = index;
    blocks = index->blocks;
    hostCellLines = (const u8*)index->cells;
    hostTris = index->tris;
    hostRoots = index->roots;
    hostNodeLines = (const u8*)index->nodes;
    hostOccupied = index->occupied;
    hostCellBoxes = index->cellBoxes;
    for (int k = 0; k < 3; k++) {
        blockCount[k] = blockCounts[k];
        const float origin = QVCollision_Axis(aabb.min, k), size = QVCollision_Axis(cellSize, k);
        index->marginCell[k] = 1.0e-3f * size;
        index->marginGrid[k] = 1.0e-5f * (std::fabs(origin) + std::fabs(size) * (float)numCells[k]);
    }
    index->marginCell[3] = index->marginCell[2];
    index->marginGrid[3] = index->marginGrid[2];
    // Each block's box holds its cells' trees; a cell with a triangle outside
    // its tree makes the block's box unbounded.
    for (int y = 0; y < numCells[1]; y++)
        for (int z = 0; z < numCells[2]; z++)
            for (int x = 0; x < numCells[0]; x++) {
                const ColGridHostIndex::CellIndex& ci =
                    index->cells[(u32)x + (u32)numCells[0] * ((u32)z + (u32)numCells[2] * (u32)y)];
                if (!ci.count) continue;
                ColGridHostBlock& b = index->blocks[HostBlockOf(x, y, z)];
                for (int k = 0; k < 3; k++) {
                    b.lo[k] = ci.bounded == ci.count ? Min(b.lo[k], ci.rootLo[k]) : -INFINITY;
                    b.hi[k] = ci.bounded == ci.count ? Max(b.hi[k], ci.rootHi[k]) : INFINITY;
                }
            }
}

bool QVCollisionModel::HostCorners(u32 n, QVVector3* out) const {
    if (!hostIndex || pWorldMatrix || n >= numTriRecords) return false;
    const u32 copy = hostIndex->copyOf[n];
    if (copy == HOSTINDEX_NONE) return false;
    const ColGridHostTri& t = hostIndex->tris[copy];
    for (int k = 0; k < 3; k++) {
        out[k].Set(t.corners[3 * k], t.corners[3 * k + 1], t.corners[3 * k + 2]);
        memcpy(&out[k].w, &t.colours[k], 4);
    }
    return true;
}

void QVCollisionModel::FreeHostIndex() {
    if (hostIndex) QVArchive_FreeBuffer(hostIndex);
    hostIndex = nullptr;
    blocks = nullptr;
    hostCellLines = nullptr;
    hostTris = nullptr;
    hostRoots = nullptr;
    hostNodeLines = nullptr;
    hostOccupied = nullptr;
    hostCellBoxes = nullptr;
}

void QVCollisionModel::PrepareHostRay(const QVCollisionRay& ray, QVCollisionHostRay* out) const {
    QVCollisionHostRay& r = *out;
    r.usable = hostIndex && !pWorldMatrix && !pWorldQuery;
    if (!r.usable) return;
    float reach[4];
#if defined(__SSE2__)
    {
        const __m128 s = _mm_setr_ps(ray.start.x, ray.start.y, ray.start.z, ray.start.z);
        const __m128 d = _mm_setr_ps(ray.dir.x, ray.dir.y, ray.dir.z, ray.dir.z);
        const __m128 sign = _mm_set1_ps(-0.0f), size = _mm_andnot_ps(sign, d);
        _mm_store_ps(r.s, s);
        _mm_store_ps(r.d, d);
        _mm_store_ps(r.inv, _mm_andnot_ps(_mm_cmplt_ps(size, _mm_set1_ps(1.0e-20f)), _mm_div_ps(_mm_set1_ps(1.0f), d)));
        _mm_storeu_ps(reach, _mm_add_ps(_mm_andnot_ps(sign, s), size));
    }
#else
    for (int k = 0; k < 4; k++) {
        const int axis = k < 3 ? k : 2;
        r.s[k] = QVCollision_Axis(ray.start, axis);
        r.d[k] = QVCollision_Axis(ray.dir, axis);
        r.inv[k] = std::fabs(r.d[k]) < 1.0e-20f ? 0.0f : 1.0f / r.d[k];
        reach[k] = std::fabs(r.s[k]) + std::fabs(r.d[k]);
    }
#endif
    float scale = 0.0f;
    for (int k = 0; k < 3; k++) scale = Max(scale, reach[k]);
    // Rays whose numbers the widened boxes do not cover are scanned plainly.
    r.usable = scale < 1.0e18f;
    r.pad = 1.0e-5f * scale;
    r.boxLanes = r.inv[0] != 0.0f && r.inv[1] != 0.0f && r.inv[2] != 0.0f;
    // Only hits inside a cell count in a step of the walk (a hit in another
    // cell is taken when the walk gets there): each step looks at the part of
    // the ray in its cell, widened for rounding by this much.
    for (int k = 0; k < 4; k++) {
        r.boxFromLo[k] = r.s[k] + 2.0f * r.pad;
        r.boxFromHi[k] = r.s[k] - 2.0f * r.pad;
        r.cellMargin[k] = r.pad + hostIndex->marginCell[k] + hostIndex->marginGrid[k];
    }
}

int QVCollisionModel::HostIndexCandidates(const QVCollisionHostRay& ray, int x, int y, int z, u8 qminY, u32* out,
                                          const ColGridHostEntry** entries, u32* first) const {
    if (!ray.usable) return -1;
    const u32 c = (u32)x + (u32)numCells[0] * ((u32)z + (u32)numCells[2] * (u32)y);
    if (!(hostIndex->occupied[c / 64] >> (c % 64) & 1)) return 0;
    if (!HostBoxReached(ray, hostIndex->cellBoxes[c])) return 0;
    const ColGridHostIndex::CellIndex& ci = hostIndex->cells[c];
    // The scan of a run stops at the first record whose running top lies
    // below the ray's box (a ray that reaches the cell's floor keeps the
    // whole run): the walk finds where in the entries, which it reads next.
    if (ci.top < qminY) return 0;
    const ColGridHostEntry* cellEntries = hostIndex->entries + ci.itemStart;
    __builtin_prefetch(cellEntries);
    *entries = cellEntries;
    *first = ci.first;
    const float* s = ray.s;
    const float* d = ray.d;
    const float* inv = ray.inv;
    const float pad = ray.pad;

    // The part of the ray in the cell (the first and last cells of an axis
    // reach past the grid as far as a truncated grid coordinate does), and of
    // that the part in the tree's box: a ray that misses it (most steps of a
    // long ray) looks at the unbounded records only. An axis without motion
    // is tested against the tree's box alone.
    float t0 = 0.0f, t1 = 1.0f, r0 = 0.0f, r1 = 1.0f;
    bool reaches = ci.bounded != 0;
#if defined(__SSE2__)
    // Every axis moves: the axes in lanes (the fourth repeats z), the same
    // sums as below.
    const __m128 zero4 = _mm_setzero_ps();
    __m128 s4 = zero4, inv4 = zero4, rootLo4 = zero4, scale4 = zero4;
    if (ray.boxLanes) {
        s4 = _mm_load_ps(ray.s);
        inv4 = _mm_load_ps(ray.inv);
        const __m128 pad4 = _mm_set1_ps(pad);
        // rootLo0 rootLo1 rootLo2 rootHi0 and rootLo2 rootHi0 rootHi1 rootHi2, each taken to x y z z.
        const __m128 lo4 = _mm_loadu_ps(ci.rootLo), hi4 = _mm_loadu_ps(ci.rootLo + 2);
        rootLo4 = _mm_shuffle_ps(lo4, lo4, _MM_SHUFFLE(2, 2, 1, 0));
        const __m128 rootHi4 = _mm_add_ps(_mm_shuffle_ps(hi4, hi4, _MM_SHUFFLE(3, 3, 2, 1)), pad4);
        const __m128 paddedLo4 = _mm_sub_ps(rootLo4, pad4);
        const __m128i idx = _mm_setr_epi32(x, y, z, z);
        // The first cell of an axis reaches back to -1.
        const __m128 from = _mm_cvtepi32_ps(_mm_add_epi32(idx, _mm_cmpeq_epi32(idx, _mm_setzero_si128())));
        const __m128 to = _mm_cvtepi32_ps(_mm_sub_epi32(idx, _mm_set1_epi32(-1)));
        const __m128 o = _mm_loadu_ps(&aabb.min.x), cs = _mm_loadu_ps(&cellSize.x);
        const __m128 origin = _mm_shuffle_ps(o, o, _MM_SHUFFLE(2, 2, 1, 0));
        const __m128 size = _mm_shuffle_ps(cs, cs, _MM_SHUFFLE(2, 2, 1, 0));
        const __m128 margin = _mm_load_ps(ray.cellMargin);
        const __m128 lo = _mm_sub_ps(_mm_add_ps(origin, _mm_mul_ps(size, from)), margin);
        const __m128 hi = _mm_add_ps(_mm_add_ps(origin, _mm_mul_ps(size, to)), margin);
        __m128 a = _mm_mul_ps(_mm_sub_ps(lo, s4), inv4), b = _mm_mul_ps(_mm_sub_ps(hi, s4), inv4);
        __m128 tn = _mm_max_ps(_mm_min_ps(a, b), zero4), tf = _mm_min_ps(_mm_max_ps(a, b), _mm_set1_ps(1.0f));
        const __m128 bothLo = _mm_max_ps(lo, paddedLo4), bothHi = _mm_min_ps(hi, rootHi4);
        reaches = reaches && _mm_movemask_ps(_mm_cmple_ps(bothLo, bothHi)) == 15;
        a = _mm_mul_ps(_mm_sub_ps(bothLo, s4), inv4);
        b = _mm_mul_ps(_mm_sub_ps(bothHi, s4), inv4);
        __m128 rn = _mm_max_ps(_mm_min_ps(a, b), zero4), rf = _mm_min_ps(_mm_max_ps(a, b), _mm_set1_ps(1.0f));
        // Lanes 0 and 1 against 2 and 3, then the two halves.
        tn = _mm_max_ps(tn, _mm_movehl_ps(tn, tn));
        tf = _mm_min_ps(tf, _mm_movehl_ps(tf, tf));
        rn = _mm_max_ps(rn, _mm_movehl_ps(rn, rn));
        rf = _mm_min_ps(rf, _mm_movehl_ps(rf, rf));
        t0 = _mm_cvtss_f32(_mm_max_ss(tn, _mm_shuffle_ps(tn, tn, 1)));
        t1 = _mm_cvtss_f32(_mm_min_ss(tf, _mm_shuffle_ps(tf, tf, 1)));
        r0 = _mm_cvtss_f32(_mm_max_ss(rn, _mm_shuffle_ps(rn, rn, 1)));
        r1 = _mm_cvtss_f32(_mm_min_ss(rf, _mm_shuffle_ps(rf, rf, 1)));
        const __m128 sc = _mm_loadu_ps(ci.scale);
        scale4 = _mm_shuffle_ps(sc, sc, _MM_SHUFFLE(2, 2, 1, 0));
    } else
#endif
    {
        const int idx[3] = {x, y, z};
        for (int k = 0; k < 3; k++) {
            const float rootLo = ci.rootLo[k] - pad, rootHi = ci.rootHi[k] + pad;
            if (inv[k] == 0.0f) {
                reaches = reaches && s[k] >= rootLo - std::fabs(d[k]) && s[k] <= rootHi + std::fabs(d[k]);
                continue;
            }
            const float origin = QVCollision_Axis(aabb.min, k), size = QVCollision_Axis(cellSize, k);
            const float lo = origin + size * (float)(idx[k] == 0 ? -1 : idx[k]) - ray.cellMargin[k];
            const float hi = origin + size * (float)(idx[k] + 1) + ray.cellMargin[k];
            float a = (lo - s[k]) * inv[k], b = (hi - s[k]) * inv[k];
            if (a > b) std::swap(a, b);
            t0 = Max(t0, a);
            t1 = Min(t1, b);
            const float bothLo = Max(lo, rootLo), bothHi = Min(hi, rootHi);
            reaches = reaches && bothLo <= bothHi;
            a = (bothLo - s[k]) * inv[k];
            b = (bothHi - s[k]) * inv[k];
            if (a > b) std::swap(a, b);
            r0 = Max(r0, a);
            r1 = Min(r1, b);
        }
    }
    if (!(t0 <= t1)) return 0;
    // A little slack for the rounding of the parameters.
    t0 = r0 - 1.0e-4f;
    t1 = r1 + 1.0e-4f;
    reaches = reaches && t0 <= t1;
    if (!reaches && ci.bounded == ci.count) return 0;
    // A candidate names its entry and its triangle's copy, which the walk
    // reads next: fetching both starts here.
    const ColGridHostTri* copies = hostIndex->tris;

    int n = 0;
    const u16* items = hostIndex->items + ci.itemStart;
    if (!reaches) {
    } else if (ci.bounded == 1) {
        // The tree's box is the one triangle's.
        __builtin_prefetch(copies + (ci.root & 0xFFFF));
        __builtin_prefetch(cellEntries + (ci.root >> 16));
        out[n++] = ci.root;
    } else {
        // The ray in the cell's quantised frame, widened by the pad and two
        // quanta for the rounding of the frame. Per axis the slab test reads
        // the near and the far side of the boxes by the direction of motion;
        // an axis without motion (under a thousandth of a quantum, which the
        // widening covers) tests the start against the slab through a huge
        // reciprocal.
        alignas(16) float nearOff[4], farOff[4], qinv[4];
        int nearSide[3];  // 0: a box's near side along the axis is its minimum
        float qpad = 0.0f;
        for (int k = 0; k < 3; k++) qpad = Max(qpad, pad * ci.scale[k]);
        qpad += 2.0f;
        bool finite = std::isfinite(qpad);
#if defined(__SSE2__)
        if (ray.boxLanes) {
            const __m128 sign = _mm_set1_ps(-0.0f), qpad4 = _mm_set1_ps(qpad), most = _mm_set1_ps(FLT_MAX);
            const __m128 qs = _mm_mul_ps(_mm_sub_ps(s4, rootLo4), scale4);
            const __m128 qd = _mm_mul_ps(_mm_load_ps(ray.d), scale4), size = _mm_andnot_ps(sign, qd);
            const __m128 still = _mm_cmpnge_ps(size, _mm_set1_ps(1.0e-3f));
            const __m128 down = _mm_andnot_ps(still, _mm_cmplt_ps(qd, zero4));
            const __m128 un = _mm_loadu_ps(ci.unit);
            const __m128 q = _mm_or_ps(_mm_and_ps(still, _mm_set1_ps(1.0e30f)),
                                       _mm_andnot_ps(still, _mm_mul_ps(inv4, _mm_shuffle_ps(un, un, _MM_SHUFFLE(2, 2, 1, 0)))));
            const __m128 widen = _mm_add_ps(qpad4, _mm_and_ps(still, size));
            const __m128 less = _mm_sub_ps(qs, widen), more = _mm_add_ps(qs, widen);
            _mm_store_ps(nearOff, _mm_or_ps(_mm_and_ps(down, less), _mm_andnot_ps(down, more)));
            _mm_store_ps(farOff, _mm_or_ps(_mm_and_ps(down, more), _mm_andnot_ps(down, less)));
            _mm_store_ps(qinv, q);
            const int downs = _mm_movemask_ps(down);
            for (int k = 0; k < 3; k++) nearSide[k] = downs >> k & 1;
            finite = finite && _mm_movemask_ps(_mm_and_ps(_mm_cmple_ps(_mm_andnot_ps(sign, qs), most),
                                                          _mm_cmple_ps(_mm_andnot_ps(sign, q), most))) == 15;
        } else
#endif
        {
            for (int k = 0; k < 3; k++) {
                const float qs = (s[k] - ci.rootLo[k]) * ci.scale[k], qd = d[k] * ci.scale[k];
                const bool still = !(std::fabs(qd) >= 1.0e-3f) || inv[k] == 0.0f;
                const bool down = !still && qd < 0.0f;
                // Within the widening of the boxes of 1 / qd (off by a few units in the last place).
                qinv[k] = still ? 1.0e30f : inv[k] * ci.unit[k];
                const float widen = still ? qpad + std::fabs(qd) : qpad;
                nearSide[k] = down;
                nearOff[k] = down ? qs - widen : qs + widen;
                farOff[k] = down ? qs + widen : qs - widen;
                finite = finite && std::isfinite(qs) && std::isfinite(qinv[k]);
            }
        }
        if (!finite) return -1;
        u32 stack[64];
        int depth = 0;
        stack[depth++] = ci.root;
#if defined(__SSE2__)
        // Four children at once.
        const __m128i zero = _mm_setzero_si128();
        const __m128 t04 = _mm_set1_ps(t0), t14 = _mm_set1_ps(t1);
        __m128 nearOff4[3], farOff4[3], qinv4[3];
        for (int k = 0; k < 3; k++) {
            nearOff4[k] = _mm_set1_ps(nearOff[k]);
            farOff4[k] = _mm_set1_ps(farOff[k]);
            qinv4[k] = _mm_set1_ps(qinv[k]);
        }
#endif
        while (depth) {
            const u32 at = stack[--depth];
            const ColGridHostIndex::Node& node = hostIndex->nodes[at & ~HOSTINDEX_LEAF];
#if defined(__SSE2__)
            __m128 tn = t04, tf = t14;
            for (int k = 0; k < 3; k++) {
                const u16* nearSides = nearSide[k] ? node.hi[k] : node.lo[k];
                const u16* farSides = nearSide[k] ? node.lo[k] : node.hi[k];
                const __m128 ns = _mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_loadl_epi64((const __m128i*)nearSides), zero));
                const __m128 fs = _mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_loadl_epi64((const __m128i*)farSides), zero));
                tn = _mm_max_ps(tn, _mm_mul_ps(_mm_sub_ps(ns, nearOff4[k]), qinv4[k]));
                tf = _mm_min_ps(tf, _mm_mul_ps(_mm_sub_ps(fs, farOff4[k]), qinv4[k]));
            }
            unsigned met = (unsigned)_mm_movemask_ps(_mm_cmple_ps(tn, tf));
#else
            unsigned met = 0;
            for (int g = 0; g < 4; g++) {
                float tn = t0, tf = t1;
                for (int k = 0; k < 3; k++) {
                    const float ns = nearSide[k] ? node.hi[k][g] : node.lo[k][g];
                    const float fs = nearSide[k] ? node.lo[k][g] : node.hi[k][g];
                    tn = Max(tn, (ns - nearOff[k]) * qinv[k]);
                    tf = Min(tf, (fs - farOff[k]) * qinv[k]);
                }
                if (tn <= tf) met |= 1u << g;
            }
#endif
            if (at & HOSTINDEX_LEAF) {
                for (; met; met &= met - 1) {
                    const u32 link = node.child[__builtin_ctz(met)];
                    if (link == HOSTINDEX_NONE) continue;
                    if (n == QVCOLLISION_HOSTINDEX_MAX) return -1;
                    __builtin_prefetch(copies + (link & 0xFFFF));
                    __builtin_prefetch(cellEntries + (link >> 16));
                    out[n++] = link;
                }
                continue;
            }
            for (; met; met &= met - 1) {
                const u32 link = node.child[__builtin_ctz(met)];
                if (link == HOSTINDEX_NONE) continue;
                if (depth == 64) return -1;
                __builtin_prefetch(hostIndex->nodes + (link & ~HOSTINDEX_LEAF));
                stack[depth++] = link;
            }
        }
    }
    for (u32 i = ci.bounded; i < ci.count; i++) {
        if (n == QVCOLLISION_HOSTINDEX_MAX) return -1;
        const u32 copy = cellEntries[items[i]].copy;
        __builtin_prefetch(copies + copy);
        out[n++] = (u32)items[i] << 16 | copy;
    }
    // Run order.
    if (n > 24) {
        std::sort(out, out + n);
        return n;
    }
    for (int i = 1; i < n; i++) {
        u32 v = out[i];
        int j = i;
        for (; j > 0 && out[j - 1] > v; j--) out[j] = out[j - 1];
        out[j] = v;
    }
    return n;
}
