// A robot killed by a human player: what the killer's records count.
#include <gtest/gtest.h>

#include "game/Entities/Actors/ActorPlayersFixture.h"
#include "game/AI/TeamData.h"
#include "game/Entities/LevelProps/Destructable.h"
#include "game/Entities/Core/GameMessageQueries.h"
#include "game/GameUser/GameUser.h"
#include "game/GameUser/PlayerInfo.h"

namespace killcredit {

// Each test builds actors from these text records, kills a robot and checks the player's progress
// counters or achievement amounts. SetUp loads the records, and Make takes a type section and a
// placement section by name. Two tests kill through a damage message sent by Kill; the last writes
// the robot's damage handles itself and forces the death state.
const char* const kKillTypes = R"([Hero]
gameEntityFlags = "GEFLAG_Player"
defaultAbilities = "AA_Biped"
maxHealth = 60
[Robot]
gameEntityFlags = "GEFLAG_Mekkan"
defaultAbilities = "AA_Biped"
eGameActorType = "GAT_GruntMekkan"
maxHealth = 30
[GoldRobot]
gameEntityFlags = "GEFLAG_Mekkan"
defaultAbilities = "AA_Biped"
eGameActorType = "GAT_GruntMekkan"
bGoldMekkan = True
maxHealth = 30
[Placed]
[PlacedPlayer]
gameEntityFlags = "GEFLAG_Player"
)";

class KillCreditTest : public ActorPlayersFixture {
protected:
    void SetUp() override { SetUpWith(kKillTypes); }
    void TearDown() override {
        // The pointers lead to side, a member of this fixture, so they are cleared before the base
        // teardown handles the actors.
        for (Actor* a : actors) a->pTeamData = nullptr;  // the test's own records
        ActorPlayersFixture::TearDown();
    }
    // The pipeline names as attacker only a sender that is in a team.
    TeamData side;
    // A blow from the killer that takes all the victim's health.
    static void Kill(Actor* victim, Actor* killer) {
        MsgDamage m(DamageType_Blade, killer, nullptr, nullptr);
        // Far above the robots' maxHealth of 30, so a single message is enough.
        m.SetDamageAmount(1000.0f);
        victim->Message(&m);
    }
};

}  // namespace killcredit

using namespace killcredit;

TEST_F(KillCreditTest, HumanKillerCountsTheRobotAndAGoldOneEarnsItsAchievement) {
    Actor* hero = Make("Hero", "PlacedPlayer");
    hero->Enable();
    ASSERT_NE(hero->pPlayerInfo, nullptr);
    hero->pTeamData = &side;
    PlayerProgressData* progress = hero->pPlayerInfo->GetPlayerProgressData();
    ASSERT_NE(progress, nullptr);
    // Baselines: the later checks are relative, so the progress data need not start at zero. From
    // 5 kills, the two robots must give 6 and then 7.
    const int kills = progress->m_totalKills, asVexan = progress->m_mekkansDestroyedAsVexan;
    const int grunts = progress->m_specialKillCount[GAT_GruntMekkan];

    Actor* robot = Make("Robot", "Placed");
    robot->m_health = robot->GetMaxHealth();
    Kill(robot, hero);
    EXPECT_EQ(robot->pSM->iState, ACTORSTATE_Death);
    EXPECT_EQ(progress->m_totalKills, kills + 1);
    EXPECT_EQ(hero->pPlayerInfo->m_gameData.killsInLevel, 1);
    EXPECT_EQ(progress->m_mekkansDestroyedAsVexan, asVexan + 1) << "the hero is no sword hero here";
    EXPECT_EQ(progress->m_specialKillCount[GAT_GruntMekkan], grunts + 1);
    GameUser* user = hero->pPlayerInfo->m_gameUser;
    ASSERT_NE(user, nullptr);
    // Robot and GoldRobot differ only in bGoldMekkan, so 0 here and 1 after the second kill tie
    // the achievement to that flag.
    EXPECT_EQ(user->GetCurrentAchievementAmount((GameUserAchievementID)(ACHIEVE_01 + 46)), 0);

    Actor* gold = Make("GoldRobot", "Placed");
    gold->m_health = gold->GetMaxHealth();
    Kill(gold, hero);
    EXPECT_EQ(progress->m_totalKills, kills + 2);
    EXPECT_EQ(user->GetCurrentAchievementAmount((GameUserAchievementID)(ACHIEVE_01 + 46)), 1) << "a gold robot";
}

TEST_F(KillCreditTest, ARobotKillingARobotCountsForNoPlayer) {
    Actor* hero = Make("Hero", "PlacedPlayer");
    hero->Enable();
    PlayerProgressData* progress = hero->pPlayerInfo->GetPlayerProgressData();
    const int kills = progress->m_totalKills;
    Actor* robot = Make("Robot", "Placed");
    Actor* other = Make("Robot", "Placed");
    // With a team the robot can be named as attacker; without one the count would stay unchanged
    // merely because no killer was known.
    other->pTeamData = &side;
    robot->m_health = robot->GetMaxHealth();
    Kill(robot, other);
    // Shows that the blow did kill, so the unchanged count below is not due to a surviving robot.
    EXPECT_EQ(robot->pSM->iState, ACTORSTATE_Death);
    EXPECT_EQ(progress->m_totalKills, kills);
}

TEST_F(KillCreditTest, ARobotFelledByAPropThatAPlayerSetOffEarnsThatPlayerItsAchievement) {
    Actor* hero = Make("Hero", "PlacedPlayer");
    hero->Enable();
    Actor* other = Make("Robot", "Placed");
    GameUser* user = hero->pPlayerInfo->m_gameUser;
    ASSERT_NE(user, nullptr);
    const GameUserAchievementID propKill = (GameUserAchievementID)(ACHIEVE_01 + 45);
    struct Case {
        const char* what;
        Actor* propAttacker;
        int earned;
    } const cases[] = {
        {"a prop that a robot set off", other, 0},
        {"a prop that the player set off", hero, 1},
    };
    // Both cases read the same user's running amount, so the case that earns nothing must come
    // first; after the other it would find 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Destructable prop;
        prop.uniqueID = 4000;
        prop.hLastEntityToDamageProp = c.propAttacker;
        Actor* robot = Make("Robot", "Placed");
        // The hero is the last actor to do damage in both cases, so only the prop's own attacker
        // decides the result.
        robot->m_hLastActorToDamageThisActor = hero;
        robot->m_hLastEntityToDamageThisActor = &prop;
        robot->SetState(ACTORSTATE_Death);
        EXPECT_EQ(user->GetCurrentAchievementAmount(propKill), c.earned);
        // The prop ends with this pass of the loop while the robot stays in the fixture, so the
        // handle is dropped first.
        robot->m_hLastEntityToDamageThisActor = nullptr;
    }
}
