// The attack machine: entry, the transition latch and its link position, the
// condition tests, activation, the end of an attack, the actions that open
// and close the slot weapons' damage windows, and the height check and shock
// waves, which look past the actor's own body.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/Entities/Actors/Records/ActorAttackData.h"
#include "game/Entities/AttachedItems/AttachedItem.h"
#include "game/Entities/AttachedItems/AttachmentManager.h"
#include "game/Entities/Core/GameMessageQueries.h"
#include "support/TestIni.h"
#include "support/game/StateTestActor.h"
#include "support/game/TestPhysicsBodies.h"

namespace attacksystemtest {

// A brain whose presses and releases of this frame the test sets.
class FrameBrain : public TestBrain {
public:
    // Bit n stands for the GameInputAction with value n, so tests write 1ull << action; the 64-bit
    // one keeps high actions from shifting out of an int. The held mask and the stick magnitude
    // come from TestBrain.
    unsigned long long down = 0, up = 0;
    bool Pressed(GameInputAction a) override { return (down >> a) & 1; }
    bool Released(GameInputAction a) override { return (up >> a) & 1; }
};

// A sword that records the damage windows opened and closed on it.
class RecordingSword : public AttachedItem {
public:
    // The state name is kept as a string of its own, so a recorded call stays readable whatever
    // happens to the attack data it came from.
    struct Call {
        bool enable;
        float multiplier;
        int flinch, flags;
        std::string state;
    };
    std::vector<Call> calls;
    void SetDamageEnabled(bool enable, float multiplier, int flinch, int attackFlags, const char* stateName) override {
        // A null name is stored as an empty string, since building a std::string from a null
        // pointer is undefined.
        calls.push_back({enable, multiplier, flinch, attackFlags, stateName ? stateName : ""});
    }
    // Counts the opening calls alone, as a closing call adds false, that is 0. Tests compare this
    // with calls.size() to see whether a window was also closed.
    int Opens() const {
        int n = 0;
        for (const Call& c : calls) n += c.enable;
        return n;
    }
};

// An actor with attack data read from text, steered by FrameBrain.
struct AttackActor : public StateTestActor {
    FrameBrain frameBrain;
    TestIni file;

    // The order matters: the text is loaded, read into the descriptor, resolved, and then prepared
    // for this actor, each step working on the result of the one before. Entering Idle last gives
    // a known actor state, which several tests check to see that nothing changed it.
    explicit AttackActor(const char* attackData, unsigned int abilities = AA_Biped)
        : StateTestActor(abilities, {{"Idle", 40, {}, 1}, {"Swing", 30}, {"Stab", 30}}) {
        // Replaces the brain of the base class, so input set on frameBrain is what the attack
        // conditions see.
        pBrain = &frameBrain;
        file.Load(attackData);
        desc.pAnimScr = anims.Script();
        desc.pAttackData = ActorAttackData_Read(&file.ini);
        desc.ResolveActorAttackDataDefinition();
        AttackSystem_PrepareData();
        Enter(ACTORSTATE_Idle);
    }
    // The attack data made in the constructor belongs to this actor: Deinit releases its contents
    // and delete the record itself. Clearing both pointers keeps the base destructor from meeting
    // them again.
    ~AttackActor() override {
        if (desc.pAttackData) {
            desc.pAttackData->Deinit();
            delete desc.pAttackData;
            desc.pAttackData = nullptr;
        }
        desc.pAnimScr = nullptr;
    }
    AttackState* State(const char* name) { return desc.AttackSystem_FindState(name); }
    // Starts the attack at the named state, as an actor state entry does.
    void Begin(const char* name) { AttackSystem_SetState(State(name)); }
    // Sets the animation position by hand and runs one transition check on the current attack
    // state, so Begin has to come first. The result is 1 when a transition fired and 0 when none
    // did.
    int Check(float pos) {
        fAnimationPosition = pos;
        return AttackSystem_CheckStateTransitions(pCurrentAttackState);
    }
};

// Two transitions out of "Start" whose conditions always pass: the first
// waits for the animation to reach 0.5.
const char* const kTwoTransitions = R"([ActorAttackDataDefinition]
AttackFSM
{
    AttackState
    {
        name = Start
        anim = None
        ActorTransition
        {
            TargetName = Slash
            linkPos = 0.5
            targetLinkPos = 0.1
            ActorTransitionCondition
            {
                type = ConditionType_TargetHasLowHealth
            }
        }
        ActorTransition
        {
            TargetName = Other
            ActorTransitionCondition
            {
                type = ConditionType_LeftFootForward
            }
        }
    }
    AttackState
    {
        name = Slash
        anim = Swing
        actorState = ACTORSTATE_Attack
    }
    AttackState
    {
        name = Other
        anim = Stab
        actorState = ACTORSTATE_Flinch
        turnSpeed = 90
    }
}
)";

// "Start" (no animation) with one transition to "Next" (animation Swing):
// the transition's extra lines and Next's actor state.
std::string OneTransition(const std::string& transitionLines, const std::string& nextActorState) {
    // The extra lines go inside the transition block, so they can hold keys as well as a whole
    // condition block. With none, the transition has no condition and passes at once. The actor
    // state is text, which lets a test write a bare number.
    return R"([ActorAttackDataDefinition]
AttackFSM
{
    AttackState
    {
        name = Start
        anim = None
        ActorTransition
        {
            TargetName = Next
)" + transitionLines + R"(
        }
    }
    AttackState
    {
        name = Next
        anim = Swing
        actorState = )" + nextActorState + R"(
    }
}
)";
}

}  // namespace attacksystemtest

