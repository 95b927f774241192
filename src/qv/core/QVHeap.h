#pragma once
// Heaps: 32-byte-aligned bump allocators carved from the console's memory
// arenas, released in bulk to marks, with temporary blocks taken from the top
// of a heap and freed one by one. A stack of current heaps decides where
// QVH_ALLOC allocates.
#include <cstddef>
#include <cstdint>

// Positions inside a heap are host addresses.
typedef uintptr_t QVHeapPos;

struct TMemBlock {
    QVHeapPos memStart;  // (QVHeapPos)-1 before first use
    int memSize;         // -1 when the record is free
    const char* pFile;
    int line;
};

#define QVHEAP_MAX_HEAPS 30
#define QVHEAP_MAX_MARKS 8
#define QVHEAP_NAME_SIZE 32

// Memory when no heap is current. QVH_ALLOC, QVH_TALLOC, ReAlloc of null and
// the engine's `new` then take their block from the C library (32-byte
// aligned, like a heap's), and the heap module remembers it. QVH_FREE,
// `delete` and FreeFromAnyHeap give every block back to its one owner,
// whatever heap is current when it is freed: a block inside a registered heap
// to that heap's Free (which frees temporary blocks and leaves bump memory to
// Release), a block the C library handed out to the C library, and anything
// else (a block of no heap that did not come through here) is left alone.
class QVHeap {
public:
    QVHeapPos startOfMem;
    QVHeapPos endOfMem;
    QVHeapPos prevMemPos;
    QVHeapPos currMemPos;
    QVHeapPos memMarks[QVHEAP_MAX_MARKS];
    int nextMark;
    bool bPreAllocated;
    QVHeapPos realEndOfMem;
    TMemBlock* pTemporaryAllocs;
    int maxTAllocs;
    int nextTAlloc;
    QVHeapPos bottomOfTMem;
    uint32_t tMemInUse;
    char heapName[QVHEAP_NAME_SIZE];
    bool mem2;
    bool allowOverflow;
    int overflowSize;
    QVHeap* pPartnerHeap;

    // Host bookkeeping. The peaks come from running totals: a registered heap
    // that is not nested inside another is counted, with the bump pointer and
    // temporary bottom it last contributed. Temporary records at tUsedTop and
    // above are all free.
    bool counted;
    QVHeapPos countedCurr;
    QVHeapPos countedBottom;
    int tUsedTop;

    static void InitModule();
    void Init(int size, int tSlots, const char* name, void* mem, bool mem2);
    void DeInit();

    void* Alloc(int size, const char* file, int line);
    void* ReAlloc(void* p, int size, const char* file, int line);
    void Free(const void* p, const char* file, int line);
    void* TAlloc(int size, const char* file, int line, bool mayFail);
    void* TReAlloc(void* p, int size, const char* file, int line);
    void TFree(const void* p, const char* file, int line);

    QVHeapPos Mark();
    QVHeapPos Release(QVHeapPos mark);

    void Push();
    static QVHeap* Pop();
    static QVHeap* Current();
    static QVHeap* Main();
    const char* GetName() const { return heapName; }
    static QVHeap* GetHeapByName(const char* name);
    bool ExistsInHeap(const void* p) const;
    static void FreeFromAnyHeap(void* p, const char* file, int line);

    static void ActivateTempMemOverride();
    static void DeactivateTempMemOverride();
    static void SetTempMemOverrideStatus(bool on);
    static bool GetTempMemOverrideStatus();

    static void UpdatePeak();
    static int GetPeak();
    static int GetMainHeapPeak();
    static int GetTempHeapPeak();
    static void GetHeapStatistics(int* heapCount, int* reservedMem, int* usedNormalMem, int* usedTempMem,
                                  int* lostMem);

    // Bytes between the bump pointer and the lowest temporary block.
    int FreeSpace() const { return (int)(bottomOfTMem - currMemPos); }

    // Registered heaps by slot (null for a free slot); the heap stack depth.
    static QVHeap* GetRegistered(int slot);
    static int StackDepth();
    // The heap holding p among the registered heaps (slot 29 down to 0), or null.
    static QVHeap* FindHeapOf(const void* p);
    // The MEM2 heap of the current pair: the current heap when it is a MEM2
    // heap or has no partner, else its partner; null when no heap is current.
    static QVHeap* Mem2OfCurrentPair();
    // True when p is a live block that the C library handed out because no
    // heap was current (see above).
    static bool IsLibraryBlock(const void* p);

private:
    void Account();
    void* AllocSlow(int size, const char* file, int line);
};

void* QVH_ALLOC(int size, const char* file, int line);
void QVH_FREE(const void* p, const char* file, int line);
void* QVH_TALLOC(int size, const char* file, int line, bool mayFail);
void* QVWrapper_HeapReAlloc(void* p, unsigned long, unsigned long size);

// Allocation from the current heap with the caller's source position.
#define QV_ALLOC(size) QVH_ALLOC((int)(size), __FILE__, __LINE__)
#define QV_TALLOC(size) QVH_TALLOC((int)(size), __FILE__, __LINE__, false)

// Engine objects allocate through the heaps with these class operators
// (the global new and delete stay the C library's). `new` with a file and
// line allocates as QVH_ALLOC; plain `new` as well; `delete` frees as
// QVH_FREE does.
struct QVHeapObject {
    static void* operator new(size_t size, const char* file, int line);
    static void* operator new[](size_t size, const char* file, int line);
    static void* operator new(size_t size);
    static void* operator new[](size_t size);
    static void* operator new(size_t, void* where) { return where; }
    static void operator delete(void* p);
    static void operator delete[](void* p);
    static void operator delete(void* p, const char*, int);
    static void operator delete[](void* p, const char*, int);
    static void operator delete(void*, void*) {}
};
#define QV_NEW new (__FILE__, __LINE__)
