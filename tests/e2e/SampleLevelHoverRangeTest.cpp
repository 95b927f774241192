// The hover range, the sample level "t39" (data/input/ai4_hover.txt): two
// pilots board their hover platforms and attack the player character, the
// sample hero, from them. The first in the hero's queue of attackers makes a
// strafing run at it while the other circles it; as a run ends its platform
// leaves the queue and the other takes its turn. The run says each in a line.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace hoverrange {
namespace {

// The platforms' unique ids in "t39_a.lv3".
WatchedActor sWest(71, "west platform");
WatchedActor sEast(72, "east platform");

void Watch(int) {
    sWest.Record();
    sEast.Record();
}

int Failed(const WatchedActor& who, const char* what) {
    for (const std::string& line : gWatched.out)
        if (line.rfind("AI: ", 0) == 0 || line.rfind("Actor: ", 0) == 0) fprintf(stderr, "  %s\n", line.c_str());
    return who.Failed("hoverrange", what);
}

// The nearest the platform came to the hero's place, flat.
float Nearest(const WatchedActor& a) {
    float best = 1e9f;
    for (const WatchedActor::Frame& f : a.frames) best = std::min(best, std::hypot(f.x, f.z + 250.0f));
    return best;
}

int Check() {
    for (const WatchedActor* a : {&sWest, &sEast})
        if (a->frames.empty()) return Failed(*a, "a platform is missing");
    // Both pilots board; the west one, first in the queue, makes the first
    // run while the east one circles; then the east one makes its run.
    if (!gWatched.InOrder({"Actor: TestGlydPilot 73 drives TestGlyd 71 at (-300, 70, 250)",
                           "Actor: TestGlydPilot 74 drives TestGlyd 72 at (300, 68, 250)"}))
        return Failed(sWest, "the lines of the pilots boarding");
    const std::vector<std::string>& out = gWatched.out;
    auto first = [&](const std::string& line) { return std::find(out.begin(), out.end(), line) - out.begin(); };
    const long westRun = first("AI: TestGlydPilot 73 makes a strafing run at TestHero 1");
    const long eastCircles = first("AI: TestGlydPilot 74 circles TestHero 1");
    const long eastRun = first("AI: TestGlydPilot 74 makes a strafing run at TestHero 1");
    const long n = (long)out.size();
    if (westRun == n || eastCircles == n || eastRun == n) return Failed(sEast, "a run or a circle was not said");
    if (!(westRun < eastRun && eastCircles < eastRun)) return Failed(sEast, "the east platform did not wait its turn");
    // Their runs bring both platforms close to the hero.
    if (Nearest(sWest) > 400.0f || Nearest(sEast) > 400.0f) return Failed(sWest, "a run did not come near the hero");
    return 0;
}

TEST(SampleLevelHoverRange, TwoHoverPlatformsTakeTurnsAtTheHero) {
    sWest.frames.clear();
    sEast.frames.clear();
    // Frame 450: the hover range from the south, high over the platforms, the
    // hero north of the middle, one platform on its run at the hero and the
    // other circling.
    ExpectWatchedLevelPasses("hoverrange", "ai4_hover.txt", 900, Check, "t39", Watch, {450, "t39_hover_frame450.png"});
}

}  // namespace
}  // namespace hoverrange
