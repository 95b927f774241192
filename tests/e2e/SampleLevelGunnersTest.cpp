// The gunners' range of the sample level "TS1_01", in the first area's south-west
// corner: two bipeds of the team "Range" with the blaster "TestBlaster" and
// the range's target dummy (team "Targets", 400 health) south of them. The
// first ("TestGunner 34") shoots the dummy from where it stands, in the
// standing fire; the second ("TestGunner 35") guards from the range's cover
// region, takes one of its two points and fires from it. Every hit is a line
// of the run's output, and each gun, held in its owner's right hand, faces
// where its owner faces.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "game/Entities/Actors/Core/ActorStateList.h"
#include "game/Entities/AttachedItems/AttachedItem.h"
#include "game/Entities/Brains/AIBrain.h"
#include "game/Entities/Brains/AICoverActions.h"
#include "game/Entities/Brains/AIGuardActions.h"
#include "game/Entities/Core/World.h"
#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace gunners {
namespace {

constexpr int kStander = 34, kCoverer = 35;

struct Seen {
    int updates = 0;          // updates at which both gunners were there
    int gunAlong = 0;         // of those, the updates with both guns along their owners' facing
    int standerFiring = 0;    // updates the standing gunner spent in the standing fire
    int covererInCover = 0;   // updates the cover gunner held a point of the range's region
    bool covererFiredInCover = false;  // it was in the standing fire while holding its point
    std::string point;        // the name of the point it held
};
Seen sSeen;

Actor* ActorOf(int id) {
    GameEntity* e = World::Find(id);
    return e && e->IsActor() ? static_cast<Actor*>(e) : nullptr;
}

// The held gun's facing against its owner's, flat.
bool GunAlongOwner(Actor* a) {
    AttachedItem* gun = a->pAttachments ? a->GetItem(ItemLocation_Slot1) : nullptr;
    if (!gun) return false;
    QVVector3 g = gun->GetAttachmentFacing(), f = a->GetFacing();
    g.y = f.y = 0.0f;
    if (g.MagSquared() == 0.0f || f.MagSquared() == 0.0f) return false;
    g.Normalise();
    f.Normalise();
    return g.Dot(f) > 0.99f;
}

void Watch(int) {
    Actor* stander = ActorOf(kStander);
    Actor* coverer = ActorOf(kCoverer);
    if (!stander || !coverer || !stander->pSM || !coverer->pSM) return;
    sSeen.updates++;
    sSeen.gunAlong += GunAlongOwner(stander) && GunAlongOwner(coverer);
    sSeen.standerFiring += stander->pSM->iState == ACTORSTATE_IdleFire;
    AIAction_Guard* guard = coverer->pAIBrain ? coverer->pAIBrain->pAction_Guard : nullptr;
    auto* cover = guard ? static_cast<AIAction_CoverGuard*>(guard->m_pCoverGuard) : nullptr;
    CoverPoint* point = cover ? cover->m_CoverPointHandle.Get() : nullptr;
    if (!point) return;
    sSeen.covererInCover++;
    if (point->GetName()) sSeen.point = point->GetName();
    sSeen.covererFiredInCover |= coverer->pSM->iState == ACTORSTATE_IdleFire;
}

long Hits(const char* gunner) {
    const std::string hit = std::string("Actor: TestRangeDummy 33 took 10 damage from ") + gunner + ": health ";
    long n = 0;
    for (const std::string& line : gWatched.out) n += line.rfind(hit, 0) == 0;
    return n;
}

int Failed(const char* what) { return gWatched.Failed("gunners", what); }

int Check() {
    fprintf(stderr, "gunners: %d updates, guns along %d, standing fire %d, in cover %d (%s), hits %ld and %ld\n",
            sSeen.updates, sSeen.gunAlong, sSeen.standerFiring, sSeen.covererInCover, sSeen.point.c_str(),
            Hits("TestGunner 34"), Hits("TestGunner 35"));
    if (sSeen.updates < 400) return Failed("the gunners were not there");
    // The arm comes up to aim and kicks with each shot: the hand stays level.
    if (sSeen.gunAlong != sSeen.updates) return Failed("a held gun faced away from its owner");
    if (gWatched.Printed("AI: TestGunner 34 targets TestRangeDummy 33") != 1)
        return Failed("the standing gunner did not target the range's dummy once");
    if (sSeen.standerFiring < 100) return Failed("the standing gunner did not stand firing");
    if (Hits("TestGunner 34") < 5) return Failed("the standing gunner's shots did not hit the dummy");
    if (sSeen.covererInCover < 100 || sSeen.point.rfind("RangeCover", 0) != 0)
        return Failed("the cover gunner held no point of the range's region");
    if (!sSeen.covererFiredInCover) return Failed("the cover gunner did not fire from its point");
    if (Hits("TestGunner 35") < 5) return Failed("the cover gunner's shots did not hit the dummy");
    // The range stays out of the level's war: the gunners target and hit
    // nobody else, and nobody else hits them or their dummy.
    for (const std::string& line : gWatched.out)
        if ((line.find(" targets ") != std::string::npos || line.find(" damage from ") != std::string::npos) &&
            (line.find("TestGunner") != std::string::npos || line.find("TestRangeDummy") != std::string::npos) &&
            (line.find("TestRangeDummy 33") == std::string::npos || line.find("from TestGunner 3") == std::string::npos) &&
            line.find(" targets TestRangeDummy 33") == std::string::npos) {
            fprintf(stderr, "gunners: %s\n", line.c_str());
            return Failed("a gunner dealt with someone other than the range's dummy");
        }
    return 0;
}

TEST(SampleLevelGunners, OneShootsTheRangesDummyStandingTheOtherFromCover) {
    ExpectWatchedLevelPasses("gunners", "player1.txt", 600, Check, "TS1_01", Watch);
}

}  // namespace
}  // namespace gunners
