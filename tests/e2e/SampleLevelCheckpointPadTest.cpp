// The checkpoint pad, the sample level "t221"
// (data/input/checkpointride.txt): the hero stands in the checkpoint
// as the level starts; the checkpoint's vehicle spawn point puts a hover
// platform into play, which the level's script seats the hero on. Driven onto
// the deadly pad in the west, the platform is killed and the hero with it; the
// hero comes back at the checkpoint, and the vehicle spawn point brings its
// platform back for it, the hero seated on it again.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace checkpointpad {
namespace {

// The unique ids of "t221_a.lv3": the hero takes 1, the platform the
// spawn point's instance id.
WatchedActor sHero(1, "hero");
WatchedActor sGlyd(530, "platform");

void Watch(int) {
    sHero.Record();
    sGlyd.Record();
}

int Failed(const WatchedActor& who, const char* what) {
    for (const std::string& line : gWatched.out)
        if (line.rfind("Checkpoint: ", 0) == 0 || line.rfind("Spawn: ", 0) == 0 || line.rfind("Actor: ", 0) == 0 ||
            line.rfind("RespawnRegion: ", 0) == 0)
            fprintf(stderr, "  %s\n", line.c_str());
    return who.Failed("checkpointpad", what);
}

int Check() {
    if (!gWatched.InOrder({"Checkpoint: checkpoint 62 is the active one", "the hero is seated on its platform",
                           "RespawnRegion: TestTakeoverGlyd 530 killed in respawn region 63",
                           "Actor: TestTakeoverHero 1 dies",
                           "Checkpoint: TestTakeoverHero 1 respawned at checkpoint 62 (0, 0, 450)",
                           "Checkpoint: TestTakeoverGlyd 530 brought back for it by spawn point 521",
                           "Actor: TestTakeoverHero 1 drives TestTakeoverGlyd 530 at (0, 67, 450)"}))
        return Failed(sHero, "the lines of the ride, the death and the return at the checkpoint");
    // The point spawned the platform at the start and again for the return.
    if (gWatched.Printed("Spawn: TestTakeoverGlyd 530 spawned by 521 at (0, 0, 450)") != 2)
        return Failed(sGlyd, "the vehicle spawn point did not spawn the platform twice");

    // Driven onto the deadly pad (x from -450 to -250, z from -250 to -50; the
    // frame before the kill may stand a step short of it), then back at the
    // checkpoint, driving.
    bool onPad = false;
    for (const WatchedActor::Frame& f : sGlyd.frames)
        onPad |= f.x > -480.0f && f.x < -220.0f && f.z > -280.0f && f.z < -20.0f;
    if (!onPad) return Failed(sGlyd, "the platform never reached the deadly pad");
    if (sHero.frames.empty() || sGlyd.frames.empty()) return Failed(sHero, "the hero or its platform is missing");
    const WatchedActor::Frame& hero = sHero.frames.back();
    const WatchedActor::Frame& glyd = sGlyd.frames.back();
    if (std::hypot(glyd.x, glyd.z - 450.0f) > 60.0f || std::hypot(hero.x - glyd.x, hero.z - glyd.z) > 60.0f)
        return Failed(sHero, "the hero and its platform are not back at the checkpoint together");
    if (!glyd.driven) return Failed(sGlyd, "the platform is not driven at the end");
    return 0;
}

TEST(SampleLevelCheckpointPad, ThePlayersVehicleComesBackWithItAtTheCheckpoint) {
    sHero.frames.clear();
    sGlyd.frames.clear();
    // Frame 450: the hero back at the checkpoint on its platform.
    ExpectWatchedLevelPasses("checkpointpad", "checkpointride.txt", 600, Check, "t221", Watch,
                             {450, "t221_checkpointpad_frame450.png"});
}

}  // namespace
}  // namespace checkpointpad
