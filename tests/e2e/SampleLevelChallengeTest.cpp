// The challenge run of the force yard "t10" (data/input/challenge.txt): the
// player character steps back into the challenge marker's sphere behind its
// start, which offers its demolition contest; the player accepts it with Up,
// the countdown runs, the character pushes the dummy ahead of it with the
// force, which kills it and scores, and when the ten seconds are up the win
// screen rates the score with its medal; A closes it.
#include <gtest/gtest.h>

#include <string>

#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace challenge {
namespace {

const WatchedGolden kGoldens[] = {
    {270, "t10_challenge_offer.png", 30},
    {1170, "t10_challenge_won.png", 30},
};

int Check() {
    if (gWatched.seen.empty()) return gWatched.Failed("challenge", "no player character");
    if (!gWatched.InOrder({"challenge offered: Demolition", "challenge accepted", "challenge started",
                           "challenge won: "}))
        return gWatched.Failed("challenge", "the lines of the offer, the acceptance, the start and the win");
    if (gWatched.PrintedStarting("challenge won: 0 points") != 0)
        return gWatched.Failed("challenge", "the contest was won without a point");
    for (const WatchedGolden& g : kGoldens)
        if (!WatchedFrameMatches("challenge", g)) return 1;
    return 0;
}

TEST(SampleLevelChallenge, TheMarkersContestIsOfferedWonAndRated) {
    ExpectWatchedLevelPasses("challenge", "challenge.txt", 1300, Check, "t10", nullptr, kGoldens[0]);
}

}  // namespace
}  // namespace challenge
