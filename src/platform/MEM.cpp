/*
 * Manages caller-supplied memory as heaps whose records live outside that memory, and builds the
 * two console arenas on top. An allocation cuts an aligned block out of a free range, returns the
 * leftovers through AddFree and notes the block in the used map; freeing looks the block up there
 * and merges its range back. A mutex in each heap guards both maps, but creating and destroying
 * heaps or arenas takes no lock.
 */
#include "platform/MEM.h"

#include <cstdlib>
#include <map>
#include <mutex>

// An expanded heap keeps its bookkeeping beside the memory it manages: the
// free ranges by start address and the used blocks by the address handed out.
struct MEMHeap {
    uintptr_t start = 0;
    uintptr_t end = 0;
    // Ranges neither overlap nor touch, because AddFree joins neighbours.
    std::map<uintptr_t, uintptr_t> freeRanges;  // start -> end
    struct Used {
        uintptr_t start, end;
    };
    std::map<uintptr_t, Used> used;  // block address -> range it took
    std::mutex m;
};

namespace {

// The mask needs a power of two for a: 0x1001 aligned to 0x10 becomes 0x1010.
uintptr_t AlignUp(uintptr_t v, uintptr_t a) { return (v + a - 1) & ~(a - 1); }
uintptr_t AlignDown(uintptr_t v, uintptr_t a) { return v & ~(a - 1); }

// The sign only chooses the search direction, so it is dropped here. The result is a power of two
// of at least 4: -24 gives 32 and 0 gives 4.
uintptr_t AlignOf(int align) {
    uintptr_t a = (uintptr_t)(align < 0 ? -align : align);
    if (a < 4) a = 4;
    // round up to a power of two
    uintptr_t p = 4;
    while (p < a) p <<= 1;
    return p;
}

// Returns [s, e) to the free map, joined with the range on either side. With 0-16 and 32-48 free,
// adding 16-32 leaves the single range 0-48. An empty range is ignored, so allocation can pass its
// leftovers without checking them. The caller holds the heap's lock.
void AddFree(MEMHeap* h, uintptr_t s, uintptr_t e) {
    if (s >= e) return;
    auto next = h->freeRanges.lower_bound(s);
    if (next != h->freeRanges.end() && next->first == e) {
        e = next->second;
        // erase gives the following position, from which std::prev still finds the range before s.
        next = h->freeRanges.erase(next);
    }
    if (next != h->freeRanges.begin()) {
        auto prev = std::prev(next);
        if (prev->second == s) {
            prev->second = e;
            return;
        }
    }
    h->freeRanges[s] = e;
}

// The two console arenas and the host memory behind them.
struct MEMState {
    MEMHeap* arenas[3] = {nullptr, nullptr, nullptr};
    void* arenaMem[3] = {nullptr, nullptr, nullptr};
};
MEMState sMEM;

}  // namespace

MEMHeapHandle MEMCreateExpHeap(void* start, u32 size) {
    if (!start || size == 0) return nullptr;
    MEMHeap* h = new MEMHeap;
    h->start = (uintptr_t)start;
    h->end = h->start + size;
    h->freeRanges[h->start] = h->end;
    return h;
}

// Frees only the bookkeeping; the managed memory stays with whoever supplied it.
void MEMDestroyExpHeap(MEMHeapHandle heap) { delete heap; }

