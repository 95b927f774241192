// The climbers' yard, the sample level "t110": while the player character
// stands aside, three wall walkers climb the block's south face on their own
// orders: the porter to the action point on the block; the lookout onto the
// block until the camera sees it; the warden up to its guard post, where,
// with no one to fight, it grows bored and leaves its guard. A sentry made
// on the block's east face goes after the player character, and a marksman
// west of the block, keeping one of its two blasters switched on, shoots at
// the training dummy.
#include <gtest/gtest.h>

#include "game/Entities/AttachedItems/AttachedItem.h"
#include "game/Entities/AttachedItems/AttachmentManager.h"
#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace climbersyard {
namespace {

// The unique ids of "t110_a.lv3".
WatchedActor sWarden(72, "warden");
WatchedActor sMarksman(80, "marksman");
// Frames the marksman had both its blasters switched on, and frames it had
// exactly one.
int sBothOn = 0, sOneOn = 0;

void Watch(int) {
    sWarden.Record();
    Actor* marksman = sMarksman.Get();
    if (!marksman || !marksman->pAttachments) return;
    const AttachmentManager& slots = *marksman->pAttachments;
    const bool first = slots.m_slot[ItemLocation_Slot1].bEnabled, second = slots.m_slot[ItemLocation_Slot2].bEnabled;
    if (first && second) sBothOn++;
    else if (first != second) sOneOn++;
}

int Failed(const char* what) { return gWatched.Failed("climbersyard", what); }

int Check() {
    // Each walker's climb, each step once and in this order, ending in what
    // its orders say.
    if (!gWatched.InOrder({
            "Actor: TestWallWalker 70 mounts a wall from the floor",
            "Actor: TestWallWalker 70 walks on the wall",
            "Actor: TestWallWalker 70 climbs over the top of the wall",
            "Actor: TestWallWalker 70 stands on top of the wall",
            "AI: TestWallWalker 70 reaches action point Ledge",
        }))
        return Failed("the porter's climb to its action point");
    if (!gWatched.InOrder({
            "Actor: TestWallWalker 71 mounts a wall from the floor",
            "Actor: TestWallWalker 71 climbs over the top of the wall",
            "Actor: TestWallWalker 71 stands on top of the wall",
            "AI: TestWallWalker 71 comes into the camera's view",
        }))
        return Failed("the lookout's climb into the camera's view");
    if (!gWatched.InOrder({
            "Actor: TestWallWalker 72 mounts a wall from the floor",
            "Actor: TestWallWalker 72 climbs over the top of the wall",
            "Actor: TestWallWalker 72 stands on top of the wall",
            "the warden leaves its guard",
        }))
        return Failed("the warden's fall-in to its post");
    // Once over the top, no walker takes another face of the block.
    if (gWatched.PrintedStarting("Actor: TestWallWalker 7") != 12 ||
        gWatched.Printed("Actor: TestWallWalker 72 mounts a wall over its edge") != 0)
        return Failed("a walker climbing on past its orders");
    // The warden left its guard at its post on the block.
    const WatchedActor::Frame& warden = sWarden.frames.back();
    const float dx = warden.x - 250.0f, dz = warden.z + 420.0f;
    if (warden.y < 450.0f || dx * dx + dz * dz > 150.0f * 150.0f)
        return sWarden.Failed("climbersyard", "the warden at its post");
    // The sentry, made on the wall, stands there until its brain sends it at
    // the player character; the marksman's bolts reach the dummy.
    if (!gWatched.InOrder({
            "Actor: T110WallSentry 10000 holds still on the wall",
            "Spawn: T110WallSentry 10000 spawned by 74 at (401, 250, -350)",
            "AI: T110WallSentry 10000 targets TestHero 1",
            "Actor: T110WallSentry 10000 walks on the wall",
        }))
        return Failed("the sentry made on the wall");
    if (!gWatched.InOrder({"AI: T110Marksman 80 targets TestRangeDummy 81",
                           "Actor: TestRangeDummy 81 took 10 damage from T110Marksman 80: health 400 -> 390"}))
        return Failed("the marksman's first hit on the dummy");
    // Of its two blasters the marksman keeps the one it chose switched on,
    // from its first choice, about a second and a half into the run, to the end.
    if (sBothOn > 120 || sOneOn < 700) return Failed("the marksman keeping one blaster on");
    return 0;
}

TEST(SampleLevelClimbersYard, EachWalkerClimbsTheBlockOnItsOwnOrders) {
    sWarden.frames.clear();
    sBothOn = sOneOn = 0;
    // Frame 450: the porter on the block (right), the lookout on the wall, the
    // warden at the wall's foot, the sentry beside the hero.
    ExpectWatchedLevelPasses("climbersyard", "climbers_yard.txt", 900, Check, "t110", Watch,
                             {450, "t110_climbers_frame450.png"});
}

}  // namespace
}  // namespace climbersyard
