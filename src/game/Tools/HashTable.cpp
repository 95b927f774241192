/*
 * Keeps named entries in a fixed number of buckets, chained through a link inside each entry.
 * Insert and Remove only relink entries, and the destructor frees the bucket array and the table's
 * name but not the entries, which stay with their owner.
 */
#include "game/Tools/HashTable.h"

#include <cstring>

#include "qv/core/QVString.h"
#include "qv/core/QVUtil.h"

HashTable::HashTable(const char* name, int bucketCount) {
    const int len = (int)strlen(name);
    pName = (char*)QV_ALLOC(len + 1);
    memcpy(pName, name, len + 1);
    buckets = bucketCount;
    pTable = (HashTableEntry**)QV_ALLOC(sizeof(HashTableEntry*) * bucketCount);
    memset(pTable, 0, sizeof(HashTableEntry*) * bucketCount);
}

HashTable::~HashTable() {
    QVH_FREE(pTable, __FILE__, __LINE__);
    QVH_FREE(pName, __FILE__, __LINE__);
}

// Duplicates are not checked for; the newest goes to the front, so Find meets it first.
void HashTable::Insert(HashTableEntry* entry) {
    const unsigned int b = QVUtil_StringHash(entry->pName, buckets);
    entry->referenceCount = 1;
    entry->pNextInBucket = pTable[b];
    pTable[b] = entry;
    size++;
}

HashTableEntry* HashTable::Find(const char* name) const {
    if (!name) return nullptr;
    for (HashTableEntry* e = pTable[QVUtil_StringHash(name, buckets)]; e; e = e->pNextInBucket)
        if (QVString_CaseCompare(e->pName, name) == 0) return e;
    return nullptr;
}

// Hashes the name again, so it must not change while the entry is in the table. The match is by
// address, not by name.
bool HashTable::Remove(HashTableEntry* entry) {
    for (HashTableEntry** link = &pTable[QVUtil_StringHash(entry->pName, buckets)]; *link;
         link = &(*link)->pNextInBucket) {
        if (*link == entry) {
            *link = entry->pNextInBucket;
            entry->pNextInBucket = nullptr;
            size--;
            return true;
        }
    }
    return false;
}
