// The AI brain's goals and script commands on actors made from a type whose
// internal brain data names an idle wait, a single-shot alarm whose condition
// is the test's flag, a patrol, and two goals whose scripts change the goal
// (to the patrol) or walk to an action point before they count.
#include <gtest/gtest.h>

#include <vector>

#include "game/Entities/Placements/ActionPointManager.h"
#include "game/Entities/Brains/AIAction.h"
#include "game/Entities/Brains/AIBrain.h"
#include "game/Entities/Brains/AIGoal.h"
#include "game/Messages/GameMessages.h"
#include "game/Script/GameScript.h"
#include "qv/core/FrameGlobals.h"
#include "qv/core/QVHeap.h"
#include "../Actors/ActorPlayersFixture.h"

namespace {

int gGoalRuns = 0;
float gAlarmFlag = 0.0f;
void Cmd_GoalRun(ScriptInstance*, const ScriptParam*, int, ScriptParam*) { gGoalRuns++; }
void Cmd_AlarmFlag(ScriptInstance*, const ScriptParam*, int, ScriptParam* r) { r->SetFloat(gAlarmFlag); }
ScriptCommandDescriptor_Init sGoalTestCommands[] = {
    {Cmd_GoalRun, "Count", "counts its runs", false},
    {Cmd_AlarmFlag, "float Flag", "the test's flag", false},
    {nullptr, nullptr, nullptr, false},
};

const char* const kGuardTypes = R"([Guard]
defaultAbilities = "AA_Biped"
internalAIBrainData
{
    AIGoalData
    {
        pName = Idle
        flags = AIGOAL_Interruptable
        pGoalScript = "AIWait 10"
    }
    AIGoalData
    {
        pName = Alarm
        flags = "AIGOAL_SingleShot|AIGOAL_Interruptable"
        pConditionScript = "Flag"
        pGoalScript = "Count"
    }
    AIGoalData
    {
        pName = Patrol
        flags = AIGOAL_Interruptable
        pGoalScript = "AIWait 1"
    }
    AIGoalData
    {
        pName = Leave
        pGoalScript = "AISetGoal Patrol; Count"
    }
    AIGoalData
    {
        pName = ToPoint
        pGoalScript = "AIUseActionPoint Nowhere; Count"
    }
}
[Placed]
[Numbered]
pName = 72 Numbered
)";

// An action that holds on to the brain: it never ends and refuses interruption
// while `stubborn` is set.
struct HoldingAction : public AIAction {
    bool stubborn = true;
    explicit HoldingAction(AIBrain* b) : AIAction(AIACTION_Wait, b) {}
    Status Process() override { return m_status; }
    bool IsInterruptable() const override { return !stubborn; }
};

class AIBrainGoalsTest : public ActorPlayersFixture {
protected:
    GameMessageStrings* strings = nullptr;
    ScriptManager* scripts = nullptr;
    GameScript* game = nullptr;

    void SetUp() override {
        strings = new GameMessageStrings;
        scripts = new ScriptManager;
        scripts->Init();
        game = new GameScript;
        game->Init();
        scripts->RegisterCommands(sGoalTestCommands);
        gGoalRuns = 0;
        gAlarmFlag = 0.0f;
        gUpdateTimeDelta = 1.0f / 60.0f;
        SetUpWith(kGuardTypes);
    }
    void TearDown() override {
        ActorPlayersFixture::TearDown();
        game->Deinit();
        delete game;
        scripts->Deinit();
        delete scripts;
        delete strings;
        gUpdateTimeDelta = 0.0f;
    }
    // A guard whose brain has its goals and runs; every guard is of one type
    // and shares its goal records.
    ActorDescriptor* guardType = nullptr;
    AIBrain* Guard() {
        if (!guardType) guardType = Descriptor<ActorDescriptor, Actor>("Guard");
        Actor* a = Entity<Actor>(guardType, "Placed");
        actors.push_back(a);
        a->pAIBrain->Resolve();
        a->pAIBrain->Enable();
        return a->pAIBrain;
    }
    static const char* Current(const AIBrain* b) { return b->pCurrentGoal ? b->pCurrentGoal->GetName() : nullptr; }
};

