// Hover vehicles driven round and round: 100 and 1,000 speeders of one type,
// for 600 frames each, their stick turning all the time so that they bank in
// and out of their turns (the hover steering, the bank and lean, the speed
// with drive and drag, the hover-height spring and the ground ray under each)
// and every five seconds let go for a second so that they coast and settle.
// The cost per vehicle must stay flat: the larger crowd at most 11 times the
// smaller (1.1 times the cost per vehicle). Two other sizes may be given on
// the command line:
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

struct Speeder : TestVehicle {
    int offset = 0;
    long hardTurns = 0;
    Speeder(const QVVector3& pos, int offset) : offset(offset) {
        m.SetTranslation(pos);
        ability->Teleport(pos);
        gUpdateTimeDelta = 1.0f / 60.0f;
    }
    void Frame(int frame) {
        const int phase = (frame + offset) % kCycle;
        const float t = 0.03f * (float)(frame + offset);
        if (phase < kCoastFrom) Steer(QVVector3(std::sin(t), 0.0f, -std::cos(t)), 1.0f);
        else Steer(QVVector3::zero, 0.0f);
        const bool was = m_turnSoundTested;
        sm.Update();
        Rotate_PostASMUpdate();
        Move_PostASMUpdate();
        m.SetRotationPYR(QVVector3(fPitch, fYaw, fRoll));
        if (m_turnSoundTested && !was) hardTurns++;
    }
};

struct Crowd {
    BenchArena arena;
    std::vector<std::unique_ptr<Speeder>> speeders;
    void Start(int count) {
        arena.Start(kArena);
        for (int i = 0; i < count; i++)
            speeders.push_back(std::make_unique<Speeder>(BenchArena::RingPlace(i, count, kRing), i % kCycle));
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
    for (const auto& s : c.speeders) hardTurns += s->hardTurns;
    c.Stop();
    printf("hover vehicles driven round, %d frames, medians of %d rounds: %.2f us per vehicle and frame with %d, "
           "%.2f with %d; %ld hard turns in all\n",
           kFrames, rounds, b.PerActor(0, kFrames), b.small, b.PerActor(1, kFrames), b.large, hardTurns);
    b.Report(state, "hover vehicles driven round", kFrames);
}

}  // namespace

// One run: both crowds in turns.
BENCHMARK(BM_Vehicles)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1)->Repetitions(1);
