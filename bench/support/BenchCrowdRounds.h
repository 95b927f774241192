#pragma once
// A crowd benchmark on test actors, whole: the two crowd sizes played in
// turns, round after round, each frame of a crowd timed after the rest of a
// game frame (BenchFrameCache), and the figures' and the goal's lines.
// Header-only.
#include <benchmark/benchmark.h>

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

// The larger crowd made (crowd.Start(large)); the two sizes played in turns
// for `rounds` rounds of `frames` frames (the smaller crowd is the first
// crowd.members of the larger, each member's Frame(frame) called in order),
// each frame after the rest of a game frame, so that both crowds find their
// records where a game frame leaves them; a crowd's time is the sum over its
// frames of each frame's median over the rounds. What the members did is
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
    std::vector<std::vector<double>> framed[2];  // each round's frames, the smaller crowd first
    for (auto _ : state)
        for (int r = 0; r < rounds; r++)
            for (int k = 0; k < 2; k++) {
                const size_t n = (size_t)(k ? b.large : b.small);
                framed[k].push_back(maybeQuietly([&] {
                    return cache.Play(frames, [&](int frame) {
                        for (size_t i = 0; i < n; i++) crowd.members[i]->Frame(frame);
                    });
                }));
            }
    for (int k = 0; k < 2; k++) b.times[k] = {BenchFrameCache::Total(framed[k])};
    const std::string done = tally();
    crowd.Stop();
    printf("%s, %d frames, each after the rest of a game frame, sums of the frames' medians over %d rounds: %.2f us "
           "per %s and frame with %d, %.2f with %d; %s\n",
           what, frames, rounds, b.PerActor(0, frames), unit, b.small, b.PerActor(1, frames), b.large, done.c_str());
    b.Report(state, what, frames);
}
