// Sprinting (the tapped blend goal, its drift back, the stops) and dashing.
#include <gtest/gtest.h>

#include <cmath>

#include "game/AI/TeamData.h"
#include "game/Entities/Actors/ActorTemplateRecords.h"
#include "gameplay/TZMath.h"
#include "support/game/StateTestActor.h"
#include "support/game/TestTeamManager.h"

namespace {

// The state tests' actor with a sprint ability, the sprint animations and
// the type's sprint settings (the record's defaults until a test changes them).
struct SprintActor : public StateTestActor {
    // The constructor points the actor at sprint and params, so a test that writes to these
    // members afterwards changes what the states read. The dash test is the one that attaches
    // team.
    SprintAbility sprint;
    SprintParams params;
    TeamData team;

    explicit SprintActor(unsigned int abilities = AA_Biped | AA_Sprint | AA_Jump)
        : StateTestActor(abilities, {{"Run", 20, {}, 1}, {"Sprint", 20, {}, 1}, {"SprintStart", 10},
                                     {"SprintStop", 12}, {"Dash", 15}, {"Force_Right2nd_Slice", 20},
                                     {"Force_Left2nd_Slice", 20}}) {
        // SprintStop and Dash are handed over as found pointers in the descriptor, so their names
        // must match the list given to the base class.
        desc.pAnimScr = anims.Script();
        // Init and LoadDone run with no file read between them, which leaves the defaults in
        // place. The template then stores the address and not a copy, so a later write such as
        // params.fDamage takes effect.
        params.Init();
        params.LoadDone();
        tmpl.pSprintParams = &params;
        tmpl.iSprintParamsCount = 1;
        sprint.m_pOwner = this;
        // A blank sequencer is enough here, because the start test just compares its address with
        // the animator's current sequencer.
        sprint.m_pRunSprintSequencer = Blank();
        pSprintAbility = &sprint;
        desc.anims.pSprintStop = anims.Find("SprintStop");
        desc.anims.pDash = anims.Find("Dash");
        // A fully pushed stick is the starting point, since a released one ends the sprint. Tests
        // that want a stop set the magnitude to 0 themselves.
        brain.magnitude = 1.0f;
    }
    // The members of this struct are destroyed before the StateTestActor base, so the pointers are
    // cleared first. Otherwise the base destructor would run with pSprintAbility aimed at an
    // object that is already gone.
    ~SprintActor() override {
        pSprintAbility = nullptr;
        desc.pAnimScr = nullptr;
    }

    // In the sprint with this blend, goal and delay left.
    void Sprinting(float blend, float goal, float delay) {
        // The state is entered before the values are written, because the entry sets its own:
        // blend 1, goal 0.2 and delay 0.3, as the start test shows. In the other order they would
        // overwrite the test's numbers.
        Enter(ACTORSTATE_Sprint, 1.0f);
        fBlendWeight = blend;
        sprint.m_targetBlendRate = goal;
        sprint.m_fSprintDelayTimer = delay;
    }
    // One state machine update. The time step is the global gUpdateTimeDelta, which these tests
    // count as 0.05 s a frame.
    void Frame() { sm.Update(); }
};

}  // namespace

// The state must hold while SprintStart plays and change on the first frame after it has finished,
// so the same Frame call is made on both sides of FinishAnim.
TEST(ActorSprintStates, StartPlaysItsAnimationThenSprintsFromTheRun) {
    SprintActor a;
    a.Enter(ACTORSTATE_SprintStart);
    EXPECT_EQ(a.Playing(), a.anims.Find("SprintStart"));
    a.Frame();
    EXPECT_EQ(a.sm.iState, ACTORSTATE_SprintStart);
    a.FinishAnim();
    a.Frame();
    ASSERT_EQ(a.sm.iState, ACTORSTATE_Sprint);
    // The blend runs from 1 (the run) down to 0 (full sprint), so a sprint starts at the run's end
    // and heads for the goal 0.2.
    EXPECT_FLOAT_EQ(a.fBlendWeight, 1.0f);
    EXPECT_FLOAT_EQ(a.sprint.m_targetBlendRate, 0.2f);
    EXPECT_FLOAT_EQ(a.sprint.m_fSprintDelayTimer, 0.3f);
    EXPECT_FLOAT_EQ(a.fTurnSpeedOverride, 5.0f);
    EXPECT_EQ(a.animator.pCurrentSequencer, a.sprint.m_pRunSprintSequencer);
    // Leaving the sprint puts the animation speed back.
    a.animator.SetSpeedMultiplier(1.5f);
    a.Enter(ACTORSTATE_WalkRunStop);
    EXPECT_FLOAT_EQ(a.anims.Script()->speedMultiplier, 1.0f);
}

