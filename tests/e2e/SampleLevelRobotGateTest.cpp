// The robot gate, the sample level "t200" (data/input/gate20_ace.txt): the
// sample hero strikes the chest open for 400 force points, spends them in the
// pause menu's shop on the vehicle ace (the combat catalogue's fourth item),
// jumps onto the harrier robot's back and takes it over. Driven, the harrier
// takes the player's brain and its blaster fires north without stop for its
// driver: the bolts are the player's, so they wear down the gate that only the
// fire of a robot a player drives breaks, and hit the dummy beyond it for the
// blaster's 10 times the vehicle ace's 1.5. The hero jumps off and the harrier,
// left without its driver, dies.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "game/Entities/AttachedItems/AttachedItem.h"
#include "game/Entities/Actors/Core/IBrain.h"
#include "game/GameUser/SaveGameData.h"
#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace robotgate {
namespace {

// The unique ids of "t200_a.lv3".
WatchedActor sHarrier(30, "harrier");
unsigned sCombatBought = 0;
int sDriven = 0;          // frames the hero drove the harrier
int sPlayerSteered = 0;   // of those, frames the harrier was steered by the hero's own player brain
int sBlasterActive = 0;   // of those, frames the harrier held its blaster as its active item

Actor* Hero() {
    PlayerManager* pm = PlayerManager::Get();
    PlayerInfo* p = pm ? pm->pPlayers[0] : nullptr;
    return p && p->hEntity.IsValid() ? p->hEntity.pActor : nullptr;
}

void Watch(int) {
    sHarrier.Record();
    sCombatBought = g_SaveGameData.boughtData.combatBought;
    Actor* harrier = sHarrier.Get();
    Actor* hero = Hero();
    if (!harrier || !hero || harrier->GetDriver() != hero) return;
    sDriven++;
    if (harrier->pBrain && harrier->pBrain == hero->pBrain && harrier->pBrain->IsPlayerBrain()) sPlayerSteered++;
    AttachedItem* item = harrier->GetActiveItem();
    if (item && std::strcmp(QVProp_TypeName(item), "T200HarrierGun") == 0) sBlasterActive++;
}

int Failed(const char* what) {
    for (const std::string& line : gWatched.out)
        if (line.rfind("Shop: ", 0) == 0 || line.rfind("Actor: ", 0) == 0 || line.rfind("Destructable: ", 0) == 0)
            fprintf(stderr, "  %s\n", line.c_str());
    return sHarrier.Failed("robot gate", what);
}

int Check() {
    if (!gWatched.InOrder({"the chest breaks open: 400 force points",
                           "Shop: bought \"COMBAT_VEHICLEACE\" for 400 points", "PauseMenu: closed",
                           "Actor: TestHero 1 drives T200Harrier 30 at (0, 0, 250)",
                           "Destructable: T200Gate 40 destroyed (PropDestroyed)",
                           "the robot gate gives way to the fire of the ridden robot",
                           "Actor: TestDummy 50 took 15 damage from TestHero 1: health 100 -> 85",
                           "Actor: TestDummy 50 dies", "Actor: TestHero 1 leaves T200Harrier 30 at (0, 0, 250)",
                           "Actor: T200Harrier 30 dies"}))
        return Failed("the lines of the purchase, the ride, the gate and the dummy");
    // The catalogue's fourth item is the vehicle ace, and nothing else was bought.
    if (sCombatBought != 1u << 3) {
        fprintf(stderr, "combat purchases 0x%x\n", sCombatBought);
        return Failed("the save data does not hold the vehicle ace alone");
    }
    // Every blow on the dummy is the ace's: 10 a bolt times 1.5 (the last one
    // is cut short by the dummy's health).
    if (gWatched.PrintedStarting("Actor: TestDummy 50 took 15 damage from TestHero 1") != 6)
        return Failed("the dummy did not take six of the vehicle ace's blows");
    fprintf(stderr, "driven %d frames, steered by the player's brain in %d, blaster active in %d\n", sDriven,
            sPlayerSteered, sBlasterActive);
    if (sDriven < 100 || sPlayerSteered != sDriven || sBlasterActive != sDriven)
        return Failed("the driven harrier was not steered by the player's brain with its blaster in hand");
    return 0;
}

TEST(SampleLevelRobotGate, ARobotAPlayerDrivesFiresForItsDriver) {
    sHarrier.frames.clear();
    sCombatBought = 0;
    sDriven = sPlayerSteered = sBlasterActive = 0;
    // Frame 625: the hero on the driven harrier, the gate gone and a bolt on
    // its way north to the dummy beyond.
    ExpectWatchedLevelPasses("robot gate", "gate20_ace.txt", 900, Check, "t200", Watch,
                             {625, "t200_gate_frame625.png"});
}

}  // namespace
}  // namespace robotgate
