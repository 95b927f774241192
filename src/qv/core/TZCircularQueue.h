#pragma once
// A fixed-capacity ring: element 0 is the newest added at the front (the
// first); adding to a full ring drops the last. The block is the owner's.
template <class T>
class TZCircularQueue {
public:
    int capacity = 0;
    int count = 0;
    int start = 0;  // index of the first element
    T* data = nullptr;

    void Set(T* block, int size) {
        data = block;
        capacity = size > 0 ? size : 0;
        count = start = 0;
    }
    // The new first element (its old contents are kept); drops the last when full.
    T* AddFirst() {
        if (count == capacity && count > 0) count--;
        if (capacity > 0) start = start == 0 ? capacity - 1 : start - 1;
        else return nullptr;
        count++;
        return &data[start];
    }
    T* First() { return count < 1 ? nullptr : &data[start]; }
    T* Get(int i) { return i < 0 || i >= count ? nullptr : &data[(start + i) % capacity]; }
};
