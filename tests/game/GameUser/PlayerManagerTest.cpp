/*
 * Tests the two player slots and the saved progress behind them. PlayerManager loads its tables
 * from an archive in Init, hands out slots and ties each to an actor, while purchases, points,
 * statistics and medals land in the global g_SaveGameData. Several record methods look back at the
 * slot's PlayerInfo for the combo, the points earned in the level or whether a human plays, so
 * tests call Play before using them. The heap and archive must be ready before Init, and Deinit
 * must run before the heap stops.
 */
#include "game/GameUser/PlayerManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "game/Entities/Core/GameEntityDescriptor.h"
#include "game/GameUser/FireRateController.h"
#include "game/GameUser/GameUser.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/Messages/GameMessages.h"
#include "qv/core/FrameGlobals.h"
#include "qv/core/QVHeap.h"
#include "qv/file/QVArchive.h"
#include "qv/DiscFixture.h"
#include "support/TestHeap.h"
#include "support/game/TestActor.h"
#include "support/game/TestPlayers.h"

namespace {

// Repeating a key appends to an array: comboMultiplier becomes three entries indexed by combo
// points, and BladeThrow_iTotalThrows becomes two.
const char kPlayerGlobals[] = R"(
[PlayerGlobals]
comboMultiplier = 1.0
comboMultiplier = 1.5
comboMultiplier = 2.0
BladeThrow_iTotalThrows = 3
BladeThrow_iTotalThrows = 5
ButtonPrompt_fMaxScale = 4.0
)";
// Both entries belong to set 1, whose size in the set list is 2, so collecting both completes it.
const char kUnlockables[] = R"(
[UnlockableList]
Unlockable
{
    eUnlockableID = 0
    eSetId = 1
    iSetIndex = 1
}
Unlockable
{
    eUnlockableID = 1
    eSetId = 1
    iSetIndex = 2
}
)";
const char kSets[] = R"(
[UnlockableSetList]
UnlockableSetData
{
    eSetID = 0
    iNumInSet = 3
}
UnlockableSetData
{
    eSetID = 1
    iNumInSet = 2
}
)";
// Entries may be headed by either name, and iGameID may be given as a symbol or a number.
const char kAchievements[] = R"(
[AchievementList]
GameUserAchievement
{
    iGameID = ACHIEVE_01
    iAmountNeeded = 7
    pName = "First"
}
pAchievement
{
    iGameID = 1
}
)";

class PlayerManagerTest : public DiscFixture {
protected:
    static constexpr int kSize = 1 << 20;

    void SetUp() override {
        DiscFixture::SetUp();
        heap.Start(kSize, 8, "Main");
        WriteArchive("Data_WI.rkv", {Ini("playerGlobals.ini", kPlayerGlobals), Ini("Unlockables.ini", kUnlockables),
                                     Ini("UnlockableSets.ini", kSets), Ini("Achievements.ini", kAchievements)});
        // Init reads the ini tables out of this archive, so it has to be registered first; a
        // failed registration ends SetUp here.
        ASSERT_TRUE(QVArchive_RegisterArchive("Data_WI.rkv", false));
        // The save data is a global that outlives the fixture, so it is reset on both sides of a
        // test to keep purchases and points from leaking into the next one.
        g_SaveGameData = SaveGameData();
        players.Init();
    }
    void TearDown() override {
        players.Deinit();
        g_SaveGameData = SaveGameData();
        DiscFixture::TearDown();
        heap.Stop();
    }

    // Slot `slot` played by `actor` (a human when `human`).
    PlayerInfo* Play(int slot, TestActor& actor, bool human = true) {
        actor.uniqueID = 400 + slot;
        actor.playerControlled = human;
        PlayerInfo* p = players.GetPlayerBySlot(slot);
        // The actor's ID and control flag are set before this call. The slot is filled without
        // CreatePlayer, so a later CreatePlayer can still hand out slot 0.
        p->SetEntity(&actor);
        actor.pPlayerInfo = p;
        return p;
    }
    PlayerProgressData& Record(int slot) { return g_SaveGameData.playerProgressData[slot]; }

    TestHeap heap;
    PlayerManager players;
};

