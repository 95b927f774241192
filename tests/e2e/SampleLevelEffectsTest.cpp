// The effects of the sample level "TS1_01" in its default run (the strike
// script, 900 frames): the range's gunners fire blaster bolts
// ("TestBlasterBolt"), and each bolt that strikes plays its collision effect
// by name, "BlasterHit" of the effect database: a list whose first effect,
// "HitRing", spreads a shockwave ring where the bolt struck. The run's bolts
// all strike the dummy, so none leaves its scorch decal ("FX_BlastMark", on
// static surfaces only): the decals it counts are printed, not required.
// The spark burster by the hero's start prints "sparks burst" at each burst.
#include <gtest/gtest.h>

#include <strings.h>

#include <algorithm>

#include "game/Effects/DecalFX.h"
#include "game/Effects/VISFXManager.h"
#include "game/Reflection/VISFXReflect.h"
#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace effects {
namespace {

struct Seen {
    int blasterHitId = -1;  // what the manager resolved "BlasterHit" to
    int updatesWithRing = 0;
    int mostRings = 0;
    int mostScorches = 0;  // live decals of the bolt's kind at one update
    int mostDecals = 0;    // live decals of any kind at one update
};
Seen sSeen;

void Watch(int) {
    VISFXManager* fx = VISFXManager::Get();
    if (!fx) return;
    // Asked at every update until the database is there.
    if (sSeen.blasterHitId < 0) sSeen.blasterHitId = fx->ResolveEffectID("BlasterHit");
    int rings = 0;
    if (fx->shockwaveList.list)
        for (Shockwave** it = fx->shockwaveList.Begin(); *it; it++) rings++;
    sSeen.updatesWithRing += rings > 0;
    sSeen.mostRings = std::max(sSeen.mostRings, rings);
    int scorches = 0;
    if (DecalFX* decals = DecalFX::Get()) {
        sSeen.mostDecals = std::max(sSeen.mostDecals, decals->decalQueue.count);
        for (int i = 0; i < decals->decalQueue.count; i++) {
            const DecalStruct* d = decals->decalQueue.Get(i);
            const char* name = d && d->pDesc ? d->pDesc->pMatName : nullptr;
            scorches += name && !strcasecmp(name, "FX_BlastMark");
        }
    }
    sSeen.mostScorches = std::max(sSeen.mostScorches, scorches);
}

int Failed(const char* what) { return gWatched.Failed("effects", what); }

int Check() {
    fprintf(stderr, "effects: BlasterHit id %d, %d updates with a ring (at most %d), at most %d scorches of %d decals\n",
            sSeen.blasterHitId, sSeen.updatesWithRing, sSeen.mostRings, sSeen.mostScorches, sSeen.mostDecals);
    if (sSeen.blasterHitId < 0) return Failed("the effect database has no \"BlasterHit\"");
    if (gWatched.PrintedStarting("Effects: ") != 0) return Failed("the effect database was refused in part");
    if (gWatched.PrintedStarting("Actor: TestRangeDummy 33 took 10 damage from TestGunner") < 5)
        return Failed("the gunners' bolts did not strike the dummy");
    // A ring lives a third of a second: the bolts' strikes show as rings.
    if (sSeen.updatesWithRing < 20) return Failed("the bolts' strikes spread no ring");
    // The spark burster by the hero's start bursts every two seconds.
    if (gWatched.Printed("sparks burst") < 3) return Failed("the spark burster did not burst every two seconds");
    return 0;
}

TEST(SampleLevelEffects, TheGunnersBoltsPlayBlasterHitWhereTheyStrike) {
    ExpectWatchedLevelPasses("effects", "strike.txt", 900, Check, "TS1_01", Watch);
}

}  // namespace
}  // namespace effects
