// Collision model rays side by side with ODE's triangle mesh on the same
// height fields: 1M short ground probes and 100k long slanted rays into a
// field of about 60,000 triangles (near the most a model holds) and one of
// about 7,000. Before timing, every ray is asked of both and their hits are
// compared (hit or miss, and the distance along the ray). Goal: ours at least
// as fast as ODE for both kinds on both fields (time ratio ours/ODE <= 1).
//
// The machine may be shared: each repetition times several passes over its
// rays by the thread's CPU time and keeps the best, so that time taken by
// other work counts for neither side.
#include <benchmark/benchmark.h>
#include <ode/ode.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "BenchGoal.h"
#include "BenchTerrain.h"
#include "qv/collision/QVCollisionModel.h"

namespace {

constexpr int kProbes = 1000000;
constexpr int kLongRays = 100000;
// Two answers agree when their distances along the ray differ by less than this.
constexpr float kTolerance = 1e-3f;
// Passes over the rays per repetition; the fastest stands for it.
constexpr int kPasses = 3;

double ThreadSeconds() {
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return (double)ts.tv_sec + 1.0e-9 * (double)ts.tv_nsec;
}

float FieldHeight(float x, float z) {
    return 2.0f * std::sin(x / 7.0f) * std::cos(z / 5.0f) + 0.5f * std::sin((x + z) / 3.0f);
}

struct Field {
    int quads = 0;
    QVCollisionModel* model = nullptr;
    dTriMeshDataID odeData = nullptr;
    dGeomID odeMesh = nullptr;
    dGeomID odeRay = nullptr;
    std::vector<float> verts;
    std::vector<dTriIndex> indices;
    std::vector<QVCollisionRay> probes, longRays;
};

// The same rays as ODE takes them: origin, unit direction and length.
float OdeRay(Field& f, const QVCollisionRay& r) {
    const float len = std::sqrt(r.dir.MagSquared());
    dGeomRaySetLength(f.odeRay, len);
    dGeomRaySet(f.odeRay, r.start.x, r.start.y, r.start.z, r.dir.x / len, r.dir.y / len, r.dir.z / len);
    dContactGeom c;
    return dCollide(f.odeRay, f.odeMesh, 1, &c, sizeof c) ? (float)c.depth : -1.0f;
}

float OurRay(Field& f, const QVCollisionRay& r) {
    QVCollisionResult res;
    res.Init();
    return f.model->RayTest(r, &res) ? res.time * std::sqrt(r.dir.MagSquared()) : -1.0f;
}

Field MakeField(int quads, unsigned seed) {
    Field f;
    f.quads = quads;
    f.model = Bench_BuildTerrain(quads, 0.0f, 0.0f, 1.0f, FieldHeight);
    // The same mesh for ODE: its faces run counter-clockwise seen from above.
    for (int z = 0; z <= quads; z++)
        for (int x = 0; x <= quads; x++) f.verts.insert(f.verts.end(), {(float)x, FieldHeight((float)x, (float)z), (float)z});
    for (int z = 0; z < quads; z++)
        for (int x = 0; x < quads; x++) {
            dTriIndex a = (dTriIndex)(z * (quads + 1) + x), b = a + 1, c = a + quads + 1, d = c + 1;
            f.indices.insert(f.indices.end(), {a, c, b, b, c, d});
        }
    f.odeData = dGeomTriMeshDataCreate();
    dGeomTriMeshDataBuildSingle(f.odeData, f.verts.data(), 3 * sizeof(float), (int)(f.verts.size() / 3),
                                f.indices.data(), (int)f.indices.size(), 3 * sizeof(dTriIndex));
    f.odeMesh = dCreateTriMesh(nullptr, f.odeData, nullptr, nullptr, nullptr);
    f.odeRay = dCreateRay(nullptr, 1.0);
    dGeomRaySetFirstContact(f.odeRay, 0);
    dGeomRaySetBackfaceCull(f.odeRay, 0);
    dGeomRaySetClosestHit(f.odeRay, 1);

    std::mt19937 rng(seed);
    const float q = (float)quads;
    std::uniform_real_distribution<float> pos(2.0f, q - 2.0f), slant(-0.3f, 0.3f), angle(0.0f, 6.2831853f),
        reach(0.3f * q, 0.9f * q), drop(3.0f, 12.0f);
    // Short probes: two units down through the surface, slightly slanted.
    f.probes.resize(kProbes);
    for (QVCollisionRay& r : f.probes) {
        float x = pos(rng), z = pos(rng), y = FieldHeight(x, z);
        QVVector3 a(x, y + 1.0f, z);
        r.Init(a, a + QVVector3(slant(rng), -2.0f, slant(rng)), 0.0f, 0);
    }
    // Long rays: from above the field across a good part of it, falling slowly.
    f.longRays.resize(kLongRays);
    for (QVCollisionRay& r : f.longRays) {
        QVVector3 a(pos(rng), 4.0f, pos(rng));
        float th = angle(rng), d = reach(rng);
        r.Init(a, a + QVVector3(d * std::cos(th), -drop(rng), d * std::sin(th)), 0.0f, 0);
    }
    // Both must report the same hits.
    int probeHits = 0, longHits = 0, differ = 0;
    for (int kind = 0; kind < 2; kind++)
        for (const QVCollisionRay& r : kind ? f.longRays : f.probes) {
            float ours = OurRay(f, r), ode = OdeRay(f, r);
            if ((ours < 0) != (ode < 0) || std::fabs(ours - ode) > kTolerance) {
                if (differ < 5)
                    fprintf(stderr, "differ: (%g %g %g) -> (%g %g %g): ours %g, ODE %g\n", r.start.x, r.start.y,
                            r.start.z, r.end.x, r.end.y, r.end.z, ours, ode);
                differ++;
            }
            if (ours >= 0) (kind ? longHits : probeHits)++;
        }
    printf("field %dx%d: %u triangles, %u records, cells %d x %d x %d; probes hit %d of %d, long rays %d of %d; "
           "%d answers differ from ODE\n",
           quads, quads, 2 * quads * quads, f.model->NumTriangleRecords(), f.model->NumCells(0), f.model->NumCells(1),
           f.model->NumCells(2), probeHits, kProbes, longHits, kLongRays, differ);
    if (differ) {
        fprintf(stderr, "bench: ours and ODE report different hits\n");
        abort();
    }
    return f;
}

void StartOde() {
    static const bool started = dInitODE2(0) != 0;
    (void)started;
}
Field& Large() {
    static Field f = (StartOde(), MakeField(173, 11));  // 59,858 triangles
    return f;
}
Field& Small() {
    static Field f = (StartOde(), MakeField(59, 12));  // 6,962 triangles
    return f;
}

template <float (*Query)(Field&, const QVCollisionRay&)>
void Run(benchmark::State& state, Field& f, bool longRays) {
    const std::vector<QVCollisionRay>& rays = longRays ? f.longRays : f.probes;
    for (auto _ : state) {
        double best = INFINITY;
        for (int pass = 0; pass < kPasses; pass++) {
            const double start = ThreadSeconds();
            float sum = 0.0f;
            for (const QVCollisionRay& r : rays) sum += Query(f, r);
            benchmark::DoNotOptimize(sum);
            best = std::min(best, ThreadSeconds() - start);
        }
        state.SetIterationTime(best);
    }
    state.SetItemsProcessed(state.iterations() * (int64_t)rays.size());
}

void BM_ProbesOurs_Large(benchmark::State& s) { Run<OurRay>(s, Large(), false); }
void BM_ProbesODE_Large(benchmark::State& s) { Run<OdeRay>(s, Large(), false); }
void BM_LongRaysOurs_Large(benchmark::State& s) { Run<OurRay>(s, Large(), true); }
void BM_LongRaysODE_Large(benchmark::State& s) { Run<OdeRay>(s, Large(), true); }
void BM_ProbesOurs_Small(benchmark::State& s) { Run<OurRay>(s, Small(), false); }
void BM_ProbesODE_Small(benchmark::State& s) { Run<OdeRay>(s, Small(), false); }
void BM_LongRaysOurs_Small(benchmark::State& s) { Run<OurRay>(s, Small(), true); }
void BM_LongRaysODE_Small(benchmark::State& s) { Run<OdeRay>(s, Small(), true); }

BENCHMARK(BM_ProbesOurs_Large)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProbesODE_Large)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LongRaysOurs_Large)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LongRaysODE_Large)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProbesOurs_Small)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProbesODE_Small)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LongRaysOurs_Small)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LongRaysODE_Small)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCH_GOAL("probes 60k ours/ODE", "BM_ProbesOurs_Large", "BM_ProbesODE_Large", 1.0);
BENCH_GOAL("long rays 60k ours/ODE", "BM_LongRaysOurs_Large", "BM_LongRaysODE_Large", 1.0);
BENCH_GOAL("probes 7k ours/ODE", "BM_ProbesOurs_Small", "BM_ProbesODE_Small", 1.0);
BENCH_GOAL("long rays 7k ours/ODE", "BM_LongRaysOurs_Small", "BM_LongRaysODE_Small", 1.0);

}  // namespace
