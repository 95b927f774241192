// Heap allocation against the C library's malloc, in one run.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "qv/core/QVHeap.h"

namespace {

constexpr int kBlocks = 1024;

void BM_HeapAllocAndRelease(benchmark::State& state) {
    const int size = (int)state.range(0);
    QVHeap::InitModule();
    void* mem = aligned_alloc(64, 64 << 20);
    QVHeap heap;
    heap.Init(64 << 20, 0, "Bench", mem, false);
    for (auto _ : state) {
        QVHeapPos mark = heap.Mark();
        for (int i = 0; i < kBlocks; i++) benchmark::DoNotOptimize(heap.Alloc(size, __FILE__, __LINE__));
        heap.Release(mark);
    }
    state.SetItemsProcessed(state.iterations() * kBlocks);
    heap.DeInit();
    free(mem);
}

void BM_MallocAndFree(benchmark::State& state) {
    const size_t size = (size_t)state.range(0);
    std::vector<void*> blocks(kBlocks);
    for (auto _ : state) {
        for (int i = 0; i < kBlocks; i++) benchmark::DoNotOptimize(blocks[i] = malloc(size));
        for (int i = 0; i < kBlocks; i++) free(blocks[i]);
    }
    state.SetItemsProcessed(state.iterations() * kBlocks);
}

void BM_HeapTemporaryBlocks(benchmark::State& state) {
    QVHeap::InitModule();
    void* mem = aligned_alloc(64, 16 << 20);
    QVHeap heap;
    heap.Init(16 << 20, 64, "BenchTemp", mem, true);
    void* blocks[64];
    for (auto _ : state) {
        for (int i = 0; i < 64; i++) blocks[i] = heap.TAlloc(256, __FILE__, __LINE__, false);
        for (int i = 63; i >= 0; i--) heap.TFree(blocks[i], __FILE__, __LINE__);
    }
    state.SetItemsProcessed(state.iterations() * 64);
    heap.DeInit();
    free(mem);
}

}  // namespace

BENCHMARK(BM_HeapAllocAndRelease)->Arg(16)->Arg(256)->Arg(4096);
BENCHMARK(BM_MallocAndFree)->Arg(16)->Arg(256)->Arg(4096);
BENCHMARK(BM_HeapTemporaryBlocks);
