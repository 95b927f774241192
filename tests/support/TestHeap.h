#pragma once
// A heap on memory of its own that a test makes the current heap: Start
// starts the heap module and pushes the heap; Stop pops every heap, ends this
// one, starts the module afresh and frees the memory.
#include <cstdlib>

#include "qv/core/QVHeap.h"

class TestHeap : public QVHeap {
public:
    void Start(int size, int slots, const char* name) {
        QVHeap::InitModule();
        mem = aligned_alloc(64, size);
        Init(size, slots, name, mem, false);
        Push();
    }
    void Stop() {
        while (QVHeap::Current()) QVHeap::Pop();
        DeInit();
        QVHeap::InitModule();
        free(mem);
        mem = nullptr;
    }

private:
    void* mem = nullptr;
};
