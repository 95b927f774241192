// The AI brain as its actor reads it (presses, directions, thrust), its frame
// without goals, the action table, the phase machine of actions and the
// simple actions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/AI/AIData.h"
#include "game/AI/Squads/Squad.h"
#include "game/Entities/Actors/Records/ActorReflect.h"
#include "game/Entities/Brains/AIBrain.h"
#include "game/Entities/Brains/AIGoal.h"
#include "game/Entities/Brains/AISimpleActions.h"
#include "support/game/StateTestActor.h"

namespace aibrain {

// A placed actor with its own instance record, so its brain has flags.
struct BrainActor : public StateTestActor {
    // The constructor points pReflect here before the brain is initialised, and the destructor
    // clears it again, since this record goes before the base class is torn down.
    ActorReflect inst;
    AIBrain ai;
    GameEntity* driver = nullptr;

    // The abilities go into the template before Init because Init picks the optional actions from
    // them; setting them afterwards would leave pAction_Alert, pAction_FallBack and
    // pAction_Chameleon null.
    explicit BrainActor(unsigned int abilities2 = 0) : StateTestActor(AA_Biped, {{"Idle", 40, {}, 1}}) {
        tmpl.defaultAbilities2 = abilities2;
        pReflect = &inst;
        ai.Init(this);
        ai.Resolve();
        pAIBrain = &ai;
    }
    // Null by default, so the brain runs its whole frame; a test that sets driver sends Update
    // down the short path of a driven mount.
    GameEntity* GetDriver() const override { return driver; }
    // Deinit runs while the actor and its record are still whole. The pointers are then cleared
    // because inst and ai are destroyed before the base destructor runs, which would otherwise
    // hold dangling addresses.
    ~BrainActor() override {
        ai.Deinit();
        pAIBrain = nullptr;
        pReflect = nullptr;
    }
};

// The action table is static and shared by all brains, so it is made before each test and
// destroyed after it to keep one test from leaning on another's table.
struct ActionTable : public ::testing::Test {
    void SetUp() override { AIBrain::CreateActionTable(); }
    void TearDown() override { AIBrain::DestroyActionTable(); }
};

}  // namespace aibrain

using namespace aibrain;

TEST_F(ActionTable, MakesActionsByNameIgnoringCase) {
    AIBrain brain;
    // The whole name has to match, apart from case: "MineDrop" gives type 25, while "MineDrop2",
    // which merely begins with it, gives no action.
    const struct {
        const char* name;
        int type;  // -1: no action
    } cases[] = {
        {"minedrop", 25},  {"MineDrop", 25},       {"AIAction_VardanCombat", 9}, {"aiswarmtarget", 20},
        {"NYXAFIGHT", 31}, {"Varkos_Fight", 14},   {"OrvanDrask_Fight2", 10},    {"unknown", -1},
        {"", -1},          {"MineDrop2", -1},
    };
    for (const auto& c : cases) {
        AIAction* a = brain.CreateAction(c.name, nullptr);
        EXPECT_EQ(a ? (int)a->m_type : -1, c.type) << c.name;
        if (a) {
            EXPECT_EQ(a->m_pOwner, &brain) << c.name;
            EXPECT_EQ(a->m_status, AIAction::Inactive) << c.name;
        }
        // The caller owns what CreateAction returns. Deleting the null of an unknown name does
        // nothing.
        delete a;
    }
    EXPECT_EQ(brain.CreateAction(nullptr, nullptr), nullptr);
}

TEST(ActionTableLife, NothingIsMadeBeforeTheTableOrAfterItsEnd) {
    AIBrain brain;
    EXPECT_EQ(brain.CreateAction("MineDrop", nullptr), nullptr);
    AIBrain::CreateActionTable();
    AIAction* a = brain.CreateAction("MineDrop", nullptr);
    EXPECT_NE(a, nullptr);
    delete a;
    AIBrain::DestroyActionTable();
    EXPECT_EQ(brain.CreateAction("MineDrop", nullptr), nullptr);
    // Made again, the table finds its rows as before.
    AIBrain::CreateActionTable();
    // A spelling in another case shows that the rebuilt table serves the same lookup as the first,
    // not just that it exists.
    a = brain.CreateAction("nyxafight", nullptr);
    EXPECT_NE(a, nullptr);
    delete a;
    AIBrain::DestroyActionTable();
}

