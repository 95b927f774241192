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

    static QVHeap* heapList[QVHEAP_MAX_HEAPS];
    static QVHeap* heapObjects[QVHEAP_MAX_HEAPS];
    static int currentHeap;
    static int tempMemOverride;
    static int peak;
    static int mainHeapPeak;
    static int tempHeapPeak;
    static QVHeapPos baddress;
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
// line allocates as QVH_ALLOC; plain `new` as well; `delete` frees from
// whichever registered heap holds the block, or gives it back to the C
// library when no heap does.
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
