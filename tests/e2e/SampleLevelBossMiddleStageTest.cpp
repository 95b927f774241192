// The boss arena of "t48_a" (data/input/drask6_launch.txt): the player
// character walks into the trigger before it, which starts the third fight of
// the hover boss "T48DraskBoss" at its middle stage: the boss takes off from
// where it was spawned, flies to a hover node, fires a burst of its blaster at
// the hero, which blocks it, flies on and fires its laser from its safe
// position.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "game/Entities/BossFight/OrvanDrask.h"
#include "game/Entities/BossFight/OrvanDraskActions.h"
#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace bossmiddle {
namespace {

// The fight's boss (the fight's id 70 plus 3293274).
constexpr int kBossId = 3293344;

// The boss's own state and its fight goal's stage, each frame it is in play.
struct BossFrame {
    int frame;
    int state;
    int stage;
};
std::vector<BossFrame> sBoss;

void Watch(int update) {
    GameEntity* e = World::Find(kBossId);
    OrvanDrask* boss = e ? dynamic_cast<OrvanDrask*>(e) : nullptr;
    OrvanDrask_Action* goal = boss ? boss->FightGoal() : nullptr;
    if (boss && goal) sBoss.push_back({update, boss->OrvanState(), goal->m_stage});
}

// How often the boss entered `state` while its goal was at `stage`.
int Entered(int state, int stage) {
    int n = 0;
    for (size_t i = 0; i < sBoss.size(); i++)
        if (sBoss[i].state == state && sBoss[i].stage == stage && (i == 0 || sBoss[i - 1].state != state)) n++;
    return n;
}

int Failed(const char* what) {
    for (const std::string& line : gWatched.out)
        if (line.rfind("OrvanDrask: ", 0) == 0 || line.rfind("BossFight", 0) == 0 || line.rfind("AI: ", 0) == 0)
            fprintf(stderr, "  %s\n", line.c_str());
    for (size_t i = 0; i < sBoss.size(); i++)
        if (i == 0 || sBoss[i - 1].state != sBoss[i].state || sBoss[i - 1].stage != sBoss[i].stage)
            fprintf(stderr, "  frame %d: boss state %d, stage %d\n", sBoss[i].frame, sBoss[i].state, sBoss[i].stage);
    fprintf(stderr, "boss middle stage: %s\n", what);
    return 1;
}

int Check() {
    const std::string boss = "OrvanDrask: T48DraskBoss 3293344 ";
    if (!gWatched.InOrder({"Level t48_a start script", "boss fight"})) return Failed("the trigger starts the fight");
    // The boss's moves: the flights (to nodes the fight draws) without their places.
    std::vector<std::string> moves;
    for (const std::string& line : gWatched.out) {
        if (line.rfind(boss, 0) != 0) continue;
        const std::string move = line.substr(boss.size());
        moves.push_back(move.rfind("flies to ", 0) == 0 ? "flies to" : move);
    }
    const std::vector<std::string> expected = {"launches", "flies to", "fires its gattling", "flies to"};
    if (moves != expected) return Failed("it takes off, flies to a node, fires its gattling and flies on");
    if (gWatched.PrintedStarting("Actor: TestHero 1 blocked a hit from T48DraskBoss 3293344") < 1)
        return Failed("the hero blocks the burst");
    // The take-off ends the stage's first attack only once the boss is in the
    // air; the whole run is the middle stage, and ends in the laser attack
    // from the safe position.
    for (const BossFrame& f : sBoss)
        if (f.stage != OrvanDrask_Action::Stage_2) return Failed("the goal left its middle stage");
    if (Entered(OrvanDrask::STATE_Gattling, OrvanDrask_Action::Stage_2) != 1) return Failed("one burst of the gattling");
    if (Entered(OrvanDrask::STATE_Chameleon, OrvanDrask_Action::Stage_2) < 1)
        return Failed("a laser attack from the safe position");
    return 0;
}

TEST(SampleLevelBossMiddleStage, TheHoverBossTakesOffFiresItsGattlingAndItsLaser) {
    sBoss.clear();
    // Frame 300: the hero on the arena's plates in the trigger that started
    // the fight (the boss, flying to its node, high above the camera's view),
    // the boss's health meter along the bottom of the screen.
    ExpectWatchedLevelPasses("bossmiddle", "drask6_launch.txt", 900, Check, "t48_a", Watch,
                             {300, "t48a_drask6_frame300.png"});
}

}  // namespace
}  // namespace bossmiddle