namespace aibrain {

// Phases that write what runs into a log.
struct Phased {
    std::vector<std::string> log;
    void AEnter() { log.push_back("A+"); }
    void AExit() { log.push_back("A-"); }
    void AUpdate() { log.push_back("A~"); }
    void BEnter() { log.push_back("B+"); }
    void BExit() { log.push_back("B-"); }
    // Receives the state left and the state entered, so a move from row 0 to row 1 is logged as
    // "B0>1".
    void BChange(int from, int to) { log.push_back("B" + std::to_string(from) + ">" + std::to_string(to)); }
    static const StateMachine<Phased>::State s_states[2];
};
// The columns are enter, exit, update and change, and a null entry is skipped. A has no change and
// B no update, so both gaps are exercised.
const StateMachine<Phased>::State Phased::s_states[2] = {
    {&Phased::AEnter, &Phased::AExit, &Phased::AUpdate, nullptr},
    {&Phased::BEnter, &Phased::BExit, nullptr, &Phased::BChange},
};

struct PhaseMachine : public ::testing::Test {
    Phased p;
    StateMachine<Phased> sm;
    void SetUp() override {
        sm.Init();
        sm.pStates = Phased::s_states;
        sm.pInstance = &p;
        // Half a second is exact in binary, which lets the tests compare the summed times with
        // EXPECT_EQ. The delta is a global, so TearDown puts it back to 0.
        gUpdateTimeDelta = 0.5f;
    }
    void TearDown() override { gUpdateTimeDelta = 0.0f; }
    // Joins the entries, with a space after each, and empties the log, so an expectation sees just
    // the callbacks since the previous call. A test also calls it for the emptying alone.
    std::string Log() {
        std::string s;
        for (const std::string& e : p.log) s += e + " ";
        p.log.clear();
        return s;
    }
};

}  // namespace aibrain

TEST_F(PhaseMachine, EntersLeavesAndReentersOnlyWhenForced) {
    sm.SetState(0);
    EXPECT_EQ(Log(), "A+ ");
    sm.Update();
    EXPECT_EQ(sm.fTimeInState, 0.5f);
    sm.SetState(0);
    // The one entry comes from the Update above; the unforced SetState adds nothing and leaves the
    // 0.5 s in place.
    EXPECT_EQ(Log(), "A~ ") << "the state already current is not entered again";
    EXPECT_EQ(sm.fTimeInState, 0.5f);
    // Forcing runs exit and enter on the same row and restarts the time at 0. No change is logged
    // because row A has none.
    sm.SetState(0, true);
    EXPECT_EQ(Log(), "A- A+ ");
    EXPECT_EQ(sm.fTimeInState, 0.0f);
    sm.SetState(1);
    // The change callback belongs to the row being entered and runs before its enter. Leaving B
    // for A would log no change.
    EXPECT_EQ(Log(), "A- B0>1 B+ ") << "exit, then the new row's change and enter";
    EXPECT_EQ(sm.iLastState, 0);
}

TEST_F(PhaseMachine, NoStateRunsOnlyTheOldExitAndThenCountsTime) {
    sm.SetState(1);
    Log();
    // State -1 stands for no state and has no row, so there is no enter or change to call, just
    // B's exit.
    sm.SetState(-1);
    EXPECT_EQ(Log(), "B- ");
    EXPECT_EQ(sm.iState, -1);
    EXPECT_EQ(sm.iLastState, 1);
    sm.Update();
    sm.Update();
    EXPECT_EQ(Log(), "");
    // Two updates of 0.5 s add up to 1.0 although no phase is running.
    EXPECT_EQ(sm.fTimeInState, 1.0f);
    // Exit leaves the last state and the time as they were.
    sm.SetState(0);
    // Entering state 0 restarted the time, so this one update makes it 0.5 rather than 1.5.
    sm.Update();
    Log();
    sm.Exit();
    EXPECT_EQ(Log(), "A- ");
    EXPECT_EQ(sm.iState, -1);
    // The last state is still the -1 that came before state 0. Had Exit gone through the usual
    // change of state, it would be 0 here.
    EXPECT_EQ(sm.iLastState, -1);
    EXPECT_EQ(sm.fTimeInState, 0.5f);
    sm.Exit();
    EXPECT_EQ(Log(), "") << "no state: nothing to leave";
}

