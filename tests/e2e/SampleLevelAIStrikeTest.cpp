// The AI's attack on the sample level "TS1_01": once the level plays, the player
// character is handed to its AI brain, which is told to attack the training
// dummy 150 ahead of it; nobody presses a button (data/input/player1.txt only
// connects the remote), yet the sword strikes and the dummy drops from 100 to 75.
#include <gtest/gtest.h>

#include "game/AI/AIData.h"
#include "game/Entities/Brains/AIBrain.h"
#include "game/Entities/Core/World.h"
#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace aistrike {
namespace {

// The update at which the brain takes over, well after the level is on the screen.
constexpr int kTakeOver = 150;
// The dummy's unique id in "t1_a.lv3".
constexpr int kDummyId = 30;

bool sStarted = false;

void TakeOver(int update) {
    if (sStarted || update < kTakeOver) return;
    PlayerManager* pm = PlayerManager::Get();
    PlayerInfo* p = pm ? pm->pPlayers[0] : nullptr;
    Actor* a = p && p->hEntity.IsValid() ? p->hEntity.pActor : nullptr;
    GameEntity* dummy = World::Find(kDummyId);
    if (!a || !a->pAIBrain || !a->pAIBrain->pData || !dummy) return;
    sStarted = true;
    a->pBrain = a->pAIBrain;
    a->pAIBrain->pData->flags = (AIBrainFlags)(a->pAIBrain->pData->flags | AIBF_Active);
    a->pAIBrain->Attack(dummy, 0.0f, false);
}

int Check() {
    if (!sStarted) return gWatched.Failed("aistrike", "the brain never took over");
    const std::string blow = "Actor: TestDummy 30 took 25 damage from TestHero 1: health 100 -> 75";
    if (gWatched.Printed(blow) != 1) return gWatched.Failed("aistrike", "the dummy did not drop from 100 to 75");
    return 0;
}

TEST(SampleLevelAIStrike, TheAIBrainsAttackStrikesTheDummyWithoutAPress) {
    ExpectWatchedLevelPasses("aistrike", "player1.txt", 400, Check, "TS1_01", TakeOver);
}

}  // namespace
}  // namespace aistrike
