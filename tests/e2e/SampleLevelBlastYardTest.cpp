// The blast yard, the sample level "t162" (data/input/blast16_crate.txt): the
// player character, the hold hero, swings its sword at the powder keg before
// it; the keg blows up and flings the force crate beyond it up the walk, and
// the swing's push of the force, halfway through, throws the flying crate on. Thrown that
// fast, the crate tests its flight against the walls and ground ahead (its
// ray test runs only for a body faster than the test's least speed).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "game/Entities/LevelProps/ForceFlight.h"
#include "game/Entities/LevelProps/Property_Force.h"
#include "game/QVPhysics/CollisionData.h"
#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace blastyard {
namespace {

// The crate's unique id in "t162_a.lv3".
constexpr int kCrateId = 53;
int sThrownFrame = 0;        // the first frame the crate's force component was in flight
float sSpeedSqAtThrow = 0;   // the crate's squared speed then
float sHighest = 0;          // the crate's greatest height before the throw

void Watch(int) {
    GameEntity* crate = World::Find(kCrateId);
    Property_Force* force = crate ? static_cast<Property_Force*>(crate->FindProperty("Force")) : nullptr;
    CollisionData* body = crate ? crate->GetPhysicsActor() : nullptr;
    if (!force || !body) return;
    if (!sThrownFrame && force->eStatus == ForcePropStatus_Thrown) {
        sThrownFrame = gFrameCounter + 1;
        sSpeedSqAtThrow = body->GetLinearVelocity().MagSquared();
    }
    if (!sThrownFrame && crate->GetPos().y > sHighest) sHighest = crate->GetPos().y;
}

int Failed(const char* what) {
    for (const std::string& line : gWatched.out)
        if (line.rfind("ForceProp: ", 0) == 0 || line.rfind("the keg", 0) == 0) fprintf(stderr, "  %s\n", line.c_str());
    return gWatched.Failed("blast yard", what);
}

int Check() {
    if (!gWatched.InOrder({"the keg blows up", "ForceProp: T162Crate 53 thrown by TestHeroHold 1"}))
        return Failed("the lines of the blast and the throw");
    fprintf(stderr, "crate thrown at frame %d at %.1f a second, %.1f high at most before\n", sThrownFrame,
            std::sqrt(sSpeedSqAtThrow), sHighest);
    if (sHighest < 20.0f) return Failed("the blast did not fling the crate");
    if (!(sSpeedSqAtThrow > kRayTestMinSpeedSq)) return Failed("the crate was not flying when thrown");
    return 0;
}

TEST(SampleLevelBlastYard, TheFlungCrateThrownByTheForceTestsItsFlight) {
    sThrownFrame = 0;
    sSpeedSqAtThrow = sHighest = 0.0f;
    // Frame 190: the crate tumbling in the air above the walk beyond the hero,
    // the sparks of the swing's push of the force round the hero.
    ExpectWatchedLevelPasses("blast yard", "blast16_crate.txt", 400, Check, "t162", Watch,
                             {190, "t162_blast_frame190.png"});
}

}  // namespace
}  // namespace blastyard