TEST(AIBrainInput, EachAttackPressesItsButtonsForOneFrame) {
    BrainActor a;
    AIBrain& b = a.ai;
    // One attack may press several buttons, as melee does with interact, or none, as with the
    // chameleon.
    const struct {
        AttackType attack;
        std::vector<GameInputAction> pressed;
    } cases[] = {
        {AttackType_Melee, {GIA_Melee, GIA_Interact}},
        {AttackType_Jump, {GIA_Jump}},
        {AttackType_Graple, {GIA_Jump}},
        {AttackType_Lightning, {GIA_Force}},
        {AttackType_Force, {GIA_Force}},
        {AttackType_Charge, {GIA_Sprint}},
        {AttackType_SwarmTarget, {GIA_Interact}},
        {AttackType_Shoot, {GIA_FirePrimary}},
        {AttackType_ShootSecondary, {GIA_FireSecondary}},
        {AttackType_ForceBlast, {GIA_ForceBlast}},
        {AttackType_ForceThrow, {GIA_ForceThrow}},
        {AttackType_Chameleon, {}},
    };
    // Hover, dive roll, crouch and pause appear in no row above, so they check that an attack
    // presses nothing beyond its own buttons.
    const GameInputAction inputs[] = {GIA_Melee,       GIA_Jump,          GIA_Force, GIA_Sprint,
                                      GIA_Interact,    GIA_FirePrimary,   GIA_FireSecondary,
                                      GIA_Hover,       GIA_DiveRoll,      GIA_ForceBlast,
                                      GIA_ForceThrow,  GIA_Crouch,        GIA_Pause};
    for (const auto& c : cases) {
        // No Update runs between this write and the queries: the presses are worked out from the
        // attack field when asked for.
        b.attack = c.attack;
        for (GameInputAction in : inputs) {
            bool want = false;
            for (GameInputAction p : c.pressed) want |= p == in;
            EXPECT_EQ(b.Pressed(in), want) << "attack " << c.attack << " input " << in;
            EXPECT_EQ(b.Held(in), want);
            // Popping does not use up the press. With melee, GIA_Melee is popped first and
            // GIA_Interact, asked later, still reads as pressed.
            EXPECT_EQ(b.PopPressed(in), want);
            EXPECT_EQ(b.Released(in), !want);
        }
        b.m_bLockInput = true;
        for (GameInputAction in : inputs) EXPECT_FALSE(b.Pressed(in)) << "locked: attack " << c.attack;
        // Unlocked again before the next row, whose presses would otherwise all read false.
        b.m_bLockInput = false;
    }
    b.attack = AttackType_Melee;
    b.Enable();
    b.Update();
    EXPECT_EQ(b.attack, AttackType_None);
    EXPECT_FALSE(b.Pressed(GIA_Melee)) << "the press lasts one frame";
    EXPECT_FALSE(b.Pressed(GIA_Interact));
}

TEST(AIBrainInput, HoverFollowsTheDesiredThrustAndThrustStepsTowardIt) {
    BrainActor a;
    AIBrain& b = a.ai;
    b.Enable();
    // Set after the actor is built, because building one writes this global too.
    gUpdateTimeDelta = 0.25f;
    b.fDesiredThrust = 0.6f;
    EXPECT_TRUE(b.Pressed(GIA_Hover));
    // The thrust moves by the frame time, 0.25, toward 0.6 and does not stop on it: 0.5 is below,
    // so it goes to 0.75; that is above, so it falls back to 0.5, and so on.
    const float expected[] = {0.25f, 0.5f, 0.75f, 0.5f, 0.75f};  // one full step, passing the goal and back
    for (float e : expected) {
        b.Update();
        EXPECT_FLOAT_EQ(b.GetThrust(), e);
    }
    b.ClearInput();
    EXPECT_EQ(b.GetDesiredThrust(), 0.0f);
    EXPECT_FALSE(b.Pressed(GIA_Hover));
    b.fThrust = 0.1f;
    // With the goal at 0, a step down from 0.1 would give -0.15.
    b.Update();
    EXPECT_EQ(b.GetThrust(), 0.0f) << "clamped at 0";
}