// A tap lowers the goal by 0.1 with a floor of 0: 0.2 becomes 0.1, then 0, and the third tap
// leaves it there. The blend may cover 10 x 0.05 = 0.5 in a frame, so it goes from 1 to 0.5 and
// then reaches 0.
TEST(ActorSprintStates, TapsPushTheGoalToFullSprintAndTheBlendFollowsAtTenPerSecond) {
    SprintActor a;
    a.Enter(ACTORSTATE_Sprint);
    const float goals[] = {0.1f, 0.0f, 0.0f};
    const float blends[] = {0.5f, 0.0f, 0.0f};  // 10 a second over 0.05 s frames
    for (int i = 0; i < 3; i++) {
        // The press is set again before each update, so the three frames count as three taps.
        a.brain.pressed = 1ull << GIA_Sprint;
        a.Frame();
        EXPECT_NEAR(a.sprint.m_targetBlendRate, goals[i], 1e-6f) << "tap " << i + 1;
        EXPECT_NEAR(a.fBlendWeight, blends[i], 1e-6f) << "tap " << i + 1;
        // A tap restarts the delay; the released button counts it down in the same frame.
        EXPECT_FLOAT_EQ(a.sprint.m_fSprintDelayTimer, 0.25f);
        EXPECT_EQ(a.sm.iState, ACTORSTATE_Sprint);
    }
}

