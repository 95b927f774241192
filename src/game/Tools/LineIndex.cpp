#include "game/Tools/LineIndex.h"

#include <algorithm>
#include <cmath>

#include "game/Tools/LineManager.h"

namespace {

// The grid's size: at most this many cells a side; a line covering more
// cells than kWideCells is met by every query instead.
constexpr int kMaxSide = 64;
constexpr int kWideCells = 64;

// A margin around every box, far above the rounding of the bound test, so
// that a line the test would take is never left out of a query's cells.
float Pad(float centre, float radius) { return 1e-3f * (std::fabs(centre) + radius) + 1e-3f; }

bool Finite(float v) { return std::isfinite(v); }

// A line's box seen from above: lo and hi corners.
struct Box {
    float x0, z0, x1, z1;
};

bool LineBox(const LineList* l, Box* b) {
    const QVVector4& s = l->vBoundSphere;
    if (!Finite(s.x) || !Finite(s.z) || !Finite(s.w) || s.w < 0.0f) return false;
    const float px = s.w + Pad(s.x, s.w), pz = s.w + Pad(s.z, s.w);
    *b = Box{s.x - px, s.z - pz, s.x + px, s.z + pz};
    return Finite(b->x0) && Finite(b->x1) && Finite(b->z0) && Finite(b->z1);
}

// A monotone map from a coordinate to a cell: a <= b gives CellOf(a) <= CellOf(b),
// so two boxes that overlap cover at least one common cell.
int CellOf(float v, float min, float inv, int n) {
    const float f = std::floor((v - min) * inv);
    if (!(f >= 0.0f)) return 0;
    if (f >= (float)(n - 1)) return n - 1;
    return (int)f;
}

}  // namespace

int LineIndex::CellX(float x) const { return CellOf(x, fMinX, fInvCell, nx); }
int LineIndex::CellZ(float z) const { return CellOf(z, fMinZ, fInvCell, nz); }

void LineIndex::Release() {
    *this = LineIndex();
}

void LineIndex::Refresh(LineDataLists* records, int count, unsigned int recordChanges) {
    if (bBuilt && uLineChanges == LineList::ChangeCount() && uRecordChanges == recordChanges && iRecords == count)
        return;
    Build(records, count);
    bBuilt = true;
    uLineChanges = LineList::ChangeCount();
    uRecordChanges = recordChanges;
    iRecords = count;
}