TEST(AIBrainDirections, FaceFollowsTheMoveUnlessSetThisFrame) {
    BrainActor a;
    AIBrain& b = a.ai;
    b.Enable();
    EXPECT_EQ(b.GetFaceDirection(), QVVector3(0, 0, -1)) << "reset to the actor's facing";
    b.vDesiredMoveDirection = QVVector3(1, 0, 0);
    b.Update();
    // Compared within a tolerance, since the move direction need not equal the desired one to the
    // last bit. Its length is held to a tighter bound, as the move has to stay a unit vector.
    EXPECT_NEAR((b.GetMoveDirection() - QVVector3(1, 0, 0)).Mag3(), 0.0f, 1e-3f) << "the move takes the desired direction";
    EXPECT_NEAR(b.GetMoveDirection().Mag3(), 1.0f, 1e-5f);
    // Exact equality holds here, unlike above, because the face takes over the move itself.
    EXPECT_EQ(b.GetFaceDirection(), b.GetMoveDirection());
    b.SetFaceDirection(QVVector3(0, 0, 1));
    EXPECT_FALSE(b.pData->flags & AIBF_FaceMoveDirection) << "a face set by hand holds for the frame";
    // Writes the move and the desired direction at once, without waiting for an Update, so the
    // next frame finds no difference left between them.
    b.SetAbsoluteDirection(QVVector3(0, 0, 1));
    EXPECT_EQ(b.GetMoveDirection(), QVVector3(0, 0, 1));
    EXPECT_EQ(b.vDesiredMoveDirection, QVVector3(0, 0, 1));
    b.Update();
    EXPECT_EQ(b.GetFaceDirection(), QVVector3(0, 0, 1)) << "each frame the face follows the move again";
}

TEST(AIBrainFrame, WithoutGoalsTheBrainIsEnabledAndWaitsInOneSecondSteps) {
    BrainActor a;
    AIBrain& b = a.ai;
    b.Enable();
    ASSERT_NE(b.pGoals, nullptr);
    EXPECT_EQ(b.pGoals->current, 0);
    EXPECT_TRUE(b.IsEnabled());
    gUpdateTimeDelta = 0.25f;
    // The first frame both starts the wait and counts it down, 1.0 to 0.75. The fourth uses up the
    // last 0.25 and starts a new wait, which is not counted until the fifth, hence 1.0 and not
    // 0.75.
    const float left[] = {0.75f, 0.5f, 0.25f, 1.0f, 0.75f, 0.5f, 0.25f, 1.0f};
    for (float l : left) {
        b.Update();
        EXPECT_EQ(b.GetCurrentActionType(), AIACTION_Wait);
        EXPECT_EQ(b.pCurrentAction, b.pAction_Wait);
        EXPECT_FLOAT_EQ(b.pAction_Wait->m_fWaitTime, l);
    }
    b.Disable();
    EXPECT_FALSE(b.IsEnabled());
    EXPECT_EQ(b.pCurrentAction, nullptr);
    EXPECT_EQ(b.pAction_Wait->m_status, AIAction::Finished) << "disabling drops the running action";
    b.Update();
    EXPECT_EQ(b.pCurrentAction, nullptr) << "a disabled brain does not think";
}

TEST(AIBrainFrame, ABrainWithoutAQueueCannotBeEnabled) {
    BrainActor a;
    // The goal queue exists from Init on, even when it is empty; Enable needs it and leaves the
    // brain off without it.
    DestroyGoals(&a.ai.pGoals);
    a.ai.Enable();
    EXPECT_FALSE(a.ai.IsEnabled());
}