TEST_F(PlayerManagerTest, SlotsJoinInOrderAndAThirdIsRefused) {
    PlayerInfo* a = players.CreatePlayer();
    PlayerInfo* b = players.CreatePlayer();
    EXPECT_EQ(a, players.GetPlayerBySlot(0));
    EXPECT_EQ(b, players.GetPlayerBySlot(1));
    EXPECT_EQ(players.CreatePlayer(), nullptr);
    players.DestroyPlayer(a);
    EXPECT_EQ(players.totalPlayers, 1);
    // The lowest free slot is reused, although slot 1 is still occupied.
    EXPECT_EQ(players.CreatePlayer(), a) << "slot 0 is free again";
}

TEST_F(PlayerManagerTest, QueriesAnswerFromTheSlotsEntities) {
    TestActor one, two;
    EXPECT_FALSE(players.IsPlayerActive(0));
    Play(0, one);
    Play(1, two, false);
    EXPECT_TRUE(players.IsPlayerActive(0));
    EXPECT_FALSE(players.IsPlayerActive(1)) << "under AI control";
    EXPECT_EQ(players.GetNmbrOfHumanPlayers(), 1);
    EXPECT_FALSE(players.IsMultiplayer());
    EXPECT_EQ(players.GetPlayerByEntity(&two), players.GetPlayerBySlot(1));
    EXPECT_EQ(players.GetPlayerSlot(&one), 0);
    EXPECT_EQ(players.GetPlayerSlot(nullptr), -1);
    EXPECT_TRUE(players.GetPlayerBySlot(1)->IsAIControlled());
    two.playerControlled = true;
    EXPECT_TRUE(players.IsMultiplayer());
    EXPECT_EQ(players.GetNmbrOfHumanPlayers(), 2);
    EXPECT_EQ(players.GetPlayerBySlot(2), nullptr);
}

TEST_F(PlayerManagerTest, TablesAreLoadedAndBoundedByTheirCounts) {
    // Points index the multiplier table and are clamped to it: -3 reads entry 0, 1 reads entry 1
    // and 1000 reads the last. Three entries make the highest useful count 2.
    EXPECT_FLOAT_EQ(players.ComboPointsToMultiplier(-3), 1.0f);
    EXPECT_FLOAT_EQ(players.ComboPointsToMultiplier(1), 1.5f);
    EXPECT_FLOAT_EQ(players.ComboPointsToMultiplier(1000), 2.0f);
    EXPECT_EQ(players.GetMaxComboPoints(), 2);
    ASSERT_NE(players.m_pPlayerGlobals, nullptr);
    EXPECT_EQ(players.m_pPlayerGlobals->iTotalThrowsCount, 2);
    EXPECT_EQ(players.m_pPlayerGlobals->BladeThrow_iTotalThrows[1], 5);
    EXPECT_FLOAT_EQ(players.m_pPlayerGlobals->ButtonPrompt_fMaxScale, 4.0f);
    // This key is absent from the ini text above, so the value is the built-in default.
    EXPECT_FLOAT_EQ(players.m_pPlayerGlobals->ForcePush_fSpeedUp, 1.5f);
    ASSERT_NE(players.GetUnlockable(1), nullptr);
    EXPECT_EQ(players.GetUnlockable(1)->iSetIndex, 2);
    EXPECT_EQ(players.GetUnlockable(2), nullptr) << "past the two loaded entries";
    EXPECT_EQ(players.GetUnlockableSetData(-1), nullptr);
    ASSERT_NE(GameUserAchievement_GetByID(ACHIEVE_01), nullptr);
    EXPECT_EQ(GameUserAchievement_GetByID(ACHIEVE_01)->iAmountNeeded, 7);
    EXPECT_STREQ(GameUserAchievement_GetByID(ACHIEVE_01)->pName, "First");
    EXPECT_EQ(GameUserAchievement_GetByID((GameUserAchievementID)1)->iGameID, 1) << "the second name of the line";
    EXPECT_EQ(GameUserAchievement_GetByID((GameUserAchievementID)2), nullptr) << "past the list";
    EXPECT_EQ(GameUserAchievement_GetByID((GameUserAchievementID)50), nullptr);
}

