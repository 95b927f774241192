// Combos: the start by attack state, the count and its timer refills, the
// level-two bonus, the reduction by hits taken, the timer's run and hold,
// the special actions' cap and the upgrade's extra time.
#include <gtest/gtest.h>

#include "game/GameUser/GameUser.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/GameUser/PlayerManager.h"
#include "game/GameUser/SaveGameData.h"
#include "support/game/StateTestActor.h"

namespace {

// Both tables list the second slash, but in different case ("Slash2" and "slash2"). The tests use
// this to show that state names match regardless of case and to give one state two candidate
// records.
const char* kSlashes[] = {"Slash1", "Slash2"};
const char* kStabs[] = {"Stab", "slash2"};

// A player actor whose template has two combo records: "Slash1"/"Slash2"
// (cool-offs 3 and 2) and "Stab"/"slash2" (cool-offs 5 and 4).
struct ComboActor : public StateTestActor {
    PlayerAttackCombo combos[2];
    PlayerInfo info{0};
    ComboActor() : StateTestActor(AA_Biped, {{"Idle", 40, {}, 1}}) {
        Set(combos[0], kSlashes, 3.0f, 2.0f);
        Set(combos[1], kStabs, 5.0f, 4.0f);
        tmpl.pComboList = combos;
        tmpl.iComboListCount = 2;
        pPlayerInfo = &info;
        m_AttackSystem_iCurrentComboAttack = -1;
    }
    // The combo records and the player info are members of this struct, so they are destroyed
    // before the base destructor runs. The pointers to them are cleared here so the base never
    // sees them dangling.
    ~ComboActor() override {
        tmpl.pComboList = nullptr;
        tmpl.iComboListCount = 0;
        pPlayerInfo = nullptr;
        for (PlayerAttackCombo& c : combos) c.pAttackStateName = nullptr;
    }
    static void Set(PlayerAttackCombo& c, const char** names, float one, float two) {
        c.pAttackStateName = names;
        c.iComboCount = 2;
        c.fLevelOne_CoolOffTime = one;
        c.fLevelTwo_CoolOffTime = two;
        // -1 is the value the tests read back as "no bonus" and "no multiplier", so a record pays
        // nothing at level two until a test sets these fields.
        c.fComboForceAwardBonus = c.fComboDamageMultiplier = -1.0f;
    }
    // After a counted hit the points equal the new count. After ReduceCombo or ComboActionAchieved
    // they stand one above it, so expectations depend on which call came last.
    int Points() const { return info.m_gameData.comboPoints; }
};

}  // namespace

TEST(ActorCombos, HitsCountAndRefillTheTimerFourthAtLevelTwo) {
    ComboActor a;
    a.combos[0].fComboForceAwardBonus = 5.0f;
    a.combos[0].fComboDamageMultiplier = 1.5f;
    a.AttackSystem_CheckForCombo("SLASH1", false);
    ASSERT_TRUE(a.m_AttackSystem_bComboActive);
    EXPECT_EQ(a.m_AttackSystem_pCurrentAttackCombo, &a.combos[0]);
    EXPECT_EQ(a.m_AttackSystem_iCurrentComboAttack, 0);
    float mult = 0, bonus = 0;
    // A refused hit still writes both outputs: they start at 0 and come back as -1. The count
    // stays at 0, because the first accepted hit below brings it to 1.
    EXPECT_FALSE(a.AttackSystem_ComboAttackMade("Stab", &mult, &bonus)) << "not a state of this combo";
    EXPECT_EQ(mult, -1.0f);
    EXPECT_EQ(bonus, -1.0f);
    // Expected values after each hit. The first three refill the timer with the level-one 3 s and
    // pay nothing; the fourth refills it with the level-two 2 s and pays 1.5 and 5. The total time
    // is the refilled value too, not a running sum.
    struct Hit {
        float time, mult, bonus;
    } const hits[] = {{3, -1, -1}, {3, -1, -1}, {3, -1, -1}, {2, 1.5f, 5}};
    for (int i = 0; i < 4; i++) {
        ASSERT_TRUE(a.AttackSystem_ComboAttackMade(i % 2 ? "slash2" : "Slash1", &mult, &bonus)) << "hit " << i + 1;
        EXPECT_EQ(a.m_AttackSystem_iCurrentComboAttack, i + 1);
        EXPECT_EQ(a.Points(), i + 1);
        EXPECT_FLOAT_EQ(a.m_AttackSystem_fCurrentComboTime, hits[i].time) << "hit " << i + 1;
        EXPECT_FLOAT_EQ(a.m_AttackSystem_fTotalComboTime, hits[i].time);
        EXPECT_FLOAT_EQ(mult, hits[i].mult);
        EXPECT_FLOAT_EQ(bonus, hits[i].bonus);
    }
}