using namespace attacksystemtest;

// Passing and firing are two steps. At 0.3 the condition holds and transition 0 is latched, but
// its link position 0.5 is still ahead. At 0.5 the latched transition fires, changes the attack
// state and clears the latch to false and -1.
TEST(ActorAttackSystem, TheFirstPassingTransitionLatchesAndFiresAtItsLinkPosition) {
    AttackActor a(kTwoTransitions);
    a.Begin("Start");
    EXPECT_EQ(a.Check(0.3f), 0) << "passed, but before its link position";
    EXPECT_TRUE(a.bAttackSystem_ConditionsMet);
    // The second transition passes too and has no link position to wait for, so this shows that
    // the list order wins over being ready first.
    EXPECT_EQ(a.iAttackSystem_CurrentTransitionMet, 0) << "the first in list order, not the second";
    EXPECT_EQ(a.pCurrentAttackState, a.State("Start"));
    EXPECT_EQ(a.sm.iState, ACTORSTATE_Idle);

    EXPECT_EQ(a.Check(0.5f), 1);
    EXPECT_EQ(a.pCurrentAttackState, a.State("Slash"));
    EXPECT_EQ(a.pNextActorTransition, &a.State("Start")->pTransitions[0]);
    EXPECT_EQ(a.iAttackSystem_CurrentTransition, 1);
    EXPECT_EQ(a.sm.iState, ACTORSTATE_Attack);
    // Slash names no turnSpeed and gets 720. Other would have given 90, so the value also tells
    // which state was entered.
    EXPECT_FLOAT_EQ(a.fTurnSpeedOverride, 720.0f);
    EXPECT_FALSE(a.bAttackSystem_ConditionsMet);
    EXPECT_EQ(a.iAttackSystem_CurrentTransitionMet, -1);
    EXPECT_EQ(a.Playing(), a.anims.Find("Swing"));
    // The animation starts at about 0.1 of its length and not at 0; the tolerance of 0.02 leaves
    // room for small differences in the position.
    EXPECT_NEAR(a.anims.Script()->currAnim.relPos, 0.1f, 0.02f) << "from the transition's target link position";
}

// At 0.7 the link position 0.5 is already behind, so the latch and the change happen in one call.
// The second actor shows that a forced change gets through where travelling holds a normal one
// back.
TEST(ActorAttackSystem, ALatchBelowThePositionFiresAtOnceAndAForcedChangeTakesTheFirst) {
    AttackActor a(kTwoTransitions);
    a.Begin("Start");
    EXPECT_EQ(a.Check(0.7f), 1) << "latched and past its link position in the same frame";
    EXPECT_EQ(a.pCurrentAttackState, a.State("Slash"));

    AttackActor b(kTwoTransitions);
    b.Begin("Start");
    b.bAttackSystem_TravelToTarget = true;  // travelling: transitions are not allowed
    EXPECT_EQ(b.Check(0.7f), 0);
    b.bAttackSystem_ForceTransitionChange = true;
    EXPECT_EQ(b.Check(0.0f), 1) << "a forced change fires whatever the position";
    EXPECT_EQ(b.pCurrentAttackState, b.State("Slash"));
    // The force flag is used up by the change it caused, so it does not push the next state on as
    // well.
    EXPECT_FALSE(b.bAttackSystem_ForceTransitionChange);
}

// A target state whose actor state is -1 (or a number past the table) keeps
// the actor in its state instead of leaving it without one.
TEST(ActorAttackSystem, ATargetWithoutAnActorStateKeepsTheActorsState) {
    // One value lies below the actor state table and one above it. In both cases the attack state
    // still moves on to Next, while the actor stays in Idle.
    for (const char* actorState : {"-1", "999"}) {
        SCOPED_TRACE(actorState);
        const std::string text = OneTransition("", actorState);
        AttackActor a(text.c_str());
        a.Begin("Start");
        // There is no condition and no link position, so the transition fires even at position 0.
        EXPECT_EQ(a.Check(0.0f), 1);
        EXPECT_EQ(a.pCurrentAttackState, a.State("Next"));
        EXPECT_EQ(a.sm.iState, ACTORSTATE_Idle);
    }
}

