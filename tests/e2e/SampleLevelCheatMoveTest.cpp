// The cheat-move corner of the sample level "TS1_01" (data/input/cheatmove.txt):
// the player walks into the region in the first area's south-east corner,
// whose script switches the cheat move on; the remote's Up flies it up at
// 1,500 units a second and Down brings it down, and when the script switches
// the cheat move off the player drops to the floor and stands. On its way
// there it enters the helmet cheat and wears the helmet.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace cheatmove {
namespace {

// The region (t1_a.lv3): x from 400 to 520, z from -590 to -490.
constexpr float kMinX = 400.0f, kMaxX = 520.0f, kMinZ = -590.0f, kMaxZ = -490.0f;
// 1,500 units a second at 60 frames a second.
constexpr float kClimbPerFrame = 25.0f;

int Failed(const char* what) { return gWatched.Failed("cheatmove", what); }

int Check() {
    const std::vector<WatchedFrame>& seen = gWatched.seen;
    const std::vector<WatchedFrame> cheat = gWatched.In(ACTORSTATE_CheatMove);
    if (cheat.size() < 100) return Failed("no cheat move, or a short one");
    const WatchedFrame& first = cheat.front();
    if (first.x < kMinX || first.x > kMaxX || first.z < kMinZ || first.z > kMaxZ)
        return Failed("the cheat move did not start in the region");
    // Up and down at the climbing speed, straight up and down with the stick let go.
    int up = 0, down = 0;
    float top = 0.0f;
    const WatchedFrame* climbStart = nullptr;
    for (size_t i = 1; i < cheat.size(); i++) {
        const float dy = cheat[i].y - cheat[i - 1].y;
        if (std::fabs(dy - kClimbPerFrame) < 0.5f) up++;
        else if (std::fabs(dy + kClimbPerFrame) < 0.5f) down++;
        else if (std::fabs(dy) > 0.01f) return Failed("a climb not at 1,500 units a second");
        if (std::fabs(dy) > 0.01f && !climbStart) climbStart = &cheat[i - 1];
        if (climbStart && std::hypot(cheat[i].x - climbStart->x, cheat[i].z - climbStart->z) > 0.5f)
            return Failed("the climb drifted");
        top = std::max(top, cheat[i].y);
    }
    if (up < 20 || down < 15 || top < 500.0f) return Failed("not up and down");
    if (gWatched.First(ACTORSTATE_CheatMove) + cheat.size() >= seen.size())
        return Failed("the cheat move was not switched off");
    if (seen.back().state != ACTORSTATE_Idle || std::fabs(seen.back().y) > 1.0f)
        return Failed("not standing on the floor at the end");
    if (gWatched.Printed("Actor: the player's first cheat move") != 1)
        return Failed("the cheat move was not reported once");
    // The helmet cheat entered on the way there.
    if (gWatched.Printed("PlayerInfo: player 1 wears the costume \"Costume_ZR08Helmet\"") != 1)
        return Failed("the helmet cheat did not put the helmet on");
    return 0;
}

TEST(SampleLevelCheatMove, TheCheatMoveScriptFliesThePlayerUpAndDown) {
    ExpectWatchedLevelPasses("cheatmove", "cheatmove.txt", 600, Check);
}

}  // namespace
}  // namespace cheatmove
