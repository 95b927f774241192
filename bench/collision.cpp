// Collision model queries through the grid against testing every triangle,
// on a terrain of about 60,000 triangles (near the most a model holds). The
// goal benchmarks time both ways in the same run and report the speed-up
// (goal: at least 50).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "BenchTerrain.h"
#include "qv/collision/QVCollisionModel.h"
#include "qv/file/QVArchive.h"

namespace {

constexpr int kQuads = 173;  // 2 * 173 * 173 = 59,858 triangles
constexpr int kQueries = 256;

struct Scene {
    QVCollisionModel* model = nullptr;
    std::vector<u32> triangles;  // each triangle once: its copy without duplicate flags
    std::vector<QVCollisionRay> rays, sweeps;
};

// Builds the scene on the first call and returns the same one afterwards, so the benchmarks share
// their terrain and queries. Callers fetch it before their timing loop, which keeps the build out
// of the results.
const Scene& GetScene() {
    static Scene scene = [] {
        Scene s;
        s.model = Bench_BuildTerrain(kQuads, 0.0f, 0.0f, 1.0f, [](float x, float z) {
            return 2.0f * std::sin(x / 7.0f) * std::cos(z / 5.0f) + 0.5f * std::sin((x + z) / 3.0f);
        });
        // A record with one of these flags has another copy in an earlier cell along that axis.
        // Keeping only the unflagged copy stops the exhaustive tests from doing a triangle twice,
        // which would inflate the speed-up.
        for (u32 i = 0; i < s.model->NumTriangleRecords(); i++)
            if (!(s.model->Tri(i)[CGR_TRI_FLAGS] & (ColTri_AlsoInPrevX | ColTri_AlsoInPrevY | ColTri_AlsoInPrevZ)))
                s.triangles.push_back(i);
        // A fixed seed gives the same sequence of numbers from run to run, so timings can be
        // compared.
        std::mt19937 rng(7);
        // The margin of 5 exceeds the largest slant of 3, so both ends stay over the terrain: x
        // and z start within 5 to 168 and end within 2 to 171.
        std::uniform_real_distribution<float> pos(5.0f, kQuads - 5.0f), slant(-3.0f, 3.0f);
        for (int i = 0; i < kQueries; i++) {
            // The height function stays within 2.5 of zero. Starting at 8 and ending at -8 for
            // rays, or -4 for sweeps, makes the queries pass through the surface.
            QVVector3 a(pos(rng), 8.0f, pos(rng));
            QVCollisionRay r;
            r.Init(a, a + QVVector3(slant(rng), -16.0f, slant(rng)), 0.0f, 0);
            s.rays.push_back(r);
            r.Init(a, a + QVVector3(slant(rng), -12.0f, slant(rng)), 0.5f, 0);
            s.sweeps.push_back(r);
        }
        printf("terrain: %zu triangles, %u records, cells %d x %d x %d\n", s.triangles.size(),
               s.model->NumTriangleRecords(), s.model->NumCells(0), s.model->NumCells(1), s.model->NumCells(2));
        return s;
    }();
    return scene;
}

// Returns the hit time, or -1 for a miss. The other three query functions follow the same
// convention, which lets RunGoal compare answers directly.
float RayGrid(const Scene& s, const QVCollisionRay& ray) {
    QVCollisionResult r;
    r.Init();
    return s.model->RayTest(ray, &r) ? r.time : -1.0f;
}

float RayEveryTriangle(const Scene& s, const QVCollisionRay& ray) {
    QVVector3 v[3];
    float best = FLT_MAX;
    QVCollisionResult r;
    r.Init();
    for (u32 i : s.triangles) {
        s.model->Corners(s.model->Tri(i), v);
        // Resets the time before each triangle, so a hit on an earlier one cannot influence this
        // test. The nearest hit is kept separately in best, where FLT_MAX means nothing was hit
        // yet.
        r.time = FLT_MAX;
        if (RayTestTri(s.model, ray, 0, v, &r) && r.time < best) best = r.time;
    }
    return best == FLT_MAX ? -1.0f : best;
}

float SweepGrid(const Scene& s, const QVCollisionRay& sweep) {
    QVCollisionResult r;
    r.Init();
    return s.model->SweepSphereTest(sweep, &r, 0) ? r.time : -1.0f;
}

float SweepEveryTriangle(const Scene& s, const QVCollisionRay& sweep) {
    QVVector3 v[3];
    float best = FLT_MAX;
    QVCollisionResult r;
    for (u32 i : s.triangles) {
        s.model->Corners(s.model->Tri(i), v);
        // The result is started afresh for each triangle, so best alone carries the earliest hit
        // from one to the next.
        r.Init();
        if (QVCollision_SweepSphereTest(sweep, v, &r, 3, QVCD_Default) && r.time < best) best = r.time;
    }
    return best == FLT_MAX ? -1.0f : best;
}

typedef float (*Query)(const Scene&, const QVCollisionRay&);

// Runs one query per iteration and goes round the list, so a run longer than 256 iterations
// repeats the same queries. Items per second are therefore queries per second.
void RunQueries(benchmark::State& state, Query q, bool sweeps) {
    const Scene& s = GetScene();
    const std::vector<QVCollisionRay>& list = sweeps ? s.sweeps : s.rays;
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(q(s, list[i]));
        i = (i + 1) % list.size();
    }
    state.SetItemsProcessed(state.iterations());
}

