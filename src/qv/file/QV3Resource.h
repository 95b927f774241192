#pragma once
// Named, reference-counted resources shared by name (string tables are built
// on them), and the map of asset names they may record.
#include "qv/core/QVCHashMap.h"

#define QV3RESOURCE_NAME_LENGTH 64
#define QV3RESOURCE_ASSET_LENGTH 256

class QV3Resource {
public:
    char name[QV3RESOURCE_NAME_LENGTH];
    int referenceCount;
    char* pAssetData;  // the asset file name, or null
    QV3Resource* pNextInResourceHashTable;
};

extern QVCHashMap<char*, 513> LoadedResources;

// Name (first 63 characters), one reference; with an extension, the asset
// name "<name>.<extension>" is recorded in LoadedResources.
void QVResource_Create(QV3Resource* resource, const char* name, const char* extension);
void QVResource_AddRef(QV3Resource* resource);
// Drops one reference; true when it was the last (the asset name is freed).
bool QVResource_Destroy(QV3Resource* resource);

// Zeroed memory from the current heap (the C library when none is current).
void* QVHeap_AllocAndZero(unsigned int size);
// Gives back memory from QVHeap_AllocAndZero or a whole-file load.
void QVHeap_FreeAny(void* p);