TEST(AIBrainLife, OptionalActionsComeWithTheirAbilities) {
    BrainActor plain;
    EXPECT_EQ(plain.ai.pAction_Alert, nullptr);
    EXPECT_EQ(plain.ai.pAction_FallBack, nullptr);
    EXPECT_EQ(plain.ai.pAction_Chameleon, nullptr);
    EXPECT_EQ(plain.ai.pAction_Extra, nullptr);
    EXPECT_FALSE(plain.ai.IsFallBackReady());
    EXPECT_NE(plain.ai.pAction_GLYD, nullptr);
    EXPECT_EQ(plain.ai.m_iEnabledWeaponTypes & ItemType_Grenade, 0u);
    // Together with the line above, this pins the mask: the grenade bits are clear and every other
    // bit is set.
    EXPECT_EQ(plain.ai.m_iEnabledWeaponTypes | ItemType_Grenade, ~0u);
    BrainActor full(AA2_Alert | AA2_FallBack | AA2_Cloaking);
    EXPECT_NE(full.ai.pAction_Alert, nullptr);
    EXPECT_NE(full.ai.pAction_FallBack, nullptr);
    EXPECT_NE(full.ai.pAction_Chameleon, nullptr);
    EXPECT_TRUE(full.ai.IsFallBackReady()) << "no cool-down yet";
    // Starters of missing actions start nothing.
    plain.ai.FallBack(1.0f, 5.0f);
    // Calls these with a null target and without a table or an enabled brain; a starter has to
    // check for its action before it uses anything else.
    plain.ai.VardanAttack(nullptr, 1.0f, false);
    plain.ai.ActivateMineDrop();
    EXPECT_EQ(plain.ai.pCurrentAction, nullptr);
}

TEST(AIBrainLife, AlertIsSetOnceAndNeverCleared) {
    BrainActor a;
    EXPECT_FALSE(a.ai.IsAlert());
    a.ai.Alert(false);
    EXPECT_TRUE(a.ai.IsAlert());
    // Neither Reset nor Disable touches the alert flag, so a brain switched off and on again stays
    // alert.
    a.ai.Reset();
    a.ai.Disable();
    EXPECT_TRUE(a.ai.IsAlert());
}

TEST(AISimpleActions, WaitsEndAfterTheirTimeOrNever) {
    BrainActor a;
    AIBrain& b = a.ai;
    gUpdateTimeDelta = 0.1f;
    b.Wait(0.0f);
    EXPECT_EQ(b.pCurrentAction, b.pAction_Wait);
    // Process is called directly, not through the brain's Update, which would start a new wait
    // once this one finished.
    EXPECT_EQ(b.pAction_Wait->Process(), AIAction::Finished) << "a wait of 0 s ends in its first frame";
    EXPECT_EQ(b.pAction_Wait->Process(), AIAction::Finished);
    b.Wait(-1.0f);
    // A negative time is not counted down, so after 100 frames it is still exactly -1.
    for (int i = 0; i < 100; i++) ASSERT_EQ(b.pAction_Wait->Process(), AIAction::Active);
    EXPECT_EQ(b.pAction_Wait->m_fWaitTime, -1.0f);
    EXPECT_TRUE(a.bAttackSystem_StopAttackingStatus) << "a wait drops the actor's attack";
}

TEST(AISimpleActions, TheAlertFailsForAnActorThatCannotBeAlerted) {
    BrainActor a(AA2_Alert);
    // The brain made the action for a template with the ability; the template lost it.
    a.tmpl.defaultAbilities2 = 0;
    a.ai.pAction_Alert->Reset();
    a.ai.pAction_Alert->Activate(true);
    // Activate asks the template again instead of relying on the action having been made. The
    // failure sticks: Process returns Failed too.
    EXPECT_EQ(a.ai.pAction_Alert->m_status, AIAction::Failed);
    EXPECT_EQ(a.ai.pAction_Alert->Process(), AIAction::Failed);
    EXPECT_FALSE(a.ai.pAction_Alert->IsInterruptable());
}

TEST(AISimpleActions, AnUnknownWeaponNameKeepsThePreviousType) {
    BrainActor a;
    AIAction_UseWeapon* w = a.ai.pAction_UseWeapon;
    // The rows build on one another: "bazooka" is unknown and keeps the rocket of the row before,
    // and the null name keeps the minigun. Reordering them changes the expected types.
    const struct {
        const char* name;
        ItemType type;
    } uses[] = {{"Rocket", ItemType_Rocket}, {"bazooka", ItemType_Rocket}, {"MINIGUN", ItemType_MiniGun},
                {nullptr, ItemType_MiniGun}, {"grenade", ItemType_Grenade}, {"lightning", ItemType_Lightning}};
    for (const auto& u : uses) {
        w->SetParameters(u.name, nullptr);
        EXPECT_EQ(w->m_weaponID, u.type) << (u.name ? u.name : "(null)");
    }
    w->Reset();
    w->SetParameters("bazooka", nullptr);
    EXPECT_EQ(w->m_weaponID, ItemType_None) << "after a reset no type is left";
}

