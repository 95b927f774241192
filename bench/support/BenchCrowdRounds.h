#pragma once
// A crowd benchmark on test actors, whole: the two crowd sizes played in
// turns, round after round, each frame of a crowd timed after the rest of a
// game frame (BenchFrameCache), and the figures' and the goal's lines.
// Header-only.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <string>
#include <vector>

#include "BenchFrameCache.h"
#include "BenchRounds.h"

// printf's text for the given format and values, as a string (a crowd's tally).
template <class... Values>
std::string BenchCrowdRounds_Text(const char* format, Values... values) {
    char text[200];
    snprintf(text, sizeof text, format, values...);
    return text;
}

// Times the thread has left its core so far (taken from it or given up).
inline long BenchCrowdRounds_Switches() {
    rusage u;
    getrusage(RUSAGE_THREAD, &u);
    return u.ru_nivcsw + u.ru_nvcsw;
}

// One round of a crowd: the seconds of each frame, and whether the thread
// kept its core through it.
struct BenchCrowdRound {
    std::vector<double> seconds;
    std::vector<char> whole;
};

// frame(0) .. frame(frames - 1), each timed after the other work of `cache`
// as BenchFrameCache::Play times it. A frame during which the thread left its
// core is marked: its time holds another thread's too, and the core being
// shared, a frame of a large crowd (longer) would be hit more often than one
// of a small crowd. The switches are counted outside the timed frames.
template <class Frame>
BenchCrowdRound BenchCrowdRounds_PlayFrames(BenchFrameCache& cache, int frames, Frame&& frame) {
    BenchCrowdRound round{std::vector<double>((size_t)frames), std::vector<char>((size_t)frames)};
    const double clock = BenchFrameCache::ClockCost();
    long switches = BenchCrowdRounds_Switches();
    for (int f = 0; f < frames; f++) {
        cache.OtherWork();
        const double t0 = BenchFrameCache::Now();
        frame(f);
        round.seconds[(size_t)f] = BenchFrameCache::Now() - t0 - clock;
        const long now = BenchCrowdRounds_Switches();
        round.whole[(size_t)f] = now == switches;
        switches = now;
    }
    return round;
}

// The sum over the frames of each frame's median over the rounds that timed
// it whole (over all rounds when none did); `setAside` counts the frames'
// times left out.
inline double BenchCrowdRounds_Total(const std::vector<BenchCrowdRound>& rounds, int* setAside) {
    double total = 0.0;
    std::vector<double> whole, all;
    for (size_t f = 0; !rounds.empty() && f < rounds[0].seconds.size(); f++) {
        whole.clear();
        all.clear();
        for (const BenchCrowdRound& r : rounds) {
            if (r.whole[f]) whole.push_back(r.seconds[f]);
            all.push_back(r.seconds[f]);
        }
        *setAside += (int)(rounds.size() - whole.size());
        total += BenchRounds::Median(whole.empty() ? all : whole);
    }
    return total;
}

// The larger crowd made (crowd.Start(large)); the two sizes played in turns
// for `rounds` rounds of `frames` frames (the smaller crowd is the first
// crowd.members of the larger, each member's Frame(frame) called in order),
// each frame after the rest of a game frame, so that both crowds find their
// records where a game frame leaves them; a crowd's time is the sum over its
// frames of each frame's median over the rounds, leaving out the times of
// frames during which the thread left its core. What the members did is
// summed by tally() (text such as "12 hovers in all") before crowd.Stop();
// then the figures' line and the goal's line. `what` names the crowd and its
// work, `unit` its member ("actor"). Quiet: the game's own lines that the
// crowd prints as it is made and played go to /dev/null.
template <class Crowd, class Tally>
void BenchCrowdRounds_Play(benchmark::State& state, Crowd& crowd, const char* what, const char* unit, int frames,
                           int rounds, bool quiet, Tally tally) {
    BenchRounds b;
    if (!b.Sizes(state)) return;
    BenchFrameCache cache;
    if (!cache.Ready()) {
        state.SkipWithError("no memory for the rest of the frame");
        return;
    }
    auto maybeQuietly = [quiet](auto&& f) { return quiet ? BenchRounds::Quietly(f) : f(); };
    maybeQuietly([&] {
        crowd.Start(b.large);
        return 0;
    });
    std::vector<BenchCrowdRound> framed[2];  // the smaller crowd first
    for (auto _ : state)
        for (int r = 0; r < rounds; r++)
            for (int k = 0; k < 2; k++) {
                const size_t n = (size_t)(k ? b.large : b.small);
                framed[k].push_back(maybeQuietly([&] {
                    return BenchCrowdRounds_PlayFrames(cache, frames, [&](int frame) {
                        for (size_t i = 0; i < n; i++) crowd.members[i]->Frame(frame);
                    });
                }));
            }
    int setAside = 0;
    for (int k = 0; k < 2; k++) b.times[k] = {BenchCrowdRounds_Total(framed[k], &setAside)};
    const std::string done = tally();
    crowd.Stop();
    printf("%s, %d frames, each after the rest of a game frame, sums of the frames' medians over %d rounds: %.2f us "
           "per %s and frame with %d, %.2f with %d (%d of %d frame times set aside: the thread left its core); %s\n",
           what, frames, rounds, b.PerActor(0, frames), unit, b.small, b.PerActor(1, frames), b.large, setAside,
           2 * rounds * frames, done.c_str());
    b.Report(state, what, frames);
}
