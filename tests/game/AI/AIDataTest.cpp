/*
 * Reads AI records from short ini texts and checks the values that were given as well as the
 * defaults left for the rest. Each record goes through the same cycle of init, one call per line,
 * a closing call and, after the checks, deinit. Goal scripts are tested separately on goals filled
 * in by hand, because compiling them needs a running script manager.
 */
#include "game/AI/AIData.h"

#include <gtest/gtest.h>

#include "game/Messages/GameMessages.h"
#include "game/Script/Language/ScriptManager.h"
#include "support/TestIni.h"

namespace {

// Works for any record type with Init, LoadLine and LoadDone. Init comes first so that a key
// missing from the text keeps its default; the caller calls Deinit once it has checked the record.
template <class R>
void ReadRecord(R& r, const char* text) {
    TestIni ini(text);
    r.Init();
    for (QVIniLine* l : ini.Lines("R")) r.LoadLine(l);
    r.LoadDone();
}

TEST(AIDataTest, BrainFlagsAndGoals) {
    // With no flags line the default AIBF_Active stands. The first flags line replaces that
    // default instead of adding to it, and a second line is combined with the first.
    struct Case {
        const char* text;
        unsigned int flags;
    } cases[] = {
        {"[R]\n", AIBF_Active},
        {"[R]\nflags = AIBF_Walk\n", AIBF_Walk},
        {"[R]\nflags = AIBF_Walk\nflags = AIBF_Alert\n", AIBF_Walk | AIBF_Alert},
    };
    for (const Case& c : cases) {
        AIBrainData b;
        ReadRecord(b, c.text);
        EXPECT_EQ(b.flags, c.flags) << c.text;
        EXPECT_FLOAT_EQ(b.fTargetActorFollowDistance, 1000.0f);
        b.Deinit();
    }
    AIBrainData b;
    // The block fills goal 0, yet the count is 2: goal 1 exists with a null name and no compiled
    // script, so code that walks the goals by count has to accept such an entry.
    ReadRecord(b, "[R]\nAIGoalData\n{\n    pName = Patrol\n    fWeight = 2\n}\npStartGoal = Patrol\npGoals\n");
    ASSERT_EQ(b.iGoalCount, 2);
    EXPECT_STREQ(b.pGoals[0].pName, "Patrol");
    EXPECT_FLOAT_EQ(b.pGoals[0].fWeight, 2.0f);
    EXPECT_EQ(b.pGoals[1].pName, nullptr);
    EXPECT_EQ(b.pGoals[1].pCompiledGoalScript, nullptr);
    b.Deinit();
}

TEST(AIDataTest, GoalScriptsAreCompiledOnce) {
    GameMessageStrings strings;
    ScriptManager manager;
    manager.Init();
    // The three goals cover both texts given, an empty goal text, and a goal text without a
    // condition.
    AIGoalData goals[3];
    goals[0].Init();
    goals[1].Init();
    goals[2].Init();
    goals[0].pGoalScript = "delay 1";
    goals[0].pConditionScript = "delay 2";
    goals[1].pGoalScript = "";
    goals[2].pGoalScript = "delay 1";
    goals[0].InitData();
    Script* goal = goals[0].pCompiledGoalScript;
    Script* cond = goals[0].pCompiledConditionScript;
    ASSERT_NE(goal, nullptr);
    ASSERT_NE(cond, nullptr);
    // A second call must keep the scripts already compiled, which is why the pointers themselves
    // are compared.
    goals[0].InitData();
    EXPECT_EQ(goals[0].pCompiledGoalScript, goal);
    EXPECT_EQ(goals[0].pCompiledConditionScript, cond);
    goals[1].InitData();
    EXPECT_EQ(goals[1].pCompiledGoalScript, nullptr) << "an empty text compiles to nothing";
    goals[2].InitData();
    EXPECT_EQ(goals[2].pCompiledConditionScript, nullptr) << "no condition text";
    for (AIGoalData& g : goals) {
        g.DeinitData();
        EXPECT_EQ(g.pCompiledGoalScript, nullptr);
        EXPECT_EQ(g.pCompiledConditionScript, nullptr);
        // The texts are string literals that the goals do not own, so they are detached before
        // Deinit runs. The manager is shut down only after every goal has let go of its scripts.
        g.pGoalScript = g.pConditionScript = nullptr;
        g.Deinit();
    }
    manager.Deinit();
}

TEST(AIDataTest, AbilityAndGuardRecords) {
    CloakAbilityData cloak;
    // One switch is written as a word and the other as a digit, and both forms must be read. The
    // reaction time is not in the text, so it shows the default of 3.
    ReadRecord(cloak, "[R]\nbStartCloaked = true\nbDamageDisruptsCloak = 0\n");
    EXPECT_EQ(cloak.bStartCloaked, 1);
    EXPECT_EQ(cloak.bDamageDisruptsCloak, 0);
    EXPECT_FLOAT_EQ(cloak.fDisruptedReactionTime, 3.0f);
    cloak.Deinit();
    AIGuardRandomMovementData guard;
    ReadRecord(guard, "[R]\nguardFlags = AIG_FightsInOpen\n");
    EXPECT_EQ(guard.guardFlags, (unsigned int)AIG_FightsInOpen);
    EXPECT_FLOAT_EQ(guard.fCoverDistanceTolerance, 1.5f);
    guard.Deinit();
}

}  // namespace
