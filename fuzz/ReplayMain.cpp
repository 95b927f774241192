// Feeds files to a fuzz target without the fuzzing engine: `fuzz_replay
// TARGET PATH...` gives the target every file named, and every file inside
// each folder named, in name order. Used by the test build to replay the
// inputs kept in regressions/. A target whose memory grows past the fuzz
// runs' limit (2,048 MB, as `make fuzz` gives libFuzzer) fails here as it
// would be stopped there.
#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ReplayTargets.h"

namespace fs = std::filesystem;

namespace {

const long kRssLimitMb = 2048;

// The most memory the process has held so far, in MB.
long PeakRssMb() {
    struct rusage u;
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024;
}

}  // namespace

int main(int argc, char** argv) {
    const ReplayTarget* target = nullptr;
    for (size_t i = 0; argc > 1 && i < kReplayTargetCount; i++)
        if (strcmp(argv[1], kReplayTargets[i].name) == 0) target = &kReplayTargets[i];
    if (!target) {
        fprintf(stderr, "usage: fuzz_replay TARGET PATH...\ntargets:");
        for (size_t i = 0; i < kReplayTargetCount; i++) fprintf(stderr, " %s", kReplayTargets[i].name);
        fprintf(stderr, "\n");
        return 2;
    }
    std::vector<std::string> files;
    for (int i = 2; i < argc; i++) {
        std::error_code ec;
        if (fs::is_directory(argv[i], ec)) {
            for (const auto& e : fs::directory_iterator(argv[i]))
                if (e.is_regular_file()) files.push_back(e.path().string());
        } else {
            files.push_back(argv[i]);
        }
    }
    std::sort(files.begin(), files.end());
    if (files.empty()) {
        fprintf(stderr, "replay: no inputs\n");
        return 1;
    }
    for (const std::string& path : files) {
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            fprintf(stderr, "replay: cannot read %s\n", path.c_str());
            return 1;
        }
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        fprintf(stderr, "replay: %s (%zu bytes)\n", path.c_str(), bytes.size());
        // A copy of exactly the input's size, so reads past its end are caught.
        uint8_t* copy = new uint8_t[bytes.size() ? bytes.size() : 1];
        std::copy(bytes.begin(), bytes.end(), copy);
        target->run(copy, bytes.size());
        delete[] copy;
        const long peak = PeakRssMb();
        if (peak > kRssLimitMb) {
            fprintf(stderr, "replay: %s took %ld MB, over the fuzz runs' limit of %ld MB\n", path.c_str(), peak,
                    kRssLimitMb);
            return 1;
        }
    }
    fprintf(stderr, "replay: %zu input(s) ran\n", files.size());
    return 0;
}
