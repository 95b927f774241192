#include "qv/core/QVHeap.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

#include "platform/MEM.h"
#include "qv/core/Debug.h"
#include "qv/core/QVCommandLine.h"
#include "qv/core/QVString.h"

namespace {

constexpr QVHeapPos kAlign = 32;
constexpr QVHeapPos kNoStart = (QVHeapPos)-1;

// The heap module's state.
struct HeapModule {
    QVHeap* heapList[QVHEAP_MAX_HEAPS];     // registered heaps, null for a free slot
    QVHeap* heapObjects[QVHEAP_MAX_HEAPS];  // the heap stack
    int currentHeap = -1;                   // top of the heap stack, -1 when empty
    int tempMemOverride = 0;                // non-zero: every Alloc takes temporary memory
    int peak = 0;
    int mainHeapPeak = 0;
    int tempHeapPeak = 0;
    QVHeapPos baddress = 0;  // the "breakon" address
    // Running totals over the counted heaps (registered, not nested).
    intptr_t bumpUsed = 0;  // sum of currMemPos - startOfMem
    intptr_t tempUsed = 0;  // sum of endOfMem - bottomOfTMem
};

HeapModule sHeap;

// Blocks the C library path hands out while no heap is current. Small blocks
// come from slabs of 64 KiB, each holding blocks of one size (a multiple of
// 32 bytes), carved from the C library a megabyte at a time; a slab's header
// marks which of its blocks are live, and a freed block waits on its size's
// free list to be handed out again. Larger blocks are taken from the C
// library one by one and remembered with their sizes. Every operation is
// constant time, so the cost of a block does not grow with the number alive.
// A free can tell these blocks from any other pointer (a slab it made, a live
// block start in it, or a large block it knows). Other threads (the remotes'
// allocator) may allocate, so it is locked.
constexpr size_t kSlabBytes = 64 * 1024;
constexpr size_t kSlabsPerChunk = 16;
constexpr size_t kSmallMax = 2048;
constexpr size_t kSizes = kSmallMax / kAlign;

struct SlabHeader {
    size_t blockSize;
    uint64_t live[kSlabBytes / kAlign / 64];  // bit n: the block at byte 32 * n is live
};
constexpr size_t kSlabFirst = (sizeof(SlabHeader) + kAlign - 1) & ~(size_t)(kAlign - 1);

struct LibraryBlocks {
    std::mutex mutex;
    std::unordered_set<uintptr_t> slabs;                   // the slabs handed out
    std::unordered_map<const void*, size_t> large;         // large blocks and their sizes
    void* freeList[kSizes] = {};                           // by size, linked through the blocks
    uintptr_t next[kSizes] = {}, end[kSizes] = {};         // the rest of each size's newest slab
    uintptr_t chunkNext = 0, chunkEnd = 0;                 // slabs not handed out yet
};
LibraryBlocks& Library() {
    static auto* blocks = new LibraryBlocks;  // outlives static destruction
    return *blocks;
}

size_t RoundUpAlign(size_t n) { return (n + kAlign - 1) & ~(size_t)(kAlign - 1); }

// The address sanitizer sees free blocks as unusable.
#if defined(__SANITIZE_ADDRESS__)
inline void Poison(const void* p, size_t n) { __asan_poison_memory_region(p, n); }
inline void Unpoison(const void* p, size_t n) { __asan_unpoison_memory_region(p, n); }
#else
inline void Poison(const void*, size_t) {}
inline void Unpoison(const void*, size_t) {}
#endif

inline SlabHeader* SlabOf(uintptr_t p) { return (SlabHeader*)(p & ~(uintptr_t)(kSlabBytes - 1)); }

// A new slab for blocks of `blockSize` bytes; false when the C library has no memory.
bool NewSlab(LibraryBlocks& lib, size_t sizeIndex, size_t blockSize) {
    if (lib.chunkNext == lib.chunkEnd) {
        void* chunk = aligned_alloc(kSlabBytes, kSlabBytes * kSlabsPerChunk);
        if (!chunk) return false;
        lib.chunkNext = (uintptr_t)chunk;
        lib.chunkEnd = lib.chunkNext + kSlabBytes * kSlabsPerChunk;
        Poison(chunk, kSlabBytes * kSlabsPerChunk);
    }
    const uintptr_t base = lib.chunkNext;
    lib.chunkNext += kSlabBytes;
    lib.slabs.insert(base);
    Unpoison((void*)base, kSlabFirst);
    SlabHeader* h = (SlabHeader*)base;
    memset(h, 0, sizeof *h);
    h->blockSize = blockSize;
    lib.next[sizeIndex] = base + kSlabFirst;
    lib.end[sizeIndex] = base + kSlabBytes;
    return true;
}

void* LibraryAlloc(size_t size) {
    if (size == 0) size = 1;
    LibraryBlocks& lib = Library();
    if (size > kSmallMax) {
        void* p = aligned_alloc(kAlign, RoundUpAlign(size));
        if (!p) return nullptr;
        std::lock_guard<std::mutex> lock(lib.mutex);
        lib.large[p] = size;
        return p;
    }
    const size_t blockSize = RoundUpAlign(size), sizeIndex = blockSize / kAlign - 1;
    std::lock_guard<std::mutex> lock(lib.mutex);
    uintptr_t p = (uintptr_t)lib.freeList[sizeIndex];
    if (p) {
        Unpoison((void*)p, sizeof(void*));
        lib.freeList[sizeIndex] = *(void**)p;
    } else {
        if (lib.end[sizeIndex] - lib.next[sizeIndex] < blockSize && !NewSlab(lib, sizeIndex, blockSize))
            return nullptr;
        p = lib.next[sizeIndex];
        lib.next[sizeIndex] += blockSize;
    }
    Unpoison((void*)p, blockSize);
    SlabHeader* h = SlabOf(p);
    const size_t bit = (p - (uintptr_t)h) / kAlign;
    h->live[bit / 64] |= 1ull << (bit % 64);
    return (void*)p;
}

// The size of the live block that starts at p (its whole block for a small
// one); 0 when p is not one. The caller holds the lock.
size_t LiveSize(LibraryBlocks& lib, const void* p) {
    const uintptr_t at = (uintptr_t)p;
    SlabHeader* h = SlabOf(at);
    if (lib.slabs.count((uintptr_t)h)) {
        const size_t offset = at - (uintptr_t)h;
        if (offset < kSlabFirst || (offset - kSlabFirst) % h->blockSize) return 0;
        const size_t bit = offset / kAlign;
        return h->live[bit / 64] >> (bit % 64) & 1 ? h->blockSize : 0;
    }
    auto it = lib.large.find(p);
    return it == lib.large.end() ? 0 : it->second;
}

// Gives a library block back; false when p is not one.
bool LibraryFree(const void* p) {
    LibraryBlocks& lib = Library();
    std::lock_guard<std::mutex> lock(lib.mutex);
    const uintptr_t at = (uintptr_t)p;
    SlabHeader* h = SlabOf(at);
    if (!lib.slabs.count((uintptr_t)h)) {
        auto it = lib.large.find(p);
        if (it == lib.large.end()) return false;
        lib.large.erase(it);
        free((void*)p);
        return true;
    }
    if (!LiveSize(lib, p)) return false;
    const size_t bit = (at - (uintptr_t)h) / kAlign, sizeIndex = h->blockSize / kAlign - 1;
    h->live[bit / 64] &= ~(1ull << (bit % 64));
    *(void**)p = lib.freeList[sizeIndex];
    lib.freeList[sizeIndex] = (void*)p;
    Poison(p, h->blockSize);
    return true;
}

// Resizes a library block (a new block, the old contents copied); null when
// p is not one or no memory is left (p then stays valid).
void* LibraryReAlloc(void* p, size_t size) {
    size_t old;
    {
        LibraryBlocks& lib = Library();
        std::lock_guard<std::mutex> lock(lib.mutex);
        old = LiveSize(lib, p);
    }
    if (!old) return nullptr;
    void* n = LibraryAlloc(size);
    if (!n) return nullptr;
    memcpy(n, p, old < size ? old : size);
    LibraryFree(p);
    return n;
}

inline QVHeapPos P(const void* p) { return (QVHeapPos)p; }

// A debugging aid: stop in the debugger when the "breakon" block is handed out or freed.
inline void BreakOn(QVHeapPos p) {
    if (sHeap.baddress != 0 && p == sHeap.baddress) raise(SIGTRAP);
}

bool IsNested(const QVHeap* h) {
    for (QVHeap* g : sHeap.heapList) {
        if (g && g != h && g->startOfMem <= h->startOfMem && g->endOfMem >= h->endOfMem) return true;
    }
    return false;
}

bool IsRegistered(const QVHeap* h, int before) {
    for (int i = 0; i < before; i++)
        if (sHeap.heapList[i] == h) return true;
    return false;
}

// Works out which heaps are counted and the running totals from scratch:
// nesting changes only when a heap comes or goes.
void Recount() {
    sHeap.bumpUsed = 0;
    sHeap.tempUsed = 0;
    for (int i = 0; i < QVHEAP_MAX_HEAPS; i++) {
        QVHeap* h = sHeap.heapList[i];
        if (!h || IsRegistered(h, i)) continue;
        h->counted = !IsNested(h);
        h->countedCurr = h->currMemPos;
        h->countedBottom = h->bottomOfTMem;
        if (!h->counted) continue;
        sHeap.bumpUsed += (intptr_t)(h->currMemPos - h->startOfMem);
        sHeap.tempUsed += (intptr_t)(h->endOfMem - h->bottomOfTMem);
    }
}

bool IsUsed(const TMemBlock& r) { return r.memSize != -1; }

}  // namespace

