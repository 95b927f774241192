// The host index of the manager's long dynamic cell lists. A crowd standing
// in one cell makes every query of that cell walk the whole crowd; the index
// files each link's position under the buckets its item's box covers (16 by
// 16 buckets of 64 world units, repeating every 1,024 units like the grid's
// cells), so that a query asks only the buckets its own box covers. A box
// that meets the query's covers a bucket the query covers too, so no link a
// query could accept is left out, and the positions are visited in list order:
// the walk gives the same answers, in the same order, as the whole list does.
//
// The lists change only when items are linked, moved between cells or taken
// out; each change counts in `linkVersion`, and a cell's index is rebuilt by
// the first query after a change that walks it. It lives on the host's heap
// beside the console's memory, like the collision models' host index.
#include <algorithm>
#include <cmath>
#include <vector>

#include "qv/collision/QVCollisionManager.h"

namespace {
constexpr float kBucketScale = 1.0f / 64.0f;
constexpr int kBuckets = 16;            // per axis
constexpr int kIndexedLength = 48;      // shorter lists are walked whole
constexpr int kWideBuckets = 16;        // a link in more buckets than this is always visited
}  // namespace

struct QVCollisionManager::ListIndex {
    unsigned int version = ~0u;  // linkVersion it was built for
    bool indexed = false;        // false: the list is short
    std::vector<QVCollisionLink*> links;  // in list order
    std::vector<unsigned int> start;      // per bucket, its first entry; one more at the end
    std::vector<int> entries;             // positions, bucket by bucket, ascending in each
    std::vector<int> wide;                // positions of the links always visited, ascending
    std::vector<unsigned int> masks;      // scratch of the build: each link's masks
};

unsigned int QVCollisionManager::ListBucketMask(float lo, float hi) {
    const float a = lo * kBucketScale, b = hi * kBucketScale;
    if (!(a >= -1.0e9f && b <= 1.0e9f && a <= b)) return 0xFFFFu;
    const long long ua = (long long)std::floor(a), ub = (long long)std::floor(b);
    if (ub - ua >= kBuckets - 1) return 0xFFFFu;
    unsigned int m = 0;
    for (long long u = ua; u <= ub; u++) m |= 1u << (u & (kBuckets - 1));
    return m;
}

void QVCollisionManager::FreeListIndex() {
    delete[] pListIndex;
    pListIndex = nullptr;
}

int QVCollisionManager::ListCandidates(int index, unsigned int maskX, unsigned int maskZ, int* out, int room,
                                       QVCollisionLink* const** links) {
    if (!pListIndex) pListIndex = new ListIndex[QVCOLLISION_GRID_CELLS];
    ListIndex& c = pListIndex[index];
    if (c.version != linkVersion) {
        c.version = linkVersion;
        c.links.clear();
        const QVCollisionLink* head = &pGrid[index].dynamicList;
        for (QVCollisionLink* l = head->pNext; l != head; l = l->pNext) c.links.push_back(l);
        c.indexed = (int)c.links.size() >= kIndexedLength;
        if (c.indexed) {
            const int n = (int)c.links.size();
            c.start.assign(kBuckets * kBuckets + 1, 0);
            c.masks.resize(n);
            c.wide.clear();
            for (int i = 0; i < n; i++) {
                const QVCollisionAABB& b = c.links[i]->pItem->aabb;
                const unsigned int mx = ListBucketMask(b.min.x, b.max.x), mz = ListBucketMask(b.min.z, b.max.z);
                if (__builtin_popcount(mx) * __builtin_popcount(mz) > kWideBuckets) {
                    c.masks[i] = 0;
                    c.wide.push_back(i);
                    continue;
                }
                c.masks[i] = mx | mz << kBuckets;
                for (int z = 0; z < kBuckets; z++)
                    if (mz >> z & 1)
                        for (int x = 0; x < kBuckets; x++)
                            if (mx >> x & 1) c.start[z * kBuckets + x + 1]++;
            }
            for (int k = 0; k < kBuckets * kBuckets; k++) c.start[k + 1] += c.start[k];
            c.entries.resize(c.start[kBuckets * kBuckets]);
            std::vector<unsigned int> fill(c.start.begin(), c.start.end() - 1);
            for (int i = 0; i < n; i++) {
                const unsigned int mx = c.masks[i] & 0xFFFFu, mz = c.masks[i] >> kBuckets;
                for (int z = 0; z < kBuckets; z++)
                    if (mz >> z & 1)
                        for (int x = 0; x < kBuckets; x++)
                            if (mx >> x & 1) c.entries[fill[z * kBuckets + x]++] = i;
            }
        }
    }
    if (!c.indexed) return -1;
    int n = 0;
    auto add = [&](const int* from, const int* to) {
        if (to - from > room - n) return false;
        n = (int)(std::copy(from, to, out + n) - out);
        return true;
    };
    if (!add(c.wide.data(), c.wide.data() + c.wide.size())) return -1;
    for (int z = 0; z < kBuckets; z++)
        if (maskZ >> z & 1)
            for (int x = 0; x < kBuckets; x++)
                if (maskX >> x & 1) {
                    const int b = z * kBuckets + x;
                    if (!add(c.entries.data() + c.start[b], c.entries.data() + c.start[b + 1])) return -1;
                }
    std::sort(out, out + n);
    n = (int)(std::unique(out, out + n) - out);
    *links = c.links.data();
    return n;
}
