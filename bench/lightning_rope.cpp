// Ropes and lightning over 600 frames of 60 Hz: a rope of 10 and one of 100
// links stepped every frame, and bolts of 100 and of 1,000 units kept alive
// (a new one as each ends) and aged, re-laid and flickered every frame. The
// goals: the cost stays flat per link and per segment, the larger of each pair
// costing at most 11 times the smaller (10 times the links; 9 times the chain
// segments plus their branches).
#include <benchmark/benchmark.h>

#include "BenchGoal.h"
#include "game/Effects/ElectricityFX.h"
#include "game/Effects/Rope.h"
#include "qv/core/FrameGlobals.h"

namespace {

constexpr int kFrames = 600;
constexpr float kFrame = 1.0f / 60.0f;

void BM_RopeFrames(benchmark::State& state) {
    const int links = (int)state.range(0);
    gUpdateTimeDelta = kFrame;
    QVVector3 source(0, 0, 0), target(links * 8.0f, 0, 0);
    for (auto _ : state) {
        Rope rope;
        rope.Init(&source, &target, ROPE_PinSource | ROPE_PinTarget, nullptr, links * 10.0f, links, nullptr, 25.0f, 5,
                  3, kFrame, 980.0f);
        for (int f = 0; f < kFrames; f++) {
            target.y = (float)(f % 60) - 30.0f;
            rope.Update(true);
        }
        benchmark::DoNotOptimize(rope.PointFromStart(links / 2)->vPos);
        rope.Deinit();
    }
    // Seconds per link and frame.
    state.counters["s/link"] =
        benchmark::Counter((double)links * kFrames, benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
}
BENCHMARK(BM_RopeFrames)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCH_GOAL("rope 100/10 links", "BM_RopeFrames/100", "BM_RopeFrames/10", 11.0);

void BM_LightningFrames(benchmark::State& state) {
    const float length = (float)state.range(0);
    const int segments = length < 300.0f ? 1 : (int)((length - 100.0f) / 100.0f);
    gUpdateTimeDelta = kFrame;
    ElectricityFX fx;
    fx.Init();
    QVVector3 start(0, 0, 0), end(length, 0, 0);
    for (auto _ : state) {
        ElectricityFXTreeHandle tree;
        for (int f = 0; f < kFrames; f++) {
            end.y = (float)(f % 30);
            if (tree->fLifeTime <= 0.0f)
                tree = ElectricityFX::SpawnTree(start, end, &start, &end, QVVector4(1, 1, 1, 1), 1.0f, 0.5f, nullptr);
            fx.Update();
        }
        benchmark::DoNotOptimize(fx.LiveArcCount());
    }
    fx.Deinit();
    // Seconds per chain segment and frame.
    state.counters["s/segment"] =
        benchmark::Counter((double)segments * kFrames, benchmark::Counter::kIsIterationInvariantRate |
                                                           benchmark::Counter::kInvert);
}
BENCHMARK(BM_LightningFrames)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCH_GOAL("lightning 1000/100 units", "BM_LightningFrames/1000", "BM_LightningFrames/100",
           11.0);

}  // namespace
