// The actors' effects in the sample level "TS1_01": in the default run (the
// strike script, 900 frames) the hero kills the training dummy, whose death
// bursts into balls of force energy that drift, then fly to the hero and
// arrive at it, each starting an arrival at the hero.
#include <gtest/gtest.h>

#include "support/ForceEnergyWatch.h"
#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace actorfx {
namespace {

ForceEnergySeen sSeen;

void Watch(int) { sSeen.Watch(); }

int Check() {
    fprintf(stderr, "actor effects: at most %d balls, %d updates homing, %d updates with an arrival at the hero\n", sSeen.mostBalls,
            sSeen.updatesAttracting, sSeen.arrivals);
    if (sSeen.mostBalls < 5) return gWatched.Failed("actor effects", "the dummy's death made fewer than five balls");
    if (sSeen.updatesAttracting == 0) return gWatched.Failed("actor effects", "no ball flew to the hero");
    if (sSeen.arrivals == 0) return gWatched.Failed("actor effects", "no ball arrived at the hero");
    return 0;
}

TEST(SampleLevelActorFX, TheDummysDeathReleasesForceEnergyThatFliesToTheHero) {
    ExpectWatchedLevelPasses("actorfx", "strike.txt", 900, Check, "TS1_01", Watch);
}

}  // namespace
}  // namespace actorfx