TEST(ActorCombos, LevelTwoBonusOfOneAndMultiplierOfMinusOneReportNone) {
    ComboActor a;
    // A bonus of exactly 1 is reported as -1, just like no bonus at all, even on the fourth hit
    // where level two would otherwise pay it.
    a.combos[0].fComboForceAwardBonus = 1.0f;
    a.combos[0].fComboDamageMultiplier = -1.0f;
    a.AttackSystem_CheckForCombo("Slash1", false);
    float mult = 0, bonus = 0;
    for (int i = 0; i < 4; i++) a.AttackSystem_ComboAttackMade("Slash1", &mult, &bonus);
    EXPECT_EQ(bonus, -1.0f);
    EXPECT_EQ(mult, -1.0f);
    float actionBonus = 0;
    EXPECT_TRUE(a.AttackSystem_ComboActionAchieved(&actionBonus));
    EXPECT_EQ(actionBonus, -1.0f);
}

TEST(ActorCombos, StartTakesTheLastRecordListingTheStateAndNeverRestartsARunningCombo) {
    ComboActor a;
    a.AttackSystem_CheckForCombo("Nothing", false);
    EXPECT_FALSE(a.m_AttackSystem_bComboActive);
    a.AttackSystem_CheckForCombo(nullptr, false);
    EXPECT_FALSE(a.m_AttackSystem_bComboActive);
    a.AttackSystem_CheckForCombo("Slash2", false);
    EXPECT_EQ(a.m_AttackSystem_pCurrentAttackCombo, &a.combos[1]) << "both list it; the later one wins";
    float mult, bonus;
    // Raises the count to 1, so that a restart by the next CheckForCombo would show up as a count
    // back at 0 as well as a changed record.
    a.AttackSystem_ComboAttackMade("Stab", &mult, &bonus);
    a.AttackSystem_CheckForCombo("Slash1", false);
    EXPECT_EQ(a.m_AttackSystem_pCurrentAttackCombo, &a.combos[1]);
    EXPECT_EQ(a.m_AttackSystem_iCurrentComboAttack, 1);
    // The reset has to come first, since a running combo ignores a new start. With the flag set,
    // even a null state name then starts the first record, while without it null starts nothing.
    a.AttackSystem_ComboReset();
    a.AttackSystem_CheckForCombo(nullptr, true);
    EXPECT_TRUE(a.m_AttackSystem_bComboActive);
    EXPECT_EQ(a.m_AttackSystem_pCurrentAttackCombo, &a.combos[0]) << "any: the first record";
}

TEST(ActorCombos, ReduceLowersTheCountAndResetsAtZero) {
    ComboActor a;
    float mult, bonus;
    a.AttackSystem_CheckForCombo("Slash1", false);
    // The same state may be repeated; each hit counts, giving 3. Reducing by 1 leaves 2, and the
    // points become 2 + 1 = 3.
    for (int i = 0; i < 3; i++) a.AttackSystem_ComboAttackMade("Slash1", &mult, &bonus);
    a.AttackSystem_ReduceCombo(1);
    EXPECT_EQ(a.m_AttackSystem_iCurrentComboAttack, 2);
    EXPECT_EQ(a.Points(), 3) << "count + 1 while running";
    a.AttackSystem_ReduceCombo(1);
    a.AttackSystem_ReduceCombo(2);  // 1 - 2: reset
    EXPECT_FALSE(a.m_AttackSystem_bComboActive);
    EXPECT_EQ(a.m_AttackSystem_iCurrentComboAttack, -1);
    EXPECT_EQ(a.m_AttackSystem_pCurrentAttackCombo, nullptr);
    EXPECT_EQ(a.m_AttackSystem_fCurrentComboTime, -1.0f);
    EXPECT_EQ(a.Points(), 0);
    EXPECT_FALSE(a.AttackSystem_ComboAttackMade("Slash1", &mult, &bonus)) << "no combo runs";
}