// The totals are kept as heaps change (Account), so this only compares.
void QVHeap::UpdatePeak() {
    const intptr_t total = sHeap.bumpUsed + sHeap.tempUsed;
    if (total > sHeap.peak) sHeap.peak = (int)total;
    if (sHeap.bumpUsed > sHeap.mainHeapPeak) sHeap.mainHeapPeak = (int)sHeap.bumpUsed;
    if (sHeap.tempUsed > sHeap.tempHeapPeak) sHeap.tempHeapPeak = (int)sHeap.tempUsed;
}

// Brings this heap's share of the running totals up to date.
void QVHeap::Account() {
    if (!counted) return;
    sHeap.bumpUsed += (intptr_t)(currMemPos - countedCurr);
    sHeap.tempUsed += (intptr_t)(countedBottom - bottomOfTMem);
    countedCurr = currMemPos;
    countedBottom = bottomOfTMem;
}

void QVHeap::InitModule() {
    sHeap.currentHeap = -1;
    if (const char* v = System_GetCommandLineParameter("breakon", false))
        sHeap.baddress = (QVHeapPos)strtoull(v, nullptr, 10);
    memset(sHeap.heapList, 0, sizeof sHeap.heapList);
    // A fresh start of the module (tests start it again) begins new peaks.
    sHeap.peak = sHeap.mainHeapPeak = sHeap.tempHeapPeak = 0;
    Recount();
}