// The goal moves back towards the run once the delay has reached 0. With the button held it moves
// only while the blend is below 0.5 and stops at 0.6; released, it stops at 1. For example 0.98 +
// 0.05 would be 1.03 and is cut to 1, while 0.3 + 0.05 gives 0.35.
TEST(ActorSprintStates, TheGoalDriftsBackCappedWhileTheButtonIsHeld) {
    struct Case {
        const char* what;
        bool held;
        float blend, goal, delay;
        float expectGoal, expectDelay;
    } const cases[] = {
        {"held below half blend drifts, capped at 0.6", true, 0.4f, 0.58f, -1.0f, 0.6f, -1.05f},
        {"held at half blend does not drift (nor count down)", true, 0.5f, 0.3f, -1.0f, 0.3f, -1.0f},
        {"held within the delay only counts down", true, 0.4f, 0.3f, 0.3f, 0.3f, 0.25f},
        {"released drifts by the frame time, capped at 1", false, 0.4f, 0.98f, -1.0f, 1.0f, -1.05f},
        {"released drifts 0.05 in a 0.05 s frame", false, 0.4f, 0.3f, 0.0f, 0.35f, -0.05f},
        {"released within the delay only counts down", false, 0.4f, 0.3f, 0.1f, 0.3f, 0.05f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new actor for each case keeps the goal, delay and blend of the last one from leaking
        // in.
        SprintActor a;
        a.Sprinting(c.blend, c.goal, c.delay);
        // This sets held and not pressed: a press would count as a tap, lowering the goal and
        // restarting the delay.
        if (c.held) a.brain.held = 1ull << GIA_Sprint;
        a.Frame();
        EXPECT_NEAR(a.sprint.m_targetBlendRate, c.expectGoal, 1e-5f);
        EXPECT_NEAR(a.sprint.m_fSprintDelayTimer, c.expectDelay, 1e-5f);
        EXPECT_EQ(a.sm.iState, ACTORSTATE_Sprint);
    }
}

// Starts at full sprint with the delay used up and the button released, so the drift begins in the
// first frame and the state ends when the blend is back at the run.
TEST(ActorSprintStates, ReleasedTheSprintRunsOutIntoTheRun) {
    SprintActor a;
    a.Sprinting(0.0f, 0.0f, 0.0f);
    int frames = 0;
    // The limit of 100 frames turns a sprint that never ends into a failed check instead of an
    // endless loop.
    while (a.sm.iState == ACTORSTATE_Sprint && frames < 100) {
        a.Frame();
        frames++;
    }
    EXPECT_EQ(a.sm.iState, ACTORSTATE_WalkRun);
    // The same fBlendWeight serves both states with different meanings: the sprint ends near 1,
    // and the run has to begin at 0.
    EXPECT_FLOAT_EQ(a.fBlendWeight, 0.0f) << "the run starts from the walk/run blend 0";
    // The goal takes 1 s (20 frames of 0.05 s) to drift back; the blend keeps up with it.
    EXPECT_GE(frames, 20);
    // One frame more than 20 is allowed, as adding 0.05 twenty times in floats need not land
    // exactly on 1.
    EXPECT_LE(frames, 21);
}

// The blend picks the kind of stop: 0.1 gives the sprint's own stop, while 0.2 already counts as
// near the run. A running slow-down timer stands for the obstacle, and a sprint damage above 0
// lets the actor run on through it.
TEST(ActorSprintStates, StopsOnAReleasedStickOrAnObstacle) {
    struct Case {
        const char* what;
        float stick, blend, slowDownTimer, damage;
        int expect;
    } const cases[] = {
        {"released deep in the sprint plays the sprint stop", 0.0f, 0.1f, 0.0f, 0.0f, ACTORSTATE_SprintStop},
        {"released near the run stops as a run", 0.0f, 0.2f, 0.0f, 0.0f, ACTORSTATE_WalkRunStop},
        {"blocked without sprint damage stops as a run", 1.0f, 0.1f, 0.5f, 0.0f, ACTORSTATE_WalkRunStop},
        {"blocked with sprint damage keeps sprinting", 1.0f, 0.6f, 0.5f, 5.0f, ACTORSTATE_Sprint},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The smooth-transition actor keeps a requested run stop (others take the fallback).
        SprintActor a(AA_Biped | AA_Sprint | AA_SmoothTransitions);
        // The ability flag passed to the constructor is set together with the ability pointer
        // here, so the actor has both.
        a.pSmoothTransitionsAbility = &a.smooth;
        a.params.fDamage = c.damage;
        // Goal and blend are equal and a delay of 1 s is left, so neither moves and the stop is
        // decided on the case's own blend.
        a.Sprinting(c.blend, c.blend, 1.0f);
        a.brain.magnitude = c.stick;
        a.body.fSlowDownTimer = c.slowDownTimer;
        a.Frame();
        EXPECT_EQ(a.sm.iState, c.expect);
    }
}

// A rate of 0 means no limit on the speed. From 0.9 to 0.2 is a step of 0.7, more than the 0.5 a
// default frame allows, so reaching 0.2 in one frame shows that the limit is off.
TEST(ActorSprintStates, ZeroRatesMoveTheBlendAtOnceEvenInAZeroFrame) {
    SprintActor a;
    a.params.fTargetBlendRate = 0.0f;
    a.params.fSlowDownRate = 0.0f;
    a.Sprinting(0.9f, 0.2f, 1.0f);
    a.Frame();
    EXPECT_FLOAT_EQ(a.fBlendWeight, 0.2f);
    // A paused frame: no time passes, yet a zero rate still means "at once", never 0 / 0.
    gUpdateTimeDelta = 0.0f;
    a.sprint.m_targetBlendRate = 0.3f;
    a.Frame();
    EXPECT_FLOAT_EQ(a.fBlendWeight, 0.3f);
    // The drift back reaches its cap at once too.
    gUpdateTimeDelta = 0.05f;
    // With the delay over, the button held and the blend at 0.3, below one half, the goal may
    // drift up to its held cap of 0.6. The blend gets there in the same frame, so the goal is
    // moved before the blend follows it.
    a.sprint.m_fSprintDelayTimer = -1.0f;
    a.brain.held = 1ull << GIA_Sprint;
    a.Frame();
    EXPECT_FLOAT_EQ(a.sprint.m_targetBlendRate, 0.6f);
    EXPECT_FLOAT_EQ(a.fBlendWeight, 0.6f);
}

TEST(ActorSprintStates, SprintStopEndsInTheFallback) {
    SprintActor a;
    a.Enter(ACTORSTATE_SprintStop);
    EXPECT_EQ(a.Playing(), a.anims.Find("SprintStop"));
    // With the stick at rest the fallback is Idle, which is the state expected once the animation
    // has finished.
    a.brain.magnitude = 0.0f;
    a.Frame();
    EXPECT_EQ(a.sm.iState, ACTORSTATE_SprintStop);
    a.FinishAnim();
    a.Frame();
    EXPECT_EQ(a.sm.iState, ACTORSTATE_Idle);
}

// When the dash animation ends, the actor looks for an enemy harrier playing one of the slice
// animations. At 200 it dashes again, at 300 it stays in the state without a replay, and with no
// such enemy it leaves for the fallback.
TEST(ActorDashState, SnapsToTheStickAndGoesOnOnlyAgainstASlicingHarrierNearby) {
    struct Case {
        const char* what;
        GameActorType type;
        const char* enemyAnim;
        float distance;
        int expect;
        bool replayed;
    } const cases[] = {
        {"a slicing harrier close by: dash again", GAT_HarrierMekkan, "Force_Right2nd_Slice", 200.0f,
         ACTORSTATE_Dash, true},
        {"a slicing harrier far off: the pose holds", GAT_HarrierMekkan, "Force_Left2nd_Slice", 300.0f,
         ACTORSTATE_Dash, false},
        {"a harrier not slicing: the fallback", GAT_HarrierMekkan, "Run", 200.0f, ACTORSTATE_Idle, false},
        {"another robot: the fallback", GAT_GruntMekkan, "Force_Right2nd_Slice", 200.0f, ACTORSTATE_Idle, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SprintActor a, enemy;
        a.pTeamData = &a.team;
        // Team 0 matches the place of own in the list given to the team manager below, so the
        // enemy is found in the other record.
        a.team.teamID = 0;
        enemy.tmpl.eGameActorType = c.type;
        enemy.m.SetTranslation(QVVector3(0.0f, 0.0f, -c.distance));
        enemy.anims.Script()->SetAnim(enemy.anims.Find(c.enemyAnim), 1.0f, 0.0f, 0, -1);
        TestTeamRecord own, other;
        other.members.push_back({&enemy});
        TestTeamManager_Set({&own, &other});

        a.brain.move = QVVector3(1, 0, 0);
        a.Enter(ACTORSTATE_Dash);
        EXPECT_NEAR(a.fYaw, TZMath_GetYaw(QVVector3(1, 0, 0)), 1e-5f);
        EXPECT_FLOAT_EQ(a.fTargetYaw, a.fYaw);
        EXPECT_EQ(a.Playing(), a.anims.Find("Dash"));
        // The stick is let go after the entry has used it for the yaw, so that the fallback comes
        // out as Idle.
        a.brain.magnitude = 0.0f;
        a.FinishAnim();
        a.Frame();
        EXPECT_EQ(a.sm.iState, c.expect);
        // Two of the cases end in the Dash state, so iState cannot tell a replay from a held pose.
        // A restarted animation has lost its finished flag, and a held one still carries it.
        const bool restarted = !(a.anims.Script()->currAnim.flags & QVAnimScript_AnimInfo::AF_Finished);
        EXPECT_EQ(restarted, c.replayed);
        // The manager was given the addresses of two records local to this loop body, so it is
        // emptied before they go out of scope.
        TestTeamManager_Set({});
    }
}
