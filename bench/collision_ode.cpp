// Rays as game code casts them (QVCollision_RayCollide, through the collision
// module and a chunk's manager holding the field as its ground model) side by
// side with ODE's ray against a triangle mesh of the same height field, in
// the same run. Four kinds of ray on a field of about 60,000 triangles (near
// the most a model holds) and one of about 7,000: short ground probes (two
// units down through the surface), long slanted rays across much of the
// field, grazing rays level with its highest points (most pass over them) and
// rays that skim the surface at a shallow angle. The model's own ray test
// (without the module and the manager) is timed too, for comparison. Before
// timing, every ray is asked of both and the answers are compared (hit or
// miss and the distance along the ray; normals are counted where they differ). Goal: ours at least as
// fast as ODE for every kind on both fields (time ratio ours/ODE <= 1).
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
#include "qv/collision/QVCollision.h"
#include "qv/collision/QVCollisionManager.h"
#include "qv/collision/QVCollisionModel.h"

namespace {

enum Kind { kProbes, kLong, kGrazing, kSkimming, kKinds };
const char* const kKindNames[kKinds] = {"probes", "long rays", "grazing rays", "skimming rays"};
constexpr int kRayCounts[kKinds] = {300000, 100000, 100000, 100000};
// Two answers agree when their distances along the ray differ by less than
// this; their normals when they lie on one line within this cosine.
constexpr float kTolerance = 1e-3f;
constexpr float kSameLine = 0.999f;
// Passes over the rays per repetition; the fastest stands for it.
constexpr int kPasses = 3;

double ThreadSeconds() {
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return (double)ts.tv_sec + 1.0e-9 * (double)ts.tv_nsec;
}

// No point of the field lies higher.
constexpr float kFieldTop = 2.5f;

float FieldHeight(float x, float z) {
    return 2.0f * std::sin(x / 7.0f) * std::cos(z / 5.0f) + 0.5f * std::sin((x + z) / 3.0f);
}

struct Ray {
    QVVector3 start, end;
};

struct Field {
    int quads = 0;
    QVCollisionModel* model = nullptr;
    QVCollisionManager* manager = nullptr;
    dTriMeshDataID odeData = nullptr;
    dGeomID odeMesh = nullptr;
    dGeomID odeRay = nullptr;
    std::vector<float> verts;
    std::vector<dTriIndex> indices;
    std::vector<Ray> rays[kKinds];
};

Field* gActive = nullptr;

// Only the field being measured answers the module's queries.
void Activate(Field& f) {
    if (gActive == &f) return;
    if (gActive) gActive->manager->Enable(false);
    f.manager->Enable(true);
    gActive = &f;
}

struct Answer {
    float distance;  // -1 for a miss
    QVVector3 normal;
};

// The same rays as ODE takes them: origin, unit direction and length.
inline Answer OdeAnswer(Field& f, const Ray& r) {
    const QVVector3 d = r.end - r.start;
    const float len = std::sqrt(d.MagSquared());
    dGeomRaySetLength(f.odeRay, len);
    dGeomRaySet(f.odeRay, r.start.x, r.start.y, r.start.z, d.x / len, d.y / len, d.z / len);
    dContactGeom c;
    if (!dCollide(f.odeRay, f.odeMesh, 1, &c, sizeof c)) return {-1.0f, QVVector3()};
    return {(float)c.depth, QVVector3((float)c.normal[0], (float)c.normal[1], (float)c.normal[2])};
}

inline Answer OurAnswer(Field&, const Ray& r) {
    QVCollisionResult res;
    if (!QVCollision_RayCollide(r.start, r.end, &res, QVCM_All, 0)) return {-1.0f, QVVector3()};
    return {res.time * std::sqrt((r.end - r.start).MagSquared()), res.normal};
}

// The model's own ray test, without the module and the manager around it.
inline float ModelRay(Field& f, const Ray& r) {
    QVCollisionRay ray;
    ray.Init(r.start, r.end, 0.0f, 0);
    QVCollisionResult res;
    res.Init();
    return f.model->RayTest(ray, &res) ? res.time * std::sqrt(ray.dir.MagSquared()) : -1.0f;
}

float OdeRay(Field& f, const Ray& r) { return OdeAnswer(f, r).distance; }
float OurRay(Field& f, const Ray& r) { return OurAnswer(f, r).distance; }

Field MakeField(int quads, unsigned seed) {
    Field f;
    f.quads = quads;
    f.model = Bench_BuildTerrain(quads, 0.0f, 0.0f, 1.0f, FieldHeight);
    // The field as a chunk's manager holds its ground model.
    f.manager = new QVCollisionManager;
    f.manager->Init(nullptr, -1, nullptr, 0);
    f.manager->pGroundModels = f.model;
    f.manager->aabb = f.model->aabb;
    f.manager->Enable(false);
    QVCollision_AddManager(f.manager);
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
        reach(0.3f * q, 0.9f * q), drop(3.0f, 12.0f), rise(0.05f, 0.3f), sink(0.3f, 0.8f), skim(0.05f, 0.5f),
        skimLength(5.0f, 40.0f), skimSlope(0.02f, 0.08f);
    for (int kind = 0; kind < kKinds; kind++) {
        f.rays[kind].resize(kRayCounts[kind]);
        for (Ray& r : f.rays[kind]) {
            const float x = pos(rng), z = pos(rng), th = angle(rng);
            if (kind == kProbes) {
                // Two units down through the surface, slightly slanted.
                r.start = QVVector3(x, FieldHeight(x, z) + 1.0f, z);
                r.end = r.start + QVVector3(slant(rng), -2.0f, slant(rng));
            } else if (kind == kLong) {
                // From above the field across a good part of it, falling slowly.
                const float d = reach(rng);
                r.start = QVVector3(x, 4.0f, z);
                r.end = r.start + QVVector3(d * std::cos(th), -drop(rng), d * std::sin(th));
            } else if (kind == kGrazing) {
                // Level with the field's highest points, sinking a little across a
                // good part of it: most pass over the tops.
                const float d = reach(rng);
                r.start = QVVector3(x, kFieldTop + rise(rng), z);
                r.end = r.start + QVVector3(d * std::cos(th), -sink(rng), d * std::sin(th));
            } else {
                // Just above the surface, sinking slowly: a line of sight along the ground.
                const float d = skimLength(rng);
                r.start = QVVector3(x, FieldHeight(x, z) + skim(rng), z);
                r.end = r.start + QVVector3(d * std::cos(th), -d * skimSlope(rng), d * std::sin(th));
            }
        }
    }
    // Both must report the same hits.
    Activate(f);
    printf("field %dx%d: %u triangles, %u records, cells %d x %d x %d\n", quads, quads, 2 * quads * quads,
           f.model->NumTriangleRecords(), f.model->NumCells(0), f.model->NumCells(1), f.model->NumCells(2));
    int differ = 0, normals = 0;
    for (int kind = 0; kind < kKinds; kind++) {
        int hits = 0;
        for (const Ray& r : f.rays[kind]) {
            const Answer ours = OurAnswer(f, r), ode = OdeAnswer(f, r);
            if ((ours.distance < 0) != (ode.distance < 0) || std::fabs(ours.distance - ode.distance) > kTolerance) {
                if (differ < 5)
                    fprintf(stderr, "differ: (%g %g %g) -> (%g %g %g): ours %g, ODE %g\n", r.start.x, r.start.y,
                            r.start.z, r.end.x, r.end.y, r.end.z, ours.distance, ode.distance);
                differ++;
            } else if (ours.distance >= 0 && std::fabs(ours.normal.Dot(ode.normal)) < kSameLine) {
                normals++;
            }
            if (ours.distance >= 0) hits++;
        }
        printf("  %s hit %d of %zu\n", kKindNames[kind], hits, f.rays[kind].size());
    }
    printf("  %d answers differ from ODE; %d normals differ (hits on an edge two faces share, which each "
           "side may name)\n",
           differ, normals);
    if (differ) {
        fprintf(stderr, "bench: ours and ODE report different hits\n");
        abort();
    }
    return f;
}

void Start() {
    static const bool started = [] {
        dInitODE2(0);
        QVCollision_Init();
        return true;
    }();
    (void)started;
}
Field& Large() {
    static Field f = (Start(), MakeField(173, 11));  // 59,858 triangles
    return f;
}
Field& Small() {
    static Field f = (Start(), MakeField(59, 12));  // 6,962 triangles
    return f;
}

template <float (*Query)(Field&, const Ray&)>
void Run(benchmark::State& state, Field& f, Kind kind) {
    Activate(f);
    const std::vector<Ray>& rays = f.rays[kind];
    for (auto _ : state) {
        double best = INFINITY;
        for (int pass = 0; pass < kPasses; pass++) {
            const double start = ThreadSeconds();
            float sum = 0.0f;
            for (const Ray& r : rays) sum += Query(f, r);
            benchmark::DoNotOptimize(sum);
            best = std::min(best, ThreadSeconds() - start);
        }
        state.SetIterationTime(best);
    }
    state.SetItemsProcessed(state.iterations() * (int64_t)rays.size());
}

#define RAY_BENCH(kind, field)                                                                     \
    void BM_##kind##Ours_##field(benchmark::State& s) { Run<OurRay>(s, field(), k##kind); }        \
    void BM_##kind##ODE_##field(benchmark::State& s) { Run<OdeRay>(s, field(), k##kind); }         \
    void BM_##kind##Model_##field(benchmark::State& s) { Run<ModelRay>(s, field(), k##kind); }     \
    BENCHMARK(BM_##kind##Model_##field)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond); \
    BENCHMARK(BM_##kind##Ours_##field)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond); \
    BENCHMARK(BM_##kind##ODE_##field)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);  \
    BENCH_GOAL(#kind " " #field " ours/ODE", "BM_" #kind "Ours_" #field, "BM_" #kind "ODE_" #field, 1.0)

RAY_BENCH(Probes, Large);
RAY_BENCH(Long, Large);
RAY_BENCH(Grazing, Large);
RAY_BENCH(Skimming, Large);
RAY_BENCH(Probes, Small);
RAY_BENCH(Long, Small);
RAY_BENCH(Grazing, Small);
RAY_BENCH(Skimming, Small);

}  // namespace