// Both ways over the same queries in one run; the counters hold the time per
// query of each and their ratio. Answers that differ are counted too.
void RunGoal(benchmark::State& state, Query grid, Query every, bool sweeps) {
    const Scene& s = GetScene();
    const std::vector<QVCollisionRay>& list = sweeps ? s.sweeps : s.rays;
    typedef std::chrono::steady_clock Clock;
    double gridNs = 0, everyNs = 0;
    int64_t queries = 0, mismatches = 0;
    for (auto _ : state) {
        for (const QVCollisionRay& q : list) {
            // The two methods run back to back on the same query, sharing the middle clock
            // reading, so slow changes in machine speed affect both about equally. Both intervals
            // include the small cost of reading the clock.
            auto t0 = Clock::now();
            float a = grid(s, q);
            auto t1 = Clock::now();
            float b = every(s, q);
            auto t2 = Clock::now();
            gridNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
            everyNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
            // Times may differ by rounding up to 1e-4. A hit at time 0 or later against a miss
            // differs by at least 1, so it is counted as well.
            if (std::fabs(a - b) > 1e-4f) mismatches++;
            queries++;
        }
    }
    state.counters["grid_ns"] = gridNs / (double)queries;
    state.counters["every_ns"] = everyNs / (double)queries;
    // Both sums cover the same number of queries, so their ratio equals that of the averages: 50
    // means the grid took a fiftieth of the time.
    state.counters["speedup"] = everyNs / gridNs;
    state.counters["mismatches"] = (double)mismatches;
    state.SetLabel("speed-up goal: 50");
}

void BM_RayGrid(benchmark::State& state) { RunQueries(state, RayGrid, false); }
void BM_RayEveryTriangle(benchmark::State& state) { RunQueries(state, RayEveryTriangle, false); }
void BM_SweepSphereGrid(benchmark::State& state) { RunQueries(state, SweepGrid, true); }
void BM_SweepSphereEveryTriangle(benchmark::State& state) { RunQueries(state, SweepEveryTriangle, true); }
void BM_RayGoal(benchmark::State& state) { RunGoal(state, RayGrid, RayEveryTriangle, false); }
void BM_SweepSphereGoal(benchmark::State& state) { RunGoal(state, SweepGrid, SweepEveryTriangle, true); }

BENCHMARK(BM_RayGrid);
BENCHMARK(BM_RayEveryTriangle);
BENCHMARK(BM_SweepSphereGrid);
BENCHMARK(BM_SweepSphereEveryTriangle);
// One iteration already runs all 256 queries both ways, the slow way against nearly 60,000
// triangles each. Four iterations give 1,024 timed queries per method and keep the run short.
BENCHMARK(BM_RayGoal)->Iterations(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SweepSphereGoal)->Iterations(4)->Unit(benchmark::kMillisecond);

}  // namespace
