// The sample world's walk played headless: level "TS1_01" started as the game
// executable starts it, the first player's remote driven by the walk's input
// script (along the wall, through the doorway into the second area and into
// its exit region, whose script loads "t2", and on in "t2"), on the fake
// clock. Beside it, in the same run, the plain level "TS1_01" with the player's
// controller connected and nothing pressed, for as many frames. Each is played
// in a child process of its own; each prints the process's CPU time per
// in-game frame, and the walk's figure over the plain one (the goal: at most
// 1.5).
//
//     bench_sample_walk [BENCHMARK OPTIONS] [WALK_SCRIPT [FRAMES]]
//
// WALK_SCRIPT defaults to the sample world's walk (data/input/exit_walk.txt)
// and FRAMES to 1500, the frames the README's walk plays.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchGame.h"
#include "BenchGoal.h"
#ifndef QV_WALK_INPUT
#define QV_WALK_INPUT "data/input/exit_walk.txt"
#endif

namespace {

constexpr int kDefaultFrames = 1500;
constexpr double kGoal = 1.5;

int sFrames = 0, sUpdates = 0;

// The frame loop ends at the update after the last frame's draw.
int CountedUpdate() {
    if (sUpdates++ == sFrames) return 1;
    return Game_Update();
}

// CPU seconds of `frames` frames of level "TS1_01" driven by `input`, from the
// game's start.
std::vector<double> Play(const std::string& input, int frames) {
    sFrames = frames;
    static char commandLine[] = "level=TS1_01";
    SystemGameEntries entries = Game_Entries();
    entries.Update = CountedUpdate;
    const double cpu0 = BenchGame_CpuSeconds();
    if (!BenchGame_Start(QV_SAMPLE_DISC, input, commandLine, entries)) return {};
    System_DoGameLoop();
    return {BenchGame_CpuSeconds() - cpu0};
}

void BM_SampleWalk(benchmark::State& state) {
    const std::vector<std::string>& args = Bench_Arguments();
    const std::string walk = args.size() > 0 ? args[0] : QV_WALK_INPUT;
    const int frames = args.size() > 1 ? atoi(args[1].c_str()) : kDefaultFrames;
    if (!BenchGame_DiscBuilt(QV_SAMPLE_DISC)) return state.SkipWithError("the sample disc is not built");
    if (FILE* f = fopen(walk.c_str(), "r"))
        fclose(f);
    else
        return state.SkipWithError(("no walk script " + walk).c_str());
    if (frames <= 0) return state.SkipWithError("the frame count must be above 0");
    std::vector<double> walked, plain;
    for (auto _ : state) {
        walked = BenchGame_InChild([&] { return Play(walk, frames); });
        plain = BenchGame_InChild([&] { return Play(QV_PLAYER1_INPUT, frames); });
    }
    if (walked.empty() || plain.empty()) return state.SkipWithError("a run failed");
    const double walkMs = 1000.0 * walked[0] / frames, plainMs = 1000.0 * plain[0] / frames;
    const double ratio = plainMs > 0 ? walkMs / plainMs : 0.0;
    printf("sample walk (%s, %d frames): %.2f ms of CPU per in-game frame; plain TS1_01: %.2f ms\n", walk.c_str(), frames,
           walkMs, plainMs);
    printf("sample walk/plain TS1_01: %.2f (goal <= %.1f) %s\n", ratio, kGoal, ratio <= kGoal ? "met" : "NOT met");
    state.counters["walk_cpu_ms"] = walkMs;
    state.counters["plain_cpu_ms"] = plainMs;
    state.counters["ratio"] = ratio;
}

}  // namespace

// One run: each level run in a child process of its own.
BENCHMARK(BM_SampleWalk)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1)->Repetitions(1);