// Each row puts its condition lines into the same transition with link position 0.4, prepares the
// actor and asks for the condition's result directly, without letting the transition fire.
TEST(ActorAttackSystem, ConditionTests) {
    // pos is measured against the link position 0.4 as well as the condition's own window: the
    // held button fails at 0.2, passes at 0.4, and passes there even when its window ended at 0.1.
    // player selects the human's path, and setup may be null.
    struct Case {
        const char* what;
        const char* condition;  // the condition's lines
        float pos;
        bool player;
        bool expect;
        void (*setup)(AttackActor&);
    } const cases[] = {
        {"random [0, 1) passes for an AI", "type = ConditionType_Random", 0.5f, false, true, nullptr},
        {"random never passes for a player", "type = ConditionType_Random", 0.5f, true, false, nullptr},
        {"a press of the input", "type = ConditionType_ButtonPressed\ninputType = GIT_Jump", 0.5f, false, true,
         [](AttackActor& a) { a.frameBrain.down = 1ull << GIA_Jump; }},
        {"no press", "type = ConditionType_ButtonPressed", 0.5f, false, false, nullptr},
        {"outside the window", "type = ConditionType_TargetIsProne\nwindowBegin = 0.6", 0.5f, false, false, nullptr},
        {"window ends included", "type = ConditionType_TargetIsProne\nwindowBegin = 0.5\nwindowEnd = 0.5", 0.5f,
         false, true, nullptr},
        {"held before the link position fails", "type = ConditionType_ButtonHeld", 0.2f, false, false,
         [](AttackActor& a) { a.frameBrain.held = 1ull << GIA_Melee; }},
        {"held at the link position", "type = ConditionType_ButtonHeld", 0.4f, false, true,
         [](AttackActor& a) { a.frameBrain.held = 1ull << GIA_Melee; }},
        {"held after the link ignores the window", "type = ConditionType_ButtonHeld\nwindowEnd = 0.1", 0.4f, false,
         true, [](AttackActor& a) { a.frameBrain.held = 1ull << GIA_Melee; }},
        {"button state held never", "type = ConditionType_ButtonStateHeld", 0.5f, false, false, nullptr},
        {"no stick", "type = ConditionType_NoJoystickMovement", 0.5f, false, true, nullptr},
        {"stick", "type = ConditionType_NoJoystickMovement", 0.5f, false, false,
         [](AttackActor& a) { a.frameBrain.magnitude = 0.3f; }},
        {"running needs walk-run", "type = ConditionType_Running", 0.5f, false, false,
         [](AttackActor& a) { a.frameBrain.magnitude = 0.8f; }},
        {"running", "type = ConditionType_Running", 0.5f, false, true,
         [](AttackActor& a) {
             // The row before has the same stick and fails in Idle, so being in WalkRun is the
             // part that makes this one pass.
             a.frameBrain.magnitude = 0.8f;
             a.Enter(ACTORSTATE_WalkRun);
         }},
        {"combo level two", "type = ConditionType_ComboLevelTwoActive", 0.5f, false, true,
         [](AttackActor& a) { a.m_AttackSystem_iCurrentComboAttack = 4; }},
        {"combo level one", "type = ConditionType_ComboLevelTwoActive", 0.5f, false, false,
         [](AttackActor& a) { a.m_AttackSystem_iCurrentComboAttack = 3; }},
        {"disabled stage two", "type = ConditionType_DisabledState_StageTwo", 0.5f, false, true,
         [](AttackActor& a) {
             // The index is written after the entry, so nothing the entry does can overwrite it.
             // Index 1 is the one that counts as stage two.
             a.Enter(ACTORSTATE_Disabled);
             a.m_bDisabledState_iAnimationIndex = 1;
         }},
        {"heavy delay running", "type = ConditionType_HeavyAttackDelay", 0.5f, false, false,
         [](AttackActor& a) { a.m_AttackSystem_fHeavyAttackDelayTime = 0.5f; }},
        {"type 41 by number: no attack target", "type = 41", 0.5f, false, true, nullptr},
        {"type 42 is no test", "type = 42", 0.5f, false, false, nullptr},
        {"a cool-down blocks", "type = ConditionType_TargetIsProne", 0.5f, false, false,
         [](AttackActor& a) { a.m_AttackSystem_fCoolDownTime = 0.2f; }},
        {"a no-time hold blocks", "type = ConditionType_TargetIsProne", 0.5f, false, false,
         [](AttackActor& a) { a.bAttackSystem_HoldCurrentAttackState_NoTime = true; }},
        {"the sword off blocks all but force attacks", "type = ConditionType_TargetIsProne", 0.5f, false, false,
         [](AttackActor& a) { a.iActorFlags |= 0x80000; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The condition block is put together from the row's lines. The string literal must end
        // its type line before the closing brace, which the added line break takes care of.
        const std::string text = OneTransition(
            std::string("linkPos = 0.4\nActorTransitionCondition\n{\n") + c.condition + "\n}", "ACTORSTATE_Attack");
        AttackActor a(text.c_str());
        if (c.player) {
            // The actor becomes a player's through both the brain pointer and the brain's own
            // player flag, so the two are set together.
            a.pPlayerBrain = &a.frameBrain;
            a.frameBrain.player = true;
        }
        // The setup runs before Begin. Start names no actor state, so an actor state entered by
        // the setup, such as WalkRun, is still in force when the condition is tested.
        if (c.setup) c.setup(a);
        a.Begin("Start");
        // The last argument steps through 0, 0.25, 0.5 and 0.75, and the result has to be the same
        // for all four.
        for (int frame = 0; frame < 4; frame++) {  // the random draw changes from frame to frame
            // A pass may leave the latch set, so it is cleared to make each round a test of its
            // own.
            a.bAttackSystem_ConditionsMet = false;
            const float pos = c.pos;
            EXPECT_EQ(a.AttackSystem_CheckConditions(&a.State("Start")->pTransitions[0], pos, 0, 0.25f * frame),
                      c.expect)
                << "frame " << frame;
        }
        // frameBrain is a member and is destroyed before the base class, so the pointer to it is
        // dropped while the actor is still whole.
        a.pPlayerBrain = nullptr;
    }
}

// A failed held-button test after the link position returns false but does not touch a latch that
// is already there.
TEST(ActorAttackSystem, AnUnheldButtonAfterTheLinkLeavesTheLatch) {
    AttackActor a(R"([ActorAttackDataDefinition]
AttackFSM
{
    AttackState
    {
        name = Start
        anim = None
        ActorTransition
        {
            TargetName = Start
            linkPos = 0.4
            ActorTransitionCondition
            {
                type = ConditionType_ButtonHeld
            }
        }
    }
}
)");
    a.Begin("Start");
    a.bAttackSystem_ConditionsMet = true;
    // The state has a single transition, so 3 is an index the check would not write itself. If it
    // stored 0 or reset to -1, the last line would notice.
    a.iAttackSystem_CurrentTransitionMet = 3;
    // Position 0.6 is past the link position 0.4, and no button is held on the brain.
    const float pos = 0.6f;
    EXPECT_FALSE(a.AttackSystem_CheckConditions(&a.State("Start")->pTransitions[0], pos, 0, 0.0f));
    EXPECT_TRUE(a.bAttackSystem_ConditionsMet);
    EXPECT_EQ(a.iAttackSystem_CurrentTransitionMet, 3);
}

// This condition changes the actor when it is tested: the first call notes the target's name and a
// delay of 2 s and passes, and the second finds that name with time left and fails. The checks
// depend on their order for this reason.
TEST(ActorAttackSystem, AnAttackDelayBlocksTheSameTargetForItsTime) {
    AttackActor a(R"([ActorAttackDataDefinition]
AttackFSM
{
    AttackState
    {
        name = Start
        anim = None
        actorState = ACTORSTATE_Attack
        ActorTransition
        {
            TargetName = Next
            ActorTransitionCondition
            {
                type = ConditionType_AttackDelay
                fMaxValue = 2
            }
        }
    }
    AttackState
    {
        name = Next
        anim = Swing
        actorState = ACTORSTATE_Attack
        ActorTransition
        {
            TargetName = Start
        }
    }
}
)");
    ActorTransition* delayed = &a.State("Start")->pTransitions[0];
    EXPECT_TRUE(a.AttackSystem_CheckConditions(delayed, 0.5f, 0, 0.0f)) << "the delay starts, the transition may fire";
    // The delay is kept under the name of the state the transition leads to, not the one it
    // leaves.
    EXPECT_STREQ(a.m_AttackSystem_pDelayAttackStateName, "Next");
    EXPECT_FLOAT_EQ(a.m_AttackSystem_fAttackStateDelay, 2.0f);
    EXPECT_FALSE(a.AttackSystem_CheckConditions(delayed, 0.5f, 0, 0.0f)) << "blocked while the delay runs";

    // The machine's frames count the delay down (0.05 s each).
    a.AttackSystem_SetState(a.State("Start"));
    // The update runs in the Attack actor state here, with the attack held, so that the 41 frames
    // below all count down the same delay.
    a.Enter(ACTORSTATE_Attack);
    a.bAttackSystem_HoldCurrentAttackState = true;  // keeps the attack from ending
    // Without its flags the animation does not count as finished, so the end of an animation plays
    // no part in this test.
    a.anims.Script()->currAnim.flags = 0;
    // 40 x 0.05 s is the full 2 s, yet the name is still set after it. The delay ends in the frame
    // that takes it past its time, the 41st, and then goes back to null and -1.
    for (int i = 0; i < 40; i++) a.AttackSystem_Update();
    EXPECT_NE(a.m_AttackSystem_pDelayAttackStateName, nullptr) << "2 s have just run";
    a.AttackSystem_Update();
    EXPECT_EQ(a.m_AttackSystem_pDelayAttackStateName, nullptr);
    EXPECT_FLOAT_EQ(a.m_AttackSystem_fAttackStateDelay, -1.0f);
}

// An attack ends when its animation has finished and nothing holds it. The hit stop runs beside
// that: 0.07 s less 0.05 leaves 0.02 after the first frame, and the second frame uses it up and
// lets the actor move again.
TEST(ActorAttackSystem, UpdateEndsAFinishedAttackAndCountsTheHitStop) {
    AttackActor a(kTwoTransitions);
    a.AttackSystem_SetState(a.State("Slash"));  // no transitions out
    a.Enter(ACTORSTATE_Attack);
    // These fields are given values other than their resting ones, so that the checks after the
    // end can see them being reset.
    a.iAttackSystem_CurrentTransition = 2;
    a.bStopMovement = a.m_AttackSystem_bProcessOnce = true;
    a.m_AttackSystem_fHitSlowDownTime = 0.07f;
    a.m_bPauseActor = true;
    // The first update has to find an animation that is still playing, so the flags are cleared;
    // FinishAnim sets up the opposite for the second.
    a.anims.Script()->currAnim.flags = 0;
    EXPECT_EQ(a.AttackSystem_Update(), 0);
    EXPECT_EQ(a.sm.iState, ACTORSTATE_Attack) << "still playing";
    EXPECT_TRUE(a.m_bPauseActor) << "hit stop 0.02 s left";

    a.FinishAnim();
    EXPECT_EQ(a.AttackSystem_Update(), 0);
    EXPECT_FALSE(a.m_bPauseActor);
    EXPECT_EQ(a.sm.iState, ACTORSTATE_Idle);
    EXPECT_EQ(a.iAttackSystem_CurrentTransition, 0);
    EXPECT_FALSE(a.bStopMovement);
    EXPECT_FALSE(a.m_AttackSystem_bProcessOnce);

    // The second actor has the same state and a finished animation. The hold is the difference,
    // and it keeps the actor in Attack where the first went to Idle.
    AttackActor held(kTwoTransitions);
    held.AttackSystem_SetState(held.State("Slash"));
    held.Enter(ACTORSTATE_Attack);
    held.bAttackSystem_HoldCurrentAttackState_NoTime = true;
    held.FinishAnim();
    held.AttackSystem_Update();
    EXPECT_EQ(held.sm.iState, ACTORSTATE_Attack) << "a no-time hold keeps the attack";
}

// An ApplyDamage window on slot 1 and a later action of slot 2.
const char* const kDamageWindows = R"([ActorAttackDataDefinition]
AttackFSM
{
    AttackState
    {
        name = Slash
        anim = Swing
        actorState = ACTORSTATE_Attack
        ActorAttack
        {
            itemLocation = ItemLocation_Slot1
            ActorAction
            {
                type = ActionType_ApplyDamage
                windowBegin = 0.3
                windowEnd = 0.5
                flinchReaction = FR_Back
                flags = "AttackActionFlags_HeavyAttack|AttackActionFlags_StunTarget"
                hitSlowDownTime = 0
            }
        }
        ActorAttack
        {
            itemLocation = ItemLocation_Slot2
            ActorAction
            {
                type = ActionType_ApplyDamage
                windowBegin = 0.8
                windowEnd = 0.9
            }
        }
    }
}
)";

// The window is 0.3 to 0.5 and the frame goes from 0.25 to 0.6, so no frame ever lies inside it.
// The machine has to compare the stretch covered with the window, open the damage once, and close
// it in the next frame.
TEST(ActorAttackActions, ADamageWindowJumpedOverOpensOnceAndClosesAfter) {
    AttackActor a(kDamageWindows);
    RecordingSword slot1, slot2;
    AttachmentManager slots;
    slots.AddItem(ItemLocation_Slot1, &slot1, ItemType_None, ItemLocation_None);
    slots.AddItem(ItemLocation_Slot2, &slot2, ItemType_None, ItemLocation_None);
    // The actor gets a manager that lives on the test's stack. It is destroyed before the actor,
    // which is why the pointer is cleared at the end.
    a.pAttachments = &slots;
    a.AttackSystem_SetState(a.State("Slash"));

    // The two positions are written by hand because only the action step is run, and that step
    // takes the last and the current position as the stretch covered in this frame.
    a.fLastAnimationPosition = 0.25f;
    a.fAnimationPosition = 0.6f;
    a.AttackSystem_ProcessActionsAndEffects();
    // This is an ASSERT because the next line reads calls[0], which does not exist if the window
    // was not opened.
    ASSERT_EQ(slot1.Opens(), 1);
    // The reference points into the vector and is used only before the next action step. That step
    // adds a call, which can move the elements.
    const RecordingSword::Call& open = slot1.calls[0];
    EXPECT_FLOAT_EQ(open.multiplier, 1.0f) << "damMultiplier 0 means 1";
    EXPECT_EQ(open.flinch, FR_Back);
    EXPECT_EQ(open.flags, (int)(AttackActionFlags_HeavyAttack | AttackActionFlags_StunTarget));
    EXPECT_EQ(open.state, "Slash");
    // Slot 2's window, 0.8 to 0.9, has not been reached. Its action is closed in this frame, and
    // that must not send a closing call to the slot that has just been opened.
    EXPECT_EQ(slot1.calls.size(), 1u) << "slot 2's closed window does not close slot 1's";
    EXPECT_EQ(a.eLastMeleeLocationUsed, ItemLocation_Slot1);
    // The data gives hitSlowDownTime = 0, which is stored as -1, the value for no hit stop.
    EXPECT_FLOAT_EQ(a.m_AttackSystem_fLastHitSlowDownTime, -1.0f) << "0 means none";
    EXPECT_TRUE(a.bAttackSystem_Attacking);

    a.fLastAnimationPosition = 0.6f;
    a.fAnimationPosition = 0.7f;
    a.AttackSystem_ProcessActionsAndEffects();
    // The stretch from 0.6 to 0.7 lies past the window, so one closing call follows and the count
    // of opens stays at 1.
    ASSERT_EQ(slot1.calls.size(), 2u);
    EXPECT_FALSE(slot1.calls[1].enable);
    EXPECT_EQ(slot1.Opens(), 1);
    // The last melee location is the record of which slot is open, and it goes back to None when
    // that slot is closed.
    EXPECT_EQ(a.eLastMeleeLocationUsed, ItemLocation_None);
    a.pAttachments = nullptr;
}

// Positions 0.3, 0.35 and 0.4 all lie in the window 0.3 to 0.5, yet the sword is opened once. The
// flag m_AttackSystem_bProcessOnce remembers that the action has run.
TEST(ActorAttackActions, ProcessOnceKeepsTheFirstFrameOfTheWindow) {
    const std::string text = [] {
        std::string t = kDamageWindows;
        const std::string from = "AttackActionFlags_HeavyAttack|AttackActionFlags_StunTarget";
        // Swaps the flags inside the quotes and keeps the rest of the data. If the searched text
        // were changed in kDamageWindows, find would return npos and replace would throw, so the
        // two must stay the same.
        t.replace(t.find(from), from.size(), "AttackActionFlags_ProcessOnce");
        return t;
    }();
    AttackActor a(text.c_str());
    RecordingSword slot1;
    AttachmentManager slots;
    slots.AddItem(ItemLocation_Slot1, &slot1, ItemType_None, ItemLocation_None);
    a.pAttachments = &slots;
    a.AttackSystem_SetState(a.State("Slash"));
    for (float pos : {0.3f, 0.35f, 0.4f}) {
        // The old position is carried over before the new one is set, which gives the action step
        // joined stretches as in real frames.
        a.fLastAnimationPosition = a.fAnimationPosition;
        a.fAnimationPosition = pos;
        a.AttackSystem_ProcessActionsAndEffects();
    }
    EXPECT_EQ(slot1.Opens(), 1);
    EXPECT_TRUE(a.m_AttackSystem_bProcessOnce);
    a.pAttachments = nullptr;
}

// With no target the travel aims at a point 900000 units along the facing. The template's
// no-target distance scales the same length for the height: -0.4 x 900000 is a drop of 360000.
TEST(ActorAttackActions, TravelWithoutATargetHeadsForwardAndDownAndEndsOnTheFloor) {
    AttackActor a(R"([ActorAttackDataDefinition]
AttackFSM
{
    AttackState
    {
        name = Dive
        anim = Swing
        actorState = ACTORSTATE_Attack
        ActorAttack
        {
            ActorAction
            {
                type = ActionType_TravelToTarget
                windowBegin = 0.2
                windowEnd = 0.3
                flags = AttackActionFlags_DisableLinkPos
            }
        }
    }
}
)");
    a.tmpl.fMoveToTarget_NoTargetDistance = -0.4f;
    a.AttackSystem_SetState(a.State("Dive"));
    // Both positions are 0.25, inside the window 0.2 to 0.3, so the action is active although the
    // animation has not moved.
    a.fLastAnimationPosition = a.fAnimationPosition = 0.25f;
    a.AttackSystem_ProcessActionsAndEffects();
    EXPECT_TRUE(a.bAttackSystem_TravelToTarget);
    EXPECT_TRUE(a.bAttackSystem_TravelToTarget_NoTarget);
    EXPECT_TRUE(a.bStopMovement);
    EXPECT_TRUE(a.bAttackSystem_DisableLinkPos);
    // The travel sets this flag on the movement body along with stopping normal movement, so the
    // edge test is off while the actor flies.
    EXPECT_NE(a.body.flags & MOVE_NoEdgeTest, 0u);
    // The goal is compared relative to the actor's own position, so the checks do not depend on
    // where the actor was placed.
    const QVVector3 d = a.vAttackSystem_TravelToTargetPosition - a.GetPosition();
    EXPECT_NEAR(d.x, 0.0f, 1.0f);
    EXPECT_NEAR(d.y, -0.4f * 900000.0f, 1.0f) << "the no-target drop";
    EXPECT_NEAR(d.z, -900000.0f, 1.0f) << "along the facing";

    // The assignment replaces all the movement flags, including the edge flag set by the travel,
    // and leaves just the one that says the body is on the floor.
    a.body.flags = MOVE_OnFloor;  // it cannot move on: the travel ends and forces the next transition
    a.AttackSystem_TravelToTarget();
    EXPECT_TRUE(a.bAttackSystem_TravelToTargetObtained);
    // The forced change lets the attack go on to its next state without waiting for a link
    // position, and the block on link positions and the stopped movement are lifted with it.
    EXPECT_TRUE(a.bAttackSystem_ForceTransitionChange);
    EXPECT_FALSE(a.bAttackSystem_DisableLinkPos);
    EXPECT_FALSE(a.bStopMovement);
    EXPECT_FALSE(a.bAttackSystem_TravelToTarget_NoTarget);
}

// Checks two separate defences: the block, which depends on the animation position in the state's
// block window, and the shields, which depend on the state's flags and where the defender stands.
TEST(ActorAttackActions, BlockWindowAndShieldSides) {
    AttackActor a(R"([ActorAttackDataDefinition]
AttackFSM
{
    AttackState
    {
        name = Guard
        anim = None
        BlockBegin = 0.2
        BlockEnd = 0.6
        flags = AttackStateFlags_ShieldFront
    }
    AttackState
    {
        name = Back
        anim = None
        flags = AttackStateFlags_ShieldRear
    }
    AttackState
    {
        name = Both
        anim = None
        flags = "AttackStateFlags_ShieldFront|AttackStateFlags_ShieldRear"
    }
}
)");
    a.AttackSystem_SetState(a.State("Guard"));
    for (float pos : {0.2f, 0.4f, 0.6f}) {
        a.fAnimationPosition = pos;
        // The exact comparison with 0.4f is sound because pos comes from the same literal and is
        // never calculated.
        EXPECT_EQ(a.AttackSystem_IsActorBlocking(), pos == 0.4f) << pos << ": the ends are outside";
    }
    // The attacker faces -z; the defender stands ahead of it or behind it.
    struct Case {
        const char* state;
        float defenderZ;
        bool shielded;
    } const cases[] = {
        {"Guard", -200.0f, true}, {"Guard", 200.0f, false}, {"Back", -200.0f, false},
        {"Back", 200.0f, true},   {"Both", 200.0f, true},
    };
    AttackActor attacker(kTwoTransitions);
    for (const Case& c : cases) {
        a.AttackSystem_SetState(a.State(c.state));
        // Neither actor is turned, so the defender's z is all that changes. The front flag covers
        // it at -200, ahead of the attacker, and the rear flag at 200, behind it.
        a.m.SetTranslation(QVVector3(0.0f, 0.0f, c.defenderZ));
        EXPECT_EQ(attacker.AttackSystem_ShieldActive(&a), c.shielded) << c.state << " at z " << c.defenderZ;
    }
    // A defender with no attack state has no flags to read, and the answer is no shield.
    a.AttackSystem_SetState(nullptr);
    EXPECT_FALSE(attacker.AttackSystem_ShieldActive(&a));
}

// Entry leaves the target yaw alone when there is neither a target nor stick input to turn to.
// Leaving the state closes the damage window that is still open and starts a cool-down if the
// template has a full range for one.
TEST(ActorStateAttack, EntryKeepsTheFacingWithoutTargetAndExitClosesTheWindowAndCools) {
    AttackActor a(kTwoTransitions);
    a.fTargetYaw = 1.0f;
    a.bAttackSystem_FirstStrike = true;
    a.Enter(ACTORSTATE_Attack);
    EXPECT_FLOAT_EQ(a.fTargetYaw, 1.0f) << "no target, stick at rest";
    EXPECT_TRUE(a.bAttackSystem_FirstStrike);

    RecordingSword sword;
    AttachmentManager slots;
    slots.AddItem(ItemLocation_Slot1, &sword, ItemType_None, ItemLocation_None);
    a.pAttachments = &slots;
    // Marks slot 1 as the one with an open window, without playing an attack. The exit uses this
    // to find the sword it has to close.
    a.eLastMeleeLocationUsed = ItemLocation_Slot1;
    a.tmpl.AttackSystem_fMinCoolDownTime = 1.0f;
    a.tmpl.AttackSystem_fMaxCoolDownTime = -1.0f;  // only one key: no cool-down
    a.Enter(ACTORSTATE_Idle);
    ASSERT_EQ(sword.calls.size(), 1u);
    EXPECT_FALSE(sword.calls[0].enable);
    // The range runs from 1 to -1, so it has no valid upper end, and the cool-down stays at -1,
    // meaning none.
    EXPECT_FLOAT_EQ(a.m_AttackSystem_fCoolDownTime, -1.0f);

    // With both ends set the cool-down is drawn at random, so the test checks the range, 1
    // included and 2 not, instead of one value.
    a.tmpl.AttackSystem_fMaxCoolDownTime = 2.0f;
    a.Enter(ACTORSTATE_Attack);
    a.Enter(ACTORSTATE_Idle);
    EXPECT_GE(a.m_AttackSystem_fCoolDownTime, 1.0f);
    EXPECT_LT(a.m_AttackSystem_fCoolDownTime, 2.0f);
    a.pAttachments = nullptr;
}

// These queries answer 1 only under several conditions at once: the attack state's name, the
// position and the Attack actor state. The test changes one of them at a time.
TEST(ActorStateAttack, RobotAttackWindowsHaveStrictBounds) {
    AttackActor a(R"([ActorAttackDataDefinition]
AttackFSM
{
    AttackState
    {
        name = SuperStompStart
        anim = None
    }
    AttackState
    {
        name = SuperStompHold
        anim = None
    }
}
)");
    a.Enter(ACTORSTATE_Attack);
    a.tmpl.eGameActorType = GAT_HarrierMekkan;
    a.AttackSystem_SetState(a.State("SuperStompHold"));
    // The ends 0.3 and 0.6 are outside and 0.45 is inside, so a change from a strict to an
    // inclusive comparison fails here.
    for (float p : {0.3f, 0.45f, 0.6f}) {
        a.fAnimationPosition = p;
        EXPECT_EQ(a.HarrierMekkanAttacking(), p == 0.45f ? 1 : 0) << p;
    }
    a.tmpl.eGameActorType = GAT_Trispindle;
    // The same position 0.75 is used for both attack states below, so the state's name alone turns
    // the answer from 0 to 1.
    a.fAnimationPosition = 0.75f;
    EXPECT_EQ(a.TrispindleMekkanAttacking(), 0) << "never in SuperStompHold";
    a.AttackSystem_SetState(a.State("SuperStompStart"));
    EXPECT_EQ(a.TrispindleMekkanAttacking(), 1);
    a.Enter(ACTORSTATE_Idle);
    EXPECT_EQ(a.TrispindleMekkanAttacking(), 0) << "only in the Attack state";
}

namespace attackownbody {

// An attacking actor that keeps the damage messages it is sent.
struct WitnessAttacker : public AttackActor {
    // The messages are stored by value, because the pointer passed to Message need not stay valid
    // after the call.
    std::vector<MsgDamage> hits;
    explicit WitnessAttacker(const char* text) : AttackActor(text) {}
    // The type is checked before the cast, as only a damage message has the MsgDamage layout.
    // Nothing is passed on to the base class, so a hit is recorded and has no other effect on the
    // actor.
    void Message(QVMessage* m) override {
        if (m->eType == MSG_Damage) hits.push_back(*static_cast<MsgDamage*>(m));
    }
};

// A bystander that keeps the damage messages it is sent.
struct Bystander : public StateTestActor {
    std::vector<MsgDamage> hits;
    // It takes part as a body that can be hit, so it needs no animations.
    Bystander() : StateTestActor(AA_Biped, {}) {}
    void Message(QVMessage* m) override {
        if (m->eType == MSG_Damage) hits.push_back(*static_cast<MsgDamage*>(m));
    }
};

// Attackers among still physics spheres, each the body of an entity; an
// attacker's own body is its collision record's physics actor, as the game
// gives it, and its movement body names none.
class AttackOwnBodyTest : public PhysicsBodiesTest {
protected:
    // Gives the actor its own body (a sphere about its position).
    void OwnBody(WitnessAttacker& a) {
        // The body is made at the actor's present position, so the actor must be moved to its
        // place before this is called.
        QVPhysicsActor* own = Body(&a, a.GetPosition());
        a.pCollisionData->PhysicsData = own;
        a.body.pActor = nullptr;
    }
};

}  // namespace attackownbody

using namespace attackownbody;

// The super-jump height check passes while nothing lies under the actor
// within 100 x fAttackSystem_SuperJumpHeightActivation (300 here); the
// actor's own body, around the ray's start, is never what it finds.
TEST_F(AttackOwnBodyTest, TheHeightCheckLooksPastTheActorsOwnBody) {
    struct Case {
        const char* what;
        bool ownBody;
        float groundBelow;  // how far under the actor another entity's body lies; 0: none
        bool passes;
    } const cases[] = {
        {"open air, with its own body", true, 0.0f, true},
        {"open air, without a body", false, 0.0f, true},
        {"a body 250 under it", true, 250.0f, false},
        {"a body 350 under it, out of reach", true, 350.0f, true},
    };
    const std::string text = OneTransition(
        "ActorTransitionCondition\n{\ntype = ConditionType_HeightCheck\n}", "ACTORSTATE_Attack");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WitnessAttacker a(text.c_str());
        // The actor is lifted to 500 before its body is made, so the body surrounds the point the
        // ray starts from.
        a.m.SetTranslation(QVVector3(0.0f, 500.0f, 0.0f));
        a.tmpl.fAttackSystem_SuperJumpHeightActivation = 3.0f;
        if (c.ownBody) OwnBody(a);
        Bystander ground;
        // A groundBelow of 250 puts the body at height 250, inside the reach of 300. With 350 it
        // is at 150 and the ray ends before it.
        if (c.groundBelow > 0.0f) Body(&ground, QVVector3(0.0f, 500.0f - c.groundBelow, 0.0f));
        // The collisions are updated after the bodies have been placed and before the height check
        // looks for them.
        QVPhysics_UpdateCollisions();
        a.Begin("Start");
        EXPECT_EQ(a.AttackSystem_CheckConditions(&a.State("Start")->pTransitions[0], 0.5f, 0, 0.0f), c.passes);
        if (c.ownBody) {
            // The check must leave the actor's own body enabled; otherwise the actor would drop
            // out of later collision tests.
            EXPECT_TRUE(QVPhysicsActor_IsEnabled(a.pCollisionData->PhysicsData)) << "switched back on";
        }
        // The physics world is reset while the actor and the ground still exist, as the bodies
        // refer to them and both are destroyed at the end of this round.
        Restart();
    }
}