void LineIndex::Build(LineDataLists* records, int count) {
    uBuilds++;
    entries.clear();
    wide.clear();
    cellStart.clear();
    cellItems.clear();
    for (int i = 0; i < count; i++)
        for (LineList* chain : {records[i].pLinesDynamic, records[i].pLinesStatic})
            for (LineList* l = chain; l; l = l->pNext) entries.push_back(Entry{l, i});
    stamp.assign(entries.size(), 0u);
    uQuery = 0;
    found.clear();
    found.reserve(entries.size());

    // The extent of the boxes, and their typical size for the cells.
    std::vector<Box> boxes(entries.size());
    std::vector<char> boxed(entries.size());
    std::vector<float> sizes;
    sizes.reserve(entries.size());
    bool any = false;
    for (size_t e = 0; e < entries.size(); e++) {
        boxed[e] = LineBox(entries[e].line, &boxes[e]);
        if (!boxed[e]) continue;
        const Box& b = boxes[e];
        if (!any) {
            fMinX = b.x0, fMinZ = b.z0, fMaxX = b.x1, fMaxZ = b.z1;
            any = true;
        }
        fMinX = std::min(fMinX, b.x0), fMinZ = std::min(fMinZ, b.z0);
        fMaxX = std::max(fMaxX, b.x1), fMaxZ = std::max(fMaxZ, b.z1);
        sizes.push_back(std::max(b.x1 - b.x0, b.z1 - b.z0));
    }
    nx = nz = 0;
    if (!any) {
        for (size_t e = 0; e < entries.size(); e++) wide.push_back((int)e);
        return;
    }
    // Cells about as wide as the median line's box, no more than kMaxSide a side.
    std::nth_element(sizes.begin(), sizes.begin() + sizes.size() / 2, sizes.end());
    float cell = std::max(sizes[sizes.size() / 2], 1.0f);
    cell = std::max(cell, (fMaxX - fMinX) / (float)kMaxSide);
    cell = std::max(cell, (fMaxZ - fMinZ) / (float)kMaxSide);
    fInvCell = 1.0f / cell;
    nx = std::min(kMaxSide, (int)std::floor((fMaxX - fMinX) * fInvCell) + 1);
    nz = std::min(kMaxSide, (int)std::floor((fMaxZ - fMinZ) * fInvCell) + 1);

    // Count, then place: entries in order, so every cell's list is in order.
    cellStart.assign((size_t)nx * nz + 1, 0);
    std::vector<char> inGrid(entries.size(), 0);
    for (size_t e = 0; e < entries.size(); e++) {
        if (!boxed[e]) {
            wide.push_back((int)e);
            continue;
        }
        const Box& b = boxes[e];
        const int x0 = CellX(b.x0), x1 = CellX(b.x1), z0 = CellZ(b.z0), z1 = CellZ(b.z1);
        if ((x1 - x0 + 1) * (z1 - z0 + 1) > kWideCells) {
            wide.push_back((int)e);
            continue;
        }
        inGrid[e] = 1;
        for (int z = z0; z <= z1; z++)
            for (int x = x0; x <= x1; x++) cellStart[(size_t)z * nx + x + 1]++;
    }
    for (size_t c = 1; c < cellStart.size(); c++) cellStart[c] += cellStart[c - 1];
    cellItems.resize(cellStart.back());
    std::vector<int> fill(cellStart.begin(), cellStart.end() - 1);
    for (size_t e = 0; e < entries.size(); e++) {
        if (!inGrid[e]) continue;
        const Box& b = boxes[e];
        const int x0 = CellX(b.x0), x1 = CellX(b.x1), z0 = CellZ(b.z0), z1 = CellZ(b.z1);
        for (int z = z0; z <= z1; z++)
            for (int x = x0; x <= x1; x++) cellItems[fill[(size_t)z * nx + x]++] = (int)e;
    }
}

bool LineIndex::Gather(float x, float z, float r) {
    found.clear();
    if (!Finite(x) || !Finite(z) || !Finite(r)) return false;
    const float px = std::fabs(r) + Pad(x, std::fabs(r)), pz = std::fabs(r) + Pad(z, std::fabs(r));
    const float x0 = x - px, x1 = x + px, z0 = z - pz, z1 = z + pz;
    if (!Finite(x0) || !Finite(x1) || !Finite(z0) || !Finite(z1)) return false;
    if (++uQuery == 0) {
        // The stamps wrapped: start them again.
        std::fill(stamp.begin(), stamp.end(), 0u);
        uQuery = 1;
    }
    if (nx > 0 && x1 >= fMinX && x0 <= fMaxX && z1 >= fMinZ && z0 <= fMaxZ) {
        const int cx0 = CellX(x0), cx1 = CellX(x1), cz0 = CellZ(z0), cz1 = CellZ(z1);
        // A sphere over most of the grid reads every line, in order, at once.
        if ((cx1 - cx0 + 1) * (cz1 - cz0 + 1) * 2 > nx * nz) return false;
        for (int cz = cz0; cz <= cz1; cz++)
            for (int cx = cx0; cx <= cx1; cx++) {
                const size_t c = (size_t)cz * nx + cx;
                for (int i = cellStart[c]; i < cellStart[c + 1]; i++) {
                    const int e = cellItems[i];
                    if (stamp[e] == uQuery) continue;
                    stamp[e] = uQuery;
                    found.push_back(e);
                }
            }
    }
    found.insert(found.end(), wide.begin(), wide.end());
    std::sort(found.begin(), found.end());
    return true;
}
