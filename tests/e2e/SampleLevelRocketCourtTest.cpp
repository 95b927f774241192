// The rocket court, the sample level "t140" (data/input/court15_rockets.txt):
// the rocketeer at the north end of the walk fires a rocket at the player's
// gunner; it flies a curved path and, past three quarters of it, leaves the
// path to home on the gunner, whose blast costs the gunner 30 health and
// makes it flinch. The guard walks up to the gunner and swings at it, each
// swing asking for a push of the force halfway through (which the guard, no
// force user, does not make). The gunner holds its blaster and its reticle,
// whose weapon mark follows the blaster's line of fire on the screen.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "game/Entities/AttachedItems/AttachedItem.h"
#include "game/UI/Hud/Reticle.h"
#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace rocketcourt {
namespace {

// The unique ids of "t140_a.lv3".
WatchedActor sGunner(1, "gunner");

int sBlasterFrames = 0;  // frames the gunner held its blaster as its active item
int sMarkFrames = 0;     // frames its reticle's weapon mark stood inside the picture
int sMarkLost = 0;       // frames it left the picture after it first stood there
int sHeldFrames = 0;     // frames the gunner was there with its reticle

void Watch(int) {
    sGunner.Record();
    Actor* gunner = sGunner.Get();
    if (!gunner || !gunner->m_reticle) return;
    sHeldFrames++;
    AttachedItem* item = gunner->GetActiveItem();
    if (item && std::strcmp(QVProp_TypeName(item), "TestBlaster") == 0) sBlasterFrames++;
    const QVVector3& mark = gunner->m_reticle->m_weaponRayPixel;
    if (mark.x > 0.0f && mark.x < 640.0f && mark.y > 0.0f && mark.y < 480.0f) sMarkFrames++;
    else if (sMarkFrames > 0) sMarkLost++;
}

int Failed(const char* what) { return sGunner.Failed("rocket court", what); }

int Check() {
    const std::string fired = "Rocket: T140Rocket 0 fired by T140Rocketeer 60 along a curved path";
    const std::string homed = "Rocket: T140Rocket 0 leaves its path to home on T140Gunner 1";
    if (!gWatched.InOrder({"Level t140 start script", "AI: T140Rocketeer 60 targets T140Gunner 1"}))
        return Failed("the rocketeer going for the gunner");
    // Each rocket fired (the pool's first each time, the one before it gone)
    // leaves its path to home before the next is fired.
    int flying = 0, firedCount = 0;
    for (const std::string& line : gWatched.out) {
        if (line == fired) {
            if (flying) return Failed("a rocket fired while the one before still flew its path");
            flying = 1;
            firedCount++;
        } else if (line == homed) {
            if (!flying) return Failed("a rocket homing that was not fired");
            flying = 0;
        }
    }
    if (firedCount < 1 || flying) {
        fprintf(stderr, "%d rockets fired\n", firedCount);
        return Failed("the rocket homing on the gunner");
    }
    // Each blast reaches the gunner; the first makes it flinch.
    if (gWatched.Printed("Actor: T140Gunner 1 took 30 damage from T140Rocketeer 60: health 1000 -> 970") != 1 ||
        gWatched.PrintedStarting("Actor: T140Gunner 1 took 30 damage from T140Rocketeer 60: ") != firedCount)
        return Failed("each blast costing the gunner 30 health");
    // The guard's swings land: the push each asks for takes nothing from them.
    if (gWatched.PrintedStarting("Actor: T140Gunner 1 took 25 damage from T140Guard 62: ") < 2)
        return Failed("the guard's blows on the gunner");
    if (!sGunner.Span(ACTORSTATE_Flinch).first) return Failed("the gunner flinching at the blast");
    // The gunner holds its blaster all the while it is there, and once the
    // reticle has been placed its weapon mark stays in the picture.
    if (sHeldFrames < 200 || sBlasterFrames != sHeldFrames || sMarkFrames < 200 || sMarkLost) {
        fprintf(stderr,
                "%d frames with the gunner, %d with its blaster, %d with the weapon mark on the screen, %d off it\n",
                sHeldFrames, sBlasterFrames, sMarkFrames, sMarkLost);
        return Failed("the reticle's weapon mark following the blaster");
    }
    return 0;
}

TEST(SampleLevelRocketCourt, TheRocketLeavesItsPathToHomeAndTheReticleFollowsTheBlaster) {
    sGunner.frames.clear();
    sBlasterFrames = sMarkFrames = sMarkLost = sHeldFrames = 0;
    ExpectWatchedLevelPasses("court15_rockets", "court15_rockets.txt", 420, Check, "t140", Watch,
                             {300, "t140_rockets_frame300.png"});
}

}  // namespace
}  // namespace rocketcourt
