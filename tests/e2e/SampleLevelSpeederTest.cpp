// The speeder's track, the sample level "t3" (data/input/speeder.txt): the
// player drives the sample speeder north over two bumps, round a hard turn to
// the east, over two more bumps, and lets go of the stick.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "gameplay/TZMath.h"
#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace speeder {
namespace {

// The speeder's lowest hover height (60, "TestSpeeder" in global.model) less a
// little, and the bank of a hard turn.
constexpr float kHover = 55.0f, kHardTurnBank = 0.45f;

int Failed(const char* what) { return gWatched.Failed("speeder", what); }

int Check() {
    const std::vector<WatchedFrame>& seen = gWatched.seen;
    if (seen.empty()) return Failed("no speeder");
    // It stays in its hover states, and once it has risen off the ground
    // where it was placed it never touches the ground again.
    if (gWatched.In(ACTORSTATE_Hover).empty()) return Failed("never hovered along");
    bool risen = false;
    for (const WatchedFrame& s : seen) {
        if (s.state != ACTORSTATE_Hover && s.state != ACTORSTATE_HoverIdle) return Failed("left the hover states");
        risen |= s.y > kHover;
        if (risen && (s.y < 20.0f || std::isnan(s.y))) return Failed("touched the ground");
    }
    if (!risen) return Failed("never rose to its hover height");
    // North first, well past the two bumps across the track...
    const auto north = std::min_element(seen.begin(), seen.end(), [](auto& a, auto& b) { return a.z < b.z; });
    if (north->z > -150.0f) return Failed("did not drive north past the bumps");
    // ...then round the turn, east past the two bumps after it.
    if (seen.back().x < 900.0f) return Failed("did not turn east past the bumps");
    if (std::fabs(TZMath_GetSmallestAngle(seen.front().yaw, seen.back().yaw)) < 1.2f) return Failed("no turn");
    // Over the bumps its height follows the ground, rising and settling.
    float low = 1e9f, high = -1e9f;
    for (const WatchedFrame& s : seen)
        if (s.state == ACTORSTATE_Hover) low = std::min(low, s.y), high = std::max(high, s.y);
    if (high - low < 10.0f) return Failed("the bumps did not lift it");
    // It banks hard into the turn and levels out once the stick is let go.
    const bool banked = std::any_of(seen.begin(), seen.end(), [](const WatchedFrame& s) {
        return std::fabs(s.roll) > kHardTurnBank;
    });
    if (!banked) return Failed("never banked into the turn");
    if (std::fabs(seen.back().roll) > 0.01f) return Failed("still banked at the end");
    if (seen.back().state != ACTORSTATE_HoverIdle) return Failed("not idle at the end");
    return 0;
}

TEST(SampleLevelSpeeder, TheSpeederBanksRoundATurnOnBumps) {
    // Frame 300: the speeder on the road between the bumps north of the turn,
    // seen from behind and above, the sand, the striped kerbs and the barrier
    // round the track beyond it, under the sky.
    ExpectWatchedLevelPasses("speeder", "speeder.txt", 700, Check, "t3", nullptr, {300, "t3_track_frame300.png"});
}

}  // namespace
}  // namespace speeder
