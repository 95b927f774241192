// The boss arena of "t48" (data/input/drask6_third.txt): the player character
// walks into the trigger before it, which starts the third fight of the hover
// boss "T48DraskBoss" at its first stage: the boss flies to a hover node, fires
// its laser twice from where its cloak drops, charges the hero, flies on and
// charges again. The hero walks on north into the second trigger, which takes
// the fight to its last stage, where the boss fires its laser from where it
// hovers.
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

int Failed(const char* what) {
    for (const std::string& line : gWatched.out)
        if (line.rfind("OrvanDrask: ", 0) == 0 || line.rfind("BossFight", 0) == 0 || line.rfind("AI: ", 0) == 0)
            fprintf(stderr, "  %s\n", line.c_str());
    for (size_t i = 0; i < sBoss.size(); i++)
        if (i == 0 || sBoss[i - 1].state != sBoss[i].state || sBoss[i - 1].stage != sBoss[i].stage)
            fprintf(stderr, "  frame %d: boss state %d, stage %d\n", sBoss[i].frame, sBoss[i].state, sBoss[i].stage);
    fprintf(stderr, "boss third fight: %s\n", what);
    return 1;
}

int Check() {
    const std::string boss = "OrvanDrask: T48DraskBoss 3293344 ";
    if (!gWatched.InOrder({"Level t48 start script", "boss fight", "the last stage of the boss fight"}))
        return Failed("the first trigger starts the fight, the second takes it to its last stage");
    // The boss's moves up to the second trigger: the flights (to nodes the
    // fight draws) without their places.
    std::vector<std::string> moves;
    for (const std::string& line : gWatched.out) {
        if (line == "the last stage of the boss fight") break;
        if (line.rfind(boss, 0) != 0) continue;
        const std::string move = line.substr(boss.size());
        moves.push_back(move.rfind("flies to ", 0) == 0 ? "flies to" : move);
    }
    const std::vector<std::string> expected = {"launches", "flies to", "charges", "flies to", "charges"};
    if (moves != expected) return Failed("it takes off, flies to a node, charges, flies on and charges again");
    // Between the first flight and the first charge, two laser attacks, each
    // from where the cloak drops; at the last stage the laser again.
    if (Entered(OrvanDrask::STATE_Chameleon, OrvanDrask_Action::Stage_1) != 2)
        return Failed("two laser attacks at the first stage");
    if (Entered(OrvanDrask::STATE_Charge, OrvanDrask_Action::Stage_1) != 2) return Failed("two charges at the first stage");
    if (Entered(OrvanDrask::STATE_Chameleon, OrvanDrask_Action::Stage_3) < 1)
        return Failed("a laser attack at the last stage");
    return 0;
}

TEST(SampleLevelBossThirdFight, TheHoverBossFiresItsLaserChargesAndMovesToItsLastStage) {
    sBoss.clear();
    // Frame 900: the hero on the arena's plates, walked on north into the
    // trigger of the fight's last stage (the boss, at a hover node, high
    // above the camera's view), the boss's health meter along the bottom of
    // the screen.
    ExpectWatchedLevelPasses("bossthird", "drask6_third.txt", 1200, Check, "t48", Watch,
                             {900, "t48_drask6_frame900.png"});
}

}  // namespace
}  // namespace bossthird
