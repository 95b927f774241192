// The game's row-based world step against ODE's stock dWorldQuickStep on the
// same scene: 200 balls piled on a floor and 10 ragdolls (chains of ten
// capsules on limited universal joints) falling onto them, two seconds at 60
// steps a second. Both worlds see the same collision pass; only the steps are
// timed. Reports the row solver's average iterations per island solve.
#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <tuple>
#include <vector>

#include "BenchGoal.h"
#include "qv/physics/QVODE.h"
#include "qv/physics/QVRowStep.h"

namespace {

constexpr int kBalls = 200;
constexpr int kRagdolls = 10;
constexpr int kBones = 10;
constexpr int kFrames = 120;
constexpr float kStep = 1.0f / 60.0f;

// One world with its own bodies, joints and contacts, stepped by one of the two solvers for its
// whole life. In stock mode contacts become ODE joints in `group`, and `contacts`,
// `contactBodies`, `keys` and `kept` stay empty; in row mode they go into those containers and
// `group` stays empty.
struct Scene {
    dWorldID world;
    dSpaceID space;
    dJointGroupID group;
    std::vector<dBodyID> bodies;
    std::vector<dJointID> universals;
    // Six floats for each entry of `universals`, in the same order: joint i owns those from 6 * i.
    // They are zeroed once and then carried from frame to frame.
    std::vector<float> universalLambda;
    // Contact i, its bodies at 2 * i and 2 * i + 1 of `contactBodies`, and `keys[i]` belong
    // together, so the three lists must be filled and cleared together.
    std::vector<dContact> contacts;
    std::vector<dBodyID> contactBodies;
    // As the game's pooled contact records do, a contact found again between
    // the same two shapes keeps its multipliers from the step before.
    typedef std::tuple<dGeomID, dGeomID, int> Key;
    std::vector<Key> keys;
    std::map<Key, std::vector<float>> kept;
    bool stock;

    explicit Scene(bool stockStep) : stock(stockStep) {
        world = dWorldCreate();
        space = dHashSpaceCreate(nullptr);
        group = dJointGroupCreate(0);
        dWorldSetGravity(world, 0, -950, 0);
        dWorldSetERP(world, 0.2);
        dWorldSetQuickStepNumIterations(world, 20);
        // With auto-disable off, ODE puts no body to sleep, so a settled pile still has to be
        // solved in later frames.
        dWorldSetAutoDisableFlag(world, 0);
        // The floor has no body, which makes it immovable; 100 thick and centred at -50, its top
        // is at height 0.
        dGeomID floor = dCreateBox(space, 2000, 100, 2000);
        dGeomSetPosition(floor, 0, -50, 0);
        for (int i = 0; i < kBalls; i++) {
            dBodyID b = dBodyCreate(world);
            // Two layers of ten by ten, 21 apart for a diameter of 20, so no balls overlap at the
            // start. Ball 137 is at x = 7 * 21 - 105 = 42, y = 12 + 25 = 37, z = 3 * 21 - 105 =
            // -42.
            dBodySetPosition(b, (i % 10) * 21.0 - 105, 12 + (i / 100) * 25.0, ((i / 10) % 10) * 21.0 - 105);
            dMass m;
            dMassSetSphere(&m, 1e-3, 10);
            dBodySetMass(b, &m);
            dGeomSetBody(dCreateSphere(space, 10), b);
            bodies.push_back(b);
        }
        dMatrix3 R;
        dRFromAxisAndAngle(R, 0, 0, 1, M_PI / 2);  // capsules lie along x
        for (int r = 0; r < kRagdolls; r++) {
            dBodyID prev = nullptr;
            for (int k = 0; k < kBones; k++) {
                dBodyID b = dBodyCreate(world);
                const dReal x = k * 22.0 - 100, y = 120 + r * 30.0, z = (r % 5) * 40.0 - 80;
                dBodySetPosition(b, x, y, z);
                dBodySetRotation(b, R);
                dMass m;
                // By these densities a bone weighs about 0.029 and a ball about 4.19, so the
                // solvers face contacts between masses some 140 times apart.
                dMassSetCapsule(&m, 2e-5, 3, 5, 12);
                dBodySetMass(b, &m);
                dGeomID g = dCreateCapsule(space, 5, 12);
                dGeomSetBody(g, b);
                bodies.push_back(b);
                if (prev) {
                    dJointID j = dJointCreateUniversal(world, nullptr);
                    dJointAttach(j, b, prev);
                    // Bones are 22 apart, so x - 11 is midway between this one and the one before:
                    // bone 1 at -78 and bone 0 at -100 share the anchor -89.
                    dJointSetUniversalAnchor(j, x - 11, y, z);
                    dJointSetUniversalAxis1(j, 0, 0, 1);
                    dJointSetUniversalAxis2(j, 0, 1, 0);
                    for (int p : {dParamLoStop, dParamLoStop2}) dJointSetUniversalParam(j, p, -0.7);
                    for (int p : {dParamHiStop, dParamHiStop2}) dJointSetUniversalParam(j, p, 0.7);
                    universals.push_back(j);
                }
                prev = b;
            }
        }
        universalLambda.assign(universals.size() * 6, 0.0f);
    }
    // The universal joints were made outside any group and go with the world. Joints in a group do
    // not, so the group is destroyed itself, while the world still exists.
    ~Scene() {
        dJointGroupDestroy(group);
        dSpaceDestroy(space);
        dWorldDestroy(world);
    }

