#pragma once
// The game's string-keyed chained hash table: the script's command, variable
// and type tables and the message-name table. Names hash with the engine's
// name hash and compare ignoring case; an entry is pushed at the head of its
// bucket, so among entries of one name the one entered last is found.
#include "qv/core/QVHeap.h"

class HashTableEntry : public QVHeapObject {
public:
    const char* pName = nullptr;
    int referenceCount = 0;
    HashTableEntry* pNextInBucket = nullptr;

    constexpr HashTableEntry() = default;
    constexpr explicit HashTableEntry(const char* name) : pName(name) {}
    virtual ~HashTableEntry() {}
};

class HashTable : public QVHeapObject {
public:
    char* pName = nullptr;  // owned copy
    HashTableEntry** pTable = nullptr;
    int size = 0;
    int buckets = 0;
    bool bUniqueEntries = false;

    // Bucket array from the current heap, zeroed.
    HashTable(const char* name, int bucketCount);
    ~HashTable();

    void Insert(HashTableEntry* entry);
    HashTableEntry* Find(const char* name) const;
    // Unlinks the entry; false when it is not in the table.
    bool Remove(HashTableEntry* entry);
};
