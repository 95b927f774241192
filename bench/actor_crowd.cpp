// A crowd of the sample disc's actor, "TestBiped" (its type from global.model,
// its skinned body TestBiped.mdl and its animations), in the sample level
// "TS1_01": 100 and then 1,000 of them added to the level's area "t1_a" through
// the scene manager's creation, walking round small circles and jumping, for
// 600 frames drawn and 600 frames with their bodies taken out of the picture
// (m_bDisableDraw), headless on the fake clock, timed by the CPU time of the
// game's main thread (the frame loop, the draw and the rasteriser). Each
// crowd size is played in a child process of its own, beside one with no
// crowd, whose cost is taken off: what is left is the crowd's cost, printed
// per actor and frame. The cost per actor must stay flat: 1,000 actors at
// most 11 times the cost of 100 (1.1 times the cost per actor). Two other
// sizes may be given on the command line:
//     bench_actor_crowd [BENCHMARK OPTIONS] [SMALLER LARGER]
// The game's collision manager holds 400 records for everything in a level;
// the benchmark build gives it room for 4,000 (QV_BENCH_COLLISION_DATA), so
// every actor of the crowd has its body. The broadcast list of actors holds
// 255; the run prints how many of the crowd have a record.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "BenchCrowd.h"
#include "BenchGame.h"
#include "BenchGoal.h"
#include "game/QVPhysics/CollisionManager.h"

namespace {

constexpr int kFrames = 600;   // frames of each measured phase
constexpr int kWarmUp = 60;    // frames between the crowd's arrival and the first phase
constexpr int kLoadLimit = 3000;  // frames the level may take to load
// The same density for every size: 1,000 fill a square 770 on a side on the
// level's floor (1,000 on a side), north of the crate stack, where they can
// walk their circles without leaving it; 100 a square 240 on a side.
constexpr float kSpacing = 24.0f;
constexpr float kCentreX = 0.0f, kCentreZ = 60.0f;

// The run of one crowd size inside its child: its window holds both phases,
// drawn and then not drawn.
struct CrowdRun {
    int count = 0;
    BenchCrowdWindow window;
    double middle = 0.0;  // the main thread's CPU seconds where the second phase starts
    double update[2] = {};  // its CPU seconds inside the game's update in each phase
    BenchCrowd crowd;
    std::vector<QVVector3> from;  // where each actor stood at the first phase
    std::vector<char> jumped;
};
CrowdRun* sRun = nullptr;

int CrowdUpdate() {
    CrowdRun& r = *sRun;
    const int f = r.window.frame;
    bool measured = false;
    auto make = [&] { return !r.count || r.crowd.Create("TestBiped", "t1_a", r.count, kSpacing, kCentreX, kCentreZ); };
    if (r.window.Step(kWarmUp, 2 * kFrames, kLoadLimit, make, &measured)) return 1;
    const int start = r.window.start;
    if (f == start) {
        r.crowd.SetDrawn(true);
        for (Actor* a : r.crowd.actors) r.from.push_back(a->GetPosition());
        r.jumped.assign(r.crowd.actors.size(), 0);
    } else if (f == start + kFrames) {
        r.middle = BenchGame_ThreadCpuSeconds();
        r.crowd.SetDrawn(false);
    }
    if (start >= 0 && f > start)
        for (size_t i = 0; i < r.crowd.actors.size(); i++)
            r.jumped[i] |= r.crowd.actors[i]->pSM && r.crowd.actors[i]->pSM->iState == ACTORSTATE_Jump;
    const int phase = measured ? (f - start) / kFrames : -1;
    const double t0 = BenchGame_ThreadCpuSeconds();
    const int quit = Game_Update();
    if (phase == 0 || phase == 1) r.update[phase] += BenchGame_ThreadCpuSeconds() - t0;
    return quit;
}

// Figures of one crowd size: seconds drawn, seconds not drawn, actors that
// jumped, their mean walk from where the first phase found them, and how many
// stand on the floor at the end.
std::vector<double> PlayCrowd(int count) {
    static CrowdRun run;
    if (!BenchCrowd_PlayRun(run, sRun, count, CrowdUpdate)) return {};
    double jumped = 0.0, walked = 0.0, standing = 0.0, live = 0.0;
    for (size_t i = 0; i < run.crowd.actors.size(); i++) {
        const QVVector3 p = run.crowd.actors[i]->GetPosition();
        jumped += run.jumped[i];
        walked += std::hypot(p.x - run.from[i].x, p.z - run.from[i].z);
        standing += std::fabs(p.y) < 5.0f;
        live += run.crowd.actors[i]->pCollisionData != nullptr;
    }
    const double n = count ? (double)count : 1.0;
    return {run.middle - run.window.cpu[0],
            run.window.cpu[1] - run.middle,
            jumped,
            walked / n,
            standing,
            live,
            run.update[0],
            run.update[1]};
}

void BM_TestBipedCrowd(benchmark::State& state) {
    int sizes[3];
    std::vector<double> runs[3];
    if (!BenchGame_CrowdRuns(state, [](int size) { return PlayCrowd(size); }, sizes, runs)) return;
    printf("TestBiped crowd in TS1_01, %d frames each; the level alone: %.2f ms a frame drawn, %.2f not drawn\n", kFrames,
           1000.0 * runs[0][0] / kFrames, 1000.0 * runs[0][1] / kFrames);
    for (int i = 1; i < 3; i++)
        printf("  %4d actors: %d with a collision record (the bench build's table holds %d, the game's 400), "
               "%d jumped, they walked %.0f on average, %d on the floor at the end\n",
               sizes[i], (int)runs[i][5], kMaxCollisionData, (int)runs[i][2], runs[i][3], (int)runs[i][4]);
    // 0: drawn, 1: not drawn; 6 and 7: the game's update alone in each, where
    // the crowd's own work is, away from the level's drawing.
    BenchCrowd_ReportFigures(state, "TestBiped crowd ", "actor", sizes, runs, kFrames,
                             {{0, "drawn", "drawn"},
                              {1, "not drawn", "not_drawn"},
                              {6, "drawn, the update alone", "update_drawn"},
                              {7, "not drawn, the update alone", "update_not_drawn"}},
                             nullptr);
}

}  // namespace

// One run: each crowd size in a child process of its own.
BENCHMARK(BM_TestBipedCrowd)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1)->Repetitions(1);
