// Hover bosses in their fights: 600 frames of a crowd of hover bosses, each
// running the first fight's goal (its gattling bursts, hover moves, summons,
// waits and taunts) over its own state machine, measured for 100 and 1,000
// bosses in turns in one run. The goal: the cost per boss stays flat (the
// larger crowd at most 11 times the smaller). Each frame's pass over the crowd
// comes after the rest of a game frame (BenchFrameCache) and is timed on its
// own: back to back, 100 bosses' records (a few hundred KiB) would stay in the
// core's own cache from frame to frame and 1,000 could not, and the ratio
// would measure that cache. The back-to-back ratio is printed for reference.
//     bench_hover_bosses [BENCHMARK OPTIONS] [SMALLER LARGER]
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "BenchFrameCache.h"
#include "BenchRounds.h"
#include "game/Entities/BossFight/OrvanDraskFixture.h"

namespace {

constexpr int kFrames = 600;
constexpr int kRounds = 5;

const char* const kType = R"([Boss]
maxHealth = 200
pDamageType = DamageType_Blaster
pGattling
{
    minTime = 0.5
    maxTime = 0.6
}
pTaunt
{
    pAnimName = TauntA
    pAnimName = TauntB
    pAnimName = TauntC
}
pSummon
{
    pAnimName = Attack_MineDrop
}
)";

// One boss and its fight; each frame the goal runs, then the boss's state
// machine; a boss in its gattling burst or a charge leaves it a little later.
struct Boss {
    orvan::TestOrvan b{kType};
    OrvanDrask_Fight1 goal{&b.ai, b.move};
    long attacks = 0;
    Boss() {
        b.SetOrvanState(OrvanDrask::STATE_HoverIdle);
        goal.m_stage = OrvanDrask_Action::Stage_1;
        goal.Activate(true);
    }
    void Frame(int frame) {
        AIAction* before = goal.m_pActiveAction;
        goal.Process();
        if (goal.m_pActiveAction != before) attacks++;
        b.m_pSubSM->Update();
        // The states wait for animations that no model plays here.
        if (frame % 20 == 19 && b.OrvanState() != OrvanDrask::STATE_HoverIdle) b.SetOrvanState(OrvanDrask::STATE_HoverIdle);
        if (goal.m_pActiveAction && frame % 20 == 10 &&
            (goal.m_pActiveAction == &goal.m_move || goal.m_pActiveAction == &goal.m_emote))
            goal.m_status = AIAction::Finished, goal.CheckForTransition();
    }
};

void BM_HoverBosses(benchmark::State& state) {
    BenchRounds r;
    if (!r.Sizes(state)) return;
    std::vector<std::unique_ptr<Boss>> bosses;
    for (int i = 0; i < r.large; i++) bosses.push_back(std::make_unique<Boss>());
    BenchFrameCache cache;
    if (!cache.Ready()) {
        state.SkipWithError("no memory for the rest of the frame");
        return;
    }
    BenchRounds backToBack;  // the same crowds without the rest of the frame, for reference
    backToBack.small = r.small;
    backToBack.large = r.large;
    std::vector<std::vector<double>> framed[2];  // each round's frames, smaller crowd first
    for (auto _ : state)
        for (int round = 0; round < kRounds; round++)
            for (int k = 0; k < 2; k++) {
                const size_t n = (size_t)(k ? r.large : r.small);
                framed[k].push_back(BenchRounds::Quietly([&] {
                    return cache.Play(kFrames, [&](int frame) {
                        for (size_t i = 0; i < n; i++) bosses[i]->Frame(frame);
                    });
                }));
                backToBack.times[k].push_back(
                    BenchRounds::Quietly([&] { return BenchRounds::PlayFrames(bosses, n, kFrames); }));
            }
    for (int k = 0; k < 2; k++) r.times[k].push_back(BenchFrameCache::Total(framed[k]));
    printf("hover bosses with the passes back to back, for reference: %d/%d: cost %.2f times\n", r.large, r.small,
           BenchRounds::Median(backToBack.times[1]) / BenchRounds::Median(backToBack.times[0]));
    long attacks = 0;
    for (const auto& b : bosses) attacks += b->attacks;
    r.Summary(state, "hover bosses", "boss", kFrames, kRounds, "%ld attacks started in all", attacks);
}

}  // namespace

BENCHMARK(BM_HoverBosses)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1)->Repetitions(1);