void QVHeap::Init(int size, int tSlots, const char* name, void* mem, bool isMem2) {
    mem2 = isMem2;
    allowOverflow = false;
    overflowSize = 0;
    pPartnerHeap = nullptr;
    prevMemPos = 0;
    nextTAlloc = 0;
    counted = false;
    tUsedTop = 0;
    memset(memMarks, 0, sizeof memMarks);
    if (tSlots < 0) tSlots = 0;
    const QVHeapPos table = (QVHeapPos)tSlots * sizeof(TMemBlock);
    if (mem) {
        startOfMem = P(mem);
        // The record table is taken from inside the given size.
        endOfMem = (P(mem) + (QVHeapPos)size - table) & ~(QVHeapPos)(alignof(TMemBlock) - 1);
        realEndOfMem = P(mem) + (QVHeapPos)size;
        bPreAllocated = true;
    } else {
        MEMHeapHandle arena = MEMHostArena(isMem2 ? 2 : 1);
        void* block = arena ? MEMAllocFromExpHeapEx(arena, (u32)(size + table), (int)kAlign) : nullptr;
        startOfMem = P(block);
        endOfMem = P(block) + (QVHeapPos)size;
        realEndOfMem = endOfMem + table;
        bPreAllocated = false;
    }
    currMemPos = startOfMem;
    nextMark = 0;
    QVString_CopySafe(heapName, Str_Printf("%s(mem%d)", name, isMem2 ? 2 : 1), QVHEAP_NAME_SIZE);
    if (!startOfMem) {
        Debug_RetailAssert("startOfMem", Str_Printf("QVHeap::Init couldn't grab %d bytes!", size), __FILE__,
                           __LINE__);
        return;
    }
    pTemporaryAllocs = (TMemBlock*)endOfMem;
    maxTAllocs = tSlots;
    bottomOfTMem = endOfMem;
    tMemInUse = 0;
    for (int i = 0; i < tSlots; i++) pTemporaryAllocs[i] = {kNoStart, -1, nullptr, 0};
    for (QVHeap*& slot : sHeap.heapList) {
        if (!slot) {
            slot = this;
            break;
        }
    }
    Recount();
}

