#pragma once
// The rest of a game frame, for a benchmark that times one system's pass over
// a crowd on its own. In the game, between two passes of (say) the AI brains
// the frame animates, collides, simulates and draws the level, and the next
// pass finds the core's own caches holding those records instead: the
// system's records come from the shared cache or from memory, whatever the
// crowd's size. Timed back to back with nothing in between, a small crowd's
// records (a few hundred KiB) stay in the core's second-level cache from one
// frame to the next while a large crowd's cannot, and a comparison of the two
// measures the size of that cache rather than the cost per member.
// BenchFrameCache plays the frames with such other work in between, untimed.
// Header-only.
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "BenchRounds.h"

class BenchFrameCache {
public:
    // The other work reads this much of a buffer of its own: several times
    // the second-level cache of any core the benchmarks run on.
    static constexpr size_t kBytes = 8u << 20;

    BenchFrameCache() : buffer(static_cast<unsigned char*>(aligned_alloc(64, kBytes))) {
        if (buffer) memset(buffer, 1, kBytes);
    }
    ~BenchFrameCache() { free(buffer); }
    BenchFrameCache(const BenchFrameCache&) = delete;
    BenchFrameCache& operator=(const BenchFrameCache&) = delete;

    bool Ready() const { return buffer != nullptr; }

    // Reads a byte of every cache line of the buffer.
    void OtherWork() {
        unsigned sum = 0;
        for (size_t at = 0; at < kBytes; at += 64) sum += buffer[at];
        sink = sum;
    }

    // CPU seconds of the calling thread spent in frame(0) .. frame(frames - 1),
    // each called after the other work; what reading the clock adds to each
    // frame's time is taken off.
    template <class Frame>
    double Play(int frames, Frame&& frame) {
        const double clock = ClockCost();
        double total = 0.0;
        for (int f = 0; f < frames; f++) {
            OtherWork();
            const double t0 = BenchRounds::ThreadCpuSeconds();
            frame(f);
            total += BenchRounds::ThreadCpuSeconds() - t0 - clock;
        }
        return total;
    }

    // The time between two readings of the thread's clock with nothing in
    // between (a system call each here): the median of 101 tries.
    static double ClockCost() {
        std::vector<double> gaps(101);
        for (double& g : gaps) {
            const double t0 = BenchRounds::ThreadCpuSeconds();
            g = BenchRounds::ThreadCpuSeconds() - t0;
        }
        return BenchRounds::Median(gaps);
    }

private:
    unsigned char* buffer;
    volatile unsigned sink = 0;
};
