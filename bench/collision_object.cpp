// 1,000 collision-object moves of a walking character (frame steps, pressed
// onto bumpy ground, running into boxes) through a small world of floors and boxes,
// with the quick resolver (one ray or one overlap with push-out) and with the
// iterative sweep, in the same run (goal: quick at most half the iterative).
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "../tests/support/TestCollisionWorld.h"
#include "BenchGoal.h"
#include "game/QVPhysics/CollisionObject.h"
#include "qv/core/FrameGlobals.h"

namespace {

constexpr int kMoves = 1000;

struct World {
    TestCollisionWorld world;
    std::vector<QVVector3> moves;
    World() {
        world.AddGround(-2000.0f, -2000.0f, 50.0f, 80, [](float x, float z) {
            return 6.0f * std::sin(x / 37.0f) * std::cos(z / 29.0f);
        });
        std::mt19937 rng(11);
        std::uniform_real_distribution<float> at(-1500.0f, 1500.0f), size(40.0f, 200.0f);
        for (int i = 0; i < 60; i++) {
            const QVVector3 lo(at(rng), 0.0f, at(rng));
            world.AddBox(lo, lo + QVVector3(size(rng), size(rng), size(rng)));
        }
        if (!world.Start()) abort();
        // A walking character's frame: up to about 15 units across, pressed onto the floor.
        std::uniform_real_distribution<float> step(-10.0f, 10.0f);
        for (int i = 0; i < kMoves; i++) moves.push_back(QVVector3(step(rng), -5.0f, step(rng)));
    }
};

World& GetWorld() {
    static World w;
    return w;
}

void Moves(benchmark::State& state, bool quick) {
    World& w = GetWorld();
    gUpdateTimeDelta = 1.0f / 60.0f;
    ColObjDescriptor desc;
    desc.Init();
    desc.radius = 40.0f;
    desc.yOffset = 40.0f;
    desc.maxTries = 4;
    desc.bUseQuickCollision = quick;
    CollisionObject object;
    object.Init(&desc, QVVector3(0, 10, 0), nullptr, nullptr, false, true, 0, false);
    for (auto _ : state) {
        object.pos = QVVector3(0, 10, 0);
        for (const QVVector3& m : w.moves) {
            QVVector3 v = m;
            object.Update(&v);
        }
        benchmark::DoNotOptimize(object.pos);
    }
    object.Deinit();
}

void BM_MovesQuick(benchmark::State& state) { Moves(state, true); }
void BM_MovesIterative(benchmark::State& state) { Moves(state, false); }

}  // namespace

BENCHMARK(BM_MovesQuick)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MovesIterative)->Unit(benchmark::kMillisecond);
BENCH_GOAL("collision object quick/iterative", "BM_MovesQuick", "BM_MovesIterative", 0.5);
