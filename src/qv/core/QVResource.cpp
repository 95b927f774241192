/*
 * Answers whether a resource may be used now, testing chunk IDs first, then the optional hook,
 * then the heap's override.
 */
#include "qv/core/QVResource.h"

#include "qv/core/QVHeap.h"

int QVResource::sWorkingChunkID = -1;
int QVResource::sWorkingChunkIndex = -1;
bool (*QVResource::sChunkMayUse)(int sectionID) = nullptr;

bool QVResource::IsResourceAvailable() const {
    if (sectionID == -1 || sectionID == sWorkingChunkID) return true;
    if (sChunkMayUse && sChunkMayUse(sectionID)) return true;
    return QVHeap::GetTempMemOverrideStatus();
}
