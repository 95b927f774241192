#pragma once
// A chained hash map keyed by strings compared without regard to case: N
// buckets of elements that the map allocates from the C library. The keys
// are not copied; their owner keeps them alive while they are in the map.
#include <cstdlib>

#include "qv/core/QVString.h"
#include "qv/core/QVUtil.h"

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