TEST_F(AIBrainGoalsTest, ASingleShotInterruptGoalRunsOncePerSharedRecordNotPerBrain) {
    AIBrain* first = Guard();
    AIBrain* second = Guard();
    ASSERT_STREQ(Current(first), "Idle");
    gAlarmFlag = 1.0f;
    for (int frame = 0; frame < 5; frame++) {
        first->Update();
        second->Update();
    }
    EXPECT_EQ(gGoalRuns, 1);
    EXPECT_FALSE(second->IsGoalAvailable("alarm"));
    EXPECT_EQ(first->pInterruptGoal, nullptr);
    EXPECT_STREQ(Current(second), "Idle");
}

// A placed actor enables itself as it resolves, before its brain has made
// its goal queue: the brain runs all the same.
TEST_F(AIBrainGoalsTest, APlacedActorsBrainRunsOnceTheActorHasResolved) {
    Actor* a = Entity<Actor>(Descriptor<ActorDescriptor, Actor>("Guard"), "Placed");
    actors.push_back(a);
    a->Resolve();
    ASSERT_NE(a->pAIBrain->pGoals, nullptr);
    EXPECT_TRUE(a->pAIBrain->IsEnabled());
    EXPECT_STREQ(Current(a->pAIBrain), "Idle");
}

TEST_F(AIBrainGoalsTest, SetGoalsAndSetGoalChooseByNameAndAvailability) {
    AIBrain* b = Guard();
    EXPECT_STREQ(Current(b), "Idle") << "the first available goal that is not an interrupt goal";
    AIGoalQueue* q = b->pGoals;
    b->DisableGoal("IDLE");
    EXPECT_FALSE(b->IsGoalAvailable("Idle"));
    b->SetGoals(q, nullptr);
    EXPECT_STREQ(Current(b), "Patrol");
    b->SetGoals(q, "idle");
    EXPECT_EQ(b->pCurrentGoal, nullptr) << "a named start goal must be available";
    b->EnableGoal("Idle");
    b->SetGoals(q, "idle");
    EXPECT_STREQ(Current(b), "Idle");

    b->Wait(5.0f);
    AIAction* waiting = b->pCurrentAction;
    ASSERT_NE(waiting, nullptr);
    EXPECT_FALSE(b->SetGoal("IDLE")) << "already the current goal";
    EXPECT_EQ(b->pCurrentAction, waiting);
    EXPECT_FALSE(b->SetGoal("Nowhere"));
    EXPECT_TRUE(b->SetGoal("Patrol"));
    EXPECT_STREQ(Current(b), "Patrol");
    EXPECT_EQ(b->pCurrentAction, nullptr);
    EXPECT_EQ(waiting->m_status, AIAction::Finished);
}

TEST_F(AIBrainGoalsTest, AGoalLetGoWhileAnActionRefusesInterruptionIsNotKeptAsTheInterruptGoal) {
    AIBrain* b = Guard();
    HoldingAction hold(b);
    AIGoalQueue* q = b->pGoals;
    b->SetInterruptGoal(FindGoal(q, "Alarm"));
    b->pCurrentAction = &hold;
    b->SetInterruptGoal(nullptr);
    EXPECT_EQ(b->pInterruptGoal, FindGoal(q, "Alarm")) << "the action keeps it";
    b->SetGoals(nullptr, nullptr);
    EXPECT_EQ(b->pInterruptGoal, nullptr) << "not one of a queue the brain let go";

    // An override goal running as the interrupt goal stops with its deletion.
    b->pCurrentAction = nullptr;
    b->SetGoals(q, nullptr);
    AIGoal* over = new AIGoal(q->pQueue[1].item->pGoalData, b);
    b->SetOverrideGoal(over);
    b->SetInterruptGoal(over);
    b->pCurrentAction = &hold;
    b->SetOverrideGoal(nullptr);
    EXPECT_EQ(b->pInterruptGoal, nullptr);
    b->pCurrentAction = nullptr;
}

