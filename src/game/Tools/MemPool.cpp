#include "game/Tools/MemPool.h"

#include <cstdint>

#include "qv/core/QVHeap.h"

void MemPool::Init() {
    pData = nullptr;
    pCur = nullptr;
    pEnd = nullptr;
}

void MemPool::ReserveSpace(int size) {
    if (size <= 0) return;
    int rounded = (int)(((unsigned)size + 3u) & ~3u);
    if (rounded <= 0) return;
    pData = (unsigned char*)QVH_ALLOC(rounded, __FILE__, __LINE__);
    if (!pData) return;
    pCur = pData;
    pEnd = pData + rounded;
}

void* MemPool::Alloc(int size, MemPoolAlign align) {
    if (size < 0) return nullptr;
    // Positions are kept as integers: an exhausted or empty pool moves past
    // its end (or from null) without forming pointers outside the block.
    uintptr_t cur = (uintptr_t)pCur;
    uintptr_t step;
    if (align == MEMPOOL_Align4) {
        step = ((uintptr_t)size + 3u) & ~(uintptr_t)3u;
    } else {
        cur = (cur + 15u) & ~(uintptr_t)15u;
        step = ((uintptr_t)size + 15u) & ~(uintptr_t)15u;
    }
    uintptr_t next = cur + step;
    bool fits = pData && cur >= (uintptr_t)pData && next >= cur && next <= (uintptr_t)pEnd;
    pCur = (unsigned char*)next;
    return fits ? (void*)cur : nullptr;
}

void MemPool::Deinit() {
    if (pData) QVH_FREE(pData, __FILE__, __LINE__);
    Init();
}
