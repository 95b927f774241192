// Hover vehicles driven round and round by their riders: 100 and 1,000
// speeders of one type, for 600 frames each, each with a driver on its back
// (its mountable ability carries it and hands the driver's brain the
// vehicle's control, and the rider's driving state runs every frame), the
// driver's stick turning all the time so that the vehicles bank in and out of
// their turns (the hover steering, the bank and lean, the speed with drive and
// drag, the hover-height spring and the ground ray under each) and every five
// seconds let go for a second so that they coast and settle. The cost per
// vehicle must stay flat: the larger crowd at most 11 times the smaller (1.1
// times the cost per vehicle). Two other sizes may be given on the command
// line:
//     bench_vehicles [BENCHMARK OPTIONS] [SMALLER LARGER]
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "BenchArena.h"
#include "BenchGoal.h"
#include "BenchRounds.h"
#include "game/Entities/Actors/Abilities/MountableAbility.h"
#include "game/Entities/Actors/VehicleFixture.h"
#include "qv/core/QVHeap.h"

namespace {

const int kArena = 256 << 20;
const int kFrames = 600;
// Frames of one drive-and-coast cycle; the frames of a run are two whole
// cycles, so every vehicle does the same work whatever its place in it.
const int kCycle = 300;
const int kCoastFrom = 240;
const float kRing = 4000.0f;

// The drivers' type and the vehicles' template, one for all of them (as the
// actors of one type share theirs in the game).
struct DriverType {
    ActorTemplateReflect tmpl;
    ActorDescriptor desc;
};
struct SpeederType {
    VehicleTemplateReflect tmpl;
    SpeederType() {
        tmpl.Init();
        tmpl.LoadDone();
        tmpl.defaultAbilities = AA_Vehicle;
    }
};

// A driver: it stands on its vehicle, in the driving state, and its brain
// steers the vehicle.
struct Driver : Actor {
    Matrix m = Matrix::identity;
    TestBrain brain;
    StateMachine sm;
    MovementObject body;
    const DriverType* type;
    explicit Driver(DriverType* t) : type(t) {
        TestActor_StandAlone(this, &m, &t->desc, &brain);
        pMovementObject = &body;
        sm.Reset();
        sm.pStates = actorStates;
        sm.pInstance = this;
        pSM = &sm;
    }
    ~Driver() override { pDescriptor = nullptr; }
    const ActorTemplateReflect* GetTemplateReflect() const override { return &type->tmpl; }
};

struct Speeder : TestVehicle {
    int offset = 0;
    long hardTurns = 0;
    Driver driver;
    MountableAbility seat{this};
    const SpeederType* type;
    Speeder(const QVVector3& pos, int offset, const SpeederType* type, DriverType* drivers)
        : offset(offset), driver(drivers), type(type) {
        m.SetTranslation(pos);
        ability->Teleport(pos);
        m_health = 100.0f;
        pMountableAbility = &seat;
        // The driver gets on: its brain now steers the vehicle.
        driver.m_mount.hActor = this;
        seat.AddRider(&driver, ARMT_Driver, -1, 0.2f, false);
        driver.sm.SetState(ACTORSTATE_Driver, true);
        gUpdateTimeDelta = 1.0f / 60.0f;
    }
    ~Speeder() override {
        seat.RemoveRiders();
        pMountableAbility = nullptr;
    }
    const ActorTemplateReflect* GetTemplateReflect() const override { return &type->tmpl; }
    void Frame(int frame) {
        const int phase = (frame + offset) % kCycle;
        const float t = 0.03f * (float)(frame + offset);
        if (phase < kCoastFrom) {
            driver.brain.move = QVVector3(std::sin(t), 0.0f, -std::cos(t));
            driver.brain.magnitude = 1.0f;
        } else {
            driver.brain.move = QVVector3::zero;
            driver.brain.magnitude = 0.0f;
        }
        const bool was = m_turnSoundTested;
        sm.Update();
        Rotate_PostASMUpdate();
        Move_PostASMUpdate();
        m.SetRotationPYR(QVVector3(fPitch, fYaw, fRoll));
        m.SetTranslation(body.GetPosition());
        seat.MoveAttachedRiders(nullptr);
        driver.sm.Update();
        if (m_turnSoundTested && !was) hardTurns++;
    }
};

struct Crowd {
    BenchArena arena;
    SpeederType type;
    DriverType drivers;
    std::vector<std::unique_ptr<Speeder>> speeders;
    void Start(int count) {
        arena.Start(kArena);
        for (int i = 0; i < count; i++)
            speeders.push_back(std::make_unique<Speeder>(BenchArena::RingPlace(i, count, kRing), i % kCycle, &type, &drivers));
    }
    void Stop() {
        speeders.clear();
        arena.Stop();
    }
};

// The two crowds in turns, round after round (the smaller crowd is the first
// speeders of the larger), so that both meet the same load of the machine.
void BM_Vehicles(benchmark::State& state) {
    BenchRounds b;
    if (!b.Sizes(state)) return;
    const int rounds = 7;
    Crowd c;
    c.Start(b.large);
    b.Alternate(state, rounds, [&](size_t n) { return BenchRounds::PlayFrames(c.speeders, n, kFrames); });
    long hardTurns = 0;
    int driven = 0;
    for (const auto& s : c.speeders) {
        hardTurns += s->hardTurns;
        driven += s->driver.sm.iState == ACTORSTATE_Driver && s->GetDriver() == &s->driver;
    }
    c.Stop();
    b.Summary(state, "hover vehicles driven round by their riders", "vehicle", kFrames, rounds,
              "%ld hard turns in all; %d of %d still driven at the end", hardTurns, driven, b.large);
}

}  // namespace

// One run: both crowds in turns.
BENCHMARK(BM_Vehicles)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1)->Repetitions(1);
