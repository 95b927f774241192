// The run yard, the sample level "t27": the sprinter (the sample hero whose
// attack data starts the sprint and the rail moves) rides the rail, sprints
// on it, swings its sword on it, turns round and across on it, jumps along it
// and lands on it, then sprints over the sand and stops
// (data/input/moves3_rail.txt); it jumps onto a tall wall, slides down it
// with its sword in the wall and drops off, then jumps onto the wall again and
// across the gap onto the other tall wall, from which it drops with the jump
// lock held: the locked flight (data/input/moves3_walls.txt); it
// hangs from the ledge block's ledge and slides down its face with the sword
// (the jump lock), hangs again and lets go, and stands on guard
// (data/input/moves3_ledge.txt).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace runyard {
namespace {

int Failed(const char* tag, const char* what) {
    for (const std::string& line : gWatched.out)
        if (line.rfind("Actor: ", 0) == 0) fprintf(stderr, "  %s\n", line.c_str());
    return gWatched.Failed(tag, what);
}

bool Seen(int state) { return gWatched.First(state) < gWatched.seen.size(); }

int CheckRail() {
    if (!gWatched.InOrder({"Level t27 start script", "Actor: the player's first rail walk",
                           "Actor: the player's first rail sprint", "Actor: the player's first rail attack",
                           "Actor: the player's first landing on a rail", "Actor: the player's first sprint"}))
        return Failed("rail", "the rail walk, sprint, attack and landing, then the sprint");
    // Every rail state keeps the sprinter on the line (x = 0, z from -100 to 500).
    for (int state : {ACTORSTATE_RailWalk, ACTORSTATE_RailSprint, ACTORSTATE_RailIdle, ACTORSTATE_RailAttack,
                      ACTORSTATE_RailLand})
        for (const WatchedFrame& f : gWatched.In(state))
            if (std::fabs(f.x) > 0.5f || f.z < -101.0f || f.z > 501.0f || std::fabs(f.y) > 0.5f)
                return Failed("rail", "off the rail in a rail state");
    // The turns: round on the spot, across the line and back, round while walking.
    for (int state : {ACTORSTATE_RailIdleTurn180, ACTORSTATE_RailIdleTurn90, ACTORSTATE_RailIdleFacing90,
                      ACTORSTATE_RailIdleTurnBack90, ACTORSTATE_RailWalkTurn180})
        if (!Seen(state)) return Failed("rail", "a turn on the rail is missing");
    // The sprint over the sand ends in its stop, east of the rail.
    const size_t sprint = gWatched.First(ACTORSTATE_Sprint), stop = gWatched.First(ACTORSTATE_SprintStop);
    if (sprint >= stop || stop >= gWatched.seen.size()) return Failed("rail", "no sprint stop after the sprint");
    const WatchedFrame& last = gWatched.seen.back();
    if (last.state != ACTORSTATE_Idle || last.x < 300.0f) return Failed("rail", "standing east of the rail at the end");
    return 0;
}

int CheckWalls() {
    if (!gWatched.InOrder({"Level t27 start script", "Actor: the player's first wall jump",
                           "Actor: the player's first wall slide", "Actor: the player's first jump from wall to wall"}))
        return Failed("walls", "the wall jump, the slide and the jump across");
    // The slide goes down the west wall's east face (x = -520) and ends in the drop off it.
    const std::vector<WatchedFrame> slide = gWatched.In(ACTORSTATE_WallSlide);
    if (slide.empty() || std::fabs(slide.front().x + 512.0f) > 2.0f || slide.back().y > slide.front().y - 50.0f)
        return Failed("walls", "no slide down the west wall");
    if (gWatched.First(ACTORSTATE_FallFromWallBack) < gWatched.First(ACTORSTATE_WallSlide))
        return Failed("walls", "no drop off the wall after the slide");
    // Across the gap the sword holds the sprinter on the east wall's west face (x = -220).
    const size_t across = gWatched.First(ACTORSTATE_JumpFromWallToWall);
    size_t stab = across;
    while (stab < gWatched.seen.size() && gWatched.seen[stab].state != ACTORSTATE_WallStab) stab++;
    if (stab >= gWatched.seen.size() || std::fabs(gWatched.seen[stab].x + 228.0f) > 2.0f)
        return Failed("walls", "not on the east wall after the jump across");
    // Dropping off the east wall with the jump lock held, it falls locked (the
    // locked flight) and lands.
    const std::vector<WatchedFrame> locked = gWatched.In(ACTORSTATE_JumpLock);
    if (locked.empty() || gWatched.First(ACTORSTATE_JumpLock) < stab) return Failed("walls", "no locked flight");
    const WatchedFrame& last = gWatched.seen.back();
    if (last.state != ACTORSTATE_Idle || last.y > 1.0f || last.x < -500.0f || last.x > -240.0f)
        return Failed("walls", "standing in the gap at the end");
    return 0;
}

TEST(SampleLevelRunYard, TheSprinterSprintsSwingsAndTurnsOnTheRail) {
    // Frame 330: the sprinter swinging its sword on the rail, the tall walls
    // behind it to the right.
    ExpectWatchedLevelPasses("rail", "moves3_rail.txt", 800, CheckRail, "t27", nullptr,
                             {330, "t27_rail_frame330.png"});
}

TEST(SampleLevelRunYard, TheSprinterSlidesDownAWallAndJumpsAcrossTheGap) {
    // Frame 600: the sprinter in the air between the two tall walls, on its
    // way from the west wall to the east one.
    ExpectWatchedLevelPasses("walls", "moves3_walls.txt", 850, CheckWalls, "t27", nullptr,
                             {600, "t27_walls_frame600.png"});
}

int CheckLedge() {
    if (!gWatched.InOrder({"Level t27 start script", "Actor: the player's first ledge grab",
                           "Actor: the player's first sword slide from a ledge", "Actor: the player's first wall slide",
                           "Actor: the player's first ledge drop", "Actor: the player's first guard stance"}))
        return Failed("ledge", "the grab, the sword slide, the drop and the guard stance");
    // The sword slide starts from the hang on the block's south face (z = 60)
    // and goes on down the face.
    const size_t slide = gWatched.First(ACTORSTATE_LedgeToWallSlide);
    if (slide == 0 || slide >= gWatched.seen.size() || gWatched.seen[slide - 1].state != ACTORSTATE_LedgeHang)
        return Failed("ledge", "the sword slide does not start from the hang");
    const WatchedFrame& down = gWatched.seen[gWatched.First(ACTORSTATE_WallSlide)];
    if (std::fabs(down.z - 86.0f) > 5.0f || down.y < 150.0f) return Failed("ledge", "no slide down the south face");
    // The second hang lets go: the drop starts from the hang and falls.
    const size_t drop = gWatched.First(ACTORSTATE_LedgeDropStart);
    if (drop == 0 || drop >= gWatched.seen.size() || gWatched.seen[drop - 1].state != ACTORSTATE_LedgeHang ||
        gWatched.First(ACTORSTATE_LedgeDrop) != drop + 1)
        return Failed("ledge", "the drop does not start from the hang");
    // The guard stance holds while the button is held, on the ground, and ends in the idle.
    const std::vector<WatchedFrame> guard = gWatched.In(ACTORSTATE_JumpLockIdle);
    if (guard.size() < 30 || guard.front().y > 1.0f) return Failed("ledge", "the guard stance is cut short");
    if (gWatched.seen.back().state != ACTORSTATE_Idle) return Failed("ledge", "not standing at the end");
    return 0;
}

TEST(SampleLevelRunYard, TheSprinterSlidesDownFromTheLedgeLetsGoAndStandsOnGuard) {
    // Frame 390: the sprinter hanging from the ledge block's south face as it
    // goes from the hang into the sword slide.
    ExpectWatchedLevelPasses("ledge", "moves3_ledge.txt", 800, CheckLedge, "t27", nullptr,
                             {390, "t27_ledge_frame390.png"});
}

}  // namespace
}  // namespace runyard