void QVHeap::DeInit() {
    if (!bPreAllocated && startOfMem) {
        MEMHeapHandle arena = MEMHostArena(mem2 ? 2 : 1);
        if (arena) MEMFreeToExpHeap(arena, (void*)startOfMem);
    }
    for (QVHeap*& slot : sHeap.heapList)
        if (slot == this) slot = nullptr;
    counted = false;
    Recount();
}

// The bump allocation that fits is the common case, kept short; temporary
// memory, overflow to the partner and running out are the slow path.
void* QVHeap::Alloc(int size, const char* file, int line) {
    if (size < 1) return nullptr;
    const QVHeapPos start = (currMemPos + kAlign - 1) & ~(kAlign - 1);
    const QVHeapPos end = start + (QVHeapPos)size;
    if (__builtin_expect(sHeap.tempMemOverride != 0 || end > bottomOfTMem, 0)) return AllocSlow(size, file, line);
    prevMemPos = start;
    currMemPos = end;
    if (counted) {
        sHeap.bumpUsed += (intptr_t)(end - countedCurr);
        countedCurr = end;
        UpdatePeak();
    }
    BreakOn(start);
    return (void*)start;
}

__attribute__((noinline)) void* QVHeap::AllocSlow(int size, const char* file, int line) {
    void* block;
    if (sHeap.tempMemOverride) {
        block = Main()->TAlloc(size, file, line, false);
    } else {
        QVHeapPos start = (currMemPos + kAlign - 1) & ~(kAlign - 1);
        if (pPartnerHeap && allowOverflow && pPartnerHeap->overflowSize == 0) {
            overflowSize += size;
            return pPartnerHeap->Alloc(size, file, line);
        }
        prevMemPos = start;
        Debug_RetailAssert("(uint32)((uint32)newMem + (uint32)size) <= (uint32)bottomOfTMem",
                           Str_Printf("No memory allocating %d bytes (%d free in heap %s) [heapsize=%d]", size,
                                      (int)((intptr_t)bottomOfTMem - (intptr_t)start), heapName,
                                      (int)(endOfMem - startOfMem)),
                           file, line);
        return nullptr;
    }
    BreakOn(P(block));
    return block;
}

