// The work yard, the sample level "t61" (data/input/ai7_yard.txt): the
// player character, the sample hero, walks north up the walk through two
// triggers that order the yard's actors about by their ids. The first sends
// the worker to use its bench (an action point): it walks there, faces along
// the point and takes the point's goal. The second despawns the sentry, and
// names the camera's volume too, which is no actor and stays.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "game/Entities/Brains/AIBrain.h"
#include "game/Entities/Brains/AIGoal.h"
#include "game/Entities/Core/World.h"
#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace workyard {
namespace {

// The unique ids of "t61_a.lv3".
WatchedActor sWorker(71, "worker");
WatchedActor sSentry(72, "sentry");
std::string sWorkerGoal;  // the goal the worker's brain holds over its own at the last frame
bool sVolumeStays = false;  // the camera's volume (40) still in the level at the last frame

void Watch(int) {
    sWorker.Record();
    sSentry.Record();
    Actor* worker = sWorker.Get();
    AIGoal* goal = worker && worker->pAIBrain ? worker->pAIBrain->pOverrideGoal : nullptr;
    sWorkerGoal = goal && goal->GetName() ? goal->GetName() : "";
    sVolumeStays = World::Find(40) != nullptr;
}

int Failed(const WatchedActor& who, const char* what) {
    for (const std::string& line : gWatched.out)
        if (line.rfind("AI: ", 0) == 0 || line.rfind("Actor: ", 0) == 0 || line.rfind("the ", 0) == 0)
            fprintf(stderr, "  %s\n", line.c_str());
    return who.Failed("workyard", what);
}

int Check() {
    if (!gWatched.InOrder({"the hero rings the yard bell", "the hero dismisses the sentry",
                           "Actor: TestSentry 72 despawned by a script", "AI: TestScout 71 reaches action point Bench",
                           "the worker sets to work at the bench"}))
        return Failed(sWorker, "the lines of the triggers, the despawn and the worker at its bench");
    if (gWatched.PrintedStarting("Actor: ") != 1) return Failed(sSentry, "something else was despawned");
    if (!sVolumeStays) return Failed(sSentry, "the camera's volume went with the sentry");

    // The sentry stood on watch until the hero dismissed it; then it is gone.
    if (sSentry.frames.empty() || !sSentry.At(300)) return Failed(sSentry, "the sentry was never there");
    if (sSentry.frames.back().frame >= gWatched.frames - 1) return Failed(sSentry, "the sentry is still there");

    // The worker stood still until the bell, then walked to the bench and
    // works there, its goal the point's.
    if (sWorker.frames.empty()) return Failed(sWorker, "the worker is missing");
    const WatchedActor::Frame& first = sWorker.frames.front();
    const WatchedActor::Frame& last = sWorker.frames.back();
    if (std::hypot(last.x + 400.0f, last.z + 300.0f) > 80.0f) return Failed(sWorker, "the worker is not at its bench");
    if (std::hypot(first.x + 600.0f, first.z - 350.0f) > 1.0f) return Failed(sWorker, "the worker did not start in place");
    if (sWorkerGoal != "Work") return Failed(sWorker, "the worker did not take the bench's goal");
    return 0;
}

TEST(SampleLevelWorkYard, TriggersSendTheWorkerToItsBenchAndTheSentryAway) {
    sWorker.frames.clear();
    sSentry.frames.clear();
    sWorkerGoal.clear();
    sVolumeStays = false;
    // Frame 600: the yard from the south, high over the hero on the paved
    // walk; the worker at its bench in the north-west, the sentry gone from
    // the east.
    ExpectWatchedLevelPasses("workyard", "ai7_yard.txt", 900, Check, "t61", Watch, {600, "t61_yard_frame600.png"});
}

}  // namespace
}  // namespace workyard
