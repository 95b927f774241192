// The host-side index of a loaded collision model: beside the kept image,
// each cell's run of triangle records gets a small tree of boxes over the
// triangles' corners, so that a ray walk visits only the records whose
// triangles the ray can reach. The walk then treats those records exactly as a
// full scan would, in the same order, so answers do not change: a record left
// out is one whose triangle test could only have failed.
//
// Boxes are widened enough to cover the rounding of the ray-triangle test,
// and a triangle whose shape or numbers make that test ill-conditioned
// (slivers, values that are not finite) gets an unbounded box and is always
// visited. Runs of arbitrary files may overlap; an image whose runs together
// hold far more records than its triangle array gets no index (the plain walk
// answers for it).
#include <algorithm>
#include <cmath>
#include <cstring>

#include "qv/collision/QVCollisionModel.h"
#include "qv/file/QVArchive.h"

// Most records a tree leaf holds.
#define HOSTINDEX_LEAF 4

struct ColGridHostIndex {
    struct Node {
        float lo[3], hi[3];
        u32 first;  // leaf: first entry of `items`; inner node: index of its first child
        u32 count;  // leaf: number of items; 0: an inner node with children first, first + 1
    };
    struct CellIndex {
        u32 root;      // node index; unused when the run is empty
        u32 topStart;  // first entry of `runTop` for this cell
    };
    CellIndex* cells;
    Node* nodes;
    u16* items;   // positions in their cell's run
    u8* runTop;   // per run position: the least boxMax y of the run up to it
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
        wellShaped = nn > 1.0e-4 * aa * cc && nn > 0.0;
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

struct Builder {
    ColGridHostIndex* index;
    const TriBox* boxes;  // by run position of the cell being built
    u32 nextNode;

    // Builds the node `at` over items[a, b).
    void Build(u32 at, u16* items, u32 a, u32 b) {
        ColGridHostIndex::Node& n = index->nodes[at];
        float clo[3], chi[3];
        for (int k = 0; k < 3; k++) {
            n.lo[k] = clo[k] = INFINITY;
            n.hi[k] = chi[k] = -INFINITY;
        }
        for (u32 i = a; i < b; i++) {
            const TriBox& t = boxes[items[i]];
            for (int k = 0; k < 3; k++) {
                n.lo[k] = Min(n.lo[k], t.lo[k]);
                n.hi[k] = Max(n.hi[k], t.hi[k]);
                clo[k] = Min(clo[k], t.centre[k]);
                chi[k] = Max(chi[k], t.centre[k]);
            }
        }
        if (b - a <= HOSTINDEX_LEAF) {
            n.first = a;
            n.count = b - a;
            return;
        }
        int axis = 0;
        for (int k = 1; k < 3; k++)
            if (chi[k] - clo[k] > chi[axis] - clo[axis]) axis = k;
        const TriBox* bx = boxes;
        u32 mid = a + (b - a) / 2;
        std::nth_element(items + a, items + mid, items + b,
                         [bx, axis](u16 p, u16 q) { return bx[p].centre[axis] < bx[q].centre[axis]; });
        const u32 child = nextNode;
        nextNode += 2;
        n.first = child;
        n.count = 0;
        Build(child, items, a, mid);
        Build(child + 1, items, mid, b);
    }
};

// The first run position whose running least top lies below `qminY`.
u32 RunEnd(const u8* runTop, u32 count, u8 qminY) {
    u32 lo = 0, hi = count;
    while (lo < hi) {
        u32 m = (lo + hi) / 2;
        if (runTop[m] < qminY)
            hi = m;
        else
            lo = m + 1;
    }
    return lo;
}

// The segment start + t * dir, t in [0, 1], meets the box widened by pad.
inline bool SegmentMeetsBox(const float s[3], const float d[3], const float inv[3], const float lo[3],
                            const float hi[3], float pad) {
    float t0 = 0.0f, t1 = 1.0f;
    for (int k = 0; k < 3; k++) {
        const float l = lo[k] - pad, h = hi[k] + pad;
        if (inv[k] == 0.0f) {  // (next to) no motion on this axis
            if (s[k] < l - std::fabs(d[k]) || s[k] > h + std::fabs(d[k])) return false;
            continue;
        }
        float a = (l - s[k]) * inv[k], b = (h - s[k]) * inv[k];
        if (a > b) std::swap(a, b);
        // Unbounded boxes give infinite (never undefined) parameters here.
        t0 = Max(t0, a);
        t1 = Min(t1, b);
        if (t0 > t1) return false;
    }
    return true;
}

}  // namespace