void* QVHeap::ReAlloc(void* p, int size, const char* file, int line) {
    if (sHeap.tempMemOverride) return Main()->TReAlloc(p, size, file, line);
    if (!p) {
        if (Current()) return Current()->Alloc(size, nullptr, 0);
        return LibraryAlloc(size > 0 ? (size_t)size : 0);
    }
    currMemPos = prevMemPos + (QVHeapPos)size;
    if (!((intptr_t)currMemPos < (intptr_t)bottomOfTMem)) {
        Debug_RetailAssert("currMemPos < (int)bottomOfTMem", Str_Printf("Out of memory realloc'ing %d bytes", size),
                           file, line);
        return nullptr;
    }
    Account();
    UpdatePeak();
    return p;
}

void QVHeap::Free(const void* p, const char* file, int line) {
    QVHeap* h = this;
    while (h) {
        if (!p) return;
        BreakOn(P(p));
        QVHeap* mainHeap = Main();
        if (mainHeap && P(p) >= mainHeap->bottomOfTMem && P(p) <= mainHeap->endOfMem) {
            mainHeap->TFree(p, file, line);
            return;
        }
        if (h->startOfMem <= P(p) && P(p) <= h->bottomOfTMem) {
            // Bump memory comes back only through Release.
            UpdatePeak();
            return;
        }
        if (h->pPartnerHeap && h->allowOverflow && h->overflowSize != 0)
            h = h->pPartnerHeap;
        else
            return;
    }
}

// First fit in table order. The blocks of used records lie in table order
// from the top down, so every free record of a run between two used ones
// sees the same gap: one test per run.
void* QVHeap::TAlloc(int size, const char* file, int line, bool mayFail) {
    intptr_t upper = (intptr_t)endOfMem;
    int r = 0;
    while (r < maxTAllocs) {
        TMemBlock& rec = pTemporaryAllocs[r];
        if (IsUsed(rec)) {
            upper = (intptr_t)rec.memStart;
            r++;
            continue;
        }
        int next = r + 1;  // the nearest used record after r, or maxTAllocs
        intptr_t lower = (intptr_t)currMemPos;
        while (next < tUsedTop && !IsUsed(pTemporaryAllocs[next])) next++;
        if (next < tUsedTop)
            lower = (intptr_t)(pTemporaryAllocs[next].memStart + pTemporaryAllocs[next].memSize);
        else
            next = maxTAllocs;
        if (((upper - 1) / 32 - (lower + 31) / 32) * 32 >= (intptr_t)size) {
            rec.pFile = file;
            rec.line = line;
            rec.memStart = (QVHeapPos)(upper - size - 1) & ~(kAlign - 1);
            rec.memSize = size;
            if (rec.memStart < bottomOfTMem) bottomOfTMem = rec.memStart;
            if (r >= tUsedTop) tUsedTop = r + 1;
            tMemInUse += size;
            Account();
            UpdatePeak();
            return (void*)rec.memStart;
        }
        r = next;
    }
    if (mayFail) return nullptr;
    Debug_RetailAssert("false",
                       Str_Printf("Couldn't find room/position for temp alloc! size=%d [heapsize=%d]", size,
                                  (int)(endOfMem - startOfMem)),
                       file, line);
    return nullptr;
}

void* QVHeap::TReAlloc(void* p, int size, const char* file, int line) {
    if (!p) return TAlloc(size, file, line, false);
    for (int r = 0; r < tUsedTop; r++) {
        TMemBlock& rec = pTemporaryAllocs[r];
        if (!IsUsed(rec) || rec.memStart != P(p)) continue;
        int oldSize = rec.memSize;
        void* n = TAlloc(size, file, line, false);
        if (!n) return nullptr;
        memmove(n, p, oldSize < size ? oldSize : size);
        TFree(p, file, line);
        return n;
    }
    return nullptr;
}