TEST_F(AIBrainGoalsTest, AnOverrideGoalWaitsWhileTheActionRefusesInterruption) {
    AIBrain* b = Guard();
    HoldingAction hold(b);
    AIGoalQueue* q = b->pGoals;
    b->pCurrentAction = &hold;
    hold.Activate(true);
    AIGoal* over = new AIGoal(FindGoal(q, "Alarm")->pGoalData, b);
    b->SetOverrideGoal(over);
    b->Update();
    EXPECT_EQ(gGoalRuns, 0) << "its script does not run";
    EXPECT_EQ(b->pInterruptGoal, nullptr);
    EXPECT_EQ(b->pOverrideGoal, over);
    hold.stubborn = false;
    b->Update();
    EXPECT_EQ(gGoalRuns, 1) << "it takes over once the action lets it";
    EXPECT_EQ(b->pOverrideGoal, nullptr);
    b->pCurrentAction = nullptr;
}

// A goal made outside every heap, from the C library's blocks, whose free
// really frees (and which the address sanitizer then watches); a bump heap
// takes nothing back until its release.
AIGoal* UnheapedGoal(AIGoalData* data, AIBrain* b) {
    std::vector<QVHeap*> stack;
    while (QVHeap::Current()) stack.push_back(QVHeap::Pop());
    AIGoal* g = new AIGoal(data, b);
    for (auto h = stack.rbegin(); h != stack.rend(); ++h) (*h)->Push();
    return g;
}

// An override goal whose own script lets it go (for a new goal, or for the
// walk to an action point) is freed once its step has returned, not during
// it: the step ends as it would have (after the goal change the script goes
// on; the walk makes it wait), and the goal never runs again.
TEST_F(AIBrainGoalsTest, AnOverrideGoalThatLetsItselfGoIsFreedAfterItsStep) {
    const struct {
        const char* goal;
        int runs;
    } cases[] = {{"Leave", 1}, {"ToPoint", 0}};
    for (const auto& c : cases) {
        AIBrain* b = Guard();
        b->SetOverrideGoal(UnheapedGoal(FindGoal(b->pGoals, c.goal)->pGoalData, b));
        gGoalRuns = 0;
        b->Update();
        EXPECT_EQ(gGoalRuns, c.runs) << c.goal;
        EXPECT_EQ(b->pOverrideGoal, nullptr) << c.goal;
        EXPECT_EQ(b->pInterruptGoal, nullptr) << c.goal;
        b->Update();
        EXPECT_EQ(gGoalRuns, c.runs) << c.goal << ": it does not run again";
    }
    EXPECT_STREQ(Current(actors.front()->pAIBrain), "Patrol");
}

