// Actors pushed with the force in the sample level "TS1_01": 100 and then 1,000
// of the sample actor "TestBiped" added to the level's area "t1_a" through the
// scene manager's creation, as bench_actor_crowd adds its crowd. The player's
// character pushes each of them once a second (the pushes spread over the
// crowd; powered, so that every one standing on the floor flies along its
// force path: the "ForceProp" spline placed and scaled along the push, moved
// frame by frame until the path ends, the push slows out or it meets a wall
// or another actor). 600 frames are played headless on the fake clock with
// the crowd's bodies out of the picture, timed by the CPU time of the game's
// main thread, in a child process per size beside one with no crowd, whose
// cost is taken off: what is left is the crowd's cost, printed per actor and
// frame. The goal: 1,000 actors cost at most 11 times what 100 cost. Two
// other sizes may be given on the command line:
//     bench_force_crowd [BENCHMARK OPTIONS] [SMALLER LARGER]
// The bench build's collision table has room for every actor (the game's
// holds 400 records, see bench_actor_crowd): only actors with a collision
// record stand on the floor and can be pushed; the run prints how many have
// one, how many were pushed and how many frames they flew.
#include <cstdio>
#include <string>
#include <vector>

#include "BenchCrowd.h"
#include "BenchGame.h"
#include "BenchGoal.h"
#include "game/QVPhysics/CollisionManager.h"

namespace {

constexpr int kFrames = 600;
constexpr int kWarmUp = 60;
constexpr int kLoadLimit = 3000;
constexpr int kPushEvery = 60;  // frames between two pushes of one actor
// The same density for every size, as in bench_actor_crowd.
constexpr float kSpacing = 24.0f;
constexpr float kCentreX = 0.0f, kCentreZ = 60.0f;

struct ForceRun {
    int count = 0;
    BenchCrowdWindow window;
    double update = 0.0;
    double pushes = 0.0;  // pushes that sent an actor flying
    double flying = 0.0;  // actor-frames in the pushed state
    BenchCrowd crowd;
};
ForceRun* sRun = nullptr;

bool MakeCrowd(ForceRun& r) {
    if (!r.crowd.Create("TestBiped", "t1_a", r.count, kSpacing, kCentreX, kCentreZ)) return false;
    for (int i = 0; i < r.count; i++) {
        r.crowd.brains[i].Start(0.0f, 1.0f, 0.0f, 0, 0);  // standing, facing where they were placed
        r.crowd.brains[i].turnRate = 0.0f;
    }
    r.crowd.SetDrawn(false);
    return true;
}

// This frame's share of the crowd is pushed by the player's character.
void Push(ForceRun& r, int f) {
    Actor* player = BenchCrowd_PlayerActor();
    if (!player) return;
    for (int i = f % kPushEvery; i < r.count; i += kPushEvery) {
        Actor* a = r.crowd.actors[i];
        const bool wasFlying = a->pSM && a->pSM->iState == ACTORSTATE_ForcePushed;
        player->ForceSystem_ForcePushActor(a, true, false, true);
        r.pushes += !wasFlying && a->pSM && a->pSM->iState == ACTORSTATE_ForcePushed;
    }
}

int ForceUpdate() {
    ForceRun& r = *sRun;
    const int f = r.window.frame;
    bool measured = false;
    if (r.window.Step(kWarmUp, kFrames, kLoadLimit, [&] { return !r.count || MakeCrowd(r); }, &measured)) return 1;
    const double t0 = BenchGame_ThreadCpuSeconds();
    if (measured) Push(r, f);
    const int quit = Game_Update();
    if (measured) r.update += BenchGame_ThreadCpuSeconds() - t0;
    if (measured)
        for (Actor* a : r.crowd.actors) r.flying += a->pSM && a->pSM->iState == ACTORSTATE_ForcePushed;
    return quit;
}

// Seconds of the frames, seconds of the pushes and the update, pushes that
// sent an actor flying, actor-frames flown, and how many have a collision record.
std::vector<double> PlayForce(int count) {
    static ForceRun run;
    if (!BenchCrowd_PlayRun(run, sRun, count, ForceUpdate)) return {};
    double live = 0.0;
    for (Actor* a : run.crowd.actors) live += a->pCollisionData != nullptr;
    return {run.window.cpu[1] - run.window.cpu[0], run.update, run.pushes, run.flying, live};
}

void BM_ForceCrowd(benchmark::State& state) {
    int sizes[3];
    std::vector<double> runs[3];
    if (!BenchGame_CrowdRuns(state, [](int size) { return PlayForce(size); }, sizes, runs)) return;
    printf("Actors pushed with the force in TS1_01, %d frames; the level alone: %.2f ms a frame\n", kFrames,
           1000.0 * runs[0][0] / kFrames);
    for (int i = 1; i < 3; i++)
        printf("  %4d actors: %d with a collision record (the bench build's table holds %d, the game's 400), "
               "%.0f pushes sent one flying, %.0f actor-frames flown\n",
               sizes[i], (int)runs[i][4], kMaxCollisionData, runs[i][2], runs[i][3]);
    const bool flew = runs[1][3] >= 1.0 && runs[2][3] >= 1.0;
    BenchCrowd_ReportFigures(state, "Force crowd, ", "actor", sizes, runs, kFrames,
                             {{0, "frames", "frame"}, {1, "the pushes and the update alone", "update"}},
                             flew ? nullptr : "a crowd did not fly");
}

}  // namespace

// One run: each crowd size in a child process of its own.
BENCHMARK(BM_ForceCrowd)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1)->Repetitions(1);
