#pragma once
// The game's string-keyed chained hash table: entries are records derived
// from HashTableEntry, keyed by their name, compared ignoring ASCII case. The
// table never owns its entries.

class HashTableEntry {
public:
    const char* pName = nullptr;
    int referenceCount = 0;
    HashTableEntry* pNextInBucket = nullptr;

    constexpr HashTableEntry() = default;
    constexpr explicit HashTableEntry(const char* name) : pName(name) {}
    virtual void Placeholder() {}
};

struct HashTable {
    char* pName;             // owned copy of the table's name
    HashTableEntry** pTable; // bucket heads
    int size;                // entries held
    int buckets;
    bool bUniqueEntries;
};

// A table of `buckets` empty buckets; the bucket array comes from the current
// heap, or from the C library when no heap is current.
HashTable* HashTable_Create(const char* name, int buckets);
void HashTable_Destroy(HashTable* table);
// Pushes the entry at the head of its bucket (no duplicate check).
void HashTable_Add(HashTable* table, HashTableEntry* entry);
// The first entry of the name's bucket whose name equals it ignoring case.
HashTableEntry* HashTable_Find(const HashTable* table, const char* name);
void HashTable_Remove(HashTable* table, HashTableEntry* entry);
