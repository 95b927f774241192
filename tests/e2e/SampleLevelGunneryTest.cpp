// The gunnery, the sample level "t78" (data/input/combat10_gunnery.txt): the
// gunner raises its charge gun with the secondary fire held, charges it and,
// letting go, fires it once at the range's target; then it walks into the
// trigger that passes the mast the order to fire, which its attach property
// hands on to the gun on its top.
#include <gtest/gtest.h>

#include <cstdio>

#include "game/Entities/AttachedItems/AttachedItem.h"
#include "game/Entities/AttachedItems/AttachmentManager.h"
#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace gunnery {
namespace {

// The charge gun's rounds (slot 2 of the hero, id 1), the least seen, and
// whether it was seen holding a part charge.
int sLeastRounds = 1000;
bool sPartCharge = false;

void Watch(int) {
    GameEntity* e = World::Find(1);
    Actor* hero = e && e->IsActor() ? static_cast<Actor*>(e) : nullptr;
    AttachedItem* gun = hero && hero->pAttachments ? hero->pAttachments->m_slot[ItemLocation_Slot2].pItem : nullptr;
    if (!gun) return;
    sLeastRounds = std::min(sLeastRounds, gun->GetNumRounds());
    if (gun->HasAnyCharge()) sPartCharge = true;
}

int Check() {
    if (!gWatched.InOrder({"Level t78 start script", "Actor: the player's first secondary fire",
                           "the hero calls for the fire of the mast", "the gun on the mast fires"}))
        return gWatched.Failed("gunnery", "the lines of the run");
    // Charged while the fire was held, the gun fired one of its four rounds
    // when it was let go.
    fprintf(stderr, "gunnery: charge seen %d, rounds down to %d\n", sPartCharge, sLeastRounds);
    if (!sPartCharge) return gWatched.Failed("gunnery", "the charge gun never charged");
    if (sLeastRounds != 3) return gWatched.Failed("gunnery", "the charge gun did not fire once");
    return 0;
}

TEST(SampleLevelGunnery, TheGunnerChargesAndFiresAndTheMastFires) {
    sLeastRounds = 1000;
    sPartCharge = false;
    // Frame 350: the charged bolt on its way up the walk to the target.
    ExpectWatchedLevelPasses("gunnery", "combat10_gunnery.txt", 600, Check, "t78", Watch,
                             {350, "t78_gunnery_frame350.png"});
}

}  // namespace
}  // namespace gunnery