void QVHeap::TFree(const void* p, const char* file, int line) {
    // Newest blocks sit at the highest used records: look there first.
    for (int r = tUsedTop - 1; r >= 0; r--) {
        TMemBlock& rec = pTemporaryAllocs[r];
        if (!IsUsed(rec) || rec.memStart != P(p)) continue;
        tMemInUse -= rec.memSize;
        rec.memSize = -1;
        rec.pFile = nullptr;
        rec.line = 0;
        while (tUsedTop > 0 && !IsUsed(pTemporaryAllocs[tUsedTop - 1])) tUsedTop--;
        if (bottomOfTMem == rec.memStart) {
            bottomOfTMem = endOfMem;
            for (int i = 0; i < tUsedTop; i++)
                if (IsUsed(pTemporaryAllocs[i]) && pTemporaryAllocs[i].memStart < bottomOfTMem)
                    bottomOfTMem = pTemporaryAllocs[i].memStart;
        }
        Account();
        UpdatePeak();
        return;
    }
}

QVHeapPos QVHeap::Mark() {
    if (nextMark < QVHEAP_MAX_MARKS) {
        prevMemPos = 0;
        memMarks[nextMark++] = currMemPos;
    }
    return currMemPos;
}

QVHeapPos QVHeap::Release(QVHeapPos mark) {
    if (nextMark == 0) return 0;
    nextMark--;
    currMemPos = mark;
    prevMemPos = 0;
    Account();
    return mark;
}

void QVHeap::Push() {
    QV_ASSERT(sHeap.currentHeap + 1 < QVHEAP_MAX_HEAPS, "Heap stack full pushing %s", heapName);
    if (sHeap.currentHeap + 1 >= QVHEAP_MAX_HEAPS) return;
    sHeap.heapObjects[++sHeap.currentHeap] = this;
}

QVHeap* QVHeap::Pop() {
    QV_ASSERT(sHeap.currentHeap >= 0, "Heap stack empty");
    if (sHeap.currentHeap < 0) return nullptr;
    return sHeap.heapObjects[sHeap.currentHeap--];
}

QVHeap* QVHeap::Current() { return sHeap.currentHeap >= 0 ? sHeap.heapObjects[sHeap.currentHeap] : nullptr; }
QVHeap* QVHeap::Main() { return sHeap.heapList[0]; }

QVHeap* QVHeap::Mem2OfCurrentPair() {
    QVHeap* cur = Current();
    if (!cur) return nullptr;
    return cur->mem2 || !cur->pPartnerHeap ? cur : cur->pPartnerHeap;
}

QVHeap* QVHeap::GetHeapByName(const char* name) {
    for (QVHeap* h : sHeap.heapList)
        if (h && QVString_CaseCompare(h->heapName, name) == 0) return h;
    return nullptr;
}

bool QVHeap::ExistsInHeap(const void* p) const { return startOfMem <= P(p) && P(p) < endOfMem; }

QVHeap* QVHeap::FindHeapOf(const void* p) {
    for (int i = QVHEAP_MAX_HEAPS - 1; i >= 0; i--) {
        QVHeap* h = sHeap.heapList[i];
        if (h && h->ExistsInHeap(p)) return h;
    }
    return nullptr;
}

bool QVHeap::IsLibraryBlock(const void* p) {
    LibraryBlocks& lib = Library();
    std::lock_guard<std::mutex> lock(lib.mutex);
    return LiveSize(lib, p) != 0;
}

void QVHeap::FreeFromAnyHeap(void* p, const char* file, int line) {
    if (!p) return;
    if (QVHeap* h = FindHeapOf(p))
        h->Free(p, file, line);
    else
        LibraryFree(p);
}

void QVHeap::ActivateTempMemOverride() { sHeap.tempMemOverride++; }
void QVHeap::DeactivateTempMemOverride() { sHeap.tempMemOverride--; }
void QVHeap::SetTempMemOverrideStatus(bool on) { sHeap.tempMemOverride = on ? 1 : 0; }
bool QVHeap::GetTempMemOverrideStatus() { return sHeap.tempMemOverride != 0; }

int QVHeap::GetPeak() { return sHeap.peak; }
int QVHeap::GetMainHeapPeak() { return sHeap.mainHeapPeak; }
int QVHeap::GetTempHeapPeak() { return sHeap.tempHeapPeak; }

