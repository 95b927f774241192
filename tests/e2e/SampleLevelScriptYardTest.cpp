// The script yard, the sample level "t26" (data/input/script2_yard.txt): the
// player character, the sample hero, walks north up the paved walk. The
// level's start script (the script file "t26_start.script") counts the gates,
// asks whether one player plays, sets ordinary gravity, checks that nothing
// plays over the opening, works out the walk's length and waits two seconds
// before it says the yard is open; each trigger before a gate opens it, and the gate tells the yard's
// gate controller, which answers that it opened in turn. The triggers also
// set the spikes going, strike a training dummy, move a crate, turn the
// turntable round, send the lift up and roll the camera; a plane trigger
// across the walk rumbles the remotes; the last trigger kills the team
// "Enemy" and rolls the credits. The hero's partner stands aside as the
// second player.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace scriptyard {
namespace {

// What the props the scripts move show last (before the level is torn down).
struct PropsSeen {
    float turntableYaw = 0.0f;
    float liftHeight = -1.0f;
    int turntableFrames = 0;
};
PropsSeen sSeen;

void Watch(int) {
    if (GameEntity* t = World::Find(70); t && t->pLocalToWorld) {
        sSeen.turntableYaw = t->pLocalToWorld->GetRotationPYR().y;
        sSeen.turntableFrames++;
    }
    if (GameEntity* l = World::Find(60); l && l->pLocalToWorld) sSeen.liftHeight = l->pLocalToWorld->m[3][1];
}

int Failed(const char* what) {
    for (const std::string& line : gWatched.out)
        if (line.find("gate") != std::string::npos || line.rfind("Platform: ", 0) == 0 ||
            line.rfind("Trap: ", 0) == 0 || line.rfind("Actor: ", 0) == 0)
            fprintf(stderr, "  %s\n", line.c_str());
    return gWatched.Failed("script yard", what);
}

int Check() {
    // The start script's lines, then the walk's: each gate opened by its
    // trigger and answered by the controller before the next trigger.
    if (!gWatched.InOrder({"Level t26 start script", "gate 1 of 3 is shut", "gate 2 of 3 is shut",
                           "gate 3 of 3 is shut", "one player in the yard", "gravity as usual",
                           "nothing plays over the yard", "the walk runs 1500 to the lift",
                           "the spikes and the turntable wait for their triggers", "gate trigger 1",
                           "Gate: T26Gate 81 opened", "gate 81 opened in turn", "Actor: TestHero 1's blade glows",
                           "the yard is open", "gate trigger 2",
                           "Actor: TestDummy 95 took 30 damage from CLS_Trigger 92: health 100 -> 70",
                           "Gate: T26Gate 82 opened", "gate 82 opened in turn", "the middle line is crossed",
                           "gate trigger 3",
                           "Platform: TestLift 60 OnMoveStart", "Gate: T26Gate 83 opened", "gate 83 opened in turn",
                           "turntable turned", "Platform: TestLift 60 OnMoveStop", "yard end",
                           "Actor: TestDummy 96 took 100 damage: health 100 -> 0",
                           "Actor: TestDummy 95 took 70 damage: health 70 -> 0",
                           "Credits: rolling (2 static pages, 3 scrolling)", "the walk is done"}))
        return Failed("the start script, the gates in turn, the lift, the dummies and the credits");
    // The spikes stay off until the first trigger sets them going.
    size_t firstTrap = gWatched.out.size(), trigger = gWatched.out.size();
    for (size_t i = 0; i < gWatched.out.size(); i++) {
        if (gWatched.out[i].rfind("Trap: TestSpikes 51 o", 0) == 0 && firstTrap == gWatched.out.size()) firstTrap = i;
        if (gWatched.out[i] == "gate trigger 1") trigger = i;
    }
    if (firstTrap < trigger || gWatched.Printed("Trap: TestSpikes 51 on") < 1)
        return Failed("the spikes go on only after the first trigger");
    // No gate opened out of turn, so the controller never failed.
    if (gWatched.PrintedStarting("gate 8") != 3) return Failed("three gates opened in turn, no more");
    // The turntable ends half a turn round; the lift stands at the top of its path.
    fprintf(stderr, "script yard: turntable yaw %.3f, lift at %.1f\n", sSeen.turntableYaw, sSeen.liftHeight);
    if (sSeen.turntableFrames == 0 || std::fabs(std::fabs(sSeen.turntableYaw) - 3.14159f) > 0.05f)
        return Failed("the turntable is turned half round");
    if (std::fabs(sSeen.liftHeight - 200.0f) > 1.0f) return Failed("the lift is at the top of its path");
    return 0;
}

TEST(SampleLevelScriptYard, TheTriggersScriptsOpenTheGatesInTurnAndSetTheYardGoing) {
    sSeen = PropsSeen();
    // Frame 540: the hero, its blade glowing, past the north gate, which lies
    // swung open along the walk's west edge, the lift raised by the north
    // wall and a dummy either side of the walk's end, the picture rolled a
    // little by the third trigger's camera roll; both players' HUD blocks.
    ExpectWatchedLevelPasses("scriptyard", "script2_yard.txt", 1200, Check, "t26", Watch,
                             {540, "t26_scriptyard_frame540.png"});
}

}  // namespace
}  // namespace scriptyard
