// The benchmarks' main: runs every benchmark BENCH_REPETITIONS_TEXT times,
// interleaved at random (so a goal and its baseline meet the same machine
// load), reports the median of each, and then the ratio of every registered
// goal.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "BenchGoal.h"

namespace {

struct Goal {
    std::string label, bench, baseline;
    double limit;
};

std::vector<std::string>& Arguments() {
    static std::vector<std::string> arguments;
    return arguments;
}

std::vector<Goal>& Goals() {
    static std::vector<Goal> goals;
    return goals;
}

// Keeps the median real time (seconds) of every benchmark as it is reported.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    MedianReporter() : ConsoleReporter(isatty(1) ? OO_ColorTabular : OO_Tabular) {}
    std::map<std::string, double> medians;

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.error_occurred) continue;
            const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
            const bool single = r.run_type == Run::RT_Iteration && r.repetitions <= 1;
            // Keyed by the function name and arguments alone.
            std::string name = r.run_name.function_name;
            if (!r.run_name.args.empty()) name += "/" + r.run_name.args;
            if (median || single)
                medians[name] = r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

const std::vector<std::string>& Bench_Arguments() { return Arguments(); }

int Bench_AddGoal(const char* label, const char* bench, const char* baseline, double limit) {
    Goals().push_back({label, bench, baseline, limit});
    return 0;
}

int main(int argc, char** argv) {
    // Defaults that the command line may override: repetitions reported by
    // their median (and spread), interleaved at random.
    std::vector<char*> args(argv, argv + 1);
    for (int i = 1; i < argc; i++) {
        if (argv[i][0] == '-')
            args.push_back(argv[i]);
        else
            Arguments().push_back(argv[i]);
    }
    auto given = [&](const char* flag) {
        for (int i = 1; i < argc; i++)
            if (strncmp(argv[i], flag, strlen(flag)) == 0) return true;
        return false;
    };
    static char repetitions[] = "--benchmark_repetitions=" BENCH_REPETITIONS_TEXT;
    static char aggregates[] = "--benchmark_report_aggregates_only=true";
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    if (!given("--benchmark_repetitions")) args.push_back(repetitions);
    if (!given("--benchmark_report_aggregates_only")) args.push_back(aggregates);
    if (!given("--benchmark_enable_random_interleaving")) args.push_back(interleave);
    int n = (int)args.size();
    args.push_back(nullptr);
    benchmark::Initialize(&n, args.data());
    if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 1;
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    int missed = 0;
    for (const Goal& g : Goals()) {
        auto b = reporter.medians.find(g.bench), base = reporter.medians.find(g.baseline);
        if (b == reporter.medians.end() || base == reporter.medians.end() || base->second <= 0) {
            printf("%s: not measured in this run\n", g.label.c_str());
            continue;
        }
        const double ratio = b->second / base->second;
        const bool met = ratio <= g.limit;
        if (!met) missed++;
        printf("%s: %.3g (goal ≤ %g) %s\n", g.label.c_str(), ratio, g.limit, met ? "met" : "NOT met");
    }
    fflush(stdout);
    return 0;
}
