#pragma once
// What the crowd benchmarks built on test actors share: a heap of their own,
// pushed as the current heap while the crowd lives, and the ring the crowd
// stands on. Header-only.
#include <cmath>
#include <cstdlib>

#include "qv/core/QVHeap.h"
#include "qv/math/QVVector3.h"

struct BenchArena {
    void* mem = nullptr;
    QVHeap heap;

    void Start(int bytes) {
        QVHeap::InitModule();
        mem = aligned_alloc(64, (size_t)bytes);
        heap.Init(bytes, 0, "Bench", mem, false);
        heap.Push();
    }
    // Call once the crowd's members are gone.
    void Stop() {
        while (QVHeap::Current()) QVHeap::Pop();
        heap.DeInit();
        QVHeap::InitModule();
        free(mem);
        mem = nullptr;
    }
    // Member i of count, evenly round a circle of the given diameter.
    static QVVector3 RingPlace(int i, int count, float diameter) {
        const float a = 6.2831853f * (float)i / (float)count;
        return QVVector3(std::sin(a), 0.0f, std::cos(a)) * (0.5f * diameter);
    }
};
