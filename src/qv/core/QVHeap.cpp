#include "qv/core/QVHeap.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_set>

#include "platform/MEM.h"
#include "qv/core/Debug.h"
#include "qv/core/QVCommandLine.h"
#include "qv/core/QVString.h"

QVHeap* QVHeap::heapList[QVHEAP_MAX_HEAPS];
QVHeap* QVHeap::heapObjects[QVHEAP_MAX_HEAPS];
int QVHeap::currentHeap = -1;
int QVHeap::tempMemOverride = 0;
int QVHeap::peak = 0;
int QVHeap::mainHeapPeak = 0;
int QVHeap::tempHeapPeak = 0;
QVHeapPos QVHeap::baddress = 0;

namespace {

constexpr QVHeapPos kAlign = 32;
constexpr QVHeapPos kNoStart = (QVHeapPos)-1;

inline QVHeapPos P(const void* p) { return (QVHeapPos)p; }

// A debugging aid: stop in the debugger when the "breakon" block is handed out or freed.
inline void BreakOn(QVHeapPos p) {
    if (QVHeap::baddress != 0 && p == QVHeap::baddress) raise(SIGTRAP);
}

bool IsNested(const QVHeap* h) {
    for (QVHeap* g : QVHeap::heapList) {
        if (g && g != h && g->startOfMem <= h->startOfMem && g->endOfMem >= h->endOfMem) return true;
    }
    return false;
}

}  // namespace

void QVHeap::InitModule() {
    currentHeap = -1;
    if (const char* v = System_GetCommandLineParameter("breakon", false))
        baddress = (QVHeapPos)strtoull(v, nullptr, 10);
    memset(heapList, 0, sizeof heapList);
}

void QVHeap::Init(int size, int tSlots, const char* name, void* mem, bool isMem2) {
    mem2 = isMem2;
    allowOverflow = false;
    overflowSize = 0;
    pPartnerHeap = nullptr;
    prevMemPos = 0;
    nextTAlloc = 0;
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
    for (QVHeap*& slot : heapList) {
        if (!slot) {
            slot = this;
            break;
        }
    }
}

void QVHeap::DeInit() {
    if (!bPreAllocated && startOfMem) {
        MEMHeapHandle arena = MEMHostArena(mem2 ? 2 : 1);
        if (arena) MEMFreeToExpHeap(arena, (void*)startOfMem);
    }
    for (QVHeap*& slot : heapList)
        if (slot == this) slot = nullptr;
}

void* QVHeap::Alloc(int size, const char* file, int line) {
    if (size < 1) return nullptr;
    void* block;
    if (tempMemOverride) {
        block = Main()->TAlloc(size, file, line, false);
    } else {
        QVHeapPos start = (currMemPos + kAlign - 1) & ~(kAlign - 1);
        if (pPartnerHeap && start + (QVHeapPos)size > bottomOfTMem && allowOverflow &&
            pPartnerHeap->overflowSize == 0) {
            overflowSize += size;
            return pPartnerHeap->Alloc(size, file, line);
        }
        prevMemPos = start;
        if (start + (QVHeapPos)size > bottomOfTMem) {
            Debug_RetailAssert("(uint32)((uint32)newMem + (uint32)size) <= (uint32)bottomOfTMem",
                               Str_Printf("No memory allocating %d bytes (%d free in heap %s) [heapsize=%d]", size,
                                          (int)((intptr_t)bottomOfTMem - (intptr_t)start), heapName,
                                          (int)(endOfMem - startOfMem)),
                               file, line);
            return nullptr;
        }
        currMemPos = start + (QVHeapPos)size;
        block = (void*)start;
    }
    UpdatePeak();
    BreakOn(P(block));
    return block;
}

