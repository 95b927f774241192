#pragma once
// What the crowd benchmarks built on test actors share: a heap of their own,
// pushed as the current heap while the crowd lives, and the ring the crowd
// stands on. Header-only.
#include <sys/mman.h>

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
    // As Start, on the host's huge pages where it grants them: the console
    // reaches its memory without page tables, so a crowd too large for the
    // host's page cache (its TLB) should not pay page walks that a small
    // crowd does not.
    void StartOnHugePages(int bytes) {
        const size_t page = 2u << 20, size = ((size_t)bytes + page - 1) / page * page;
        QVHeap::InitModule();
        mem = aligned_alloc(page, size);
        if (mem) madvise(mem, size, MADV_HUGEPAGE);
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
