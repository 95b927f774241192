// A drawn actor's cost: 50 of the sample disc's actor, "TestBiped" (its
// skinned body TestBiped.mdl), walking round small circles in front of the
// player in the sample level "TS1_01", as many as fill a frame's picture, headless
// on the fake clock. For 600 frames their bodies are drawn and taken out of
// the picture (m_bDisableDraw) in turns of 20 frames, so that both halves
// meet the same host. The baseline is the frame without their bodies: the
// level, the crowd's update and everything else, measured in the same run.
// What the bodies add over it, per actor and frame, is a drawn actor's cost,
// timed by the CPU time of the game's main thread (the frame loop, the draw
// and the rasteriser), the goal at most 100 us; the graphics stream's draws
// the bodies add are printed beside it.
#include <cstdio>
#include <vector>

#include "BenchCrowd.h"
#include "BenchGame.h"
#include "BenchGoal.h"
#include "platform/GXHost.h"

namespace {

constexpr int kActors = 50;
constexpr int kFrames = 600;  // measured frames, drawn and not drawn in turns
constexpr int kTurn = 20;     // frames of one turn
constexpr int kWarmUp = 60;   // frames between the crowd's arrival and the first turn
constexpr int kLoadLimit = 3000;
constexpr double kGoalUs = 100.0;
// North of the crate stack, where the crowd can walk its circles; the
// player's camera looks at it from the level's start.
constexpr float kSpacing = 24.0f;
constexpr float kCentreX = 0.0f, kCentreZ = 60.0f;

struct DrawRun {
    int count = 0;
    BenchCrowdWindow window;
    BenchCrowd crowd;
    // Per half (0: drawn, 1: not drawn): the main thread's CPU seconds,
    // frames and the stream's draws.
    double cpu[2] = {};
    double frames[2] = {}, draws[2] = {};
    int half = -1;  // the half of the frame in progress, -1 outside the window
    double cpu0 = 0.0;
    u64 draws0 = 0;
};
DrawRun* sRun = nullptr;

// Each frame closes the one before it: its CPU time and draws go to the half
// it was played in.
int DrawUpdate() {
    DrawRun& r = *sRun;
    const double now = BenchGame_ThreadCpuSeconds();
    const u64 draws = GXHostDraws().total();
    if (r.half >= 0) {
        r.cpu[r.half] += now - r.cpu0;
        r.frames[r.half] += 1.0;
        r.draws[r.half] += (double)(draws - r.draws0);
    }
    bool measured = false;
    auto make = [&] { return r.crowd.Create("TestBiped", "t1_a", r.count, kSpacing, kCentreX, kCentreZ); };
    if (r.window.Step(kWarmUp, kFrames, kLoadLimit, make, &measured)) return 1;
    r.half = measured ? ((r.window.frame - 1 - r.window.start) / kTurn) % 2 : -1;
    if (r.half >= 0) r.crowd.SetDrawn(r.half == 0);
    r.draws0 = GXHostDraws().total();
    r.cpu0 = BenchGame_ThreadCpuSeconds();
    return Game_Update();
}

std::vector<double> Play() {
    static DrawRun run;
    if (!BenchCrowd_PlayRun(run, sRun, kActors, DrawUpdate)) return {};
    return {run.cpu[0], run.frames[0], run.draws[0], run.cpu[1], run.frames[1], run.draws[1]};
}

void BM_DrawnActor(benchmark::State& state) {
    if (!BenchGame_DiscBuilt(QV_SAMPLE_DISC)) return state.SkipWithError("the sample disc is not built");
    std::vector<double> f;
    for (auto _ : state) f = BenchGame_InChild(Play);
    if (f.size() != 6 || f[1] <= 0 || f[4] <= 0) return state.SkipWithError("the run failed");
    const double drawnMs = 1000.0 * f[0] / f[1], baseMs = 1000.0 * f[3] / f[4];
    const double actorUs = 1000.0 * (drawnMs - baseMs) / kActors;
    const double draws = (f[2] / f[1] - f[5] / f[4]) / kActors;
    printf("%d TestBiped in TS1_01, %d frames in turns of %d: %.2f ms a frame drawn, %.2f with their bodies out of the "
           "picture (the baseline)\n",
           kActors, kFrames, kTurn, drawnMs, baseMs);
    printf("drawn actor: %.1f us a frame over the baseline (goal <= %.0f: %s), drawn/baseline frame %.3f; "
           "%.1f draws a frame each\n",
           actorUs, kGoalUs, actorUs <= 0 ? "not measured (lost in the host's noise)" : actorUs <= kGoalUs ? "met" : "NOT met",
           baseMs > 0 ? drawnMs / baseMs : 0.0, draws);
    state.counters["us_per_drawn_actor"] = actorUs;
    state.counters["drawn_ms"] = drawnMs;
    state.counters["baseline_ms"] = baseMs;
}

}  // namespace

// One run in a child process of its own.
BENCHMARK(BM_DrawnActor)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1)->Repetitions(1);