void* MEMAllocFromExpHeapEx(MEMHeapHandle heap, u32 size, int align) {
    if (!heap || size == 0) return nullptr;
    std::lock_guard<std::mutex> lock(heap->m);
    uintptr_t a = AlignOf(align);
    if (align >= 0) {
        for (auto it = heap->freeRanges.begin(); it != heap->freeRanges.end(); ++it) {
            uintptr_t s = AlignUp(it->first, a);
            // The second test rejects an address that wrapped round to a low value while being
            // aligned.
            if (s + size <= it->second && s >= it->first) {
                // Copied first, since erasing the range makes the iterator unusable.
                uintptr_t fs = it->first, fe = it->second;
                heap->freeRanges.erase(it);
                AddFree(heap, fs, s);
                AddFree(heap, s + size, fe);
                heap->used[s] = {s, s + size};
                return (void*)s;
            }
        }
    } else {
        for (auto it = heap->freeRanges.rbegin(); it != heap->freeRanges.rend(); ++it) {
            // Without this test the subtraction below could run past the start of the range and
            // wrap.
            if (it->second - it->first < size) continue;
            // For a free range 0x1000-0x2000, size 0x30 and align -32, the start 0x1FD0 drops to
            // 0x1FC0. The block ends at 0x1FF0 and the last 16 bytes go back as free.
            uintptr_t s = AlignDown(it->second - size, a);
            if (s >= it->first) {
                uintptr_t fs = it->first, fe = it->second;
                heap->freeRanges.erase(fs);
                AddFree(heap, fs, s);
                AddFree(heap, s + size, fe);
                heap->used[s] = {s, s + size};
                return (void*)s;
            }
        }
    }
    return nullptr;
}

void MEMFreeToExpHeap(MEMHeapHandle heap, void* block) {
    if (!heap || !block) return;
    std::lock_guard<std::mutex> lock(heap->m);
    auto it = heap->used.find((uintptr_t)block);
    // An address that is not in use is ignored, so freeing a block twice in a row does nothing the
    // second time.
    if (it == heap->used.end()) return;
    MEMHeap::Used u = it->second;
    heap->used.erase(it);
    AddFree(heap, u.start, u.end);
}

u32 MEMGetAllocatableSizeForExpHeapEx(MEMHeapHandle heap, int align) {
    if (!heap) return 0;
    std::lock_guard<std::mutex> lock(heap->m);
    uintptr_t a = AlignOf(align);
    uintptr_t best = 0;
    for (auto& r : heap->freeRanges) {
        // Space lost to aligning the start is left out. The figure also holds for a negative
        // align: a block of that size taken from the top lands on this same start.
        uintptr_t s = AlignUp(r.first, a);
        if (s < r.second && r.second - s > best) best = r.second - s;
    }
    return (u32)best;
}

u32 MEMGetTotalFreeSizeForExpHeap(MEMHeapHandle heap) {
    if (!heap) return 0;
    std::lock_guard<std::mutex> lock(heap->m);
    uintptr_t total = 0;
    // The sum over separate ranges can exceed what a single allocation can get.
    for (auto& r : heap->freeRanges) total += r.second - r.first;
    return (u32)total;
}

bool MEMHostInitArenas(int factor) {
    if (factor < 1) return false;
    // Handles and blocks from earlier arenas become invalid here.
    MEMHostDeinitArenas();
    // Slot 0 is a filler so that the arena numbers 1 and 2 index directly.
    const u32 sizes[3] = {0, MEM1_CONSOLE_SIZE * (u32)factor, MEM2_CONSOLE_SIZE * (u32)factor};
    for (int i = 1; i <= 2; i++) {
        sMEM.arenaMem[i] = aligned_alloc(64, sizes[i]);
        if (!sMEM.arenaMem[i]) {
            MEMHostDeinitArenas();
            return false;
        }
        sMEM.arenas[i] = MEMCreateExpHeap(sMEM.arenaMem[i], sizes[i]);
    }
    return true;
}

void MEMHostDeinitArenas() {
    // delete and free accept null, so this also clears up arenas that were only partly made.
    for (int i = 1; i <= 2; i++) {
        MEMDestroyExpHeap(sMEM.arenas[i]);
        free(sMEM.arenaMem[i]);
        sMEM.arenas[i] = nullptr;
        sMEM.arenaMem[i] = nullptr;
    }
}

MEMHeapHandle MEMHostArena(int which) { return which == 1 || which == 2 ? sMEM.arenas[which] : nullptr; }
