// The dive yard, the sample level "t60" (data/input/states3_roll.txt): the
// player character, a gunner on foot that fights as the trooper does, runs
// east and, the nunchuk swung down, dives into a roll the way it runs; then
// it runs west and dives again, and stands. The run says each dive in a line.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/Entities/Actors/Core/ActorStates.h"
#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace diveyard {
namespace {

const char* const kDive = "Actor: T60Gunner 1 dives into a roll";

int Failed(const char* what) {
    for (const std::string& line : gWatched.out)
        if (line.rfind("Actor: ", 0) == 0) fprintf(stderr, "  %s\n", line.c_str());
    return gWatched.Failed("diveyard", what);
}

// The first frame from `from` on in the state, and the first after it out of
// the state (seen.size() when never).
std::pair<size_t, size_t> Spell(int state, size_t from) {
    size_t a = from;
    while (a < gWatched.seen.size() && gWatched.seen[a].state != state) a++;
    size_t b = a;
    while (b < gWatched.seen.size() && gWatched.seen[b].state == state) b++;
    return {a, b};
}

int Check() {
    // Two swings, two dives: no dive without a swing, none while standing.
    if (gWatched.Printed(kDive) != 2) return Failed("the gunner did not dive exactly twice");
    const size_t n = gWatched.seen.size();
    // It stands in its strafe idle before the stick moves.
    if (n < 300 || gWatched.seen[40].state != ACTORSTATE_StrafeIdle) return Failed("the gunner does not stand aiming");
    // Each dive: a roll the way the gunner runs, carried by the roll's own
    // motion well beyond a running step, back to the strafe run after it.
    const struct {
        size_t from;
        float sign;  // +1 east, -1 west
        const char* what;
    } dives[] = {{180, 1.0f, "the dive east"}, {280, -1.0f, "the dive west"}};
    for (const auto& d : dives) {
        const auto [a, b] = Spell(ACTORSTATE_StrafeRoll, d.from);
        if (a >= n || b >= n) return Failed(d.what);
        if (a > d.from + 10) return Failed("a dive came long after its swing");
        if (gWatched.seen[a - 1].state != ACTORSTATE_StrafeRun || gWatched.seen[b].state != ACTORSTATE_StrafeRun)
            return Failed("a dive did not come out of the run and go back to it");
        const WatchedFrame& s = gWatched.seen[a];
        const WatchedFrame& e = gWatched.seen[b - 1];
        if ((e.x - s.x) * d.sign < 300.0f || std::fabs(e.z - s.z) > 30.0f)
            return Failed("a dive did not carry the gunner the way it ran");
    }
    // At the end it stands in its strafe idle again.
    if (gWatched.seen.back().state != ACTORSTATE_StrafeIdle) return Failed("the gunner does not stand at the end");
    return 0;
}

TEST(SampleLevelDiveYard, TheGunnerDivesTheWayItRuns) {
    // Frame 290: the gunner in its second dive, west across the range.
    ExpectWatchedLevelPasses("diveyard", "states3_roll.txt", 420, Check, "t60", nullptr,
                             {290, "t60_dive_frame290.png"});
}

}  // namespace
}  // namespace diveyard
