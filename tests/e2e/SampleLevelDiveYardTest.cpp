// The dive yard, the sample level "t60" (data/input/states3_roll.txt): the
// player character, a gunner on foot that fights as the trooper does, runs
// sideways and, the nunchuk swung down, dives into a roll the way it runs;
// then it runs back and dives again, and stands. The run says each dive in a line.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/Entities/Actors/Core/ActorStates.h"
#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace diveyard {
namespace {

const char* const kDive = "Actor: T60Gunner 1 dives into a roll";
WatchedActor sGunner(1, "gunner");  // the player character, by the frames of the input script

void Watch(int) { sGunner.Record(); }

int Failed(const char* what) {
    for (const std::string& line : gWatched.out)
        if (line.rfind("Actor: ", 0) == 0) fprintf(stderr, "  %s\n", line.c_str());
    return sGunner.Failed("diveyard", what);
}

int Check() {
    // Two swings, two dives: no dive without a swing, none while standing.
    if (gWatched.Printed(kDive) != 2) return Failed("the gunner did not dive exactly twice");
    const std::vector<WatchedActor::Frame>& f = sGunner.frames;
    // It stands in its strafe idle before the stick moves.
    const WatchedActor::Frame* before = sGunner.At(140);
    if (!before || before->state != ACTORSTATE_StrafeIdle) return Failed("the gunner does not stand aiming");
    // Each dive comes at its swing, out of the strafe run, and goes back to
    // it; the roll's own motion carries the gunner on the way it ran, well
    // beyond what the run covers in the same time.
    size_t i = 0;
    for (const int swing : {180, 280}) {
        while (i < f.size() && f[i].frame < swing) i++;
        size_t a = i;
        while (a < f.size() && f[a].state != ACTORSTATE_StrafeRoll) a++;
        size_t b = a;
        while (b < f.size() && f[b].state == ACTORSTATE_StrafeRoll) b++;
        if (a < 10 || b >= f.size()) return Failed("a swing gave no whole dive");
        if (f[a].frame > swing + 5) return Failed("a dive came long after its swing");
        if (f[a - 1].state != ACTORSTATE_StrafeRun || f[b].state != ACTORSTATE_StrafeRun)
            return Failed("a dive did not come out of the run and go back to it");
        const float runX = f[a - 1].x - f[a - 10].x, runZ = f[a - 1].z - f[a - 10].z;
        const float rollX = f[b - 1].x - f[a].x, rollZ = f[b - 1].z - f[a].z;
        const float run = std::hypot(runX, runZ), roll = std::hypot(rollX, rollZ);
        if (roll < 300.0f || (runX * rollX + runZ * rollZ) < 0.8f * run * roll)
            return Failed("a dive did not carry the gunner on the way it ran");
        i = b;
    }
    // At the end it stands in its strafe idle again.
    if (f.empty() || f.back().state != ACTORSTATE_StrafeIdle) return Failed("the gunner does not stand at the end");
    return 0;
}

TEST(SampleLevelDiveYard, TheGunnerDivesTheWayItRuns) {
    // Frame 290: the gunner in its second dive, back across the range.
    sGunner.frames.clear();
    ExpectWatchedLevelPasses("diveyard", "states3_roll.txt", 420, Check, "t60", Watch,
                             {290, "t60_dive_frame290.png"});
}

}  // namespace
}  // namespace diveyard