    static void Near(void* data, dGeomID g1, dGeomID g2) {
        Scene* s = (Scene*)data;
        dBodyID b1 = dGeomGetBody(g1), b2 = dGeomGetBody(g2);
        // Neighbouring bones are held by their joint and get no contacts. The floor's body is
        // null, so both bodies are tested before the call.
        if (b1 && b2 && dAreConnectedExcluding(b1, b2, dJointTypeContact)) return;
        dContact c[4];
        const int n = dCollide(g1, g2, 4, &c[0].geom, sizeof(dContact));
        for (int i = 0; i < n; i++) {
            c[i].surface.mode = 0;
            c[i].surface.mu = 100;
            if (s->stock) {
                dJointAttach(dJointCreateContact(s->world, s->group, &c[i]), b1, b2);
            } else {
                s->contacts.push_back(c[i]);
                s->contactBodies.push_back(b1);
                s->contactBodies.push_back(b2);
                // The index within the pair is part of the key, so multipliers are matched by the
                // order of `dCollide`'s results, not by position.
                s->keys.push_back(Key(g1, g2, i));
            }
        }
    }

    // One frame; returns the seconds the step took.
    double Frame() {
        contacts.clear();
        contactBodies.clear();
        keys.clear();
        dSpaceCollide(space, this, Near);
        // Rebuilding the map from this frame's keys drops any contact not found again; if it
        // returns later, it starts from zero.
        std::map<Key, std::vector<float>> next;
        for (size_t i = 0; i < keys.size(); i++) {
            auto it = kept.find(keys[i]);
            next[keys[i]] = it != kept.end() ? it->second : std::vector<float>(3, 0.0f);
        }
        kept.swap(next);
        const auto t0 = std::chrono::steady_clock::now();
        if (stock) {
            dWorldQuickStep(world, kStep);
        } else {
            static std::vector<QVRowJoint> joints;
            static std::vector<dBodyID> list;
            joints.clear();
            // Pointers into `contacts` and `kept` are taken only now, when neither grows any more;
            // every key is already in the map, so the lookup adds nothing. Building this list
            // counts as row step time, whereas the stock contact joints are made in `Near`, before
            // the clock starts.
            for (size_t i = 0; i < contacts.size(); i++)
                joints.push_back(QVRowJoint{{contactBodies[2 * i], contactBodies[2 * i + 1]}, &contacts[i], nullptr,
                                            kept[keys[i]].data(), 0, 0});
            for (size_t i = 0; i < universals.size(); i++)
                joints.push_back(QVRowJoint{{dJointGetBody(universals[i], 0), dJointGetBody(universals[i], 1)},
                                            nullptr, universals[i], &universalLambda[6 * i], 0, 0});
            // The step gets a copy through a writable pointer, so the order of `bodies` does not
            // depend on it.
            list = bodies;
            gQVODETempMemory.resetTempMem();
            QVRowStep(world, list.data(), (int)list.size(), joints.data(), (int)joints.size(), kStep);
            gQVODETempMemory.resetTempMem();
        }
        const auto t1 = std::chrono::steady_clock::now();
        // Without this the stock world would solve old contacts again beside the new ones. It runs
        // after the clock has stopped.
        dJointGroupEmpty(group);
        return std::chrono::duration<double>(t1 - t0).count();
    }

    // Tests height alone, not speed: it counts centres above the floor's top and below 1000, at
    // most 300. A body that fell through, was flung away or has a NaN height is left out.
    int Resting() const {
        int n = 0;
        for (dBodyID b : bodies)
            if (dBodyGetPosition(b)[1] > 0 && dBodyGetPosition(b)[1] < 1000) n++;
        return n;
    }
};

void Run(benchmark::State& state, bool stock) {
    QVODE_Start();
    g_RowStepStats = {};
    int resting = 0;
    for (auto _ : state) {
        // A fresh scene for each iteration gives the same starting places and no kept multipliers;
        // it is gone before `QVODE_Stop`.
        Scene scene(stock);
        double seconds = 0;
        for (int f = 0; f < kFrames; f++) seconds += scene.Frame();
        state.SetIterationTime(seconds);
        resting = scene.Resting();
    }
    state.counters["resting"] = resting;
    // The average covers the solves of all iterations in this run, while `resting` is from the
    // last scene only.
    if (!stock && g_RowStepStats.solves > 0)
        state.counters["avg_iterations"] = (double)g_RowStepStats.iterations / (double)g_RowStepStats.solves;
    QVODE_Stop();
}

void BM_RowStep(benchmark::State& state) { Run(state, false); }
void BM_StockQuickStep(benchmark::State& state) { Run(state, true); }

BENCHMARK(BM_RowStep)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StockQuickStep)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCH_GOAL("physics/row step vs stock quick step", "BM_RowStep", "BM_StockQuickStep", 1.0);

}  // namespace