void* QVHeap::ReAlloc(void* p, int size, const char* file, int line) {
    if (tempMemOverride) return Main()->TReAlloc(p, size, file, line);
    if (!p) {
        if (Current()) return Current()->Alloc(size, nullptr, 0);
        return malloc(size);
    }
    currMemPos = prevMemPos + (QVHeapPos)size;
    if (!((intptr_t)currMemPos < (intptr_t)bottomOfTMem)) {
        Debug_RetailAssert("currMemPos < (int)bottomOfTMem", Str_Printf("Out of memory realloc'ing %d bytes", size),
                           file, line);
        return nullptr;
    }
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

void* QVHeap::TAlloc(int size, const char* file, int line, bool mayFail) {
    for (int r = 0; r < maxTAllocs; r++) {
        TMemBlock& rec = pTemporaryAllocs[r];
        if (rec.memSize != -1) continue;
        intptr_t upper = (intptr_t)endOfMem;
        for (int i = r - 1; i >= 0; i--) {
            if (pTemporaryAllocs[i].memSize != -1) {
                upper = (intptr_t)pTemporaryAllocs[i].memStart;
                break;
            }
        }
        intptr_t lower = (intptr_t)currMemPos;
        for (int i = r + 1; i < maxTAllocs; i++) {
            if (pTemporaryAllocs[i].memSize != -1) {
                lower = (intptr_t)(pTemporaryAllocs[i].memStart + pTemporaryAllocs[i].memSize);
                break;
            }
        }
        if (((upper - 1) / 32 - (lower + 31) / 32) * 32 >= (intptr_t)size) {
            rec.pFile = file;
            rec.line = line;
            rec.memStart = (QVHeapPos)(upper - size - 1) & ~(kAlign - 1);
            rec.memSize = size;
            if (rec.memStart < bottomOfTMem) bottomOfTMem = rec.memStart;
            tMemInUse += size;
            UpdatePeak();
            return (void*)rec.memStart;
        }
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
    for (int r = 0; r < maxTAllocs; r++) {
        TMemBlock& rec = pTemporaryAllocs[r];
        if (rec.memSize == -1 || rec.memStart != P(p)) continue;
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
    for (int r = 0; r < maxTAllocs; r++) {
        TMemBlock& rec = pTemporaryAllocs[r];
        if (rec.memSize == -1 || rec.memStart != P(p)) continue;
        tMemInUse -= rec.memSize;
        rec.memSize = -1;
        rec.pFile = nullptr;
        rec.line = 0;
        if (bottomOfTMem == rec.memStart) {
            bottomOfTMem = endOfMem;
            for (int i = 0; i < maxTAllocs; i++)
                if (pTemporaryAllocs[i].memSize != -1 && pTemporaryAllocs[i].memStart < bottomOfTMem)
                    bottomOfTMem = pTemporaryAllocs[i].memStart;
        }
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
    return mark;
}

void QVHeap::Push() {
    QV_ASSERT(currentHeap + 1 < QVHEAP_MAX_HEAPS, "Heap stack full pushing %s", heapName);
    if (currentHeap + 1 >= QVHEAP_MAX_HEAPS) return;
    heapObjects[++currentHeap] = this;
}

QVHeap* QVHeap::Pop() {
    QV_ASSERT(currentHeap >= 0, "Heap stack empty");
    if (currentHeap < 0) return nullptr;
    return heapObjects[currentHeap--];
}

QVHeap* QVHeap::Current() { return currentHeap >= 0 ? heapObjects[currentHeap] : nullptr; }
QVHeap* QVHeap::Main() { return heapList[0]; }

QVHeap* QVHeap::GetHeapByName(const char* name) {
    for (QVHeap* h : heapList)
        if (h && QVString_CaseCompare(h->heapName, name) == 0) return h;
    return nullptr;
}

bool QVHeap::ExistsInHeap(const void* p) const { return startOfMem <= P(p) && P(p) < endOfMem; }

QVHeap* QVHeap::FindHeapOf(const void* p) {
    for (int i = QVHEAP_MAX_HEAPS - 1; i >= 0; i--) {
        QVHeap* h = heapList[i];
        if (h && h->ExistsInHeap(p)) return h;
    }
    return nullptr;
}

void QVHeap::FreeFromAnyHeap(void* p, const char* file, int line) {
    if (!p) return;
    if (QVHeap* h = FindHeapOf(p)) h->Free(p, file, line);
}

void QVHeap::ActivateTempMemOverride() { tempMemOverride++; }
void QVHeap::DeactivateTempMemOverride() { tempMemOverride--; }
void QVHeap::SetTempMemOverrideStatus(bool on) { tempMemOverride = on ? 1 : 0; }
bool QVHeap::GetTempMemOverrideStatus() { return tempMemOverride != 0; }

void QVHeap::UpdatePeak() {
    intptr_t total = 0, bump = 0, temp = 0;
    for (QVHeap* h : heapList) {
        if (!h || IsNested(h)) continue;
        total += (intptr_t)(h->endOfMem - h->startOfMem) - ((intptr_t)h->bottomOfTMem - (intptr_t)h->currMemPos);
        bump += (intptr_t)(h->currMemPos - h->startOfMem);
        temp += (intptr_t)(h->endOfMem - h->bottomOfTMem);
    }
    if (total > peak) peak = (int)total;
    if (bump > mainHeapPeak) mainHeapPeak = (int)bump;
    if (temp > tempHeapPeak) tempHeapPeak = (int)temp;
}

int QVHeap::GetPeak() { return peak; }
int QVHeap::GetMainHeapPeak() { return mainHeapPeak; }
int QVHeap::GetTempHeapPeak() { return tempHeapPeak; }

void QVHeap::GetHeapStatistics(int* heapCount, int* reservedMem, int* usedNormalMem, int* usedTempMem,
                               int* lostMem) {
    int count = 0, reserved = 0, normal = 0, temp = 0;
    for (QVHeap* h : heapList) {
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
    return slot >= 0 && slot < QVHEAP_MAX_HEAPS ? heapList[slot] : nullptr;
}
int QVHeap::StackDepth() { return currentHeap + 1; }

// ---------------------------------------------------------------------------

void* QVH_ALLOC(int size, const char* file, int line) {
    if (QVHeap* h = QVHeap::Current()) return h->Alloc(size, file, line);
    return size > 0 ? malloc(size) : nullptr;
}

void QVH_FREE(const void* p, const char* file, int line) {
    if (QVHeap* h = QVHeap::Current())
        h->Free(p, file, line);
    else
        free((void*)p);
}

void* QVH_TALLOC(int size, const char* file, int line, bool mayFail) {
    if (QVHeap::Current()) return QVHeap::Main()->TAlloc(size, file, line, mayFail);
    return size > 0 ? malloc(size) : nullptr;
}

void* QVWrapper_HeapReAlloc(void* p, unsigned long, unsigned long size) {
    if (QVHeap* h = QVHeap::Current()) return h->ReAlloc(p, (int)size, nullptr, 0);
    return realloc(p, size);
}

// ---------------------------------------------------------------------------
// Engine object allocation. Blocks that came from the C library (no heap was
// current) are remembered, so that delete gives back exactly those.

namespace {

std::mutex sMallocMutex;
std::unordered_set<void*>& MallocBlocks() {
    static auto* blocks = new std::unordered_set<void*>;
    return *blocks;
}

void* ObjectAlloc(size_t size, const char* file, int line) {
    if (size == 0) size = 1;
    if (QVHeap* h = QVHeap::Current()) return h->Alloc((int)size, file, line);
    void* p = malloc(size);
    std::lock_guard<std::mutex> lock(sMallocMutex);
    MallocBlocks().insert(p);
    return p;
}

void ObjectFree(void* p) {
    if (!p) return;
    {
        std::lock_guard<std::mutex> lock(sMallocMutex);
        auto it = MallocBlocks().find(p);
        if (it != MallocBlocks().end()) {
            MallocBlocks().erase(it);
            free(p);
            return;
        }
    }
    QVHeap::FreeFromAnyHeap(p, nullptr, 0);
}

}  // namespace

void* QVHeapObject::operator new(size_t size, const char* file, int line) { return ObjectAlloc(size, file, line); }
void* QVHeapObject::operator new[](size_t size, const char* file, int line) { return ObjectAlloc(size, file, line); }
void* QVHeapObject::operator new(size_t size) { return ObjectAlloc(size, nullptr, 0); }
void* QVHeapObject::operator new[](size_t size) { return ObjectAlloc(size, nullptr, 0); }
void QVHeapObject::operator delete(void* p) { ObjectFree(p); }
void QVHeapObject::operator delete[](void* p) { ObjectFree(p); }
void QVHeapObject::operator delete(void* p, const char*, int) { ObjectFree(p); }
void QVHeapObject::operator delete[](void* p, const char*, int) { ObjectFree(p); }
