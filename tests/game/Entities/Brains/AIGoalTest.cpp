/*
 * Checks how goal records become a weighted goal queue, and how each goal runs its condition
 * script and its goal script. Two stub script commands stand in for real ones and report through
 * global counters, so a test can tell exactly how far a script got. The fixture sets up the script
 * manager, then compiles records against those commands and frees them again after the test. Goals
 * keep pointing at their record, so state stored there is seen by every goal made from it.
 */
#include "game/Entities/Brains/AIGoal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/Messages/GameMessages.h"
#include "game/Script/Language/ScriptManager.h"

namespace {

// What the goal scripts of these tests do: "Act" starts nothing but stops the
// script like an action-starting command; "Flag" is the condition's answer.
int gGoalActs = 0, gGoalFlagReads = 0;
float gGoalFlag = 0.0f;
void Cmd_GoalAct(ScriptInstance*, const ScriptParam*, int, ScriptParam*) { gGoalActs++; }
void Cmd_GoalFlag(ScriptInstance*, const ScriptParam*, int, ScriptParam* result) {
    gGoalFlagReads++;
    result->SetFloat(gGoalFlag);
}
// The last field is true for the command that halts the running script. The null row ends the
// table.
ScriptCommandDescriptor_Init sGoalCommands[] = {
    {Cmd_GoalAct, "Act", "stops the script until it is resumed", true},
    {Cmd_GoalFlag, "float Flag", "the condition's answer", false},
    {nullptr, nullptr, nullptr, false},
};

class AIGoalTest : public ::testing::Test {
protected:
    GameMessageStrings strings;
    ScriptManager manager;
    std::vector<AIGoalData*> records;