TEST_F(PlayerManagerTest, EachSlotsFireRateControllerRunsWhileItHasAnEntity) {
    FireRateController* one = players.GetPlayerBySlot(0)->m_gameData.pFireRateController;
    FireRateController* two = players.GetPlayerBySlot(1)->m_gameData.pFireRateController;
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    TestActor hero;
    Play(0, hero);
    // The frame delta is a global, so it is set for the one update and put straight back.
    const float saved = gUpdateTimeDelta;
    gUpdateTimeDelta = 0.5f;
    players.Update();
    gUpdateTimeDelta = saved;
    EXPECT_FLOAT_EQ(one->m_timeAlive, 0.5f);
    EXPECT_FLOAT_EQ(two->m_timeAlive, 0.0f) << "slot 1 has no entity";
    one->m_numHits = 3;
    players.GetPlayerBySlot(0)->Reset();
    EXPECT_EQ(one->m_numHits, 0);
    EXPECT_FLOAT_EQ(one->m_timeAlive, 0.0f);
    one->m_timeAlive = 1.0f;
    // CreatePlayer takes slot 0 here because Play never claimed it, so destroying that player
    // resets the same controller that one points to.
    players.DestroyPlayer(players.CreatePlayer());  // leaving clears the slot
    EXPECT_FLOAT_EQ(one->m_timeAlive, 0.0f);
}

TEST_F(PlayerManagerTest, PurchasesAreBitsOfTheirCategory) {
    PlayerInfo* p = players.GetPlayerBySlot(0);
    // Bit 40 needs a 64-bit mask; a 32-bit shift would lose it.
    p->BuyItem(BC_Costume, 40);
    EXPECT_TRUE(p->HasBought(BC_Costume, 40));
    EXPECT_FALSE(p->HasBought(BC_Combat, 40));
    EXPECT_EQ(g_SaveGameData.boughtData.costumesBought, 1ull << 40);
    p->BuyItem(BC_Robot, 8);
    // One past the last of 32 bits. Out-of-range items and unknown categories such as 9 are
    // ignored, so no other bit is set by accident.
    p->BuyItem(BC_Cheat, 32);
    p->BuyItem(9, 1);
    EXPECT_EQ(g_SaveGameData.boughtData.mekkansBought, 0) << "past the robots' eight bits";
    EXPECT_EQ(g_SaveGameData.boughtData.cheatsBought, 0u);
    EXPECT_FALSE(p->HasBought(9, 1));
    p->BuyItem(BC_Dance, 7);
    EXPECT_TRUE(p->HasBought(BC_Dance, 7));
}

TEST_F(PlayerManagerTest, TheHeroOfTheLevelComesFromTheTemplateName) {
    GameEntityTemplateReflect tmpl;
    GameEntityDescriptor desc;
    desc.pReflect = &tmpl;
    TestActor hero;
    hero.pDescriptor = &desc;
    // The names run in order with the case varied: the second matches regardless of case, and the
    // third matches no hero, so the second's result must still stand afterwards.
    for (const char* name : {"A_BERRIK", "a_jorystamm", "A_Other"}) {
        tmpl.pName = name;
        Play(0, hero);
    }
    EXPECT_EQ(g_SaveGameData.levelPlayerID, LP_JoryStamm) << "another template leaves it";
    tmpl.pName = "A_BERRIK";
    Play(0, hero);
    EXPECT_EQ(g_SaveGameData.levelPlayerID, LP_Berrik);
    EXPECT_EQ(Record(0).m_hEntity.pEntity, &hero);
    hero.pDescriptor = nullptr;
    desc.pReflect = nullptr;
}

// A player whose actor goes (its chunk unloaded while the level plays on)
// leaves; the progress record, which the player's update still reads every
// frame, must not keep a handle to the torn-down actor either.
TEST_F(PlayerManagerTest, ALeavingPlayerTakesItsActorOutOfItsProgressRecord) {
    TestActor hero;
    PlayerInfo* p = Play(0, hero);
    ASSERT_EQ(Record(0).m_hEntity.pEntity, &hero);
    players.DestroyPlayer(p);
    // Both handles are checked because the slot and the saved record each hold their own reference
    // to the actor.
    EXPECT_EQ(p->hEntity.pActor, nullptr);
    EXPECT_EQ(Record(0).m_hEntity.pEntity, nullptr);
    EXPECT_FALSE(Record(0).m_hEntity.IsValid());
}

