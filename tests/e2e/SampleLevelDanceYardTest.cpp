// The dance yard, the sample level "t54" (data/input/misc8_dance.txt): the
// player character, the dance yard's hero, strikes the chest open for 150
// force points, spends them in the pause menu's shop on the robots' dance,
// jumps onto a robot's head and asks it to dance; the robot dances, and so
// does the robot of its kind nearby, until their dance ends. Thrown clear,
// the hero comes down in the trigger of the yard's short scene and stands
// still in its pose for the scene's three seconds.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "game/GameUser/SaveGameData.h"
#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace danceyard {
namespace {

// The robots' unique ids in "t54_a.lv3".
WatchedActor sFirst(30, "first robot");
WatchedActor sSecond(31, "second robot");
unsigned sDancesBought = 0;

void Watch(int) {
    sFirst.Record();
    sSecond.Record();
    sDancesBought = g_SaveGameData.boughtData.dancesBought;
}

int Failed(const char* what) {
    for (const std::string& line : gWatched.out)
        if (line.rfind("Actor: ", 0) == 0 || line.rfind("Shop: ", 0) == 0 || line.rfind("PauseMenu: ", 0) == 0)
            fprintf(stderr, "  %s\n", line.c_str());
    return sFirst.Failed("dance yard", what);
}

int Check() {
    if (!gWatched.InOrder({"the chest breaks open: 150 force points", "PauseMenu: screen \"ShopScreen\"",
                           "Shop: bought \"DANCE_ROBOT\" for 150 points", "PauseMenu: closed",
                           "Actor: the player's first landing on an actor", "Actor: T54Robot 30 dances",
                           "Actor: T54Robot 31 dances", "the hero stops to watch the dance",
                           "the scene ends: the hero moves again"}))
        return Failed("the lines of the chest, the shop and the dance");
    if (gWatched.Printed("Actor: T54Robot 30 stops dancing") != 1 ||
        gWatched.Printed("Actor: T54Robot 31 stops dancing") != 1)
        return Failed("the dance did not end once for each robot");
    if (sDancesBought != 1u) return Failed("the save data does not hold the bought dance");
    // Each robot dances for its set's three seconds and a little more (the
    // intro and the outro), neither with a rider.
    for (const WatchedActor* robot : {&sFirst, &sSecond}) {
        const std::pair<int, int> span = robot->Span(ACTORSTATE_Dance);
        fprintf(stderr, "%s: danced from frame %d to %d\n", robot->name, span.first, span.second);
        if (span.first == 0 || span.second - span.first < 180) return robot->Failed("dance yard", "no dance long enough");
        for (const WatchedActor::Frame& f : robot->frames)
            if (f.state == ACTORSTATE_Dance && f.driven) return robot->Failed("dance yard", "danced with a rider");
    }
    // The scene holds the hero for its three seconds, then lets it go.
    const size_t watching = gWatched.In(ACTORSTATE_Cutscene).size();
    fprintf(stderr, "hero: %zu frames in the scene\n", watching);
    if (watching < 170 || watching > 190) return Failed("the hero was not held by the scene for three seconds");
    if (gWatched.seen.back().state == ACTORSTATE_Cutscene) return Failed("the scene did not let the hero go");
    // The hero got off the robot and stands on the yard again.
    if (gWatched.seen.empty() || gWatched.seen.back().y > 5.0f) return Failed("the hero is not back on the ground");
    return 0;
}

TEST(SampleLevelDanceYard, TheBoughtDanceSetsTheRobotsDancing) {
    sFirst.frames.clear();
    sSecond.frames.clear();
    // Frame 630: the yard from the south, both robots dancing with their arms
    // out, the hero beyond the first one, held still by the scene.
    ExpectWatchedLevelPasses("dance yard", "misc8_dance.txt", 900, Check, "t54", Watch, {630, "t54_dance_frame630.png"});
}

}  // namespace
}  // namespace danceyard
