// The physics world's frame against plain ODE's on two scenes: a crowd (a
// pyramid of 50 crates, five by five, four by four, three by three, standing
// on a triangle-mesh floor, and 126 crates dropped beside it in rows from
// rising heights) simulated for 600 steps (ten seconds), and a small stack (a
// pyramid of 14 crates, three by three, two by two, one) for 120 steps, where
// what the world adds to each step weighs most. Once through the game's world
// (its sweep-and-prune broad phase, near callback and pooled contacts, the
// floor as the engine's collision model, the row-based step), once through
// ODE's hash space, the floor as an ODE triangle mesh, a contact joint group
// and dWorldQuickStep with the same iterations, world settings and contacts a
// pair. Each reports the crates that ended under the floor and the crates
// asleep (the worst of its runs) and the time per step, and fails when a
// crate ended under the floor or awake; the goal, scene by scene, is ours at
// most ODE's time.
#include <benchmark/benchmark.h>
#include <ode/ode.h>

#include <algorithm>
#include <time.h>
#include <cstring>
#include <vector>

#include "BenchGoal.h"
#include "BenchTerrain.h"
#include "game/QVPhysics/QVPhysicsInternal.h"
#include "qv/collision/QVCollision.h"
#include "qv/collision/QVCollisionManager.h"
#include "qv/core/FrameGlobals.h"
#include "qv/math/Matrix.h"
#include "qv/physics/QVODE.h"
#include "qv/physics/QVRowStep.h"

namespace {

// Steps of each scene: the crowd ten seconds; the small stack two seconds, in
// the first of which it settles and falls asleep (standing as it was built,
// within a few steps), so that its time is mostly what a world costs a step
// over and above the solver.
constexpr int kSteps[] = {600, 120};
constexpr float kStep = 1.0f / 60.0f;
constexpr float kSide = 20.0f;
constexpr float kDensity = 1e-3f;
constexpr int kPairContacts = kPhysScratchContacts;  // the game's contacts a pair
// The floor: 20 by 20 squares of 50 at height 0, centred on the origin.
constexpr int kQuads = 20;
constexpr float kFloorStep = 50.0f;
constexpr float kFloorStart = -kQuads * kFloorStep / 2;

// The scenes, the argument of each benchmark.
enum Scene { kCrowd = 0, kSmallStack = 1 };

// A pyramid of `base` by `base` crates, then one fewer a side up to `top`,
// its middle at (x, z).
void Pyramid(std::vector<QVVector3>* p, int base, int top, float x, float z) {
    for (int layer = 0, side = base; side >= top; layer++, side--)
        for (int i = 0; i < side * side; i++) {
            const float off = (side - 1) * kSide * 0.5f;
            p->push_back(QVVector3((i % side) * kSide - off + x, kSide * 0.5f + layer * kSide, (i / side) * kSide - off + z));
        }
}

// The crates' starting centres.
std::vector<QVVector3> Places(int scene) {
    std::vector<QVVector3> p;
    if (scene == kSmallStack) {
        Pyramid(&p, 3, 1, 0, 0);
        return p;
    }
    Pyramid(&p, 5, 3, -150.0f, 0);
    // Fourteen rows of nine, a row every 40 units higher, spread so that they
    // land beside one another.
    for (int i = 0; i < 126; i++) {
        const int row = i / 9, col = i % 9;
        p.push_back(QVVector3(col * 30.0f - 60.0f, 30.0f + row * 40.0f, (row % 7) * 30.0f - 90.0f));
    }
    return p;
}

float Flat(float, float) { return 0.0f; }

// The machine may be shared: the steps are timed by the thread's CPU time, so
// that time taken by other work counts for neither side.
double ThreadSeconds() {
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return (double)ts.tv_sec + 1.0e-9 * (double)ts.tv_nsec;
}

struct Result {
    int under = 0, asleep = 0;
    double seconds = 0;
    // The worst of the iterations so far: the most under the floor, the fewest asleep.
    void Worst(const Result& r, bool first) {
        under = first ? r.under : std::max(under, r.under);
        asleep = first ? r.asleep : std::min(asleep, r.asleep);
        seconds = r.seconds;
    }
};

void Report(benchmark::State& state, const Result& r, int scene, int crates) {
    if (r.under > 0 || r.asleep < crates) state.SkipWithError("a crate ended under the floor or awake");
    state.counters["under_floor"] = r.under;
    state.counters["asleep"] = r.asleep;
    state.counters["us_per_step"] = r.seconds / kSteps[scene] * 1e6;
}

// ---------------------------------------------------------------------------
// The game's world.

struct GameScene {
    QVCollisionManager man;
    QVCollisionModel* floor;
    std::vector<QVPhysicsActor*> crates;
    int steps;

