#pragma once
// Goals measured side by side: each goal is the median real time of one
// benchmark over the median real time of its baseline, both taken in the same
// run. After the run every goal prints its ratio, e.g.
//   heap/malloc ratio: 0.15 (goal <= 0.2) met
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

// Registers a goal; `bench` and `baseline` are benchmark names as reported
// (with their arguments, e.g. "BM_ArchiveLoad/4096"). Returns a dummy value so
// that a goal can be registered by a static initialiser.
int Bench_AddGoal(const char* label, const char* bench, const char* baseline, double limit);

#define BENCH_GOAL_CAT2(a, b) a##b
#define BENCH_GOAL_CAT(a, b) BENCH_GOAL_CAT2(a, b)
#define BENCH_GOAL(label, bench, baseline, limit) \
    static const int BENCH_GOAL_CAT(sBenchGoal, __LINE__) = Bench_AddGoal(label, bench, baseline, limit)

// Repetitions whose median stands for a benchmark (the main's default).
#define BENCH_REPETITIONS_TEXT "9"

// The command line's arguments that are not options (not starting with "-"),
// in order: what a benchmark takes from its caller (an input file, say). The
// main takes them out before the benchmark library reads the rest.
const std::vector<std::string>& Bench_Arguments();
