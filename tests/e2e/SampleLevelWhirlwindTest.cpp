// The toy yard, the sample level "t13" (data/input/whirlwind.txt): the
// player character, the sample hero, jumps onto the whirlwind robot
// "TestWhirlwind", takes it over with the melee button and rides it in its
// whirlwind state until it throws the hero off; left without a driver, the
// whirlwind falls apart.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace whirlwind {
namespace {

// The whirlwind's unique id in "t13_a.lv3".
WatchedActor sWhirlwind(30, "whirlwind");

void Watch(int) { sWhirlwind.Record(); }

int Failed(const char* what) {
    for (const std::string& line : gWatched.out)
        if (line.rfind("AI: ", 0) == 0 || line.rfind("Actor: ", 0) == 0) fprintf(stderr, "  %s\n", line.c_str());
    return sWhirlwind.Failed("whirlwind", what);
}

int Check() {
    const std::vector<WatchedFrame>& seen = gWatched.seen;
    if (seen.empty() || sWhirlwind.frames.empty()) return Failed("no hero or no whirlwind");
    if (!gWatched.InOrder({"Actor: the player's first landing on an actor", "Actor: the player's first ride as a driver",
                           "Actor: TestHero 1 drives TestWhirlwind 30 at (0, 0, 400)",
                           "Actor: TestHero 1 leaves TestWhirlwind 30 at (0, 0, 400)", "Actor: TestWhirlwind 30 dies"}))
        return Failed("the lines of the ride, the throw and the fall");
    // Ridden in its whirlwind state for about its four seconds.
    int whirling = 0;
    float turned = 0.0f;
    for (size_t i = 1; i < sWhirlwind.frames.size(); i++) {
        const WatchedActor::Frame& f = sWhirlwind.frames[i];
        if (f.state != ACTORSTATE_WhirlWind || !f.driven) continue;
        whirling++;
        turned += std::fabs(std::remainder(f.yaw - sWhirlwind.frames[i - 1].yaw, 6.2831853f));
    }
    fprintf(stderr, "whirlwind: %d frames ridden whirling, turned %.2f\n", whirling, turned);
    if (whirling < 100) return Failed("the whirlwind was not ridden whirling");
    // The hero is thrown off, back on the ground; the whirlwind has no driver.
    if (seen.back().state == ACTORSTATE_Driver || seen.back().y > 5.0f) return Failed("the hero is still riding");
    if (sWhirlwind.frames.back().driven) return Failed("the whirlwind still has a driver");
    return 0;
}

TEST(SampleLevelWhirlwind, TheHeroRidesTheWhirlwindUntilItThrowsItOff) {
    sWhirlwind.frames.clear();
    // Frame 300: the hero on the teal whirlwind's head, a training dummy on
    // either side of it on the striped square, inside the yard's brick walls.
    ExpectWatchedLevelPasses("whirlwind", "whirlwind.txt", 700, Check, "t13", Watch, {300, "t13_whirlwind_frame300.png"});
}

}  // namespace
}  // namespace whirlwind
