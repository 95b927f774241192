// The hero's range, the sample level "t9" (data/input/range.txt): the player
// character, the sample hero armed with the grenade thrower
// ("TestHeroArmed"), stands behind the firing line and holds its secondary
// fire (the remote's Left): it raises the thrower with the aim's frames and
// plays its throw as the press ends, back to its idle; later the force's button (Z)
// calls down its lightning, whose start, loop and end it plays on the spot.
// The run says each in a line, once; the hero keeps its spot throughout.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace range {
namespace {

const float kSpawnX = 0.0f, kSpawnZ = 300.0f;

int Failed(const char* what) { return gWatched.Failed("range", what); }

int Check() {
    const std::vector<WatchedFrame>& seen = gWatched.seen;
    if (seen.empty()) return Failed("no player character");
    const std::vector<std::string> expected = {"Actor: the player's first secondary fire",
                                               "Actor: the player's first force lightning"};
    if (gWatched.Reported() != expected) return Failed("the moves were not reported once each, in order");
    // The secondary fire from the press to a little after the release, back
    // to the idle, and the lightning a good while later, at the force's press.
    const size_t fire = gWatched.First(ACTORSTATE_FireSecondary);
    const size_t lightning = gWatched.First(ACTORSTATE_MorrakLightning);
    if (fire >= seen.size()) return Failed("no secondary fire");
    if (gWatched.In(ACTORSTATE_FireSecondary).size() < 40) return Failed("the secondary fire was cut short");
    if (lightning >= seen.size() || lightning < fire + 150) return Failed("no lightning, or not at the press");
    if (gWatched.In(ACTORSTATE_MorrakLightning).size() < 20) return Failed("the lightning was cut short");
    for (size_t i = fire; i < lightning; i++)
        if (seen[i].state != ACTORSTATE_FireSecondary && seen[i].state != ACTORSTATE_Idle)
            return Failed("the hero left its fire for another state before the lightning");
    for (const WatchedFrame& f : seen)
        if (std::hypot(f.x - kSpawnX, f.z - kSpawnZ) > 30.0f || std::fabs(f.y) > 1.0f)
            return Failed("the hero left its spot");
    if (seen.back().state != ACTORSTATE_Idle) return Failed("the hero did not stand again at the end");
    return 0;
}

TEST(SampleLevelRange, TheArmedHeroThrowsWithItsSecondaryFireAndCallsDownTheLightning) {
    // Frame 310: the hero in its lightning's start behind the striped firing
    // line, the training dummy beyond it, in the steel-walled range under the sky.
    ExpectWatchedLevelPasses("range", "range.txt", 600, Check, "t9", nullptr, {310, "t9_range_frame310.png"});
}

}  // namespace
}  // namespace range
