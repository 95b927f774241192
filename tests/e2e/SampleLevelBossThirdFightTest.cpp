// The boss arena of "t48" (data/input/drask6_third.txt): the player character
// walks into the trigger before it, which starts the third fight of the hover
// boss "T48DraskBoss" at its first stage: the boss flies to a hover node, fires
// its laser twice from where its cloak drops, charges the hero, flies on and
// charges again. The hero walks on north into the second trigger, which takes
// the fight to its last stage, where the boss fires its laser from where it
// hovers. The arena of "t48_a" (data/input/drask6_launch.txt) starts the same
// fight at its middle stage: the boss takes off from where it was spawned,
// flies to a hover node, fires a burst of its blaster at the hero, which
// blocks it, flies on and fires its laser from its safe position.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "game/Entities/BossFight/OrvanDrask.h"
#include "game/Entities/BossFight/OrvanDraskActions.h"
#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace bossthird {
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

const char* sFight = "";

int Failed(const char* what) {
    for (const std::string& line : gWatched.out)
        if (line.rfind("OrvanDrask: ", 0) == 0 || line.rfind("BossFight", 0) == 0 || line.rfind("AI: ", 0) == 0)
            fprintf(stderr, "  %s\n", line.c_str());
    for (size_t i = 0; i < sBoss.size(); i++)
        if (i == 0 || sBoss[i - 1].state != sBoss[i].state || sBoss[i - 1].stage != sBoss[i].stage)
            fprintf(stderr, "  frame %d: boss state %d, stage %d\n", sBoss[i].frame, sBoss[i].state, sBoss[i].stage);
    fprintf(stderr, "%s: %s\n", sFight, what);
    return 1;
}

int Check() {
    const std::string boss = "OrvanDrask: T48DraskBoss 10000 ";
    if (!gWatched.InOrder({"Level t48 start script", "boss fight", "the last stage of the boss fight"}))
        return Failed("the first trigger starts the fight, the second takes it to its last stage");
    // The boss's moves up to the second trigger: the flights (to nodes the
    // fight draws) without their places.
    std::vector<std::string> moves;
    for (const std::string& line : gWatched.After("Spawn: T48DraskBoss 10000 ")) {
        if (line == "the last stage of the boss fight") break;
        if (line.rfind(boss, 0) != 0) continue;
        const std::string move = line.substr(boss.size());
        moves.push_back(move.rfind("flies to ", 0) == 0 ? "flies to" : move);
    }
    // Already in the air when the fight begins, it flies to a node, summons
    // its drones (its taunt), charges, flies on and charges again.
    const std::vector<std::string> expected = {"flies to", "summons (CallDrones)", "charges", "flies to", "charges"};
    if (moves != expected) return Failed("it flies to a node, summons, charges, flies on and charges again");
    // Between the first flight and the first charge, two laser attacks, each
    // from where the cloak drops; at the last stage the laser again.
    if (Entered(OrvanDrask::STATE_Chameleon, OrvanDrask_Action::Stage_1) != 2)
        return Failed("two laser attacks at the first stage");
    if (Entered(OrvanDrask::STATE_Charge, OrvanDrask_Action::Stage_1) != 2) return Failed("two charges at the first stage");
    if (Entered(OrvanDrask::STATE_Chameleon, OrvanDrask_Action::Stage_3) < 1)
        return Failed("a laser attack at the last stage");
    return 0;
}

int CheckMiddle() {
    const std::string boss = "OrvanDrask: T48DraskBoss 10000 ";
    if (!gWatched.InOrder({"Level t48_a start script", "boss fight"})) return Failed("the trigger starts the fight");
    // The boss's moves once the fight has placed it: the flights (to nodes the
    // fight draws) without their places.
    std::vector<std::string> moves;
    for (const std::string& line : gWatched.After("Spawn: T48DraskBoss 10000 ")) {
        if (line.rfind(boss, 0) != 0) continue;
        const std::string move = line.substr(boss.size());
        moves.push_back(move.rfind("flies to ", 0) == 0 ? "flies to" : move);
    }
    // The fight's taunt waits for the boss to hover idle, and holds its next
    // move until then: the first flight after the take-off has no node to go
    // to (the boss stays where it is); it taunts, then flies to a node.
    const std::vector<std::string> expected = {"launches", "flies to", "flies to", "fires its gattling", "flies to"};
    if (moves != expected) return Failed("it takes off, waits, flies to a node, fires its gattling and flies on");
    if (Entered(OrvanDrask::STATE_Emote, OrvanDrask_Action::Stage_2) != 1) return Failed("one taunt");
    if (gWatched.PrintedStarting("Actor: TestHero 1 blocked a hit from T48DraskBoss 10000") < 1)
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

TEST(SampleLevelBossThirdFight, TheHoverBossFiresItsLaserChargesAndMovesToItsLastStage) {
    sBoss.clear();
    sFight = "boss third fight";
    // Frame 900: the hero on the arena's plates, walked on north into the
    // trigger of the fight's last stage, the boss hovering north of the
    // middle plate, the boss's health meter along
    // the bottom of the screen.
    ExpectWatchedLevelPasses("bossthird", "drask6_third.txt", 1200, Check, "t48", Watch,
                             {900, "t48_drask6_frame900.png"});
}

TEST(SampleLevelBossThirdFight, AtItsMiddleStageTheHoverBossTakesOffFiresItsGattlingAndItsLaser) {
    sBoss.clear();
    sFight = "boss middle stage";
    // Frame 300: the hero on the arena's plates in the trigger that started
    // the fight (the boss, flying to its node, high above the camera's view),
    // the boss's health meter along the bottom of the screen.
    ExpectWatchedLevelPasses("bossmiddle", "drask6_launch.txt", 900, CheckMiddle, "t48_a", Watch,
                             {300, "t48a_drask6_frame300.png"});
}

}  // namespace
}  // namespace bossthird