    void SetUp() override {
        manager.Init();
        manager.RegisterCommands(sGoalCommands);
        // The counters are globals and outlive a fixture, so each test has to start them from
        // zero.
        gGoalActs = gGoalFlagReads = 0;
        gGoalFlag = 0.0f;
    }
    // Goals are locals of the test body and are gone by now, so their records can go. The name and
    // script pointers refer to string literals, which the record does not own, so they are cleared
    // before Deinit. The manager goes last because the compiled scripts depend on it.
    void TearDown() override {
        for (AIGoalData* d : records) {
            d->DeinitData();
            d->pName = d->pGoalScript = d->pConditionScript = nullptr;
            d->Deinit();
            delete d;
        }
        manager.Deinit();
    }
    // A goal record with its scripts compiled.
    AIGoalData* Record(const char* name, const char* goal, const char* condition = nullptr, unsigned flags = 0) {
        AIGoalData* d = new AIGoalData;
        d->Init();
        d->pName = name;
        d->pGoalScript = goal;
        d->pConditionScript = condition;
        d->flags = flags;
        // Comes after the script texts are set, since this call compiles them.
        d->InitData();
        records.push_back(d);
        return d;
    }
};

// Weights as stored: the queue's items in storage order.
std::vector<std::pair<std::string, float>> QueueContents(AIGoalQueue* q) {
    std::vector<std::pair<std::string, float>> out;
    // Slots count from 1, and current is the index of the last one in use.
    for (int i = 1; i <= q->current; i++) {
        const char* n = q->pQueue[i].item->GetName();
        out.push_back({n ? n : "", q->pQueue[i].weight});
    }
    return out;
}

TEST_F(AIGoalTest, CreateGoalsClampsOwnWeightsKeepsFileOrderAndPutsTheSpecialGoalFirst) {
    AIGoalData main[5], extra[1], special;
    const struct {
        AIGoalData* d;
        const char* name;
        float weight;
        const char* script;
    } rows[] = {
        {&main[0], "Three", 3.0f, "Act"},  {&main[1], "One", 1.0f, "Act"},  {&main[2], "Half", 0.5f, "Act"},
        {&main[3], "Negative", -2.0f, "Act"}, {&main[4], "NoScript", 5.0f, nullptr},
        {&extra[0], "Extra", 2.0f, "Act"},    {&special, "MoveToPointStartGoal", 0.0f, "Act"},
    };
    for (const auto& r : rows) {
        r.d->Init();
        r.d->LoadDone();
        r.d->pName = r.name;
        r.d->fWeight = r.weight;
        r.d->pGoalScript = r.script;
        r.d->InitData();
    }
    main[4].pConditionScript = "Flag";  // a condition alone makes no goal
    AIBrainData mainList, extraList;
    mainList.Init();
    extraList.Init();
    mainList.pGoals = main;
    mainList.iGoalCount = 5;
    extraList.pGoals = extra;
    extraList.iGoalCount = 1;

    AIGoalQueue* q = nullptr;
    CreateGoals(&q, &mainList, &extraList, nullptr, nullptr);
    ASSERT_NE(q, nullptr);
    // Five main records plus one extra: NoScript is counted in the capacity although it yields no
    // goal.
    EXPECT_EQ(q->bucketCount, 6);
    using C = std::vector<std::pair<std::string, float>>;
    // Weights are stored negated, so the heaviest goal has the lowest key and comes first. Main
    // weights are clamped to 0..1 (3 becomes -1, -2 becomes 0), while the extra list's 2 stays
    // whole as -2.
    EXPECT_EQ(QueueContents(q), (C{{"Extra", -2.0f}, {"Three", -1.0f}, {"One", -1.0f}, {"Half", -0.5f}, {"Negative", 0.0f}}));
    DestroyGoals(&q);
    EXPECT_EQ(q, nullptr);

    // A spawn slot's queue: the special goal, disabled, is the start goal.
    CreateGoals(&q, &mainList, nullptr, nullptr, &special);
    EXPECT_EQ(q->bucketCount, 6);
    // Equal keys keep the order they were added in: the special goal goes in first, so at 0 it
    // stands before Negative, and Three stays before One.
    EXPECT_EQ(QueueContents(q), (C{{"Three", -1.0f}, {"One", -1.0f}, {"Half", -0.5f}, {"MoveToPointStartGoal", 0.0f},
                              {"Negative", 0.0f}}));
    EXPECT_STREQ(mainList.pStartGoal, "MoveToPointStartGoal");
    // Names are matched without regard to case.
    EXPECT_FALSE(FindGoal(q, "movetopointstartgoal")->IsAvailable());
    EXPECT_TRUE(FindGoal(q, "ONE")->IsAvailable());
    EXPECT_EQ(FindGoal(q, "NoScript"), nullptr);
    DestroyGoals(&q);

    // These records live on the stack and are not in the fixture's list, so TearDown will not
    // release them.
    for (AIGoalData* d : {&main[0], &main[1], &main[2], &main[3], &main[4], &extra[0], &special}) {
        d->DeinitData();
        d->pName = d->pGoalScript = d->pConditionScript = nullptr;
    }
    // The lists only borrow the stack arrays and the name, so they let go of them before leaving
    // scope.
    mainList.pGoals = extraList.pGoals = nullptr;
    mainList.iGoalCount = extraList.iGoalCount = 0;
    mainList.pStartGoal = nullptr;
}

// Filling leaves 1, 2, 3 in the slots. With no room left, 5 overwrites the 1, giving 5, 2, 3, then
// swaps with its smaller child for 2, 5, 3. The lowest item is lost and the count stays at 3.
TEST(PriorityQueueTest, AFullQueueReplacesItsFirstItemAndSinksIt) {
    PriorityQueue<int, float> q(3);
    for (int v : {3, 1, 2}) q.AddOrdered(v, (float)v);
    q.AddOrdered(5, 5.0f);
    EXPECT_EQ(q.current, 3);
    EXPECT_EQ(q.pQueue[1].item, 2);
    EXPECT_EQ(q.pQueue[2].item, 5);
    EXPECT_EQ(q.pQueue[3].item, 3);
}

TEST_F(AIGoalTest, TheConditionRunsFromItsStartAtEveryTest) {
    AIGoal withCondition(Record("Alarm", "Act", "Act; Flag"), nullptr);
    AIGoal without(Record("Patrol", "Act"), nullptr);
    EXPECT_TRUE(withCondition.IsInterrupt());
    EXPECT_FALSE(without.IsInterrupt());
    EXPECT_FALSE(without.TestCondition());

    // "Act" stops the condition before "Flag": its result stays 0.
    EXPECT_FALSE(withCondition.TestCondition());
    EXPECT_EQ(gGoalFlagReads, 0);

    AIGoal flagOnly(Record("Flagged", "Act", "Flag"), nullptr);
    gGoalFlag = 2.0f;
    EXPECT_TRUE(flagOnly.TestCondition());
    EXPECT_TRUE(flagOnly.TestCondition());
    // One read per test: a script that stayed at its end after the first call would leave this at
    // 1.
    EXPECT_EQ(gGoalFlagReads, 2);
    gGoalFlag = 0.0f;
    EXPECT_FALSE(flagOnly.TestCondition());
    gGoalFlag = 1.0f;
    flagOnly.Disable();
    EXPECT_FALSE(flagOnly.TestCondition());
    EXPECT_EQ(gGoalFlagReads, 3) << "a disabled goal's condition does not run";
}

// Process returns true while the script is waiting, even right after the last Act. Only the resume
// after that lets the next call reach the end and return false. ResumeScript itself returns true
// just when there was a wait to end, so a second call in a row gives false.
TEST_F(AIGoalTest, TheGoalScriptWaitsForEachActionUntilResumed) {
    AIGoal goal(Record("Patrol", "Act; Act"), nullptr);
    EXPECT_TRUE(goal.Process());
    EXPECT_EQ(gGoalActs, 1);
    EXPECT_TRUE(goal.Process());
    EXPECT_EQ(gGoalActs, 1) << "still waiting";
    EXPECT_TRUE(goal.ResumeScript());
    EXPECT_FALSE(goal.ResumeScript());
    EXPECT_TRUE(goal.Process());
    EXPECT_EQ(gGoalActs, 2);
    goal.ResumeScript();
    EXPECT_FALSE(goal.Process()) << "the script has ended";

    // Rewinds the ended script, which the third Act below proves.
    goal.Reset();
    goal.Disable();
    EXPECT_TRUE(goal.Process()) << "a disabled goal keeps going without running";
    EXPECT_EQ(gGoalActs, 2);
    goal.Enable();
    EXPECT_TRUE(goal.Process());
    EXPECT_EQ(gGoalActs, 3) << "reset to the script's start";
}

TEST_F(AIGoalTest, ASingleShotGoalIsUsedForEveryGoalOfItsRecord) {
    AIGoalData* once = Record("Once", "Act", nullptr, AIGOAL_SingleShot);
    AIGoalData* again = Record("Again", "Act");
    // a and b share one record and c has its own, so marking or clearing through a or b changes
    // both.
    AIGoal a(once, nullptr), b(once, nullptr), c(again, nullptr);
    a.SetUsed();
    c.SetUsed();
    EXPECT_FALSE(a.IsAvailable());
    EXPECT_FALSE(b.IsAvailable()) << "the mark lives in the shared record";
    EXPECT_TRUE(c.IsAvailable()) << "only single-shot goals are marked";
    b.ClearUsed();
    EXPECT_TRUE(a.IsAvailable());
}

}  // namespace