TEST(AIBrainFrame, TimersCountDownAndADrivenMountSkipsItsFrame) {
    BrainActor a;
    AIBrain& b = a.ai;
    b.Enable();
    BrainActor cause;
    gUpdateTimeDelta = 0.5f;  // after the second actor, which sets its own
    b.m_fPanicTime = 0.75f;
    b.m_hPanicCauseEnity = &cause;
    b.m_fFallBackCoolDownRemaining = 0.25f;
    b.attacker.hAttacker = &cause;
    b.attacker.bAreaEffect = true;
    b.Update();
    // 0.75 less 0.5 leaves 0.25, so the panic still lasts; the second update takes it below 0 and
    // lets go of the cause.
    EXPECT_FLOAT_EQ(b.m_fPanicTime, 0.25f);
    EXPECT_TRUE(b.m_hPanicCauseEnity.pEntity) << "the cause stays while the panic lasts";
    EXPECT_FLOAT_EQ(b.m_fFallBackCoolDownRemaining, -0.25f);
    EXPECT_EQ(b.attacker.hAttacker.pEntity, nullptr) << "an attack announcement lives one frame";
    EXPECT_FALSE(b.attacker.bAreaEffect);
    EXPECT_FLOAT_EQ(b.fTimeSinceIWasAttacked, 0.5f);
    b.Update();
    EXPECT_EQ(b.m_hPanicCauseEnity.pEntity, nullptr);
    // The first update took 0.25 to -0.25. The second leaves it there, as a cool-down already
    // below 0 is not counted on.
    EXPECT_FLOAT_EQ(b.m_fFallBackCoolDownRemaining, -0.25f) << "below 0 the cool-down stops";

    // Someone drives the actor: its brain clears its press and does nothing else.
    a.driver = &cause;
    b.m_fPanicTime = 1.0f;
    b.attack = AttackType_Shoot;
    AIAction* before = b.pCurrentAction;
    b.Update();
    EXPECT_EQ(b.attack, AttackType_None);
    EXPECT_EQ(b.m_fPanicTime, 1.0f);
    // Still the 1.0 s of the two earlier frames: the driven frame adds no time, just as it leaves
    // the panic at 1.0.
    EXPECT_FLOAT_EQ(b.fTimeSinceIWasAttacked, 1.0f);
    EXPECT_EQ(b.pCurrentAction, before);
}

TEST(AIBrainLife, AnAlertWithPropagationReachesTheActiveBrainsOfTheSquad) {
    BrainActor a, b, loner;
    Squad squad;
    TeamData ta, tb;
    a.pTeamData = &ta;
    b.pTeamData = &tb;
    // The squad is a chain: m_pStart names a, and a's record leads on to b, whose own record ends
    // it.
    ta.m_squadData = {&squad, &b, nullptr};
    tb.m_squadData = {&squad, nullptr, nullptr};
    squad.m_pStart = &a;
    squad.m_count = 2;
    for (BrainActor* x : {&a, &b, &loner}) x->pBrain = &x->ai;
    a.ai.Alert(false);
    EXPECT_FALSE(b.ai.IsAlert()) << "without propagation only the brain itself";
    // The call starts from b, the last in the chain, and still reaches a, so the alert goes
    // through the squad from its start and not just onward from the caller.
    b.ai.Alert(true);
    EXPECT_TRUE(a.ai.IsAlert());
    // The flag is cleared by hand because the brain has no call here that takes an alert back;
    // without this the next check would pass on the old flag.
    a.ai.pData->flags = (AIBrainFlags)(a.ai.pData->flags & ~AIBF_Alert);
    b.ai.pData->flags = (AIBrainFlags)(b.ai.pData->flags & ~AIBF_Alert);
    a.ai.Alert(true);
    EXPECT_TRUE(b.ai.IsAlert());
    EXPECT_FALSE(loner.ai.IsAlert());
    // A plain squad gives no place: the squad move starts nothing.
    a.ai.SquadMove();
    EXPECT_EQ(a.ai.pCurrentAction, nullptr);
    // The team data was declared after the actors and is destroyed before them, so the pointers
    // are dropped first to keep the actors' destructors from meeting freed records.
    for (BrainActor* x : {&a, &b}) x->pTeamData = nullptr;
}
