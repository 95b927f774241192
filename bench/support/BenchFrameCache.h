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
//
// Each pass is timed on its own by the monotonic clock (read without a system
// call, so that the timing itself does not invite the scheduler in); a pass
// during which the thread lost the core shows as an outlier, so a crowd's
// time is the sum over its frames of each frame's median over the rounds.
// Header-only.
#include <time.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "BenchRounds.h"

class BenchFrameCache {
public:
    // The other work reads this much of a buffer of its own: four times the
    // second-level cache of the cores the benchmarks run on (1 MiB).
    static constexpr size_t kBytes = 4u << 20;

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

    // Seconds of each of frame(0) .. frame(frames - 1), each called after the
    // other work; what reading the clock adds to a frame's time is taken off.
    template <class Frame>
    std::vector<double> Play(int frames, Frame&& frame) {
        std::vector<double> seconds((size_t)frames);
        const double clock = ClockCost();
        for (int f = 0; f < frames; f++) {
            OtherWork();
            const double t0 = Now();
            frame(f);
            seconds[(size_t)f] = Now() - t0 - clock;
        }
        return seconds;
    }

    // The sum over the frames of each frame's median over the rounds (each
    // round's frame seconds as Play returns them, all of one length).
    static double Total(const std::vector<std::vector<double>>& rounds) {
        double total = 0.0;
        std::vector<double> one(rounds.size());
        for (size_t f = 0; !rounds.empty() && f < rounds[0].size(); f++) {
            for (size_t r = 0; r < rounds.size(); r++) one[r] = rounds[r][f];
            total += BenchRounds::Median(one);
        }
        return total;
    }

    static double Now() {
        timespec t;
        clock_gettime(CLOCK_MONOTONIC, &t);
        return (double)t.tv_sec + 1e-9 * (double)t.tv_nsec;
    }
    // The time between two readings of the clock with nothing in between:
    // the median of 101 tries.
    static double ClockCost() {
        std::vector<double> gaps(101);
        for (double& g : gaps) {
            const double t0 = Now();
            g = Now() - t0;
        }
        return BenchRounds::Median(gaps);
    }

private:
    unsigned char* buffer;
    volatile unsigned sink = 0;
};