void QVCollisionModel::BuildHostIndex() {
    FreeHostIndex();
    if (!pGridData) return;
    const u64 numCellsTotal = (u64)numCells[0] * (u64)numCells[1] * (u64)numCells[2];
    u64 records = 0;
    u32 longestRun = 1;
    for (u64 c = 0; c < numCellsTotal; c++) {
        const u32 count = ColGridCell_NumTris(cells + c * CGR_CELL_BYTES);
        records += count;
        longestRun = Max(longestRun, count);
    }
    // Runs that overlap heavily (only damaged or hand-made files) are not indexed.
    if (records > (u64)numTriRecords + CGR_MAX_TRI_RECORDS || numCellsTotal > 0x1000000) return;
    const u64 maxNodes = 2 * records + 1;
    const u64 bytes = numCellsTotal * sizeof(ColGridHostIndex::CellIndex) + maxNodes * sizeof(ColGridHostIndex::Node) +
                      records * sizeof(u16) + records + sizeof(ColGridHostIndex) + 64;
    if (bytes > 0x7FFFFFF0) return;
    u8* block = (u8*)QVArchive_AllocBuffer((int)bytes, false);
    if (!block) return;  // queries walk the grid plainly
    ColGridHostIndex* index = (ColGridHostIndex*)block;
    u8* at = block + ((sizeof(ColGridHostIndex) + 15) & ~(size_t)15);
    index->nodes = (ColGridHostIndex::Node*)at;
    at += maxNodes * sizeof(ColGridHostIndex::Node);
    index->cells = (ColGridHostIndex::CellIndex*)at;
    at += numCellsTotal * sizeof(ColGridHostIndex::CellIndex);
    index->items = (u16*)at;
    at += records * sizeof(u16);
    index->runTop = at;

    // Boxes of one run at a time, by run position.
    TriBox* boxes = (TriBox*)QVArchive_AllocBuffer((int)(longestRun * sizeof(TriBox)), false);
    if (!boxes) {
        QVArchive_FreeBuffer(block);
        return;
    }
    Builder builder{index, boxes, 0};
    u32 itemAt = 0;
    QVVector3 P[3];
    for (u64 c = 0; c < numCellsTotal; c++) {
        const u8* cell = cells + c * CGR_CELL_BYTES;
        const u32 first = ColGridCell_FirstTri(cell), count = ColGridCell_NumTris(cell);
        ColGridHostIndex::CellIndex& ci = index->cells[c];
        ci.topStart = itemAt;
        ci.root = builder.nextNode;
        if (!count) continue;
        u8 top = 255;
        for (u32 i = 0; i < count; i++) {
            const u8* tri = Tri(first + i);
            top = Min(top, tri[CGR_TRI_BOX_MAX + 1]);
            index->runTop[itemAt + i] = top;
            Corners(tri, P);
            boxes[i] = BoxOf(P);
            index->items[itemAt + i] = (u16)i;
        }
        builder.nextNode++;
        builder.Build(ci.root, index->items + itemAt, 0, count);
        itemAt += count;
    }
    QVArchive_FreeBuffer(boxes);
    hostIndex = index;
}

void QVCollisionModel::FreeHostIndex() {
    if (hostIndex) QVArchive_FreeBuffer(hostIndex);
    hostIndex = nullptr;
}

int QVCollisionModel::HostIndexCandidates(const QVCollisionRay& ray, int x, int y, int z, u8 qminY,
                                          u16* out) const {
    if (!hostIndex || pWorldMatrix || pWorldQuery) return -1;
    const float s[3] = {ray.start.x, ray.start.y, ray.start.z};
    const float d[3] = {ray.dir.x, ray.dir.y, ray.dir.z};
    float scale = 0.0f;
    for (int k = 0; k < 3; k++) scale = Max(scale, std::fabs(s[k]) + std::fabs(d[k]));
    // Rays whose numbers the widened boxes do not cover are scanned plainly.
    if (!(scale < 1.0e18f)) return -1;
    const float pad = 1.0e-5f * scale;
    float inv[3];
    for (int k = 0; k < 3; k++) inv[k] = std::fabs(d[k]) < 1.0e-20f ? 0.0f : 1.0f / d[k];

    const u32 c = (u32)x + (u32)numCells[0] * ((u32)z + (u32)numCells[2] * (u32)y);
    const u32 count = ColGridCell_NumTris(Cell(x, y, z));
    if (!count) return 0;
    const ColGridHostIndex::CellIndex& ci = hostIndex->cells[c];
    const u32 end = RunEnd(hostIndex->runTop + ci.topStart, count, qminY);
    if (!end) return 0;
    const u16* items = hostIndex->items + ci.topStart;
    u32 stack[64];
    int depth = 0, n = 0;
    stack[depth++] = ci.root;
    while (depth) {
        const ColGridHostIndex::Node& node = hostIndex->nodes[stack[--depth]];
        if (!SegmentMeetsBox(s, d, inv, node.lo, node.hi, pad)) continue;
        if (node.count) {
            for (u32 i = 0; i < node.count; i++) {
                u16 p = items[node.first + i];
                if (p >= end) continue;
                if (n == QVCOLLISION_HOSTINDEX_MAX) return -1;
                out[n++] = p;
            }
        } else {
            if (depth + 2 > 64) return -1;
            stack[depth++] = node.first + 1;
            stack[depth++] = node.first;
        }
    }
    std::sort(out, out + n);
    return n;
}
