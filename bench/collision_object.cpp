// 1,000 collision-object moves of a walking character (frame steps, pressed
// onto the ground, running into boxes) through a small world of ground and boxes,
// with the quick resolver (one ray or one overlap with push-out) and with the
// iterative sweep, in the same run (goal: quick at most half the iterative),
// over bumpy ground and over a flat floor.
//
// On the flat floor (two triangles) a move costs the iterative resolver two
// cheap sweeps (onto the floor, then the slide, which leaves it at once),
// and the quick one an overlap of the same two triangles plus its fixed
// costs: a 40-record result array that the overlap query clears whole, the
// physics-world probe and the push-out. So there the two come out close
// (about 0.75); over ground of many small triangles each sweep meets many of
// them and the quick resolver wins by far.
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
    explicit World(bool bumpy) {
        if (bumpy)
            world.AddGround(-2000.0f, -2000.0f, 50.0f, 80, [](float x, float z) {
                return 6.0f * std::sin(x / 37.0f) * std::cos(z / 29.0f);
            });
        else
            world.AddFloor(0.0f, -2000.0f, -2000.0f, 2000.0f, 2000.0f);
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

// One world at a time: the engine's queries see a single ground.
World& GetWorld(bool bumpy) {
    static World* w = nullptr;
    static bool wBumpy = false;
    if (!w || wBumpy != bumpy) {
        delete w;
        w = new World(bumpy);
        wBumpy = bumpy;
    }
    return *w;
}

void Moves(benchmark::State& state, bool quick, bool bumpy) {
    World& w = GetWorld(bumpy);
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

void BM_MovesQuick(benchmark::State& state) { Moves(state, true, true); }
void BM_MovesIterative(benchmark::State& state) { Moves(state, false, true); }
void BM_MovesQuickFlat(benchmark::State& state) { Moves(state, true, false); }
void BM_MovesIterativeFlat(benchmark::State& state) { Moves(state, false, false); }

}  // namespace

BENCHMARK(BM_MovesQuick)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MovesIterative)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MovesQuickFlat)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MovesIterativeFlat)->Unit(benchmark::kMillisecond);
BENCH_GOAL("collision object quick/iterative, bumpy ground", "BM_MovesQuick", "BM_MovesIterative", 0.5);
BENCH_GOAL("collision object quick/iterative, flat floor", "BM_MovesQuickFlat", "BM_MovesIterativeFlat", 0.5);
