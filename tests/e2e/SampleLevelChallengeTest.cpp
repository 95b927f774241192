// The challenge run of the sample level "t1" (data/input/challenge.txt): the
// player character runs through the doorway and into the challenge marker in
// the south-east corner of the second area, which offers its demolition
// contest; the player accepts it with Up, the hero's challenge line plays with
// its subtitle, the countdown runs and then the ten-second contest, which
// ends when its time is up.
#include <gtest/gtest.h>

#include <string>

#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace challenge {
namespace {

int Check() {
    if (gWatched.seen.empty()) return gWatched.Failed("challenge", "no player character");
    if (!gWatched.InOrder({"challenge offered: Demolition", "challenge accepted",
                           "banter line \"T1_ChallengeHE\": Three, two, one: show me what you can do.",
                           "challenge started"}))
        return gWatched.Failed("challenge", "the lines of the offer, the acceptance, the banter line and the start");
    return 0;
}

TEST(SampleLevelChallenge, TheMarkerOffersItsContestWhichTheBanterLineStarts) {
    // Frame 690: the contest's countdown over the second area, the hero's
    // line in the banter window with its subtitle.
    ExpectWatchedLevelPasses("challenge", "challenge.txt", 1500, Check, "t1", nullptr,
                             {690, "t1_challenge_frame690.png"});
}

}  // namespace
}  // namespace challenge