    explicit GameScene(int scene) : steps(kSteps[scene]) {
        QVCollision_Init();
        man.Init(nullptr, -1, nullptr, 0);
        floor = Bench_BuildTerrain(kQuads, kFloorStart, kFloorStart, kFloorStep, Flat);
        man.pGroundModels = floor;
        man.aabb = floor->aabb;
        QVCollision_AddManager(&man);
        QVPhysics_InitModule();
        QVVector4 colour(1, 1, 1, 1);
        for (const QVVector3& at : Places(scene)) {
            Matrix m = Matrix::identity;
            m.SetTranslation(at);
            QVVector3 dims(kSide, kSide, kSide), offset;
            crates.push_back(QVPhysics_CreateShapeExplicit(QVPhys_Box, m, dims, QVPhys_MoveState_Dynamic, "crate", 0,
                                                           offset, kDensity, &colour, 0x7, QV_DYNAMIC_SHAPES));
        }
    }
    ~GameScene() {
        QVPhysics_DeinitModule();
        QVCollision_RemoveManager(&man);
        man.Deinit();
        QVCollision_Deinit();
        floor->Deinit();
        delete floor;
    }
    Result Run() {
        Result r;
        const double t0 = ThreadSeconds();
        for (int s = 0; s < steps; s++) {
            QVPhysics_UpdateCollisions();
            QVPhysics_UpdatePositions();
        }
        r.seconds = ThreadSeconds() - t0;
        for (QVPhysicsActor* c : crates) {
            QVVector3 p;
            QVPhysicsActor_GetPosition(c, &p, -1);
            r.under += p.y < 0 ? 1 : 0;
            r.asleep += QVPhysicsActor_IsSleeping(c) ? 1 : 0;
        }
        return r;
    }
};

void BM_GameWorld(benchmark::State& state) {
    gUpdateTimeDelta = kStep;
    g_RowStepStats = {};
    Result r;
    bool first = true;
    for (auto _ : state) {
        GameScene* scene = new GameScene((int)state.range(0));
        r.Worst(scene->Run(), first);
        first = false;
        state.SetIterationTime(r.seconds);
        delete scene;
    }
    Report(state, r, (int)state.range(0), (int)Places((int)state.range(0)).size());
    // The row solver's work: iterations a solve, rows a solve.
    if (g_RowStepStats.solves > 0) {
        state.counters["iterations"] = (double)g_RowStepStats.iterations / (double)g_RowStepStats.solves;
        state.counters["rows"] = (double)g_RowStepStats.rows / (double)g_RowStepStats.solves;
    }
}

// ---------------------------------------------------------------------------
// Plain ODE.

struct OdeScene {
    dWorldID world;
    dSpaceID space;
    dJointGroupID contacts;
    dTriMeshDataID meshData;
    std::vector<float> verts;
    std::vector<dTriIndex> indices;
    std::vector<dBodyID> bodies;
    int steps;

