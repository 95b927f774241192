/*
 * Gives a named resource its first reference and, with an extension, an asset name recorded in
 * LoadedResources, which stays there until the last reference is dropped.
 */
#include "qv/file/QV3Resource.h"

#include <cstring>

#include "qv/core/QVHeap.h"
#include "qv/core/QVString.h"
#include "qv/file/QVArchive.h"

QVCHashMap<char*, 513> LoadedResources;

void* QVHeap_AllocAndZero(unsigned int size) {
    void* p = QVArchive_AllocBuffer((int)size, false);
    if (p) memset(p, 0, size);
    return p;
}

void QVHeap_FreeAny(void* p) { QVArchive_FreeBuffer(p); }

void QVResource_Create(QV3Resource* r, const char* name, const char* extension) {
    QVString_CopySafe(r->name, name ? name : "", sizeof r->name);
    r->referenceCount = 1;
    r->pAssetData = nullptr;
    r->pNextInResourceHashTable = nullptr;
    if (extension) {
        char* asset = (char*)QVHeap_AllocAndZero(QV3RESOURCE_ASSET_LENGTH);
        // Without memory the resource still stands, with pAssetData null, and QVResource_Destroy
        // then skips the map.
        if (!asset) return;
        QVString_CopySafe(asset, Str_Printf("%s.%s", r->name, extension), QV3RESOURCE_ASSET_LENGTH);
        LoadedResources.Add(asset, asset);
        r->pAssetData = asset;
    }
}

void QVResource_AddRef(QV3Resource* r) { r->referenceCount++; }

bool QVResource_Destroy(QV3Resource* r) {
    if (--r->referenceCount > 0) return false;
    if (r->pAssetData) {
        // The entry goes before the block is freed, since it was added with this very pointer.
        LoadedResources.Remove(r->pAssetData);
        QVHeap_FreeAny(r->pAssetData);
        r->pAssetData = nullptr;
    }
    return true;
}
