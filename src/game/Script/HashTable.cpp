/*
 * Keeps a chained hash table of named entries whose link fields live inside the entries
 * themselves. Add, find and remove all pick a chain by hashing the entry name with the bucket
 * count, so a name must not change while its entry is linked. The table owns its name copy and
 * bucket array, but never frees entries.
 */
#include "game/Script/HashTable.h"

#include <cstdlib>
#include <cstring>

#include "qv/core/QVHeap.h"
#include "qv/core/QVString.h"
#include "qv/core/QVUtil.h"

namespace {
// From the current heap, or the C library before any heap exists.
void* Allocate(int size) {
    void* p = QVHeap::Current() ? QV_ALLOC(size) : malloc((size_t)size);
    if (p) memset(p, 0, (size_t)size);
    return p;
}
void Release(void* p) {
    if (!p) return;
    // The current heap may have changed since allocation, so the owner is looked up from the
    // pointer.
    if (QVHeap* h = QVHeap::FindHeapOf(p))
        h->Free(p, __FILE__, __LINE__);
    else
        free(p);
}
}  // namespace

HashTable* HashTable_Create(const char* name, int buckets) {
    if (buckets <= 0) return nullptr;
    HashTable* t = (HashTable*)Allocate((int)sizeof(HashTable));
    if (!t) return nullptr;
    const int len = name ? (int)strlen(name) : 0;
    // Zeroed memory supplies the terminator; a null name becomes an empty string.
    t->pName = (char*)Allocate(len + 1);
    if (t->pName && name) memcpy(t->pName, name, (size_t)len);
    t->pTable = (HashTableEntry**)Allocate(buckets * (int)sizeof(HashTableEntry*));
    t->size = 0;
    t->buckets = buckets;
    t->bUniqueEntries = false;
    if (!t->pTable) {
        HashTable_Destroy(t);
        return nullptr;
    }
    return t;
}

void HashTable_Destroy(HashTable* table) {
    if (!table) return;
    Release(table->pName);
    Release(table->pTable);
    Release(table);
}

// Duplicates are not rejected: the newest goes to the head of its chain and hides older ones from
// find until removed.
void HashTable_Add(HashTable* table, HashTableEntry* entry) {
    if (!table || !entry || !entry->pName) return;
    HashTableEntry*& head = table->pTable[QVUtil_StringHash(entry->pName, table->buckets)];
    entry->pNextInBucket = head;
    entry->referenceCount = 1;
    head = entry;
    table->size++;
}

HashTableEntry* HashTable_Find(const HashTable* table, const char* name) {
    if (!table || !name) return nullptr;
    for (HashTableEntry* e = table->pTable[QVUtil_StringHash(name, table->buckets)]; e; e = e->pNextInBucket)
        if (QVString_CaseCompare(e->pName, name) == 0) return e;
    return nullptr;
}

void HashTable_Remove(HashTable* table, HashTableEntry* entry) {
    if (!table || !entry || !entry->pName) return;
    for (HashTableEntry** link = &table->pTable[QVUtil_StringHash(entry->pName, table->buckets)]; *link;
         link = &(*link)->pNextInBucket) {
        // Matches by address, not name, so an entry that isn't linked here leaves size unchanged.
        if (*link == entry) {
            *link = entry->pNextInBucket;
            entry->pNextInBucket = nullptr;
            table->size--;
            return;
        }
    }
}
