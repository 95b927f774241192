// The gunnery, the sample level "t78" (data/input/combat10_gunnery.txt): the
// gunner raises its charge gun with the secondary fire held, charges it and,
// letting go, fires it at the range's target; then it walks into the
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

// Whether the charge gun (slot 2 of the hero, id 1) was seen holding a
// charge, and whether it was seen empty of charge again after that (the shot
// spends the charge).
bool sPartCharge = false;
bool sSpent = false;

void Watch(int) {
    GameEntity* e = World::Find(1);
    Actor* hero = e && e->IsActor() ? static_cast<Actor*>(e) : nullptr;
    AttachedItem* gun = hero && hero->pAttachments ? hero->pAttachments->m_slot[ItemLocation_Slot2].pItem : nullptr;
    if (!gun) return;
    if (gun->HasAnyCharge()) sPartCharge = true;
    else if (sPartCharge) sSpent = true;
}

int Check() {
    if (!gWatched.InOrder({"Level t78 start script", "Actor: the player's first secondary fire",
                           "the hero calls for the fire of the mast", "the gun on the mast fires"}))
        return gWatched.Failed("gunnery", "the lines of the run");
    // Charged while the fire was held; the shot as it was let go spent the
    // charge (the bolt in flight is the golden frame).
    fprintf(stderr, "gunnery: charge seen %d, spent %d\n", sPartCharge, sSpent);
    if (!sPartCharge) return gWatched.Failed("gunnery", "the charge gun never charged");
    if (!sSpent) return gWatched.Failed("gunnery", "the charge was never spent");
    return 0;
}

TEST(SampleLevelGunnery, TheGunnerChargesAndFiresAndTheMastFires) {
    sPartCharge = sSpent = false;
    // Frame 350: the charged bolt on its way up the walk to the target.
    ExpectWatchedLevelPasses("gunnery", "combat10_gunnery.txt", 600, Check, "t78", Watch,
                             {350, "t78_gunnery_frame350.png"});
}

}  // namespace
}  // namespace gunnery