TEST_F(PlayerManagerTest, AchievementsGoToTheOwnersRecord) {
    GameUser* second = players.GetPlayerBySlot(1)->m_gameUser;
    // Achievement 38 maps to element 0 of the feats array. 37 lies below that range, so its award
    // must neither add to element 0 nor write in front of the array.
    second->AwardAchievement((GameUserAchievementID)38, 5);
    second->AwardAchievement((GameUserAchievementID)37, 5);
    EXPECT_EQ(Record(1).m_achievementFeats[0], 5);
    EXPECT_EQ(Record(0).m_achievementFeats[0], 0);
    EXPECT_EQ(second->GetCurrentAchievementAmount((GameUserAchievementID)38), 5);
    EXPECT_EQ(second->GetCurrentAchievementAmount((GameUserAchievementID)10), 0);
}

TEST_F(PlayerManagerTest, ForcePointsDoubleForDrivingKillsAndFollowTheCombo) {
    TestActor actor;
    PlayerInfo* p = Play(0, actor);
    p->m_gameData.comboPoints = 1;  // x1.5
    // 10 points are doubled for the driving kill and multiplied by 1.5 for one combo point, giving
    // 30 in the current, total and level counts.
    Record(0).AdjustForcePoints(10, false, true, false);
    EXPECT_EQ(Record(0).m_currentForcePoints, 30);
    EXPECT_EQ(Record(0).m_totalForcePoints, 30);
    EXPECT_EQ(p->m_gameData.forcePointsThisLevel, 30);

    p->m_gameData.forcePointsThisLevel = 20;
    // A loss that is not a purchase is capped by the points earned in the level: of 50 only 20 go,
    // so 30 becomes 10 in both the current and the total count.
    Record(0).AdjustForcePoints(-50, false, false, false);
    EXPECT_EQ(Record(0).m_currentForcePoints, 10) << "only the 20 earned in the level are lost";
    EXPECT_EQ(p->m_gameData.forcePointsThisLevel, 0);
    Record(0).AdjustForcePoints(-100, true, false, false);
    EXPECT_EQ(Record(0).m_currentForcePoints, 0) << "never below 0";
    EXPECT_EQ(Record(0).m_totalForcePoints, 10) << "a purchase lowers only the spendable points";
    // The driving flag is set and the combo still stands at 1.5, yet the fixed flag overrides both
    // and exactly 7 are added.
    Record(0).AdjustForcePoints(7, false, true, true);
    EXPECT_EQ(Record(0).m_currentForcePoints, 7) << "a fixed award is not multiplied";
}

TEST_F(PlayerManagerTest, StatisticsTextAndCounters) {
    TestActor actor, ai;
    Play(0, actor);
    Play(1, ai, false);
    PlayerProgressData& r = Record(0);
    // 3725 seconds are 1 hour, 2 minutes and 5 seconds.
    r.m_statTotalTime = 3725.0f;
    EXPECT_STREQ(r.GetStatistic(54), "1:02:05");
    // 125.9 seconds are 2 minutes and 5.9 seconds; the fraction is cut off, not rounded up to 06.
    r.m_DATTime[0] = 125.9f;
    EXPECT_STREQ(r.GetStatistic(48), "02:05");
    EXPECT_STREQ(r.GetStatistic(53), "??");
    EXPECT_STREQ(r.GetStatistic(125), "??");
    // Distances are divided by 1000 and cut to whole metres, so 25999 shows as 25 rather than 26.
    r.m_walkDistance = 25999.0f;
    EXPECT_STREQ(r.GetStatistic(46), "25m");
    r.m_numDATKills[GAT_BruteMekkan] = 6;
    EXPECT_STREQ(r.GetStatistic(26), "6");

    r.AddIndivualStatistic(STAT_JUMP_COUNT);
    r.AddSpecialMekkanKill(GAT_GruntMekkan);
    EXPECT_STREQ(r.GetStatistic(15), "1");
    EXPECT_STREQ(r.GetStatistic(5), "1");
    // Slot 1 was given an actor that is not player controlled, and the record finds that out
    // through its own slot.
    PlayerProgressData& other = Record(1);
    other.AddIndivualStatistic(STAT_JUMP_COUNT);
    other.AddIndivualStatistic(STAT_WALK_DISTANCE, 10.0f);
    other.IncrementDATKills(GAT_MiteMekkan);
    EXPECT_EQ(other.m_jumpCount, 0) << "an AI player gains no statistic";
    EXPECT_EQ(other.m_walkDistance, 0.0f);
    EXPECT_EQ(other.m_numDATKills[GAT_MiteMekkan], 0);

    // Play time grows by small steps even once it is large.
    r.m_statTotalTime = 16777216.0f;
    // At 16777216, which is 2^24, neighbouring floats are 2 apart, so a single 0.5 added to one
    // rounds away. Four steps add up to 2, exactly the next float.
    for (int i = 0; i < 4; i++) r.AddIndivualStatistic(STAT_TOTAL_TIME, 0.5f);
    EXPECT_FLOAT_EQ(r.m_statTotalTime, 16777218.0f);
}

