#pragma once
// The game played in a benchmark: started on the built sample disc as the
// executable starts it, headless on the fake clock, inside a child process
// (the game starts once per process, so every measured run gets its own),
// with the game's own output kept off the benchmark's. The child sends its
// figures back to the parent through a pipe.
#include <fcntl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchGoal.h"
#include "game/GameSystems/Game.h"
#include "game/GameSystems/GameStart.h"
#include "platform/GXHost.h"
#include "platform/Host.h"
#include "qv/system/System.h"

// The built sample disc and the first player's input script (the build sets
// both for the benchmarks that play the game).
#ifndef QV_SAMPLE_DISC
#define QV_SAMPLE_DISC "disc"
#endif
#ifndef QV_PLAYER1_INPUT
#define QV_PLAYER1_INPUT "data/input/player1.txt"
#endif

// The CPU time of the process (every thread's) so far, in seconds.
inline double BenchGame_CpuSeconds() {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return (double)t.tv_sec + 1e-9 * (double)t.tv_nsec;
}

// The CPU time of the calling thread so far, in seconds: the frame loop's own
// work when called on the game's main thread, without the helper threads
// (sound, files), whose waiting costs more CPU the slower the host runs.
inline double BenchGame_ThreadCpuSeconds() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return (double)t.tv_sec + 1e-9 * (double)t.tv_nsec;
}

// True when the sample disc has been built into `disc`.
inline bool BenchGame_DiscBuilt(const char* disc) {
    return access((std::string(disc) + "/Data_WI.rkv").c_str(), R_OK) == 0;
}

// Starts the game on `disc` with a fresh flash-memory folder under /tmp, the
// remote input script `input` (none when empty) and the game's command line
// `commandLine` (kept by the engine: give it static storage), with the frame
// loop's entries `entries`. False when the game did not start.
inline bool BenchGame_Start(const char* disc, const std::string& input, char* commandLine,
                            const SystemGameEntries& entries) {
    char nand[] = "/tmp/qvbench-nand-XXXXXX";
    if (!mkdtemp(nand)) return false;
    gHostOptions.disc = disc;
    gHostOptions.nand = nand;
    gHostOptions.input = input;
    // As the game executable: the draws are let go once drawn.
    GXHostKeepDraws(false);
    return Game_StartOnHost(commandLine, entries);
}

// Plays level "TS1_01" of `disc` with the input script `input`, the frame loop's
// update being `update`, until that update asks to quit. False when the game
// did not start.
inline bool BenchGame_PlayT1(const char* disc, const std::string& input, int (*update)()) {
    static char commandLine[] = "level=TS1_01";
    SystemGameEntries entries = Game_Entries();
    entries.Update = update;
    if (!BenchGame_Start(disc, input, commandLine, entries)) return false;
    System_DoGameLoop();
    return true;
}

// Runs `body` in a child process with stdout and stderr sent to /dev/null
// (kept when the environment sets QV_BENCH_VERBOSE);
// the figures it returns come back to the caller. Empty when the child failed
// (an empty result of `body` counts as a failure).
template <class Body>
std::vector<double> BenchGame_InChild(Body body) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    fflush(stdout);
    fflush(stderr);
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return {};
    }
    if (pid == 0) {
        close(fds[0]);
        if (!getenv("QV_BENCH_VERBOSE")) {
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
        }
        const std::vector<double> figures = body();
        if (!gHostOptions.nand.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(gHostOptions.nand, ec);
        }
        const size_t bytes = figures.size() * sizeof(double);
        const bool sent = !figures.empty() && write(fds[1], figures.data(), bytes) == (ssize_t)bytes;
        close(fds[1]);
        _exit(sent ? 0 : 1);
    }
    close(fds[1]);
    std::vector<double> figures;
    double v;
    while (read(fds[0], &v, sizeof v) == (ssize_t)sizeof v) figures.push_back(v);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
    return figures;
}

// A crowd benchmark's three runs, each in its own child: the level alone
// (size 0), then the two crowd sizes, the smaller first: 100 and 1,000 unless
// the command line gives two others. `play(size)` plays one run and returns
// its figures. False (with the benchmark marked skipped) when the disc is not
// built, the sizes are wrong or a run failed.
template <class Play>
bool BenchGame_CrowdRuns(benchmark::State& state, Play play, int sizes[3], std::vector<double> runs[3]) {
    if (!BenchGame_DiscBuilt(QV_SAMPLE_DISC)) {
        state.SkipWithError("the sample disc is not built");
        return false;
    }
    const std::vector<std::string>& args = Bench_Arguments();
    sizes[0] = 0;
    sizes[1] = args.size() == 2 ? atoi(args[0].c_str()) : 100;
    sizes[2] = args.size() == 2 ? atoi(args[1].c_str()) : 1000;
    if (sizes[1] <= 0 || sizes[2] <= sizes[1]) {
        state.SkipWithError("give two crowd sizes, the smaller first");
        return false;
    }
    for (auto _ : state)
        for (int i = 0; i < 3; i++) {
            runs[i] = BenchGame_InChild([&] { return play(sizes[i]); });
            if (runs[i].empty()) {
                state.SkipWithError("a crowd's run failed");
                return false;
            }
        }
    return true;
}
