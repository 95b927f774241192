// The moves of the sample level "TS1_01" (data/input/moves.txt): the player
// character runs into the second area, walks along the rail and off its open
// end, vaults over the block beyond it, jumps onto the free-standing wall,
// where the sword holds it, and jumps back off it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace moves {
namespace {

int Failed(const char* what) { return gWatched.Failed("moves", what); }

// The checks of the run; 0 when all hold.
int Check() {
    const std::vector<WatchedFrame>& seen = gWatched.seen;
    // The rail walk: along the rail (z = 250) eastward from its west part, the
    // actor's feet on the floor (after the frames that put it on the line).
    const std::vector<WatchedFrame> rail = gWatched.In(ACTORSTATE_RailWalk);
    if (rail.size() < 10) return Failed("no rail walk");
    for (size_t i = 3; i < rail.size(); i++)
        if (std::fabs(rail[i].z - 250.0f) > 1.0f || std::fabs(rail[i].y) > 1.0f) {
            fprintf(stderr, "moves: at %.1f %.1f %.1f, frame %zu of the rail walk\n", rail[i].x, rail[i].y, rail[i].z, i);
            return Failed("off the rail while walking it");
        }
    if (rail.back().x - rail.front().x < 100.0f) return Failed("the rail walk did not go along the rail");
    // The vault: over the block (100 high, x from 1150 to 1250) and down beyond it.
    const std::vector<WatchedFrame> vault = gWatched.In(ACTORSTATE_Vault);
    if (vault.empty()) return Failed("no vault");
    float top = 0.0f;
    for (const WatchedFrame& s : vault) top = std::max(top, s.y);
    if (top < 100.0f || vault.front().x > 1150.0f || vault.back().x < 1250.0f)
        return Failed("the vault did not go over the block");
    // The wall jump: up onto the wall's south face (z = 480), held there by
    // the sword, then the jump back off it.
    const std::vector<WatchedFrame> stab = gWatched.In(ACTORSTATE_WallStab);
    if (gWatched.In(ACTORSTATE_JumpToWall).empty() || stab.empty()) return Failed("no jump onto the wall");
    if (stab.front().z < 440.0f || stab.front().z > 480.0f || stab.front().y < 100.0f)
        return Failed("not held on the wall's face");
    if (gWatched.In(ACTORSTATE_JumpFromWallBack).empty()) return Failed("no jump back off the wall");
    // In that order, and standing on the floor at the end.
    if (!(gWatched.First(ACTORSTATE_RailWalk) < gWatched.First(ACTORSTATE_Vault) && gWatched.First(ACTORSTATE_Vault) < gWatched.First(ACTORSTATE_JumpToWall)))
        return Failed("the moves came in another order");
    if (seen.back().state != ACTORSTATE_Idle || std::fabs(seen.back().y) > 1.0f)
        return Failed("not standing on the floor at the end");

    // Each move reported once, the first time it happened.
    const std::vector<std::string> reported = gWatched.Reported();
    const std::vector<std::string> expected = {"Actor: the player's first rail walk", "Actor: the player's first vault",
                                               "Actor: the player's first wall jump"};
    if (reported != expected) return Failed("the moves were not reported once each, in order");
    return 0;
}

TEST(SampleLevelMoves, TheMovesScriptShowsARailWalkAVaultAndAWallJump) {
    ExpectWatchedLevelPasses("moves", "moves.txt", 600, Check);
}

}  // namespace
}  // namespace moves
