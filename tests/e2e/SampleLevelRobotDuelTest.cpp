// The robot duel, the sample level "t111": the robot turns on the hero with
// the sword fighter's combat and comes at it; the hero jumps onto its head,
// takes it over and rides it, the robot's combat holding with its shield
// kept down while it is ridden, and jumps off; left without its driver the
// robot dies.
#include <gtest/gtest.h>

#include "game/Entities/Brains/AIAction.h"
#include "game/Entities/Brains/AIBrain.h"
#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace robotduel {
namespace {

// The unique id of the robot in "t111_a.lv3".
WatchedActor sRobot(30, "robot");
// Frames the robot was driven, and of those the ones its brain still had
// the sword fighter's combat as its current action.
int sDriven = 0, sDrivenInCombat = 0;

void Watch(int) {
    sRobot.Record();
    Actor* robot = sRobot.Get();
    if (!robot || !robot->GetDriver() || !robot->pAIBrain) return;
    sDriven++;
    const AIAction* action = robot->pAIBrain->pCurrentAction;
    if (action && action->m_type == AIACTION_VardanCombat) sDrivenInCombat++;
}

int Check() {
    if (!gWatched.InOrder({"Level t111 start script", "AI: T111DuelRobot 30 duels TestHero 1",
                           "Actor: the player's first landing on an actor",
                           "Actor: TestHero 1 drives T111DuelRobot 30 at (226, 0, 376)",
                           "Actor: TestHero 1 leaves T111DuelRobot 30 at (512, 0, 147)",
                           "Actor: T111DuelRobot 30 dies"}))
        return sRobot.Failed("robotduel", "the duel, the take-over, the ride and the robot's end");
    // Ridden, the robot keeps its combat as its action all the while.
    if (sDriven < 300 || sDrivenInCombat != sDriven)
        return sRobot.Failed("robotduel", "the robot's combat held while it was ridden");
    return 0;
}

TEST(SampleLevelRobotDuel, TheHeroTakesOverTheRobotThatTurnedOnIt) {
    sRobot.frames.clear();
    sDriven = sDrivenInCombat = 0;
    // Frame 240: the hero on the robot's head, its blade glowing, as the robot
    // comes at where it stood.
    ExpectWatchedLevelPasses("robotduel", "robot_duel.txt", 900, Check, "t111", Watch,
                             {240, "t111_duel_frame240.png"});
}

}  // namespace
}  // namespace robotduel
