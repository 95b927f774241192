#pragma once
// Named, reference-counted resources shared by name (string tables are built
// on them), and the map of asset names they may record.

#define QV3RESOURCE_NAME_LENGTH 64
#define QV3RESOURCE_ASSET_LENGTH 256

template <class T, int N>
class QVCHashMap {
public:
    struct HashElement {
        T object;
        char* pKey;
        HashElement* pNext;
    };
    HashElement* pBuckets[N];
    int itemCount;

    void Add(char* key, T object);
    bool Remove(const char* key);
    T Find(const char* key) const;
};

class QV3Resource {
public:
    char name[QV3RESOURCE_NAME_LENGTH];
    int referenceCount;
    char* pAssetData;  // the asset file name, or null
    QV3Resource* pNextInResourceHashTable;
};

extern QVCHashMap<char*, 513> LoadedResources;

#define QVRESOURCE_NAME_LENGTH 32

// Base of the resources that level chunks share by name (animation templates,
// animation scripts, model templates, materials): the name and the chunk that
// loaded it.
class QVResource {
public:
    char name[QVRESOURCE_NAME_LENGTH];
    int sectionID;  // the loading chunk's id, -1 for the global chunk

    // The chunk now loading or updating (-1 none) and its slot index; the scene
    // manager sets both.
    static int sWorkingChunkID;
    static int sWorkingChunkIndex;
    // Set by the scene manager: true when the working chunk may use resources of
    // chunk `sectionID` (it depends on it, or it may use every loaded resource).
    // The scene manager sits above the resource modules, so it answers through
    // this hook; without it only the rules below apply.
    static bool (*sChunkMayUse)(int sectionID);

    void InitialiseResource() { sectionID = sWorkingChunkID; }
    // Global, loaded by the working chunk, allowed by the scene manager, or any
    // resource while the temporary-memory override is on.
    bool IsResourceAvailable() const;
};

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
