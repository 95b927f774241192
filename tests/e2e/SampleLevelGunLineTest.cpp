// The gun line, the sample level "t16" (data/input/gunline.txt): the player
// character walks up behind four heavy gunners, each firing its own weapon
// at the target ahead of it: the grenadier lobs grenades, the rocketeer fires
// rockets, the mini-gunner fires its bolts three a pull and the plasma gunner
// fires plasma bolts. The mini-gunner's target holds a blaster shield up,
// which takes its hits until it breaks and stands up again after a while.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace gunline {
namespace {

int Failed(const char* what) {
    for (const std::string& line : gWatched.out)
        if (line.rfind("AI: ", 0) == 0 || line.rfind("Shield: ", 0) == 0) fprintf(stderr, "  %s\n", line.c_str());
    fprintf(stderr, "gunline: %s\n", what);
    return 1;
}

// The blows a gunner dealt its target, each of its weapon's damage.
long Blows(const char* target, const char* gunner, int damage) {
    char prefix[160];
    snprintf(prefix, sizeof prefix, "Actor: %s took %d damage from %s: health ", target, damage, gunner);
    return gWatched.PrintedStarting(prefix);
}

// The shield of the mini-gunner's target, TestShieldTarget 72.
WatchedShield sShield(72);

void Watch(int) { sShield.Record(); }

int Check() {
    if (gWatched.seen.empty()) return Failed("no player character");
    for (const char* aim : {"AI: TestGrenadier 60 targets TestGunTarget 70", "AI: TestRocketeer 61 targets TestGunTarget 71",
                            "AI: TestMiniGunner 62 targets TestShieldTarget 72",
                            "AI: TestPlasmaGunner 63 targets TestGunTarget 73"})
        if (gWatched.Printed(aim) != 1) return Failed(aim);
    const struct {
        const char* target;
        const char* gunner;
        int damage;
        long least;  // blows of the ten seconds, at the least
    } cases[] = {{"TestGunTarget 70", "TestGrenadier 60", 40, 4},   // a grenade's blast
                 {"TestGunTarget 71", "TestRocketeer 61", 30, 3},   // a rocket's
                 {"TestShieldTarget 72", "TestMiniGunner 62", 4, 6},  // bolts that passed the broken shield
                 {"TestGunTarget 73", "TestPlasmaGunner 63", 12, 10}};
    for (const auto& c : cases) {
        const long n = Blows(c.target, c.gunner, c.damage);
        fprintf(stderr, "gunline: %s dealt %s %ld blows of %d\n", c.gunner, c.target, n, c.damage);
        if (n < c.least) return Failed(c.gunner);
    }
    if (gWatched.PrintedStarting("Shield: the shield of TestShieldTarget 72 is up") < 1)
        return Failed("the shield never stood up");
    if (gWatched.PrintedStarting("Shield: the shield of TestShieldTarget 72 broke") < 1)
        return Failed("the shield never broke");
    // Nothing else was hit: each gunner kept to its own target.
    if (gWatched.PrintedStarting("Actor: TestHero") != 0 || gWatched.PrintedStarting("Actor: TestGrenadier") != 0 ||
        gWatched.PrintedStarting("Actor: TestRocketeer") != 0 || gWatched.PrintedStarting("Actor: TestMiniGunner") != 0 ||
        gWatched.PrintedStarting("Actor: TestPlasmaGunner") != 0)
        return Failed("a blow went astray");
    // While it is up its pane is drawn at full size in the target's hand.
    if (sShield.up < 60) return Failed("the shield was not up for a second");
    if (sShield.small != 0) return Failed("the shield was up but not drawn");
    return 0;
}

TEST(SampleLevelGunLine, EachHeavyGunnerHitsItsTargetWithItsOwnWeapon) {
    // Frame 300: the hero in blue behind the striped firing line, the four
    // heavy gunners in charcoal and red on it aiming north, the four white
    // targets on the strip of sand beyond, inside the steel walls.
    ExpectWatchedLevelPasses("gunline", "gunline.txt", 600, Check, "t16", Watch, {300, "t16_gunline_frame300.png"});
}

}  // namespace
}  // namespace gunline