TEST_F(PlayerManagerTest, FifthGrenadeKillCompletesTheFeat) {
    TestActor actor;
    Play(0, actor);
    PlayerProgressData& r = Record(0);
    r.StartMultiKillSession(MULTIKILLFEAT_Grenade);
    // A blade kill does not count towards a grenade session, so five explosions are still needed
    // after it.
    r.IncrementMultiKillSessionCount(DamageType_Blade);
    for (int i = 0; i < 4; i++) r.IncrementMultiKillSessionCount(DamageType_Explosion);
    EXPECT_EQ(r.m_multiKillFeats[MULTIKILLFEAT_Grenade], 0);
    r.IncrementMultiKillSessionCount(DamageType_Explosion);
    EXPECT_EQ(r.m_multiKillFeats[MULTIKILLFEAT_Grenade], 1);
    r.IncrementMultiKillSessionCount(DamageType_Explosion);
    EXPECT_EQ(r.m_multiKillFeats[MULTIKILLFEAT_Grenade], 1) << "the session counts no more";
    // The finished grenade session has not been ended, so it still blocks a new one.
    r.StartMultiKillSession(MULTIKILLFEAT_BladeThrow);
    EXPECT_EQ(r.m_multiKillSessionType, MULTIKILLFEAT_Grenade) << "one session at a time";
}

TEST_F(PlayerManagerTest, MedalsTimesAndUnlockables) {
    PlayerProgressData& r = Record(0);
    r.SetLevelMedal(3, GM_Gold);
    // A lower medal never replaces a better one, so gold stays.
    r.SetLevelMedal(3, GM_Silver);
    r.SetLevelMedal(40, GM_Gold);
    EXPECT_EQ(r.m_playerLevelData[3].levelMedal, GM_Gold);
    r.SetChallengeMedal(3, 1, GM_Bronze);
    // Challenge index 3 is out of range and ignored, which leaves the bronze at index 1 as the
    // only completed challenge.
    r.SetChallengeMedal(3, 3, GM_Gold);
    EXPECT_EQ(r.GetChallengesCompletedTotal(), 1);

    PlayerCollectiveData& c = g_SaveGameData.playerCollectiveData;
    c.CollectUnlockable(UT_Temp01);
    EXPECT_EQ(c.m_unlockableSets[1].iNumCollected, 1);
    c.CollectUnlockable(UT_Temp02);
    EXPECT_EQ(c.m_unlockableSets[1].iSetComplete, 1);
    EXPECT_EQ(c.m_numCollectedUnlockableSets, 1);
    c.CollectUnlockable(UT_Temp05);  // no entry: recorded, no set
    EXPECT_EQ(c.m_numCollectedUnlockables, 3);
    // Repeats of the same unlockable are recorded again each time, so the count climbs from 3 and
    // stops at 49 well before the 60 calls are over.
    for (int i = 0; i < 60; i++) c.CollectUnlockable(UT_Temp05);
    EXPECT_EQ(c.m_numCollectedUnlockables, 49) << "a 50th is not recorded";
}

}  // namespace
