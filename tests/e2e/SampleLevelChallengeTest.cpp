// The challenge yard, the sample level "t20" (data/input/challenge.txt): the
// hero's greeting plays in the banter window as the level starts; the player
// walks into the challenge marker, which offers its collection challenge,
// accepts it, and after the countdown runs through the three crystals that
// appear; when the time is up the win screen rates the 30 points platinum,
// and A closes it. The partner, placed as the second player, stays under its
// AI and scores nothing.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace challengeyard {
namespace {

int Failed(const char* what) {
    for (const std::string& line : gWatched.out)
        if (line.rfind("challenge", 0) == 0 || line.rfind("Collectable: ", 0) == 0 || line.rfind("banter", 0) == 0)
            fprintf(stderr, "  %s\n", line.c_str());
    fprintf(stderr, "challenge yard: %s\n", what);
    return 1;
}

int Count(const std::string& prefix) {
    int n = 0;
    for (const std::string& line : gWatched.out) n += line.rfind(prefix, 0) == 0;
    return n;
}

int Check() {
    if (!gWatched.InOrder({"Level t20 start script",
                           "banter line \"T20_HelloHE\": A challenge marker. Step up to it and show what you can do.",
                           "challenge offered: Collection", "challenge accepted", "challenge started",
                           "Collectable: TestChallengeCrystal 61 collected by TestHero 1",
                           "Collectable: TestChallengeCrystal 62 collected by TestHero 1",
                           "Collectable: TestChallengeCrystal 63 collected by TestHero 1",
                           "challenge won: 30 points, medal 3", "challenge win screen closed"}))
        return Failed("offered, accepted, started, three crystals, won with platinum, closed");
    // One offer: the hero stays in the marker until it accepts, and the
    // partner standing aside is never the one offered it.
    if (Count("challenge offered") != 1 || Count("Collectable: ") != 3) return Failed("one offer, three crystals");
    // Frame 1230: the win screen, "Hero" first with 30 points and the
    // platinum medal, "Partner" second with 0 and bronze, "Press A to continue".
    if (!WatchedFrameMatches("challenge", {1230, "t20_challenge_frame1230.png"})) return 1;
    return 0;
}

TEST(SampleLevelChallenge, TheHeroAcceptsTheMarkersCollectionChallengeGathersTheCrystalsAndIsRatedPlatinum) {
    // Frame 180: both players' HUD blocks and the banter window with the
    // hero's subtitle under the yard, the marker on the striped square.
    // Frame 300: the marker's offer, "Collection", its text and "Press Up to
    // accept", over the hero standing at the marker.
    ExpectWatchedLevelPasses("challenge", "challenge.txt", 1500, Check, "t20", nullptr,
                             {180, "t20_challenge_frame180.png", 30}, "", {300, "t20_challenge_frame300.png"});
}

}  // namespace
}  // namespace challengeyard
