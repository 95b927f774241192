#include "qv/scene/QVResource.h"

#include "qv/core/QVHeap.h"
#include "qv/scene/QVLevelChunk.h"
#include "qv/scene/QVSceneManager.h"

int QVResource::sWorkingChunkID = -1;
int QVResource::sWorkingChunkIndex = -1;

void QVResource::InitialiseResource() { sectionID = sWorkingChunkID; }

bool QVResource::IsResourceAvailable() const {
    QVLevelChunk* working = gQV ? gQV->GetWorkingChunk() : nullptr;
    if (working) {
        // A dependency loop is a broken set-up, not a reason to hang: the
        // chain is never longer than the number of slots.
        int hops = 0;
        for (QVLevelChunk* c = working->pDependentChunk; c && hops < QVSCENE_MAX_CHUNKS; c = c->pDependentChunk, hops++)
            if (c->uniqueID == sectionID) return true;
        if (working->privateFlags & QVCHUNK_USE_ALL_RESOURCES) return true;
    }
    if (sectionID == -1 || sectionID == sWorkingChunkID) return true;
    return QVHeap::GetTempMemOverrideStatus();
}
