// The sample level played headless for 600 frames (level=t1 on the built
// sample disc, on the fake clock, started as the game executable starts).
// Prints the process's CPU time per in-game frame and the frames per second
// one core gives at that cost (the goal: at least 60, the console's rate,
// that is at most 16.7 ms a frame), the frames per second of the run's host
// time, and the share of that time spent in
// the game's update, the game's draw and the rasteriser (wherever the
// platform layer runs it: mostly inside the draw), the rest of the engine's
// frame loop making up the remainder. The update and draw shares leave out
// the rasteriser time spent inside them.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

#include "BenchGame.h"
#include "BenchGoal.h"
#include "platform/GXRaster.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kFrames = 600;

struct Phase {
    double seconds = 0.0;  // host time, the rasteriser's part left out
    double raster = 0.0;   // the rasteriser's time inside the phase
};

Phase sUpdate, sDraw;
int sUpdates = 0;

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
    if (sUpdates++ == kFrames) return 1;
    int quit = 0;
    Timed(&sUpdate, [&] { quit = Game_Update(); });
    return quit;
}

void TimedDraw() { Timed(&sDraw, [] { Game_Draw(); }); }

// The executable's start-up with the host's defaults; the level's player
// character waits for its remote and nunchuk.
bool StartGame() {
    static char commandLine[] = "level=t1";
    SystemGameEntries entries = Game_Entries();
    entries.Update = TimedUpdate;
    entries.Draw = TimedDraw;
    return BenchGame_Start(QV_SAMPLE_DISC, QV_PLAYER1_INPUT, commandLine, entries);
}

void BM_SampleLevelFrames(benchmark::State& state) {
    if (!BenchGame_DiscBuilt(QV_SAMPLE_DISC)) return state.SkipWithError("the sample disc is not built");
    // The game's own lines and its symbol table stay off the benchmark's output.
    fflush(stdout);
    fflush(stderr);
    const int saved = dup(1), savedErr = dup(2);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    const bool started = StartGame();
    double loop = 0.0, cpu = 0.0;
    double raster0 = GXRaster_Seconds();
    for (auto _ : state) {
        if (!started) break;
        raster0 = GXRaster_Seconds();
        const double cpu0 = BenchGame_CpuSeconds();
        const Clock::time_point t0 = Clock::now();
        System_DoGameLoop();
        loop = Seconds(t0);
        cpu = BenchGame_CpuSeconds() - cpu0;
    }
    // The game goes before the process's statics do.
    if (started) Game_EndOnHost();
    fflush(stdout);
    fflush(stderr);
    dup2(saved, 1);
    dup2(savedErr, 2);
    close(saved);
    close(savedErr);
    close(null);
    if (!started) return state.SkipWithError("the game did not start");
    const double raster = GXRaster_Seconds() - raster0;
    const double rest = loop - sUpdate.seconds - sDraw.seconds - raster;
    auto share = [&](double s) { return loop > 0 ? 100.0 * s / loop : 0.0; };
    const double cpuMs = 1000.0 * cpu / kFrames;
    printf("sample level t1: %d frames, %.2f ms of CPU per in-game frame: %.1f frames per second per core "
           "(goal: 60 or more, at most 16.7 ms a frame: %s)\n",
           kFrames, cpuMs, cpuMs > 0 ? 1000.0 / cpuMs : 0.0, cpuMs <= 1000.0 / 60.0 ? "met" : "not met");
    printf("  host time: %.2f s, %.1f frames per second (%.2f ms a frame)\n", loop, kFrames / loop,
           1000.0 * loop / kFrames);
    printf("  share of each frame: update %.1f%%, draw %.1f%%, rasteriser %.1f%% (%.1f%% of it inside the draw), "
           "rest of the frame loop %.1f%%\n",
           share(sUpdate.seconds), share(sDraw.seconds), share(raster),
           raster > 0 ? 100.0 * sDraw.raster / raster : 0.0, share(rest));
    state.counters["cpu_ms"] = cpuMs;
    state.counters["fps_per_core"] = cpuMs > 0 ? 1000.0 / cpuMs : 0.0;
    state.counters["fps"] = kFrames / loop;
    state.counters["update_pct"] = share(sUpdate.seconds);
    state.counters["draw_pct"] = share(sDraw.seconds);
    state.counters["raster_pct"] = share(raster);
}

}  // namespace

// One run: the game starts once per process.
BENCHMARK(BM_SampleLevelFrames)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1)->Repetitions(1);
