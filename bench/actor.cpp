// Actors: 100 and 1,000 actors of one type are created (descriptor once,
// then Init, instance lines, LoadDone, Resolve each) and their state
// machines run for 600 frames, moving between standing, alert and walking
// now and then. The cost per actor must stay flat: the larger over the
// smaller at most 11.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "BenchEntityWorld.h"
#include "BenchGoal.h"
#include "IniCompiler.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Records/ActorDescriptor.h"
#include "qv/core/FrameGlobals.h"
#include "qv/core/QVHeap.h"
#include "qv/ini/QVIni.h"

namespace {

const int kArena = 256 << 20;
const int kFrames = 600;

std::string WorldText(int count) {
    std::string text =
        "[Trooper]\ngameEntityFlags = \"GEFLAG_Actor|GEFLAG_ValidAttackTarget\"\n"
        "defaultAbilities = \"AA_Biped|AA_Jump|AA_Sprint|AA_Flinch|AA_RangedAttack\"\n"
        "collisionRadius = 40\ncollisionHeight = 100\n";
    char line[128];
    for (int i = 0; i < count; i++) {
        snprintf(line, sizeof line, "[I%d]\npos = %d 0 %d\n", i, (i % 100) * 200, (i / 100) * 200);
        text += line;
    }
    return text;
}

// A heap, the compiled ini of WorldText(count) and its actors.
struct World : BenchEntityWorld<ActorDescriptor, Actor> {
    World() : BenchEntityWorld(kArena) {}
    bool Start(int count) { return BenchEntityWorld::Start(WorldText(count)); }
    void Load(int count) { BenchEntityWorld::Load("Trooper", count); }
};

// The states the actors move between, one change every 40 frames per actor.
const int kCycle[] = {ACTORSTATE_Idle, ACTORSTATE_Alert, ACTORSTATE_WalkRun, ACTORSTATE_Idle};

void BM_ActorMachines(benchmark::State& state) {
    const int count = (int)state.range(0);
    World w;
    if (!w.Start(count)) {
        state.SkipWithError("could not build the bench ini");
        return;
    }
    w.Load(count);
    gUpdateTimeDelta = 1.0f / 60.0f;
    for (auto _ : state) {
        for (int frame = 0; frame < kFrames; frame++)
            for (size_t i = 0; i < w.entities.size(); i++) {
                Actor* a = w.entities[i];
                if ((frame + (int)i) % 40 == 0) a->pSM->SetState(kCycle[(frame / 40 + i) % 4], false);
                a->pSM->Update();
            }
    }
    state.SetItemsProcessed(state.iterations() * count * kFrames);
    w.Stop();
}
BENCHMARK(BM_ActorMachines)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCH_GOAL("actor machines 1000/100", "BM_ActorMachines/1000", "BM_ActorMachines/100", 11.0);

}  // namespace
