// Every documented run of the game played headless on the fake clock, as the
// run catalogue (docs/runs.md) gives them (each run's frames, input script and
// game arguments), each in a child process of its own started as the game
// executable starts. For each run it prints the process's CPU time per
// in-game frame against the goal (at most 8.3 ms, half of the console's
// frame, so that the other half is left for what is still to come), the
// frames per second of the run's host time, and the share of that time spent
// in the game's update, the game's draw and the rasteriser (wherever the
// platform layer runs it: mostly inside the draw), the rest of the engine's
// frame loop making up the remainder. The update and draw shares leave out
// the rasteriser time spent inside them.
//
//     bench_sample_level [BENCHMARK OPTIONS] [NAME ...]
//
// NAMEs pick runs by their names in the catalogue ("strike", "exit_walk" ...).
// With QV_BENCH_FRAME_TIMES=FILE set, each run adds to FILE a line a frame:
// the run, the frame and the main thread's CPU milliseconds of its draw (the
// rasteriser's work inside it included), to find which frames cost.
// With QV_BENCH_RASTER_LANES=8 (or 4, or 0) the rasteriser is held to that
// many lanes, as on a host without the wider vector units.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchGame.h"
#include "BenchGoal.h"
#include "platform/GXHost.h"
#include "platform/GXRaster.h"
#include "support/RunCatalogue.h"

#ifndef QV_SOURCE_DIR
#define QV_SOURCE_DIR "."
#endif

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kGoalMs = 8.3;

struct Phase {
    double seconds = 0.0;  // host time, the rasteriser's part left out
    double raster = 0.0;   // the rasteriser's time inside the phase
};

Phase sUpdate, sDraw;
int sUpdates = 0, sFrames = 0;

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

template <typename F>
void Timed(Phase* phase, F body) {
    const double raster0 = GXRaster_Seconds();
    const Clock::time_point t0 = Clock::now();
    body();
    const double raster = GXRaster_Seconds() - raster0;
    phase->seconds += Seconds(t0) - raster;
    phase->raster += raster;
}

// The frame loop ends at the update after the last frame's draw.
int TimedUpdate() {
    if (sUpdates++ == sFrames) return 1;
    int quit = 0;
    Timed(&sUpdate, [&] { quit = Game_Update(); });
    return quit;
}

// The file each frame's draw time goes to (QV_BENCH_FRAME_TIMES), null when unset.
FILE* sFrameTimes = nullptr;
const char* sRunName = "";

void TimedDraw() {
    const double cpu0 = sFrameTimes ? BenchGame_ThreadCpuSeconds() : 0.0;
    Timed(&sDraw, [] { Game_Draw(); });
    if (sFrameTimes)
        fprintf(sFrameTimes, "%s frame %d: %.3f ms of CPU in the draw\n", sRunName, sUpdates,
                1000.0 * (BenchGame_ThreadCpuSeconds() - cpu0));
}

// Inside the run's child: the process's CPU seconds, the loop's host
// seconds, and the update's, draw's and rasteriser's seconds.
std::vector<double> Play(const CatalogueRun& run) {
    static char commandLine[256];
    snprintf(commandLine, sizeof commandLine, "%s", run.gameArgs.c_str());
    sFrames = run.frames;
    sRunName = run.name.c_str();
    if (const char* path = getenv("QV_BENCH_FRAME_TIMES")) sFrameTimes = fopen(path, "a");
    SystemGameEntries entries = Game_Entries();
    entries.Update = TimedUpdate;
    entries.Draw = TimedDraw;
    const double cpu0 = BenchGame_CpuSeconds();
    const std::string input = run.input.empty() ? std::string() : std::string(QV_SOURCE_DIR "/") + run.input;
    if (!BenchGame_Start(QV_SAMPLE_DISC, input, commandLine, entries)) return {};
    if (const char* lanes = getenv("QV_BENCH_RASTER_LANES")) GXHostSetRasterLanes(atoi(lanes));
    const double raster0 = GXRaster_Seconds();
    const Clock::time_point t0 = Clock::now();
    System_DoGameLoop();
    const double loop = Seconds(t0);
    const std::vector<double> figures = {BenchGame_CpuSeconds() - cpu0, loop, sUpdate.seconds, sDraw.seconds,
                                         GXRaster_Seconds() - raster0, sDraw.raster};
    // The game goes before the process's statics do.
    Game_EndOnHost();
    if (sFrameTimes) fclose(sFrameTimes);
    return figures;
}

const char* Where(const CatalogueRun& run) { return run.level.empty() ? "front end" : run.level.c_str(); }

bool Picked(const CatalogueRun& run) {
    const std::vector<std::string>& names = Bench_Arguments();
    if (names.empty()) return true;
    for (const std::string& n : names)
        if (n == run.name) return true;
    return false;
}

void BM_SampleLevelFrames(benchmark::State& state) {
    if (!BenchGame_DiscBuilt(QV_SAMPLE_DISC)) return state.SkipWithError("the sample disc is not built");
    std::vector<CatalogueRun> runs;
    std::string error;
    if (!RunCatalogue_Read(QV_SOURCE_DIR "/docs/runs.md", &runs, &error)) {
        fprintf(stderr, "%s\n", error.c_str());
        return state.SkipWithError("the run catalogue cannot be read");
    }
    int played = 0, met = 0;
    double worst = 0.0;
    for (auto _ : state)
        for (const CatalogueRun& run : runs) {
            if (!Picked(run)) continue;
            const std::vector<double> f = BenchGame_InChild([&] { return Play(run); });
            played++;
            if (f.size() != 6) {
                printf("%-10s %s, %d frames: the run failed\n", run.name.c_str(), Where(run), run.frames);
                continue;
            }
            const double cpuMs = 1000.0 * f[0] / run.frames, loop = f[1];
            const double rest = loop - f[2] - f[3] - f[4];
            auto share = [&](double s) { return loop > 0 ? 100.0 * s / loop : 0.0; };
            met += cpuMs <= kGoalMs;
            worst = std::max(worst, cpuMs);
            printf("%-10s %s, %4d frames: %5.2f ms of CPU per in-game frame (goal <= %.1f: %s); host %.1f frames "
                   "per second; update %.1f%%, draw %.1f%%, rasteriser %.1f%% (%.1f%% of it inside the draw), "
                   "rest %.1f%%\n",
                   run.name.c_str(), Where(run), run.frames, cpuMs, kGoalMs, cpuMs <= kGoalMs ? "met" : "NOT met",
                   loop > 0 ? run.frames / loop : 0.0, share(f[2]), share(f[3]), share(f[4]),
                   f[4] > 0 ? 100.0 * f[5] / f[4] : 0.0, share(rest));
            state.counters[run.name + "_cpu_ms"] = cpuMs;
        }
    printf("documented runs within %.1f ms of CPU per in-game frame: %d of %d (the slowest %.2f ms)\n", kGoalMs, met,
           played, worst);
    state.counters["worst_cpu_ms"] = worst;
}

}  // namespace

// One pass over the runs: each run in a child process of its own.
BENCHMARK(BM_SampleLevelFrames)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1)->Repetitions(1);
