// Heap allocation against the C library's malloc, side by side in one run:
// the game's registered heaps (the MEM2 heap with its 800 temporary records,
// the MEM1 heap with it as partner, chunk heaps nested inside), small blocks
// of mixed sizes with temporary records among them, released to a mark at the
// end; malloc does the same work, tuned so that it never gives pages back to
// the system (no page-fault churn on its side).
#include <malloc.h>

#include <cstdlib>
#include <vector>

#include "BenchGoal.h"
#include "platform/MEM.h"
#include "qv/core/QVHeap.h"

namespace {

constexpr int kOps = 1024;
constexpr int kTempEvery = 8;  // every 8th block is a temporary record
constexpr int kMaxLiveTemps = 6;
constexpr int kChunkHeaps = 8;

struct Op {
    int size;
    bool temp;
    int freeTemps;  // temporary blocks to free after this one (oldest first)
};

// A fixed, repeatable mix: mostly small records, a few larger buffers.
std::vector<Op> MakeOps() {
    static const int sizes[] = {16, 24, 32, 48, 64, 64, 96, 128, 160, 200, 256, 384, 512, 1024, 2048};
    std::vector<Op> ops(kOps);
    unsigned seed = 12345;
    int live = 0;
    for (int i = 0; i < kOps; i++) {
        seed = seed * 1103515245u + 12345u;
        Op& op = ops[i];
        op.size = sizes[(seed >> 16) % (sizeof sizes / sizeof sizes[0])];
        op.temp = i % kTempEvery == kTempEvery - 1;
        op.freeTemps = 0;
        if (op.temp) {
            live++;
            if (live > kMaxLiveTemps || (seed >> 8) % 3 == 0) {
                op.freeTemps = live > 2 ? 2 : 1;
                live -= op.freeTemps;
            }
        }
    }
    return ops;
}

const std::vector<Op>& Ops() {
    static const std::vector<Op> ops = MakeOps();
    return ops;
}

// The heaps as start-up makes them, plus chunk heaps carved from the MEM1 heap.
struct GameHeaps {
    QVHeap mem2, main, chunks[kChunkHeaps];
    GameHeaps() {
        MEMHostInitArenas(1);
        QVHeap::InitModule();
        const int maxTempAllocs = 800;
        int mem2Size = (int)MEMGetAllocatableSizeForExpHeapEx(MEMHostArena(2), 4);
        int mem1Size = (int)MEMGetAllocatableSizeForExpHeapEx(MEMHostArena(1), 4);
        mem2.Init(mem2Size - ((int)sizeof(TMemBlock) * maxTempAllocs + 256), maxTempAllocs, "MainHeapMem2", nullptr,
                  true);
        main.Init(mem1Size, 0, "Main", nullptr, false);
        main.pPartnerHeap = &mem2;
        main.Push();
        for (int i = 0; i < kChunkHeaps; i++)
            chunks[i].Init(512 * 1024, 0, "Chunk", QV_ALLOC(512 * 1024), false);
    }
};

GameHeaps& Heaps() {
    static GameHeaps* heaps = new GameHeaps;
    return *heaps;
}

void BM_HeapMixed(benchmark::State& state) {
    Heaps();
    const std::vector<Op>& ops = Ops();
    void* temps[kOps];
    auto pass = [&] {
        QVHeapPos mark = QVHeap::Current()->Mark();
        int first = 0, last = 0;
        for (const Op& op : ops) {
            if (!op.temp) {
                benchmark::DoNotOptimize(QVH_ALLOC(op.size, __FILE__, __LINE__));
                continue;
            }
            temps[last++] = QVH_TALLOC(op.size, __FILE__, __LINE__, false);
            for (int k = 0; k < op.freeTemps; k++) QVH_FREE(temps[first++], __FILE__, __LINE__);
        }
        while (first < last) QVH_FREE(temps[first++], __FILE__, __LINE__);
        QVHeap::Current()->Release(mark);
    };
    pass();
    for (auto _ : state) pass();
    state.SetItemsProcessed(state.iterations() * kOps);
}

void BM_MallocMixed(benchmark::State& state) {
    // Freed memory stays with the process: no trimming, no mapped blocks.
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    mallopt(M_TOP_PAD, 64 << 20);
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    const std::vector<Op>& ops = Ops();
    std::vector<void*> blocks(kOps);
    void* temps[kOps];
    auto pass = [&] {
        int n = 0, first = 0, last = 0;
        for (const Op& op : ops) {
            if (!op.temp) {
                benchmark::DoNotOptimize(blocks[n++] = malloc((size_t)op.size));
                continue;
            }
            temps[last++] = malloc((size_t)op.size);
            for (int k = 0; k < op.freeTemps; k++) free(temps[first++]);
        }
        while (first < last) free(temps[first++]);
        for (int i = 0; i < n; i++) free(blocks[i]);
    };
    for (int i = 0; i < 4; i++) pass();
    for (auto _ : state) pass();
    state.SetItemsProcessed(state.iterations() * kOps);
}

}  // namespace

BENCHMARK(BM_HeapMixed);
BENCHMARK(BM_MallocMixed);
BENCH_GOAL("heap/malloc ratio", "BM_HeapMixed", "BM_MallocMixed", 0.2);
