#include "qv/core/QVPtrList.h"

void* gEmptyPtrList[2] = {nullptr, nullptr};
void* gEmptyPtrListDL[2] = {nullptr, nullptr};

void QVPtrList_FreeBlock(void* block) {
    if (!block) return;
    if (QVHeap* h = QVHeap::FindHeapOf(block))
        h->Free(block, __FILE__, __LINE__);
    else
        free(block);
}
