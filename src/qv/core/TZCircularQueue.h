#pragma once
// A fixed-capacity ring. Add puts at the back (dropping the oldest when full,
// so the newest win); AddFirst puts at the front (dropping the back when
// full); First and Get read from the front, DeleteFirst removes it. Storage
// is either the ring's own (Init/Deinit) or a block its owner keeps (Set).
#include <new>

#include "qv/core/QVHeap.h"

template <class T>
class TZCircularQueue {
public:
    T* pData = nullptr;
    int capacity = 0;
    int first = 0;  // index of the front element
    int count = 0;
    bool ownsData = false;

    void Init(int n) {
        Deinit();
        if (n <= 0) return;
        pData = static_cast<T*>(QVH_ALLOC(n * (int)sizeof(T), __FILE__, __LINE__));
        for (int i = 0; i < n; ++i) new (&pData[i]) T();
        capacity = n;
        ownsData = true;
        first = count = 0;
    }
    void Deinit() {
        if (pData && ownsData) QVH_FREE(pData, __FILE__, __LINE__);
        pData = nullptr;
        ownsData = false;
        capacity = first = count = 0;
    }
    // Uses the owner's block of `size` elements (null for none); the ring
    // never frees it.
    void Set(T* block, int size) {
        Deinit();
        pData = block;
        capacity = block && size > 0 ? size : 0;
    }
    bool IsEmpty() const { return count == 0; }
    int Count() const { return count; }
    void Add(const T& v) {
        if (capacity <= 0) return;
        if (count == capacity) DeleteFirst();
        pData[(first + count) % capacity] = v;
        ++count;
    }
    // A new front element, its old contents kept (null without storage).
    T* AddFirst() {
        if (capacity <= 0) return nullptr;
        if (count == capacity) --count;  // the back makes room
        first = (first + capacity - 1) % capacity;
        ++count;
        return &pData[first];
    }
    void AddFirst(const T& v) {
        if (T* slot = AddFirst()) *slot = v;
    }
    T* First() { return count ? &pData[first] : nullptr; }
    // The i-th element from the front, or null.
    T* Get(int i) { return i >= 0 && i < count ? &pData[(first + i) % capacity] : nullptr; }
    void DeleteFirst() {
        if (!count) return;
        first = (first + 1) % capacity;
        --count;
    }
    void Clear() { first = count = 0; }
};