TEST(ActorCombos, TimerRunsOutButHoldsInSwingStates) {
    ComboActor a;
    float mult, bonus;
    a.AttackSystem_CheckForCombo("Slash1", false);
    a.AttackSystem_ComboAttackMade("Slash1", &mult, &bonus);  // 3 s
    gUpdateTimeDelta = 0.5f;
    a.sm.iState = ACTORSTATE_Swing;
    // 100 updates of 0.5 s come to 50 s, far more than the 3 s on the timer, so an unchanged 3 s
    // can only mean that the swing state holds it.
    for (int i = 0; i < 100; i++) a.AttackSystem_ComboUpdate();
    EXPECT_FLOAT_EQ(a.m_AttackSystem_fCurrentComboTime, 3.0f) << "held while swinging";
    a.sm.iState = ACTORSTATE_Sprint;
    int frames = 0;
    // The limit of 1000 frames turns a timer that never runs out into a failed expectation instead
    // of a hang.
    while (a.m_AttackSystem_bComboActive && frames < 1000) {
        a.AttackSystem_ComboUpdate();
        frames++;
    }
    // 3 s at 0.5 s a frame: 6 frames to reach 0, one more to pass below it, one to reset.
    EXPECT_EQ(frames, 8);
    EXPECT_EQ(a.Points(), 0);
}

TEST(ActorCombos, ActionsStartACountCappedAtTheMaximumWithTheUpgradesExtraTime) {
    ComboActor a;
    PlayerManager players;
    PlayerGlobals globals;
    float multipliers[4] = {1, 2, 3, 4};  // maximum combo points 3
    // Entry 1 of each array is the extra time the tests expect once the upgrade is bought: 3 + 0.5
    // = 3.5 s at level one and 2 + 0.25 = 2.25 s at level two.
    float one[2] = {0.0f, 0.5f}, two[2] = {0.0f, 0.25f};
    globals.comboMultiplier = multipliers;
    globals.iComboMultiplierCount = 4;
    globals.fLevelOne_CoolOffTime = one;
    globals.iLevelOneCount = 2;
    globals.fLevelTwo_CoolOffTime = two;
    globals.iLevelTwoCount = 2;
    players.m_pPlayerGlobals = &globals;
    // The save data is global, so the old value is kept and put back at the end for the tests that
    // follow.
    const unsigned int bought = g_SaveGameData.boughtData.combatBought;
    g_SaveGameData.boughtData.combatBought = 1;  // combat upgrade 0

    float bonus = 0;
    // No combo runs yet, so the action itself starts one from the first record and counts at once:
    // count 1, points 2.
    EXPECT_TRUE(a.AttackSystem_ComboActionAchieved(&bonus));
    EXPECT_EQ(a.m_AttackSystem_pCurrentAttackCombo, &a.combos[0]);
    EXPECT_EQ(a.m_AttackSystem_iCurrentComboAttack, 1);
    EXPECT_EQ(a.Points(), 2);
    EXPECT_FLOAT_EQ(a.m_AttackSystem_fCurrentComboTime, 3.5f);
    // Five more actions would bring the count to 6, but it stops at the maximum of 3, with the
    // points one above at 4.
    for (int i = 0; i < 5; i++) a.AttackSystem_ComboActionAchieved(&bonus);
    EXPECT_EQ(a.m_AttackSystem_iCurrentComboAttack, 3) << "capped";
    EXPECT_EQ(a.Points(), 4);
    // A counted hit past the level-two mark takes the level-two extra.
    float mult;
    // Set by hand because actions stop at 3. The next hit is then well past the fourth, where the
    // level-two time applies.
    a.m_AttackSystem_iCurrentComboAttack = 4;
    a.AttackSystem_ComboAttackMade("Slash1", &mult, &bonus);
    EXPECT_FLOAT_EQ(a.m_AttackSystem_fCurrentComboTime, 2.25f);

    g_SaveGameData.boughtData.combatBought = bought;
    // The arrays are locals declared after the globals record, so they go out of scope before it
    // is destroyed. Clearing the pointers and counts keeps it from referring to them by then.
    globals.comboMultiplier = globals.fLevelOne_CoolOffTime = globals.fLevelTwo_CoolOffTime = nullptr;
    globals.iComboMultiplierCount = globals.iLevelOneCount = globals.iLevelTwoCount = 0;
    players.m_pPlayerGlobals = nullptr;
}
