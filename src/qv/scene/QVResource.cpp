#include "qv/scene/QVResource.h"

#include "qv/scene/QVLevelChunk.h"
#include "qv/scene/QVSceneManager.h"

bool QVScene_ChunkMayUse(int sectionID) {
    QVLevelChunk* working = gQV ? gQV->GetWorkingChunk() : nullptr;
    if (!working) return false;
    // A dependency loop is a broken set-up, not a reason to hang: the chain is
    // never longer than the number of slots.
    int hops = 0;
    for (QVLevelChunk* c = working->pDependentChunk; c && hops < QVSCENE_MAX_CHUNKS; c = c->pDependentChunk, hops++)
        if (c->uniqueID == sectionID) return true;
    return (working->privateFlags & QVCHUNK_USE_ALL_RESOURCES) != 0;
}
