// Destructables, gates and traps: 600 frames of 100 and of 1,000 props (a
// third of each kind) under random damage and stray force pushes, in one
// run. The cost per prop must stay flat: the larger over the smaller at most 11.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "BenchEntityWorld.h"
#include "BenchGoal.h"
#include "game/Entities/LevelProps/Destructable.h"
#include "game/Entities/Core/GameMessageQueries.h"
#include "game/Entities/LevelProps/GateEntity.h"
#include "game/Entities/LevelProps/TrapProp.h"
#include "game/Messages/GameMessages.h"
#include "qv/core/FrameGlobals.h"
#include "qv/math/QVRand.h"

namespace {

// Runs a mixed crowd of props through a fixed random stream of messages and updates. One ini text
// holds a type section per kind and numbered instance sections; the world is started from that
// text, and each kind is then loaded into its own list. The lists are joined through their common
// base, so the timed loop treats the kinds alike. Unload comes before Stop, once the loop is done.
const int kArena = 128 << 20;
const int kFrames = 600;

// The type sections come first, then one barrel, one gate and one spikes section per index.
// Barrels and gates fill rows of 50, gates 100 further along z: index 73 puts B73 at 23 0 1 and
// G73 at 23 0 101. Spikes get times but no position.
std::string Text(int count) {
    std::string text =
        "[Barrel]\nDestructableStages\n{\n    fHealth = 200\n    fRegenerationValue = 1\n    fRegenerationTime = 0.5\n}\n"
        "DestructableStages\n{\n    fHealth = 200\n}\n"
        "[Gate]\nDestructableStages\n{\n    fHealth = 100000\n}\npForcePush\n{\n}\n"
        "[Spikes]\nfDamageToApply = 10\n";
    char line[128];
    for (int i = 0; i < count; i++) {
        snprintf(line, sizeof line, "[B%d]\npos = %d 0 %d\n[G%d]\npos = %d 0 %d\n[S%d]\nfOnTime = 2\nfOffTime = 3\n", i,
                 i % 50, i / 50, i, i % 50, i / 50 + 100, i);
        text += line;
    }
    return text;
}

void BM_DestructablesGatesTraps(benchmark::State& state) {
    const int count = (int)state.range(0);
    const int third = count / 3;
    BenchEntityWorld<DestructableDescriptor, Destructable> w(kArena);
    // One section more than a third, because the spikes take the remainder of the division: 100
    // props are 33 barrels, 33 gates and 34 spikes.
    if (!w.Start(Text(third + 1))) {
        state.SkipWithError("could not build the bench ini");
        return;
    }
    std::vector<Destructable*> barrels, props;
    std::vector<GateEntity*> gates;
    std::vector<TrapProp*> traps;
    w.LoadMore<DestructableDescriptor, Destructable>("Barrel", third, "B", &barrels);
    w.LoadMore<GateEntityDescriptor, GateEntity>("Gate", third, "G", &gates);
    w.LoadMore<TrapPropDescriptor, TrapProp>("Spikes", count - 2 * third, "S", &traps);
    props.assign(barrels.begin(), barrels.end());
    props.insert(props.end(), gates.begin(), gates.end());
    props.insert(props.end(), traps.begin(), traps.end());
    gUpdateTimeDelta = 1.0f / 60.0f;
    // A fixed seed makes the draws repeat from run to run.
    int seed = 12345;
    for (auto _ : state) {
        for (int f = 0; f < kFrames; f++)
            for (Destructable* p : props) {
                // Values 0 to 4 deal damage, 5 and 6 push, and the rest send nothing; the prop is
                // updated either way.
                const int r = QVRand_Int(&seed, 0, 100);
                if (r < 5) {
                    MsgDamage d(DamageType_Blade, nullptr, nullptr, nullptr);
                    d.SetDamageAmount(10.0f);
                    p->Message(&d);
                } else if (r < 7) {
                    MsgForceApplied m(nullptr);
                    p->Message(&m);
                }
                p->Update();
            }
    }
    state.SetItemsProcessed(state.iterations() * count * kFrames);
    w.Unload();
    w.Stop();
}
// One iteration only, since the props are not reloaded between iterations and would carry earlier
// damage into the next.
BENCHMARK(BM_DestructablesGatesTraps)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCH_GOAL("destructables, gates and traps 1000/100", "BM_DestructablesGatesTraps/1000",
           "BM_DestructablesGatesTraps/100", 11.0);

}  // namespace
