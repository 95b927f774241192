#pragma once
// An open-addressed table of entries keyed by a name stored at a fixed byte
// offset inside each entry (`stringOffset`, 0 when the name pointer is the
// entry's first field). Names hash with the engine's name hash and compare
// without case; a full table refuses new entries.
#include "qv/core/QVString.h"
#include "qv/core/QVUtil.h"

template <class T>
struct TZStringHashTable {
    unsigned int hashTableSize = 0;
    unsigned int stringOffset = 0;
    T** pTable = nullptr;  // hashTableSize slots, null when empty

    static unsigned int StringHash(const char* name, unsigned int size) {
        return size ? QVUtil_StringHash(name, (int)size) : 0;
    }
    const char* KeyOf(const T* entry) const {
        return *(const char* const*)((const char*)entry + stringOffset);
    }
    // False when every slot is taken (or there is no table).
    bool AddEntry(T* entry) {
        if (!pTable || hashTableSize == 0) return false;
        unsigned int slot = StringHash(KeyOf(entry), hashTableSize);
        for (unsigned int i = 0; i < hashTableSize; i++, slot = (slot + 1) % hashTableSize) {
            if (!pTable[slot]) {
                pTable[slot] = entry;
                return true;
            }
        }
        return false;
    }
    T* FindEntry(const char* name) const {
        if (!pTable || hashTableSize == 0 || !name) return nullptr;
        unsigned int slot = StringHash(name, hashTableSize);
        for (unsigned int i = 0; i < hashTableSize; i++, slot = (slot + 1) % hashTableSize) {
            T* e = pTable[slot];
            if (!e) return nullptr;
            if (Str_CompareIgnoreCase(KeyOf(e), name) == 0) return e;
        }
        return nullptr;
    }
};