// A shock wave damages the actors its sphere (radius 300 here) touches, and
// never the actor that makes it.
TEST_F(AttackOwnBodyTest, AShockWaveStrikesItsNeighboursAndNotItsMaker) {
    // The range 3 stands for a radius of 300. The bystander at distance 200 is inside it and the
    // one at 400 outside, while the maker's own body lies right at the centre.
    WitnessAttacker a(kTwoTransitions);
    OwnBody(a);
    Bystander near, far;
    Body(&near, QVVector3(0.0f, 0.0f, -200.0f));
    Body(&far, QVVector3(0.0f, 0.0f, -400.0f));
    QVPhysics_UpdateCollisions();
    ShockWave wave;
    // The wave is tied to the animation by name: it goes off when an event called Quake comes up
    // in the playing animation.
    wave.pAnimEventName = "Quake";
    wave.fRange = 3.0f;
    wave.fDamageValue = 15.0f;
    wave.eFlinchReaction = FR_Back;
    a.tmpl.ShockWaveList = &wave;
    a.tmpl.iTotalShockWaves = 1;
    // Swing has to be the current animation, since the event is added to Swing and looked up
    // through what is playing.
    a.anims.Script()->SetAnim(a.anims.Find("Swing"), 1.0f, 0.0f, 0, -1);
    a.AddEvent("Swing", "Quake", 10, 12);
    // The event begins at 10, between 9 and 11, so it falls within this frame's stretch and fires.
    a.EventWindow(9, 11);

    a.AttackSystem_CheckForAnimationEvents();
    // The size is asserted first because the lines below read hits[0]. Exactly one message also
    // shows that the wave does not strike the same actor twice in a frame.
    ASSERT_EQ(near.hits.size(), 1u);
    EXPECT_EQ(near.hits[0].type, (unsigned int)DamageType_ShockWave);
    EXPECT_FLOAT_EQ(near.hits[0].fDamageValue, 15.0f);
    EXPECT_EQ(near.hits[0].pSender, &a);
    EXPECT_TRUE(far.hits.empty());
    EXPECT_TRUE(a.hits.empty()) << "the actor struck itself";
    EXPECT_TRUE(QVPhysicsActor_IsEnabled(a.pCollisionData->PhysicsData));
    // The template points at a local record that is destroyed before the actor, so the list and
    // its count are cleared together.
    a.tmpl.ShockWaveList = nullptr;
    a.tmpl.iTotalShockWaves = 0;
}
