// The actors' effects in the sample level "TS1_01": in the default run (the
// strike script, 900 frames) the hero kills the training dummy, whose death
// bursts into balls of force energy that drift, then fly to the hero and
// arrive at it, each starting an arrival at the hero.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/Effects/ForceCollectableFX.h"
#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace actorfx {
namespace {

struct Seen {
    int mostBalls = 0;
    int updatesAttracting = 0;  // updates with a ball homing on a collector
    int arrivals = 0;           // updates with an arrival running at the hero
};
Seen sSeen;

void Watch(int) {
    ForceCollectableFX* fx = ForceCollectableFX::Get();
    if (!fx || !fx->mistList.list) return;
    int balls = 0, homing = 0;
    for (ForceMist** it = fx->mistList.Begin(); *it; it++) {
        balls++;
        homing += (*it)->state == FMS_Attracting && (*it)->hCollector.IsValid();
    }
    sSeen.mostBalls = std::max(sSeen.mostBalls, balls);
    sSeen.updatesAttracting += homing > 0;
    PlayerManager* pm = PlayerManager::Get();
    PlayerInfo* p = pm ? pm->GetPlayerBySlot(0) : nullptr;
    bool arriving = false;
    for (ForceCollecting** it = fx->forceCollectingList.Begin(); fx->forceCollectingList.list && *it; it++)
        arriving |= p && (*it)->iState == 1 && (*it)->hCollector.pProp == p->hEntity.pProp;
    sSeen.arrivals += arriving;
}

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
