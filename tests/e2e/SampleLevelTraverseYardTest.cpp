// The traverse yard, the sample level "t84" (data/input/move12_traverse.txt):
// the runner squares up to a post to cut across and cuts it, turns to a post
// to cut down and cuts it, steps onto the stepping plate, walks onto the rail
// and jumps from it to the swing bar, swings and lets go, then runs up the
// step and the tower and lowers itself over the tower's far edge beside the
// post standing against it. Meanwhile the rail runner jumps onto the rail by
// its graph, walks it, leaps to the bar and lets go; the walker takes the
// shorter of its graph's two ways round.
#include <gtest/gtest.h>

#include <cstdio>

#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace traverseyard {
namespace {

// The unique ids of "t84_a.lv3".
WatchedActor sRailRunner(47, "rail runner");
WatchedActor sWalker(40, "walker");

void Watch(int) {
    for (WatchedActor* a : {&sRailRunner, &sWalker}) a->Record();
}

int Failed(WatchedActor& actor, const char* what) {
    for (const std::string& line : gWatched.out)
        if (line.find(": ") != std::string::npos) fprintf(stderr, "  %s\n", line.c_str());
    return actor.Failed("traverse yard", what);
}

// Whether the actor came within `r` of (x, z) in any recorded frame.
bool Passed(const WatchedActor& a, float x, float z, float r) {
    for (const WatchedActor::Frame& f : a.frames)
        if ((f.x - x) * (f.x - x) + (f.z - z) * (f.z - z) < r * r) return true;
    return false;
}

int Check() {
    if (gWatched.seen.size() < 300 || sRailRunner.frames.empty() || sWalker.frames.empty())
        return Failed(sWalker, "no player, no rail runner or no walker");
    if (!gWatched.InOrder({"Destructable: T84CrossPost 20 destroyed (PropDestroyed)",
                           "Destructable: T84SplitPost 21 destroyed (PropDestroyed)",
                           "Platform: T84Runner 1 rides T84Plate 30", "Platform: T84Runner 1 leaves T84Plate 30",
                           "Actor: the player's first rail walk", "Actor: the player's first swing",
                           "Actor: the player's first dismount from a bar",
                           "Actor: the player's first jump up onto an edge", "Actor: the player's first ledge grab"}))
        return Failed(sWalker, "the cuts, the plate, the rail, the bar and the edges in turn");
    if (!gWatched.InOrder({"AI: T84Walker 40 walks to node WalkEnd", "AI: T44Swinger 47 jumps to node RailEast"}))
        return Failed(sRailRunner, "the walker's and the rail runner's orders");

    // Each post was squared up to for the while B was held: the stance is a
    // state of its own, left by the cut as B is let go.
    const size_t across = gWatched.In(ACTORSTATE_SlicePropHorizontal).size();
    const size_t down = gWatched.In(ACTORSTATE_SlicePropVertical).size();
    fprintf(stderr, "player: %zu frames squared up across, %zu down\n", across, down);
    if (across < 10 || down < 10) return Failed(sWalker, "the runner did not square up to both posts");

    // The jump to the bar left straight from the rail walk.
    const size_t jump = gWatched.First(ACTORSTATE_JumpToSwingProp);
    if (jump == gWatched.seen.size() || jump == 0 || gWatched.seen[jump - 1].state != ACTORSTATE_RailWalk)
        return Failed(sWalker, "the jump to the bar did not leave from the rail");

    // The grab from above: over the summit's north edge, 540 up, beside the post.
    const size_t grab = gWatched.First(ACTORSTATE_LedgeGrabFromAbove);
    if (grab == gWatched.seen.size() || gWatched.seen[grab].y < 500.0f)
        return Failed(sWalker, "no grab from above at the summit's edge");

    // The rail runner walked the rail after its jump link onto it.
    const auto railWalk = sRailRunner.Span(ACTORSTATE_RailWalk);
    fprintf(stderr, "rail runner: on the rail from frame %d to %d\n", railWalk.first, railWalk.second);
    if (!railWalk.first) return Failed(sRailRunner, "the rail runner never walked the rail");

    // The walker took the shorter way: by the step south of its start, not
    // the one west of it that the search meets first.
    if (!Passed(sWalker, 600.0f, -500.0f, 60.0f) || Passed(sWalker, 500.0f, -400.0f, 30.0f))
        return Failed(sWalker, "the walker did not take the shorter way round");
    return 0;
}

TEST(SampleLevelTraverseYard, CutsPostsStepsOntoThePlateLeavesTheRailForTheBarAndGrabsTheEdge) {
    for (WatchedActor* a : {&sRailRunner, &sWalker}) a->frames.clear();
    // Frame 620: the runner hanging from the swing bar it jumped to from the
    // rail, the tower with its summit behind.
    ExpectWatchedLevelPasses("traverseyard", "move12_traverse.txt", 1000, Check, "t84", Watch,
                             {620, "t84_traverse_frame620.png"});
}

}  // namespace
}  // namespace traverseyard
