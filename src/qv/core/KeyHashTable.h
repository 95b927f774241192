#pragma once
// A chained hash table of values keyed by strings compared without regard to
// case. The key text is not copied: it belongs to the caller (a chunk's
// descriptor data, say), who removes the entry before freeing it. Entries
// come from the current heap and go back to it.
#include "qv/core/QVHeap.h"
#include "qv/core/QVString.h"
#include "qv/core/QVUtil.h"

template <class T>
class KeyHashTable {
public:
    struct Entry {
        const char* pKey;
        T* pValue;
        Entry* pNext;
    };

    Entry** m_ppBuckets = nullptr;
    const char* m_pName = nullptr;
    int m_bucketCount = 0;
    int m_itemCount = 0;

    void Init(const char* name, int buckets) {
        m_pName = name;
        m_bucketCount = buckets;
        m_itemCount = 0;
        m_ppBuckets = (Entry**)QV_ALLOC(sizeof(Entry*) * buckets);
        for (int i = 0; i < buckets; i++) m_ppBuckets[i] = nullptr;
    }
    // Frees the bucket array; entries still in it are freed too.
    void Deinit() {
        if (!m_ppBuckets) return;
        for (int i = 0; i < m_bucketCount; i++)
            while (Entry* e = m_ppBuckets[i]) {
                m_ppBuckets[i] = e->pNext;
                QVH_FREE(e, __FILE__, __LINE__);
            }
        QVH_FREE(m_ppBuckets, __FILE__, __LINE__);
        m_ppBuckets = nullptr;
        m_itemCount = 0;
    }
    int Bucket(const char* key) const { return (int)QVUtil_StringHash(key, m_bucketCount); }
    void Insert(const char* key, T* value) {
        if (!key || !m_ppBuckets) return;
        Entry* e = (Entry*)QV_ALLOC(sizeof(Entry));
        Entry*& head = m_ppBuckets[Bucket(key)];
        *e = Entry{key, value, head};
        head = e;
        m_itemCount++;
    }
    // Unlinks and frees the first entry of that key; its value, or null.
    T* Remove(const char* key) {
        if (!key || !m_ppBuckets) return nullptr;
        for (Entry** at = &m_ppBuckets[Bucket(key)]; *at; at = &(*at)->pNext) {
            Entry* e = *at;
            if (QVString_CaseCompare(e->pKey, key) != 0) continue;
            *at = e->pNext;
            T* value = e->pValue;
            QVH_FREE(e, __FILE__, __LINE__);
            m_itemCount--;
            return value;
        }
        return nullptr;
    }
    // Unlinks and frees the entry inserted with this very key text (the same
    // pointer, not an equal name: two owners may insert the same name); its
    // value, or null.
    T* RemoveKey(const char* key) {
        if (!key || !m_ppBuckets) return nullptr;
        for (Entry** at = &m_ppBuckets[Bucket(key)]; *at; at = &(*at)->pNext) {
            Entry* e = *at;
            if (e->pKey != key) continue;
            *at = e->pNext;
            T* value = e->pValue;
            QVH_FREE(e, __FILE__, __LINE__);
            m_itemCount--;
            return value;
        }
        return nullptr;
    }
    T* Find(const char* key) const {
        if (!key || !m_ppBuckets) return nullptr;
        for (Entry* e = m_ppBuckets[Bucket(key)]; e; e = e->pNext)
            if (QVString_CaseCompare(e->pKey, key) == 0) return e->pValue;
        return nullptr;
    }
};

// Visits the entries bucket by bucket from 0 and, within a bucket, the most
// recently inserted first.
template <class T>
class KeyHashTableIterator {
public:
    int m_bucket = 0;
    typename KeyHashTable<T>::Entry* m_pCurrent = nullptr;
    const KeyHashTable<T>* m_pTable = nullptr;

    explicit KeyHashTableIterator(const KeyHashTable<T>* table) : m_pTable(table) {
        if (!table->m_ppBuckets || table->m_bucketCount == 0) return;
        m_pCurrent = table->m_ppBuckets[0];
        if (!m_pCurrent) NextBucket();
    }
    T* Value() const { return m_pCurrent ? m_pCurrent->pValue : nullptr; }
    void Next() {
        if (!m_pCurrent) return;
        m_pCurrent = m_pCurrent->pNext;
        if (!m_pCurrent) NextBucket();
    }

private:
    void NextBucket() {
        while (!m_pCurrent && ++m_bucket < m_pTable->m_bucketCount) m_pCurrent = m_pTable->m_ppBuckets[m_bucket];
    }
};
