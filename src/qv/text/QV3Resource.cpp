/*
 * Keeps the map of loaded asset names and the reference counts that string tables and other named
 * resources rest on. QVResource_Create starts a count at one and, given an extension, enters the
 * asset name in LoadedResources; QVResource_Destroy takes it out again with the last reference.
 * The map stores pointers, not copies, so a key's memory must outlive its entry.
 */
#include "qv/text/QV3Resource.h"

#include <cstdlib>
#include <cstring>

#include "qv/core/QVHeap.h"
#include "qv/core/QVString.h"
#include "qv/core/QVUtil.h"
#include "qv/file/QVArchive.h"

QVCHashMap<char*, 513> LoadedResources;

int QVResource::sWorkingChunkID = -1;
int QVResource::sWorkingChunkIndex = -1;
bool (*QVResource::sChunkMayUse)(int sectionID) = nullptr;

bool QVResource::IsResourceAvailable() const {
    if (sectionID == -1 || sectionID == sWorkingChunkID) return true;
    if (QVHeap::GetTempMemOverrideStatus()) return true;
    return sChunkMayUse && sChunkMayUse(sectionID);
}

// The new entry goes to the head of its bucket with no search for an equal key, so Find meets the
// latest one first. When malloc fails, nothing is added and the caller isn't told.
template <class T, int N>
void QVCHashMap<T, N>::Add(char* key, T object) {
    HashElement* e = (HashElement*)malloc(sizeof(HashElement));
    if (!e) return;
    unsigned b = QVUtil_StringHash(key, N);
    e->object = object;
    e->pKey = key;
    e->pNext = pBuckets[b];
    pBuckets[b] = e;
    itemCount++;
}

template <class T, int N>
bool QVCHashMap<T, N>::Remove(const char* key) {
    unsigned b = QVUtil_StringHash(key, N);
    // Walking the address of each link, not the element, lets the head of a bucket be unlinked the
    // same way as a later element.
    for (HashElement** p = &pBuckets[b]; *p; p = &(*p)->pNext) {
        if (Str_CompareIgnoreCase((*p)->pKey, key) == 0) {
            HashElement* dead = *p;
            *p = dead->pNext;
            free(dead);
            itemCount--;
            return true;
        }
    }
    return false;
}

template <class T, int N>
T QVCHashMap<T, N>::Find(const char* key) const {
    unsigned b = QVUtil_StringHash(key, N);
    for (HashElement* e = pBuckets[b]; e; e = e->pNext)
        if (Str_CompareIgnoreCase(e->pKey, key) == 0) return e->object;
    return T();
}

// The member templates are defined in this source file, so another type or size needs its own
// instantiation here to link.
template class QVCHashMap<char*, 513>;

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
        if (!asset) return;
        QVString_CopySafe(asset, Str_Printf("%s.%s", r->name, extension), QV3RESOURCE_ASSET_LENGTH);
        // The one buffer serves as key and object, and the resource owns it.
        LoadedResources.Add(asset, asset);
        r->pAssetData = asset;
    }
}

void QVResource_AddRef(QV3Resource* r) { r->referenceCount++; }

bool QVResource_Destroy(QV3Resource* r) {
    if (--r->referenceCount > 0) return false;
    if (r->pAssetData) {
        // The entry's key points into pAssetData, so it has to leave the map before the buffer is
        // freed.
        LoadedResources.Remove(r->pAssetData);
        QVHeap_FreeAny(r->pAssetData);
        r->pAssetData = nullptr;
    }
    return true;
}
