// The cutting yard, the sample level "t77" (data/input/combat10_cuts.txt):
// the hero walks through the yard's trigger, whose script switches its sword
// on the slow way, draws on its force and doubles the damage of its ally's
// weapons; still walking it swings a force cut whose blast throws both force
// crates up the walk (the one it aims at and the other in its arc); then it
// cuts down three dummies: the first, its arm gone, is disabled until it dies;
// the second stands sliced and leaves that stand at the next blow; the third
// raises its shield once alerted, and the hero breaks it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace cuttingyard {
namespace {

// The ids in "t77_a.lv3".
WatchedActor sDisabled(71, "disabled dummy");
WatchedActor sSliced(72, "sliced dummy");
constexpr int kCrates[2] = {8, 10};
const float kCrateX[2] = {-60.0f, 60.0f}, kCrateZ[2] = {-100.0f, -160.0f};
float sCrateFarthest[2] = {0.0f, 0.0f};  // how far each crate came from its place

void Watch(int) {
    sDisabled.Record();
    sSliced.Record();
    for (int i = 0; i < 2; i++)
        if (GameEntity* crate = World::Find(kCrates[i])) {
            const QVVector3 p = crate->GetPos();
            sCrateFarthest[i] = std::max(sCrateFarthest[i], std::hypot(p.x - kCrateX[i], p.z - kCrateZ[i]));
        }
}

int Check() {
    if (sDisabled.frames.empty() || sSliced.frames.empty()) return gWatched.Failed("cutting yard", "no dummies");
    if (!gWatched.InOrder({"Level t77 start script", "the hero steps into the cutting yard",
                           "Brandglow: the blade of T77Hero 1 comes on slowly",
                           "Actor: the force of T77Hero 1 goes from 500 to 480",
                           "Actor: the weapons of T77Ally 75 deal 2 times their damage"}))
        return gWatched.Failed("cutting yard", "the lines of the trigger's script");
    // The force cut's blast throws the crate it aims at and the other one in
    // its arc.
    fprintf(stderr, "cutting yard: the crates came %.0f and %.0f from their places\n", sCrateFarthest[0],
            sCrateFarthest[1]);
    if (sCrateFarthest[0] < 200.0f || sCrateFarthest[1] < 200.0f) return gWatched.Failed("cutting yard", "a crate stayed");
    if (!gWatched.InOrder({"Actor: T77DisableDummy 71 is disabled", "Actor: T77DisableDummy 71 lost slice piece 0 (M_L_Arm)",
                           "Actor: T77DisableDummy 71 took 25 damage from T77Hero 1: health 100 -> 75",
                           "Actor: T77DisableDummy 71 dies", "Actor: T77SliceDummy 72 lost slice piece 0 (M_L_Arm)",
                           "Actor: T77SliceDummy 72 dies", "Shield: the shield of T77ShieldDummy 74 is up",
                           "Shield: the shield of T77ShieldDummy 74 broke", "Actor: T77ShieldDummy 74 dies",
                           "Actor: T77ShieldDummy 74 is gone"}))
        return gWatched.Failed("cutting yard", "the lines of the cuts");
    // The disabled dummy stays disabled through the blows after the cut (no
    // flinch, no idle) until it dies.
    const auto disabled = sDisabled.Span(ACTORSTATE_Disabled);
    const auto died = sDisabled.Span(ACTORSTATE_Death);
    fprintf(stderr, "cutting yard: disabled %d-%d, death from %d\n", disabled.first, disabled.second, died.first);
    if (disabled.first == 0 || died.first == 0 || died.first < disabled.second)
        return sDisabled.Failed("cutting yard", "the dummy was not disabled until it died");
    for (const WatchedActor::Frame& f : sDisabled.frames)
        if (f.frame > disabled.first && f.frame < died.first && f.state != ACTORSTATE_Disabled)
            return sDisabled.Failed("cutting yard", "the disabled dummy left its stand before it died");
    // The sliced dummy stands sliced after its cut and leaves that stand for a
    // flinch at the next blow.
    bool slicedThenFlinch = false;
    for (size_t i = 1; i < sSliced.frames.size(); i++)
        if (sSliced.frames[i - 1].state == ACTORSTATE_Sliced && sSliced.frames[i].state == ACTORSTATE_Flinch)
            slicedThenFlinch = true;
    if (!slicedThenFlinch) return sSliced.Failed("cutting yard", "the sliced dummy never left its sliced stand");
    return 0;
}

TEST(SampleLevelCuttingYard, TheHeroBlastsTheCratesAndCutsDownTheDummies) {
    sDisabled.frames.clear();
    sSliced.frames.clear();
    sCrateFarthest[0] = sCrateFarthest[1] = 0.0f;
    // Frame 210: the crates tumbling up the walk over the three dummies, the
    // hero behind them.
    ExpectWatchedLevelPasses("cuttingyard", "combat10_cuts.txt", 1700, Check, "t77", Watch,
                             {210, "t77_cuts_frame210.png"});
}

}  // namespace
}  // namespace cuttingyard