// The commands run on the script's own actor's brain: the action each starts
// (by type id, -1 for none), whether the script waits, and the result.
TEST_F(AIBrainGoalsTest, CommandsDispatchToTheScriptActorsBrain) {
    AIBrain* b = Guard();
    Actor* actor = b->GetActor();
    const struct {
        const char* script;
        int action;
        bool waits;
        float result;
    } cases[] = {
        {"AIWait 2", AIACTION_Wait, true, 0.0f},
        {"AIMoveToPos 100 0 50", AIACTION_Move, true, 0.0f},
        {"AIMoveToSpecial SpawnPos", AIACTION_Move, true, 0.0f},
        {"AIMoveToSpecial Elsewhere", -1, false, 0.0f},  // an unknown place: the script goes on
        {"AIFollow this 3", AIACTION_Move, true, 0.0f},
        {"AISetMoveType 1", -1, true, 0.0f},
        {"AIAttack", AIACTION_Attack, true, 0.0f},
        {"AIHoldPosition", AIACTION_Attack, true, 0.0f},
        {"AIGuard 5", AIACTION_Guard, true, 0.0f},
        {"AIEmote Wave", AIACTION_Emote, true, 0.0f},
        {"AIPanic", AIACTION_Panic, true, 0.0f},
        {"AIDismount", AIACTION_Dismount, true, 0.0f},
        {"OrvanDrask_Fight", -1, false, 0.0f},
        {"AIInteract this", AIACTION_Interact, true, 1.0f},
        {"AISetGoal Patrol", -1, false, 1.0f},
        {"AISetGoal Patrol", -1, false, 0.0f},
        {"AIIsGoalAvailable Alarm", -1, false, 1.0f},
        {"AITargetIsType Actor", -1, false, 0.0f},
    };
    for (const auto& c : cases) {
        b->pCurrentAction = nullptr;
        Script* s = GameScript::Create(c.script);
        ASSERT_NE(s, nullptr) << c.script;
        ScriptInstance* inst = GameScript::CreateInstance(s, actor, nullptr);
        ScriptParam result;
        result.SetFloat(0.0f);
        inst->Update(0.0f, &result);
        EXPECT_EQ(b->GetCurrentActionType(), c.action) << c.script;
        EXPECT_EQ((bool)inst->bSuspend, c.waits) << c.script;
        EXPECT_EQ(result.ConvertedFloat(inst), c.result) << c.script;
        GameScript::DestroyInstance(&inst);
        GameScript::Destroy(&s);
    }
    b->pCurrentAction = nullptr;

    Script* s = GameScript::Create("AIEnableDestructibleTargetting 1");
    ScriptInstance* inst = GameScript::CreateInstance(s, actor, nullptr);
    ScriptParam result;
    inst->Update(0.0f, &result);
    EXPECT_TRUE(b->CanTargetDestructables());
    GameScript::DestroyInstance(&inst);
    GameScript::Destroy(&s);
}

// The commands that order another actor about find it by its level id, as
// scripts name entities; a name that finds no actor does nothing.
TEST_F(AIBrainGoalsTest, CommandsNamingAnotherActorFindItByItsId) {
    ActionPointManager points;
    points.Init();
    ActionPointReflect record;
    record.Init();
    record.pName = "Bench";
    record.mWorld.SetTranslation(QVVector3(500, 0, 0));
    ActionPoint bench(&record);
    points.Add(&bench);

    Actor* caller = Guard()->GetActor();
    Actor* worker = Make("Guard", "Numbered");
    ASSERT_EQ(worker->uniqueID, 72);
    AIBrain* b = worker->pAIBrain;
    auto run = [&](const char* text) {
        Script* s = GameScript::Create(text);
        ASSERT_NE(s, nullptr) << text;
        ScriptInstance* inst = GameScript::CreateInstance(s, caller, nullptr);
        ScriptParam result;
        inst->Update(0.0f, &result);
        GameScript::DestroyInstance(&inst);
        GameScript::Destroy(&s);
    };

    run("UseActionPoint 71 Bench; UseActionPoint 72 Nowhere; ActorDespawn 71; ActorDespawn Player2");
    EXPECT_EQ(b->GetCurrentActionType(), -1);
    EXPECT_EQ(worker->uniqueID, 72);

    run("UseActionPoint 72 Bench");
    EXPECT_EQ(b->GetCurrentActionType(), AIACTION_MoveToActionPoint);
    EXPECT_EQ(caller->pAIBrain->GetCurrentActionType(), -1);  // not the script's own actor

    run("ActorDespawn 72");
    EXPECT_NE(worker->uniqueID, 72);  // out of play: a new id, so handles to it go stale
    EXPECT_EQ(QVSceneManager::PropResolver_Resolve(72), nullptr);

    points.Remove(&bench);
    points.Deinit();
    record.pName = nullptr;
}

}  // namespace