    explicit OdeScene(int scene) : steps(kSteps[scene]) {
        world = dWorldCreate();
        space = dHashSpaceCreate(nullptr);
        contacts = dJointGroupCreate(0);
        dWorldSetGravity(world, 0, -950, 0);
        dWorldSetERP(world, 0.2);
        dWorldSetQuickStepNumIterations(world, 20);
        dWorldSetAutoDisableFlag(world, 1);
        dWorldSetAutoDisableLinearThreshold(world, 20);
        dWorldSetAutoDisableAngularThreshold(world, 0.8);
        for (int z = 0; z <= kQuads; z++)
            for (int x = 0; x <= kQuads; x++)
                verts.insert(verts.end(), {kFloorStart + x * kFloorStep, 0.0f, kFloorStart + z * kFloorStep});
        for (int z = 0; z < kQuads; z++)
            for (int x = 0; x < kQuads; x++) {
                dTriIndex a = (dTriIndex)(z * (kQuads + 1) + x), b = a + 1, c = a + kQuads + 1, d = c + 1;
                indices.insert(indices.end(), {a, c, b, b, c, d});
            }
        meshData = dGeomTriMeshDataCreate();
        dGeomTriMeshDataBuildSingle(meshData, verts.data(), 3 * sizeof(float), (int)(verts.size() / 3),
                                    indices.data(), (int)indices.size(), 3 * sizeof(dTriIndex));
        dCreateTriMesh(space, meshData, nullptr, nullptr, nullptr);
        for (const QVVector3& at : Places(scene)) {
            dBodyID b = dBodyCreate(world);
            dBodySetPosition(b, at.x, at.y, at.z);
            dMass m;
            dMassSetBox(&m, kDensity, kSide, kSide, kSide);
            dBodySetMass(b, &m);
            dGeomSetBody(dCreateBox(space, kSide, kSide, kSide), b);
            bodies.push_back(b);
        }
    }
    ~OdeScene() {
        dJointGroupDestroy(contacts);
        dSpaceDestroy(space);
        dGeomTriMeshDataDestroy(meshData);
        dWorldDestroy(world);
    }
    static void Near(void* data, dGeomID g1, dGeomID g2) {
        OdeScene* s = (OdeScene*)data;
        dBodyID b1 = dGeomGetBody(g1), b2 = dGeomGetBody(g2);
        // As the game's broad phase: no contacts unless an awake body takes part.
        if (!(b1 && dBodyIsEnabled(b1)) && !(b2 && dBodyIsEnabled(b2))) return;
        dContact c[kPairContacts];
        const int n = dCollide(g1, g2, kPairContacts, &c[0].geom, sizeof(dContact));
        for (int i = 0; i < n; i++) {
            c[i].surface.mode = 0;
            c[i].surface.mu = 100;
            dJointAttach(dJointCreateContact(s->world, s->contacts, &c[i]), b1, b2);
        }
    }
    Result Run() {
        Result r;
        const double t0 = ThreadSeconds();
        for (int s = 0; s < steps; s++) {
            dSpaceCollide(space, this, Near);
            dWorldQuickStep(world, kStep);
            dJointGroupEmpty(contacts);
        }
        r.seconds = ThreadSeconds() - t0;
        for (dBodyID b : bodies) {
            r.under += dBodyGetPosition(b)[1] < 0 ? 1 : 0;
            r.asleep += dBodyIsEnabled(b) ? 0 : 1;
        }
        return r;
    }
};

void BM_PlainODEWorld(benchmark::State& state) {
    dInitODE2(0);
    Result r;
    bool first = true;
    for (auto _ : state) {
        OdeScene* scene = new OdeScene((int)state.range(0));
        r.Worst(scene->Run(), first);
        first = false;
        state.SetIterationTime(r.seconds);
        delete scene;
    }
    dCloseODE();
    Report(state, r, (int)state.range(0), (int)Places((int)state.range(0)).size());
}

BENCHMARK(BM_GameWorld)->Arg(kCrowd)->Arg(kSmallStack)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainODEWorld)->Arg(kCrowd)->Arg(kSmallStack)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCH_GOAL("physics/plain ODE, 176 crates", "BM_GameWorld/0", "BM_PlainODEWorld/0", 1.0);
BENCH_GOAL("physics/plain ODE, pyramid of 14", "BM_GameWorld/1", "BM_PlainODEWorld/1", 1.0);

}  // namespace
