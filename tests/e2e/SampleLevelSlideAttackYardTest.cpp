// The slide-attack yard, the sample level "t73": the hero runs north at the
// hover tank and, with the tank's hatch ahead, presses the sprint button; the
// slide carries it at the hatch, and on reaching it the slide ends in the
// slide attack: the tank, which can be slid into, takes the hero in through
// its hatch. Mashing the melee button inside shakes the tank apart and the
// hero is thrown out beside it, comes down on a plane line and, held to it,
// walks along it (data/input/moves8_slides.txt).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace slideattackyard {
namespace {

WatchedActor sTank(81, "hover tank");

void Record(int) { sTank.Record(); }

int Failed(const char* what) {
    for (const std::string& line : gWatched.out)
        if (line.rfind("Actor: ", 0) == 0) fprintf(stderr, "  %s\n", line.c_str());
    return sTank.Failed("slides", what);
}

int CheckSlides() {
    if (!gWatched.InOrder({"Level t73 start script", "Actor: the player's first slide attack",
                           "Actor: T73Slider 1 is inside the hover tank", "Actor: T73Tank 81 is wrecked from inside",
                           "Actor: T73Slider 1 is thrown out of the hover tank"}))
        return Failed("the slide attack into the tank, the tank wrecked from inside and the hero thrown out");
    // The slide runs north along x = -450 from well south of the tank (at z
    // = -400, its hatch 8 north of that) ...
    const std::vector<WatchedFrame> slide = gWatched.In(ACTORSTATE_Slide);
    if (slide.empty() || slide.front().z < 300.0f || std::fabs(slide.back().x + 450.0f) > 1.0f)
        return Failed("no slide north at the tank");
    // ... and ends in the jump into the hatch, within half a metre of it.
    const size_t in = gWatched.First(ACTORSTATE_JumpInsideHVK);
    if (in == 0 || in >= gWatched.seen.size() || gWatched.seen[in - 1].state != ACTORSTATE_Slide ||
        std::fabs(gWatched.seen[in].z + 392.0f) > 50.0f)
        return Failed("the slide does not end in the jump into the hatch");
    // Inside, the tank is driven until it is wrecked; it never moves.
    const auto driven = sTank.Span(ACTORSTATE_MountedHVK);
    if (driven.first == 0 || !sTank.At(driven.first) || !sTank.At(driven.first)->driven)
        return Failed("the tank is not driven from inside");
    for (const WatchedActor::Frame& f : sTank.frames)
        if (std::fabs(f.x + 450.0f) > 1.0f || std::fabs(f.z + 400.0f) > 1.0f) return Failed("the tank moved");
    // Thrown out, the hero comes down beside the tank within half a metre of
    // the plane line (z = -290) and is drawn onto it; pushed north-east, it
    // walks east along the line and no further north.
    size_t out = gWatched.seen.size();
    for (size_t i = 0; i < gWatched.seen.size(); i++)
        if (gWatched.seen[i].state == ACTORSTATE_DriverHVK) out = i;
    std::vector<WatchedFrame> walk;
    for (size_t i = out; i < gWatched.seen.size(); i++)
        if (gWatched.seen[i].state == ACTORSTATE_WalkRun) walk.push_back(gWatched.seen[i]);
    // (Its first steps turn it from the south-east round to the east.)
    if (walk.size() < 60 || walk.back().x - walk.front().x < 300.0f) return Failed("no walk east after the tank");
    for (size_t i = 40; i < walk.size(); i++)
        if (std::fabs(walk[i].z + 290.0f) > 2.0f) return Failed("the walk leaves the plane line");
    const WatchedFrame& last = gWatched.seen.back();
    if (last.state != ACTORSTATE_Idle || last.y > 0.5f || std::fabs(last.z + 290.0f) > 0.5f || last.x < 150.0f)
        return Failed("standing on the plane line east of the tank at the end");
    return 0;
}

TEST(SampleLevelSlideAttackYard, TheHeroSlidesIntoTheTanksHatchAndShakesTheTankApartFromInside) {
    // Frame 210: the hero in the air over the tank's hatch, dropping in;
    // frame 600: the hero walking east along the plane line.
    ExpectWatchedLevelPasses("slides", "moves8_slides.txt", 640, CheckSlides, "t73", Record,
                             {210, "t73_slides_frame210.png", 30}, "", {600, "t73_plane_frame600.png"});
}

}  // namespace
}  // namespace slideattackyard