void QVHeap::GetHeapStatistics(int* heapCount, int* reservedMem, int* usedNormalMem, int* usedTempMem,
                               int* lostMem) {
    int count = 0, reserved = 0, normal = 0, temp = 0;
    for (QVHeap* h : sHeap.heapList) {
        if (!h || IsNested(h)) continue;
        count++;
        reserved += (int)(h->endOfMem - h->startOfMem);
        normal += (int)(h->currMemPos - h->startOfMem);
        temp += (int)(h->endOfMem - h->bottomOfTMem);
    }
    if (heapCount) *heapCount = count;
    if (reservedMem) *reservedMem = reserved;
    if (usedNormalMem) *usedNormalMem = normal;
    if (usedTempMem) *usedTempMem = temp;
    if (lostMem) *lostMem = 0;
}

QVHeap* QVHeap::GetRegistered(int slot) {
    return slot >= 0 && slot < QVHEAP_MAX_HEAPS ? sHeap.heapList[slot] : nullptr;
}
int QVHeap::StackDepth() { return sHeap.currentHeap + 1; }

// ---------------------------------------------------------------------------
// Entry points. Allocation goes to the current heap (the C library when none
// is current); a free goes to the block's owner.

void* QVH_ALLOC(int size, const char* file, int line) {
    if (QVHeap* h = QVHeap::Current()) return h->Alloc(size, file, line);
    return size > 0 ? LibraryAlloc((size_t)size) : nullptr;
}

void QVH_FREE(const void* p, const char* file, int line) {
    // Temporary blocks of the main heap, the blocks most often freed, go
    // straight to it: whichever heap holds them, its Free would send them there.
    QVHeap* mainHeap = QVHeap::Main();
    if (mainHeap && P(p) >= mainHeap->bottomOfTMem && P(p) < mainHeap->endOfMem) {
        BreakOn(P(p));
        mainHeap->TFree(p, file, line);
        return;
    }
    QVHeap::FreeFromAnyHeap((void*)p, file, line);
}

void* QVH_TALLOC(int size, const char* file, int line, bool mayFail) {
    if (QVHeap::Current()) return QVHeap::Main()->TAlloc(size, file, line, mayFail);
    return size > 0 ? LibraryAlloc((size_t)size) : nullptr;
}

void* QVWrapper_HeapReAlloc(void* p, unsigned long, unsigned long size) {
    QVHeap* cur = QVHeap::Current();
    if (!p || (cur && sHeap.tempMemOverride)) {
        if (cur) return cur->ReAlloc(p, (int)size, nullptr, 0);
        return size > 0 ? LibraryAlloc(size) : nullptr;
    }
    if (QVHeap* owner = QVHeap::FindHeapOf(p)) return owner->ReAlloc(p, (int)size, nullptr, 0);
    return LibraryReAlloc(p, size);
}

// ---------------------------------------------------------------------------
// Engine object allocation: as QVH_ALLOC and QVH_FREE.

namespace {

void* ObjectAlloc(size_t size, const char* file, int line) {
    if (size == 0) size = 1;
    if (QVHeap* h = QVHeap::Current()) return h->Alloc((int)size, file, line);
    return LibraryAlloc(size);
}

void ObjectFree(void* p) { QVHeap::FreeFromAnyHeap(p, nullptr, 0); }

}  // namespace

void* QVHeapObject::operator new(size_t size, const char* file, int line) { return ObjectAlloc(size, file, line); }
void* QVHeapObject::operator new[](size_t size, const char* file, int line) { return ObjectAlloc(size, file, line); }
void* QVHeapObject::operator new(size_t size) { return ObjectAlloc(size, nullptr, 0); }
void* QVHeapObject::operator new[](size_t size) { return ObjectAlloc(size, nullptr, 0); }
void QVHeapObject::operator delete(void* p) { ObjectFree(p); }
void QVHeapObject::operator delete[](void* p) { ObjectFree(p); }
void QVHeapObject::operator delete(void* p, const char*, int) { ObjectFree(p); }
void QVHeapObject::operator delete[](void* p, const char*, int) { ObjectFree(p); }
