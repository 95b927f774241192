// Fighters striking dummies in the sample level "TS1_01": 100 and then 1,000 of
// the sample actor "TestBiped" (its attack data "TestMelee.ini" and its sword
// "TestSword", which strikes through the instant sphere of its swing), each
// with a "TestDummy" 20 ahead of it, added to the level's area "t1_a"
// through the scene manager's creation, as bench_actor_crowd adds its crowd.
// Every fighter stands and presses melee once a second (the presses spread
// over the crowd); the fighters are one team, which ignores its own blows,
// so that a fighter's swing, which reaches the rows ahead, strikes dummies
// only and no fighter is kept flinching; the dummies stand (their health is put back after every
// frame, so that none dies, and the blows counted). 600 frames are played headless on the fake clock with the crowd's
// bodies out of the picture, timed by the CPU time of the game's main
// thread, in a child process per size beside one with no crowd, whose cost
// is taken off: what is left is the crowd's cost, printed per fighter (with
// its dummy) and frame. The goal: 1,000 fighters cost at most 11 times what
// 100 cost. Two other sizes may be given on the command line:
//     bench_melee_crowd [BENCHMARK OPTIONS] [SMALLER LARGER]
// The game's collision table holds 400 records for everything in a level,
// fewer than 1,000 pairs need (a fighter stands on the floor through its body,
// and its sweep strikes its target's); the benchmark build gives the table
// room for them (QV_BENCH_COLLISION_DATA), so every fighter and dummy of
// either size is in play. The run prints how many of each have a record, how
// long the fighters swung and how many blows the dummies took; a crowd whose
// fighters did not swing is reported as not measured.
#include <cstdio>
#include <string>
#include <vector>

#include "BenchCrowd.h"
#include "BenchGame.h"
#include "BenchGoal.h"
#include "game/AI/TeamData.h"
#include "game/AI/TeamManager.h"
#include "game/QVPhysics/CollisionManager.h"

namespace {

constexpr int kFrames = 600;
constexpr int kWarmUp = 60;
constexpr int kLoadLimit = 3000;
// The same density for every size, as in bench_actor_crowd: the fighters'
// grid north of the crate stack, the dummies' the same grid 20 further -z
// (the way the fighters face).
constexpr float kSpacing = 24.0f, kDummyAhead = 20.0f;
constexpr float kCentreX = 0.0f, kCentreZ = 60.0f;

struct MeleeRun {
    int count = 0;
    BenchCrowdWindow window;
    double update = 0.0;
    double blows = 0.0;
    double attacking = 0.0;  // fighter-frames in the attack state
    BenchCrowd fighters, dummies;
};
MeleeRun* sRun = nullptr;

bool MakeCrowd(MeleeRun& r) {
    if (!r.dummies.Create("TestDummy", "t1_a", r.count, kSpacing, kCentreX, kCentreZ - kDummyAhead) ||
        !r.fighters.Create("TestBiped", "t1_a", r.count, kSpacing, kCentreX, kCentreZ))
        return false;
    static char teamName[] = "Fighters";
    static Team team;
    team.pName = teamName;
    for (int i = 0; i < r.count; i++) {
        // One team (the record as an actor's load makes it, freed with the actor).
        Actor* a = r.fighters.actors[i];
        if (!a->pTeamData) a->pTeamData = new (QV_ALLOC(sizeof(TeamData))) TeamData;
        a->pTeamData->pTeam = &team;
        a->pTeamData->pTeamName = teamName;
        // Standing still, facing where they were placed; a press a second.
        r.fighters.brains[i].Start(0.0f, 1.0f, 0.0f, 0, 0);
        r.fighters.brains[i].turnRate = 0.0f;
        r.fighters.brains[i].meleeEvery = 60;
        r.fighters.brains[i].meleePhase = (i * 7) % 60;
        r.dummies.brains[i].Start(3.1415927f, 1.0f, 0.0f, 0, 0);
        r.dummies.brains[i].turnRate = 0.0f;
    }
    r.fighters.SetDrawn(false);
    r.dummies.SetDrawn(false);
    return true;
}

int MeleeUpdate() {
    MeleeRun& r = *sRun;
    bool measured = false;
    if (r.window.Step(kWarmUp, kFrames, kLoadLimit, [&] { return !r.count || MakeCrowd(r); }, &measured)) return 1;
    const double t0 = BenchGame_ThreadCpuSeconds();
    const int quit = Game_Update();
    if (measured) r.update += BenchGame_ThreadCpuSeconds() - t0;
    if (measured)
        for (Actor* a : r.fighters.actors) r.attacking += a->pSM && a->pSM->iState == ACTORSTATE_Attack;
    // The blows of the frame, and the dummies' health back for the next.
    for (Actor* a : r.dummies.actors) {
        const float full = a->GetMaxHealth();
        if (measured) r.blows += (full - a->m_health) / 25.0f;
        a->m_health = full;
    }
    return quit;
}

// Seconds of the frames, seconds of the update alone, blows the dummies took,
// how many dummies have a collision record, the frames each fighter swung on
// average, and how many fighters have a record.
std::vector<double> PlayMelee(int count) {
    static MeleeRun run;
    if (!BenchCrowd_PlayRun(run, sRun, count, MeleeUpdate)) return {};
    double live = 0.0, fightersLive = 0.0;
    for (Actor* a : run.dummies.actors) live += a->pCollisionData != nullptr;
    for (Actor* a : run.fighters.actors) fightersLive += a->pCollisionData != nullptr;
    return {run.window.cpu[1] - run.window.cpu[0], run.update, run.blows, live, run.attacking / (double)(count ? count : 1),
            fightersLive};
}

void BM_MeleeCrowd(benchmark::State& state) {
    int sizes[3];
    std::vector<double> runs[3];
    if (!BenchGame_CrowdRuns(state, [](int size) { return PlayMelee(size); }, sizes, runs)) return;
    printf("Fighters striking dummies in TS1_01, %d frames; the level alone: %.2f ms a frame\n", kFrames,
           1000.0 * runs[0][0] / kFrames);
    for (int i = 1; i < 3; i++)
        printf("  %4d fighters and %d dummies: %d fighters and %d dummies with a collision record (the bench "
               "build's table holds %d, the game's 400), each fighter swung %.0f frames, the dummies took %.0f "
               "blows of 25\n",
               sizes[i], sizes[i], (int)runs[i][5], (int)runs[i][3], kMaxCollisionData, runs[i][4], runs[i][2]);
    const bool fought = runs[1][4] >= 1.0 && runs[2][4] >= 1.0;
    BenchCrowd_ReportFigures(state, "Melee crowd, ", "fighter", sizes, runs, kFrames,
                             {{0, "frames", "frame"}, {1, "the update alone", "update"}},
                             fought ? nullptr : "a crowd did not fight");
}

}  // namespace

BENCHMARK(BM_MeleeCrowd)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1)->Repetitions(1);
