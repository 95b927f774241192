#pragma once
// Two crowds of one world measured in turns, round after round, so that both
// meet the same load of the machine: the crowd sizes of the command line,
// the medians of their rounds and the goal's line (the larger crowd costs at
// most 1.1 times as much per actor as the smaller). Header-only.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchGoal.h"

struct BenchRounds {
    int small = 100, large = 1000;
    std::vector<double> times[2];  // the rounds' seconds, smaller crowd first

    // The sizes given on the command line (two, the smaller first), else
    // 100 and 1,000; false, the benchmark skipped, when they are not.
    bool Sizes(benchmark::State& state) {
        const std::vector<std::string>& args = Bench_Arguments();
        if (args.size() == 2) {
            small = atoi(args[0].c_str());
            large = atoi(args[1].c_str());
        }
        if (small > 0 && large > small) return true;
        state.SkipWithError("give two crowd sizes, the smaller first");
        return false;
    }
    // CPU seconds of the calling thread: the machine is shared, so wall time would count other work too.
    static double ThreadCpuSeconds() {
        timespec t;
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return (double)t.tv_sec + 1e-9 * (double)t.tv_nsec;
    }
    // Runs f with standard output sent to /dev/null (the game's own lines
    // would bury the figures) and returns what it returns.
    template <class F>
    static auto Quietly(F&& f) {
        fflush(stdout);
        const int saved = dup(1);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        close(null);
        auto result = f();
        fflush(stdout);
        dup2(saved, 1);
        close(saved);
        return result;
    }
    // CPU seconds of `frames` frames of the crowd's first `count` members
    // (each member's Frame(frame), in order, every frame).
    template <class Members>
    static double PlayFrames(const Members& members, size_t count, int frames) {
        const double t0 = ThreadCpuSeconds();
        for (int frame = 0; frame < frames; frame++)
            for (size_t i = 0; i < count; i++) members[i]->Frame(frame);
        return ThreadCpuSeconds() - t0;
    }
    // `rounds` rounds of the smaller crowd (the first members of the larger)
    // and then the larger, play(count) timing each.
    template <class Play>
    void Alternate(benchmark::State& state, int rounds, Play play) {
        for (auto _ : state)
            for (int r = 0; r < rounds; r++) {
                times[0].push_back(play((size_t)small));
                times[1].push_back(play((size_t)large));
            }
    }
    static double Median(std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    }
    // Microseconds per actor and frame of crowd `k` (0 the smaller).
    double PerActor(int k, int frames) const {
        return 1e6 * Median(times[k]) / ((double)(k ? large : small) * frames);
    }
    // Prints the figures' line, "<what>, F frames, medians of R rounds: S us
    // per <unit> and frame with N, L with M; " and the tally (printf's
    // `format` with `values`: what the crowds did), then the goal's line
    // (Report).
    template <class... Values>
    void Summary(benchmark::State& state, const char* what, const char* unit, int frames, int rounds, const char* format,
                 Values... values) const {
        char tally[200];
        snprintf(tally, sizeof tally, format, values...);
        printf("%s, %d frames, medians of %d rounds: %.2f us per %s and frame with %d, %.2f with %d; %s\n", what, frames,
               rounds, PerActor(0, frames), unit, small, PerActor(1, frames), large, tally);
        Report(state, what, frames);
    }
    // Prints "<what> L/S: cost R times (goal <= G), P times per actor: met"
    // and sets the benchmark's counters.
    void Report(benchmark::State& state, const char* what, int frames) const {
        const double perSmall = PerActor(0, frames), perLarge = PerActor(1, frames);
        const double ratio = Median(times[1]) / Median(times[0]), goal = 1.1 * (double)large / small;
        printf("%s %d/%d: cost %.2f times (goal <= %.3g), %.2f times per actor: %s\n", what, large, small, ratio, goal,
               perLarge / perSmall, ratio <= goal ? "met" : "NOT met");
        state.counters["us_small"] = perSmall;
        state.counters["us_large"] = perLarge;
        state.counters["ratio"] = ratio;
    }
};
