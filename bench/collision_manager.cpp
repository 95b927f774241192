// The collision module's global queries over a chunk with 20 ground models
// and 1,000 moving sphere items, and the per-frame relinking of those items.
// The query benchmarks report queries per second; the relink goal reports
// its cost as a share of a 60 Hz frame (goal: below 1 percent), and, as its
// baseline from the same run, the cost of moving the items without the grid.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "BenchTerrain.h"
#include "qv/collision/QVCollision.h"
#include "qv/collision/QVCollisionManager.h"
#include "qv/file/QVArchive.h"

namespace {

constexpr int kItems = 1000;
constexpr int kTilesX = 5, kTilesZ = 4;  // 20 ground models of 1,000 by 1,000 units
constexpr float kTile = 1000.0f;
constexpr int kQueries = 256;

QVCollisionModel* BuildTile(float x0, float z0) {
    return Bench_BuildTerrain(10, x0, z0, kTile / 10, [](float x, float z) {
        return 20.0f * std::sin(x / 300.0f) * std::cos(z / 200.0f);
    });
}

struct World {
    QVCollisionManager man;
    std::vector<QVCollisionModel*> tiles;
    std::vector<QVVector3> positions, velocities;
    std::vector<QVCollisionInfo> infos;
    std::vector<QVVector3> rayStarts, rayEnds, centres;

    World() : positions(kItems), velocities(kItems), infos(kItems) {
        QVCollision_Init();
        man.Init(nullptr, -1, nullptr, 0);
        for (int z = 0; z < kTilesZ; z++)
            for (int x = 0; x < kTilesX; x++) {
                QVCollisionModel* t = BuildTile(x * kTile, z * kTile);
                t->pNextGround = man.pGroundModels;
                man.pGroundModels = t;
                tiles.push_back(t);
            }
        man.aabb = tiles[0]->aabb;
        for (QVCollisionModel* t : tiles) {
            man.aabb.min = QVVector3(Min(man.aabb.min.x, t->aabb.min.x), Min(man.aabb.min.y, t->aabb.min.y),
                                     Min(man.aabb.min.z, t->aabb.min.z));
            man.aabb.max = QVVector3(Max(man.aabb.max.x, t->aabb.max.x), Max(man.aabb.max.y, t->aabb.max.y),
                                     Max(man.aabb.max.z, t->aabb.max.z));
        }
        std::mt19937 rng(11);
        std::uniform_real_distribution<float> px(0, kTilesX * kTile), pz(0, kTilesZ * kTile), v(-30, 30);
        for (int i = 0; i < kItems; i++) {
            positions[i] = QVVector3(px(rng), 30.0f, pz(rng));
            velocities[i] = QVVector3(v(rng), 0.0f, v(rng));
            infos[i].Init(nullptr);
            man.AddSphere(&positions[i], 50.0f, 0.0f, QVVector4(1, 1, 1, 1), QVCM_Dynamic, &infos[i], 0, nullptr);
        }
        QVCollision_AddManager(&man);
        for (int i = 0; i < kQueries; i++) {
            QVVector3 a(px(rng), 100.0f, pz(rng));
            rayStarts.push_back(a);
            rayEnds.push_back(a + QVVector3(v(rng) * 10, -200.0f, v(rng) * 10));
            centres.push_back(QVVector3(px(rng), 20.0f, pz(rng)));
        }
    }
    // One frame of motion, kept inside the tiles.
    void Move() {
        for (int i = 0; i < kItems; i++) {
            QVVector3& p = positions[i];
            p += velocities[i];
            if (p.x < 0 || p.x > kTilesX * kTile) velocities[i].x = -velocities[i].x;
            if (p.z < 0 || p.z > kTilesZ * kTile) velocities[i].z = -velocities[i].z;
        }
    }
};

World& GetWorld() {
    static World* world = new World;  // lives for the whole run
    return *world;
}

void BM_GlobalRay(benchmark::State& state) {
    World& w = GetWorld();
    size_t i = 0;
    for (auto _ : state) {
        QVCollisionResult r;
        benchmark::DoNotOptimize(QVCollision_RayCollide(w.rayStarts[i], w.rayEnds[i], &r, QVCM_All, 0));
        i = (i + 1) % w.rayStarts.size();
    }
    state.counters["queries_per_s"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
}

void BM_GlobalSweptSphere(benchmark::State& state) {
    World& w = GetWorld();
    size_t i = 0;
    for (auto _ : state) {
        QVCollisionResult r;
        benchmark::DoNotOptimize(
            QVCollision_SweepSphereCollide(w.rayStarts[i], w.rayEnds[i], 10.0f, &r, QVCM_All, 0, 1));
        i = (i + 1) % w.rayStarts.size();
    }
    state.counters["queries_per_s"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
}

void BM_GlobalSphere(benchmark::State& state) {
    World& w = GetWorld();
    size_t i = 0;
    QVCollisionResult r[16];
    for (auto _ : state) {
        benchmark::DoNotOptimize(QVCollision_SphereCollide(w.centres[i], 60.0f, r, 16, QVCM_All, 0));
        i = (i + 1) % w.centres.size();
    }
    state.counters["queries_per_s"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
}

void BM_GlobalSphereContacts(benchmark::State& state) {
    World& w = GetWorld();
    size_t i = 0;
    QVContact c[16];
    for (auto _ : state) {
        benchmark::DoNotOptimize(QVCollision_SphereCollideContacts(w.centres[i], 60.0f, c, 16, 0, false));
        i = (i + 1) % w.centres.size();
    }
    state.counters["queries_per_s"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
}

// One frame: the items move and the module updates the manager, which
// refreshes every box and relinks the items whose box moved. The baseline is
// the same motion with only the items' own updates (no grid work).
void BM_RelinkGoal(benchmark::State& state) {
    World& w = GetWorld();
    typedef std::chrono::steady_clock Clock;
    double frameNs = 0, baseNs = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        w.Move();
        auto t0 = Clock::now();
        QVCollision_Update();
        auto t1 = Clock::now();
        w.Move();
        auto t2 = Clock::now();
        for (QVCollisionItem* item = w.man.pDynamicList; item; item = item->pNext) item->Update();
        auto t3 = Clock::now();
        // Keep the grid in step with the unlinked frame before the next one.
        QVCollision_Update();
        frameNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        baseNs += std::chrono::duration<double, std::nano>(t3 - t2).count();
        frames++;
    }
    const double budgetNs = 1.0e9 / 60.0 * 0.01;
    state.counters["relink_us"] = frameNs / (double)frames / 1000.0;
    state.counters["move_only_us"] = baseNs / (double)frames / 1000.0;
    state.counters["vs_move_only"] = frameNs / baseNs;
    state.counters["share_of_1pct"] = frameNs / (double)frames / budgetNs;
    state.SetLabel("goal: share_of_1pct below 1 (1,000 items, 60 Hz)");
}

BENCHMARK(BM_GlobalRay);
BENCHMARK(BM_GlobalSweptSphere);
BENCHMARK(BM_GlobalSphere);
BENCHMARK(BM_GlobalSphereContacts);
BENCHMARK(BM_RelinkGoal)->Iterations(600);

}  // namespace
