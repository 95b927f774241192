#pragma once
// A fixed-capacity ring of requests: Add puts at the back (dropping the
// oldest when full, so the newest win), AddFirst at the front, First and
// Get read, DeleteFirst removes the front. Storage is given once by Init.
#include "qv/core/QVHeap.h"

template <class T>
class TZCircularQueue {
public:
    T* pData = nullptr;
    int capacity = 0;
    int first = 0;
    int count = 0;

    void Init(int n) {
        Deinit();
        pData = static_cast<T*>(QVH_ALLOC(n * (int)sizeof(T), __FILE__, __LINE__));
        for (int i = 0; i < n; ++i) new (&pData[i]) T();
        capacity = n;
        first = count = 0;
    }
    void Deinit() {
        if (pData) QVH_FREE(pData, __FILE__, __LINE__);
        pData = nullptr;
        capacity = first = count = 0;
    }
    bool IsEmpty() const { return count == 0; }
    int Count() const { return count; }
    void Add(const T& v) {
        if (capacity <= 0) return;
        if (count == capacity) DeleteFirst();
        pData[(first + count) % capacity] = v;
        ++count;
    }
    void AddFirst(const T& v) {
        if (capacity <= 0) return;
        if (count == capacity) --count;  // the newest at the back makes room
        first = (first + capacity - 1) % capacity;
        pData[first] = v;
        ++count;
    }
    T* First() { return count ? &pData[first] : nullptr; }
    // The i-th request from the front, or null.
    T* Get(int i) { return i >= 0 && i < count ? &pData[(first + i) % capacity] : nullptr; }
    void DeleteFirst() {
        if (!count) return;
        first = (first + 1) % capacity;
        --count;
    }
    void Clear() { first = count = 0; }
};
