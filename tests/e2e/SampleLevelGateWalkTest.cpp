// The gate walk, the sample level "t222" (data/input/gatewalk.txt): the hero
// runs north into the trigger that opens the solid gate across the walk (its
// barrier goes, and so does its body), back south until the gate, updated
// only within 500 of a player, leaves the update, and north again: the open
// gate rejoins the update as the hero comes near and stays passable, and the
// hero runs through it into the trigger beyond.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/Entities/LevelProps/GateEntity.h"
#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace gatewalk {
namespace {

// The unique ids of "t222_a.lv3": the hero takes 1.
const int kGate = 70;
WatchedActor sHero(1, "hero");

struct Seen {
    int opened = 0;  // first frame the gate was open
    int left = 0;    // first frame after that it was out of the update
    int rejoined = 0;  // first frame after that it was back in it
} sSeen;

void Watch(int) {
    sHero.Record();
    const int frame = gFrameCounter + 1;
    auto* gate = dynamic_cast<GateEntity*>(World::Find(kGate));
    if (!gate) return;
    const bool updated = gate->pNextUpdated != nullptr;
    if (!sSeen.opened && gate->GetState() == GS_Opened && updated) sSeen.opened = frame;
    if (sSeen.opened && !sSeen.left && !updated) sSeen.left = frame;
    if (sSeen.left && !sSeen.rejoined && updated) sSeen.rejoined = frame;
}

int Failed(const char* what) {
    fprintf(stderr, "  frames: opened %d, left the update %d, rejoined it %d\n", sSeen.opened, sSeen.left,
            sSeen.rejoined);
    return sHero.Failed("gatewalk", what);
}

int Check() {
    if (!gWatched.InOrder({"the hero opens the gate", "Gate: T222Gate 70 opened", "the hero walks on past the gate"}))
        return Failed("the lines of the opening and the walk through the gate");
    if (!sSeen.opened || !sSeen.left || !sSeen.rejoined) return Failed("the open gate did not leave and rejoin the update");
    // The hero came through the gate's opening (x from -120 to 120 at z -300)
    // after the gate had rejoined the update.
    bool through = false;
    for (size_t i = 1; i < sHero.frames.size(); i++) {
        const WatchedActor::Frame &a = sHero.frames[i - 1], &b = sHero.frames[i];
        if (a.z > -300.0f && b.z <= -300.0f && b.frame > sSeen.rejoined) through = std::fabs(b.x) < 100.0f;
    }
    if (!through) return Failed("the hero did not pass through the rejoined gate's opening");
    if (sHero.frames.empty() || sHero.frames.back().z > -450.0f) return Failed("the hero did not get beyond the gate");
    return 0;
}

TEST(SampleLevelGateWalk, OpenGateStaysPassableAsItRejoinsTheUpdate) {
    sSeen = Seen{};
    sHero.frames.clear();
    // Frame 450: the hero past the open gate's posts, its barrier gone.
    ExpectWatchedLevelPasses("gatewalk", "gatewalk.txt", 540, Check, "t222", Watch,
                             {450, "t222_gatewalk_frame450.png"});
}

}  // namespace
}  // namespace gatewalk
