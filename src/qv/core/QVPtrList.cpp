/*
 * Storage for zero-capacity lists, and the lists' block release.
 */
#include "qv/core/QVPtrList.h"

void* gEmptyPtrList[2] = {nullptr, nullptr};
// Both words must stay null: Take reads list[-1].
void* gEmptyPtrListDL[2] = {nullptr, nullptr};

void QVPtrList_FreeBlock(void* block) { QVHeap::FreeFromAnyHeap(block, __FILE__, __LINE__); }
