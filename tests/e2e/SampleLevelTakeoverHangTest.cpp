// The take-over yard, the sample level "t50" (data/input/ride13_hang.txt): as
// in the take-over, the hero jumps from the robot's head at the driven
// platform's front rail and hangs there, but presses nothing: after a second
// its grip gives, the platform lets go of its hold height, and the hero drops
// off its front while the pilot keeps the seat.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "game/Entities/Actors/Core/ActorStates.h"
#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace takeoverhang {
namespace {

// The unique ids of "t50_a.lv3".
WatchedActor sHero(1, "hero");
WatchedActor sGlyd(71, "platform");

void Watch(int) {
    sHero.Record();
    sGlyd.Record();
}

int Failed(const WatchedActor& who, const char* what) {
    for (const std::string& line : gWatched.out)
        if (line.rfind("Actor: ", 0) == 0) fprintf(stderr, "  %s\n", line.c_str());
    return who.Failed("take-over hang", what);
}

int Check() {
    if (!gWatched.InOrder({"Level t50 start script", "the pilot takes the seat of the platform",
                           "Actor: TestGlydSentry 70 drives TestTakeoverGlyd 71 at (550, 66, 230)",
                           "Actor: the player's first landing on an actor"}))
        return Failed(sHero, "the lines of the pilot's seat and the hero's landing on the robot");
    // The hero hangs on the front a second (no more than a few frames over),
    // then drops off it; the pilot keeps the platform.
    const auto hang = sHero.Span(ACTORSTATE_JumpToGlydFrontLand);
    if (!hang.first || hang.second - hang.first < 58 || hang.second - hang.first > 66)
        return Failed(sHero, "a hang of a second on the platform's front");
    const auto drop = sHero.Span(ACTORSTATE_FallFromActorLand);
    if (!drop.first || drop.first <= hang.second) return Failed(sHero, "the drop after the hang");
    if (sHero.Span(ACTORSTATE_JumpToGlydTakeOver).first) return Failed(sHero, "no take-over without the melee button");
    for (const WatchedActor::Frame& f : sGlyd.frames)
        if (f.frame > drop.first && !f.driven) return Failed(sGlyd, "the pilot keeps the seat");
    return 0;
}

TEST(SampleLevelTakeoverHang, AHangOnThePlatformsFrontWithoutTheMeleeButtonDropsTheHeroAfterASecond) {
    sHero.frames.clear();
    sGlyd.frames.clear();
    // Frame 540: the hero dropped off the platform's front, the pilot on it.
    ExpectWatchedLevelPasses("ride13_hang", "ride13_hang.txt", 560, Check, "t50", Watch,
                             {540, "t50_hang_frame540.png"});
}

}  // namespace
}  // namespace takeoverhang
