// Standing, turning, walking and running, the smooth transitions and the
// checks through which states leave for them.
#include <gtest/gtest.h>

#include <cmath>

#include "gameplay/TZMath.h"
#include "support/game/StateTestActor.h"

namespace {

// Unit directions on the ground plane. A test actor starts at yaw 0 and faces kAhead, so kBehind
// is a half turn away and kRight a quarter turn.
const QVVector3 kAhead(0, 0, -1), kBehind(0, 0, 1), kRight(1, 0, 0);

// The state tests' actor with the animations of standing, turning and
// running.
struct GroundActor : public StateTestActor {
    // Each entry gives a clip's name and its length in frames. The lengths matter: the turn tests
    // derive times from them at 30 frames per second, so TurnL_Small lasts 0.5 s and TurnL 19/30
    // s. Changing a length here changes the turn speeds and frame counts expected below.
    explicit GroundActor(unsigned int abilities)
        : StateTestActor(abilities, {{"Idle", 40, {}, 1}, {"AttackIdle", 20, {}, 1}, {"TurnL", 19},
                                     {"TurnR", 19}, {"TurnL_Small", 15}, {"Turn180", 20},
                                     {"RunStart180", 24}, {"Run180", 18}}) {}
    // Direction and magnitude are set separately and the direction is not scaled, so a stick can
    // point somewhere with magnitude 0, which the states treat as released.
    void Stick(const QVVector3& dir, float magnitude) {
        brain.move = dir;
        brain.magnitude = magnitude;
    }
    // Clears the flags that mark the animation as finished and leaves the playback position alone.
    // Tests call it before an update that must find the animation still playing, and FinishAnim
    // for the opposite.
    void RestartAnim() { anims.Script()->currAnim.flags = 0; }
};

// The pair differs only in smooth transitions, so a case run with both shows what that ability
// changes.
constexpr unsigned int kBiped = AA_Biped, kSmooth = AA_Biped | AA_SmoothTransitions;

}  // namespace

// Runs the fallback that states use when they end, one condition per case. The actor starts in the
// landing state, which no case expects, so a matching state proves that the fallback made a
// choice.
TEST(ActorGroundChecks, FallbackChoosesFallJumpLockWalkOrIdle) {
    struct Case {
        const char* what;
        unsigned int abilities;
        // The limit for falling is strict: 0.25 s in the state falls, exactly 0.2 s does not.
        float stick, timeInState;
        bool onFloor, jumpLockHeld, swordDisabled;
        int expect;
        float blend;
    } const cases[] = {
        {"standing still idles", kBiped, 0, 1, true, false, false, ACTORSTATE_Idle, 1},
        {"a deflected stick walks with blend 1 - m", kBiped, 0.6f, 1, true, false, false, ACTORSTATE_WalkRun, 0.4f},
        {"only a biped walks", AA_Jump, 0.6f, 1, true, false, false, ACTORSTATE_Idle, 1},
        {"off the ground after 0.2 s falls", kBiped, 0.6f, 0.25f, false, false, false, ACTORSTATE_Fall, 1},
        {"off the ground within 0.2 s does not", kBiped, 0, 0.2f, false, false, false, ACTORSTATE_Idle, 1},
        {"a sabotage robot hovers", AA_SabotageMekkan, 0.6f, 1, false, false, false, ACTORSTATE_QKHover, 1},
        {"jump lock is refused with the sword disabled", kBiped, 0, 1, true, true, true, ACTORSTATE_Idle, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GroundActor a(c.abilities);
        a.Enter(ACTORSTATE_Land, c.timeInState);
        a.Stick(kAhead, c.stick);
        // Overwrites all the body's flags, so 0 means off the floor with nothing else set.
        a.body.flags = c.onFloor ? (unsigned int)MOVE_OnFloor : 0u;
        // Held and pressed actions are bit masks indexed by action number. The 1ull keeps the
        // shift in 64 bits.
        if (c.jumpLockHeld) a.brain.held = 1ull << GIA_JumpLock;
        if (c.swordDisabled) a.iActorFlags |= 0x80000;
        // Starts at full walk, so only the walking case has to move it: 1 - 0.6 = 0.4.
        a.fBlendWeight = 1.0f;
        // The result is nonzero even when idle is chosen, so callers can rely on a state having
        // been set in each of these cases.
        EXPECT_NE(a.SetState_IdleWalkRunJumpAttackFall(), 0);
        EXPECT_EQ(a.sm.iState, c.expect);
        EXPECT_FLOAT_EQ(a.fBlendWeight, c.blend);
    }
}

TEST(ActorGroundChecks, JumpAndJumpLockAreTakenOnlyWhereAllowed) {
    // A jump press is consumed only by an actor that can jump.
    for (unsigned int abilities : {kBiped, kBiped | AA_Jump, kBiped | AA_BasicJump}) {
        GroundActor a(abilities);
        a.Enter(ACTORSTATE_Land, 1.0f);
        a.brain.pressed = 1ull << GIA_Jump;
        const int r = a.CheckForFallJumpRunTransition();
        const bool canJump = abilities != kBiped;
        EXPECT_EQ(r, canJump ? 1 : 0) << abilities;
        // An actor that cannot jump must leave the press in place, so the bit is checked as well
        // as the result.
        EXPECT_EQ(a.brain.pressed == 0, canJump) << abilities;
    }
    // Holding jump lock: the walk/run check ignores the disabled sword, the fall check does not.
    GroundActor a(kBiped);
    a.Enter(ACTORSTATE_WalkRunStop);
    a.brain.held = 1ull << GIA_JumpLock;
    a.iActorFlags |= 0x80000;
    // The order matters: this refusal leaves the actor in its state, so the next check starts from
    // the same set-up. The second check does change state.
    EXPECT_EQ(a.CheckForFallJumpRunTransition(), 0);
    // The stick is untouched and the threshold is 0. The basic jumper below gets 0 from the same
    // call, so the 1 here comes from jump lock and not from walking.
    EXPECT_EQ(a.CheckRunWalkJumpTransition(0.0f), 1);
    GroundActor basic(kBiped | AA_BasicJump);
    basic.Enter(ACTORSTATE_WalkRunStop);
    basic.brain.held = 1ull << GIA_JumpLock;
    EXPECT_EQ(basic.CheckRunWalkJumpTransition(0.0f), 0) << "a basic jumper has no jump lock";
}

// Walks through the reasons for which the check leaves a state. Where the result is 0 the actor
// must still be in ACTORSTATE_WalkRunStop, so a refusal may not change the state on the way.
TEST(ActorGroundChecks, RunWalkCheckTakesRequestedStatesAndTheRunThreshold) {
    struct Case {
        const char* what;
        unsigned int abilities, abilities2;
        // -1 means that no state is requested, which leaves the decision to the stick.
        int requested;
        float stick, threshold;
        int result, expect;
    } const cases[] = {
        {"requested flee", kBiped, AA2_Flee, ACTORSTATE_Flee, 0, 0, 1, ACTORSTATE_Flee},
        {"flee without the ability", kBiped, 0, ACTORSTATE_Flee, 0, 0, 0, ACTORSTATE_WalkRunStop},
        {"requested alert", kBiped, AA2_Alert, ACTORSTATE_Alert, 0, 0, 1, ACTORSTATE_Alert},
        {"requested fall back", kBiped, AA2_FallBack, ACTORSTATE_FallBack, 0, 0, 1, ACTORSTATE_FallBack},
        {"stick above the threshold", kBiped, 0, -1, 0.95f, 0.9f, 1, ACTORSTATE_WalkRun},
        {"stick at the threshold", kBiped, 0, -1, 0.9f, 0.9f, 0, ACTORSTATE_WalkRunStop},
        {"a requested walk-run starts one", kBiped, 0, ACTORSTATE_WalkRun, 0, 0.9f, 1, ACTORSTATE_WalkRun},
        {"not a biped", 0, 0, -1, 1, 0, 0, ACTORSTATE_WalkRunStop},
        {"smooth actors start", kSmooth, 0, -1, 0.5f, 0, 1, ACTORSTATE_WalkRunStart},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GroundActor a(c.abilities);
        a.tmpl.defaultAbilities2 = c.abilities2;
        a.pSmoothTransitionsAbility = &a.smooth;
        // Without a start sequencer the start state passes straight on to walk-run, and the smooth
        // case would end in ACTORSTATE_WalkRun instead.
        a.smooth.pWalkRunStartSequencer = a.Blank();
        a.Enter(ACTORSTATE_WalkRunStop);
        a.requestedState = c.requested;
        a.Stick(kAhead, c.stick);
        EXPECT_EQ(a.CheckRunWalkJumpTransition(c.threshold), c.result);
        EXPECT_EQ(a.sm.iState, c.expect);
    }
}

TEST(ActorGroundStates, IdleTurnsOrMovesByWhereTheStickPoints) {
    // sqrt(0.5) on both axes gives a unit vector halfway between ahead and right. That angle still
    // walks, while the 90 degrees of kRight turn first.
    const float c45 = std::sqrt(0.5f);
    struct Case {
        const char* what;
        unsigned int abilities;
        QVVector3 dir;
        float stick;
        int expect;
    } const cases[] = {
        {"full stick behind starts a running half turn", kSmooth, kBehind, 1.0f, ACTORSTATE_RunStart180},
        {"any less turns on the spot", kSmooth, kBehind, 0.99f, ACTORSTATE_IdleTurn180},
        {"behind without smooth transitions turns 90", kBiped, kBehind, 1.0f, ACTORSTATE_IdleTurn90},
        {"to the side turns 90", kSmooth, kRight, 0.5f, ACTORSTATE_IdleTurn90},
        {"45 degrees off walks straight away", kBiped, QVVector3(c45, 0, -c45), 0.5f, ACTORSTATE_WalkRun},
        {"ahead with smooth transitions starts", kSmooth, kAhead, 0.5f, ACTORSTATE_WalkRunStart},
        {"no stick stays", kSmooth, kBehind, 0.0f, ACTORSTATE_Idle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GroundActor a(c.abilities);
        a.pSmoothTransitionsAbility = &a.smooth;
        a.smooth.pWalkRunStartSequencer = a.Blank();
        a.desc.anims.pIdle = a.anims.Find("Idle");
        a.Enter(ACTORSTATE_Idle);
        // Checked before the stick moves, since the update below may leave idle and change the
        // animation.
        EXPECT_EQ(a.Playing(), a.desc.anims.pIdle);
        a.Stick(c.dir, c.stick);
        a.sm.Update();
        EXPECT_EQ(a.sm.iState, c.expect);
    }
    GroundActor a(kBiped);
    a.Enter(ACTORSTATE_Idle);
    // Time in the state does not count here, unlike in the fallback, which waits until more than
    // 0.2 s have passed.
    a.body.flags = 0;
    a.sm.Update();
    EXPECT_EQ(a.sm.iState, ACTORSTATE_Fall) << "idle falls at once when off the ground";
}

TEST(ActorGroundStates, IdleKeepsTheAttackIdleWithoutAWayBack) {
    for (bool wayBack : {false, true}) {
        SCOPED_TRACE(wayBack ? "with attack-idle-to-idle" : "without");
        GroundActor a(kBiped);
        a.desc.anims.pIdle = a.anims.Find("Idle");
        a.desc.anims.pAttackIdle = a.anims.Find("AttackIdle");
        // Any clip other than the two idles would do, because the checks compare animation
        // pointers.
        if (wayBack) a.desc.anims.pAttackIdleToIdle = a.anims.Find("TurnL");
        // A nonzero value on entry selects the attack idle. It is cleared afterwards, and the
        // change back is looked at once the animation has finished.
        a.m_attacked = 1.0f;
        a.Enter(ACTORSTATE_Idle);
        EXPECT_EQ(a.Playing(), a.desc.anims.pAttackIdle);
        a.m_attacked = 0.0f;
        a.FinishAnim();
        a.sm.Update();
        EXPECT_EQ(a.Playing(), wayBack ? a.desc.anims.pAttackIdleToIdle : a.desc.anims.pAttackIdle);
        // Ends the way-back animation, which must play out before the plain idle. Without a way
        // back it ends the attack idle again, and that stays.
        a.FinishAnim();
        a.sm.Update();
        EXPECT_EQ(a.Playing(), wayBack ? a.desc.anims.pIdle : a.desc.anims.pAttackIdle);
    }
}

TEST(ActorGroundStates, TurnsOnTheSpotEndWithTheirAnimations) {
    // The small turn speeds up short turns: 0.15 rad at speed 1.25 (max 1.5 within 0.3 rad).
    GroundActor a(kBiped);
    a.tmpl.fSmallTurnAnimSpeedMax = 1.5f;
    a.tmpl.fSmallTurnMaxAngleToPlayAtNormalSpeed = 0.3f;
    a.desc.anims.pIdleTurnLeft_Small = a.anims.Find("TurnL_Small");
    a.Stick(TZMath_GetDirection(0.15f), 1.0f);
    a.Enter(ACTORSTATE_IdleTurnSmall);
    // 0.15 rad is half of the 0.3 rad limit, so half of the extra speed applies: 1 + 0.5 * (1.5 -
    // 1) = 1.25.
    EXPECT_NEAR(a.anims.Script()->speedMultiplier, 1.25f, 1e-5f);
    // 15 frames last 0.5 s, or 0.4 s at speed 1.25, so the actor must turn at 0.15 / 0.4 = 0.375
    // rad/s to arrive as the animation ends.
    EXPECT_NEAR(a.fTurnSpeedOverride, 0.15f / (0.5f / 1.25f), 1e-4f) << "the turn ends with the animation";
    a.RestartAnim();
    a.sm.Update();
    EXPECT_EQ(a.sm.iState, ACTORSTATE_IdleTurnSmall);
    a.FinishAnim();
    a.sm.Update();
    EXPECT_EQ(a.sm.iState, ACTORSTATE_WalkRun) << "the fallback with the stick still held";

    // The 90 turn takes 13 of the animation's 19 frames; without the animation it is immediate.
    for (bool hasAnims : {true, false}) {
        SCOPED_TRACE(hasAnims ? "with turn animations" : "without");
        GroundActor t(kBiped);
        if (hasAnims) {
            t.desc.anims.pIdleTurnLeft = t.anims.Find("TurnL");
            t.desc.anims.pIdleTurnRight = t.anims.Find("TurnR");
        }
        t.Stick(kRight, 0.5f);
        t.Enter(ACTORSTATE_IdleTurn90);
        // Without animations the angle is measured from the starting yaw 0, so the check holds
        // whether or not entering the state has already moved fYaw.
        const float a90 = std::fabs(TZMath_GetSmallestAngle(hasAnims ? t.fYaw : 0.0f, t.fTargetYaw));
        EXPECT_NEAR(a90, 1.5707963f, 1e-4f);
        if (hasAnims) {
            // 13 frames take 13/30 = 0.433 s, which makes about 1.5708 / 0.433 = 3.62 rad/s. The
            // other 6 frames play with the turn already done.
            EXPECT_NEAR(t.fTurnSpeedOverride, a90 / (19.0f / 30.0f * 13.0f / 19.0f), 1e-3f);
            // The side is taken from the sign of the remaining angle, where negative is to the
            // right, so that the test does not fix a yaw convention of its own.
            EXPECT_EQ(t.Playing(), TZMath_GetSmallestAngle(t.fYaw, t.fTargetYaw) < 0 ? t.desc.anims.pIdleTurnRight
                                                                                    : t.desc.anims.pIdleTurnLeft);
        }
        // One frame of 0.05 s turns about 0.18 rad at that speed, far short of the quarter turn,
        // so with animations the yaw cannot have arrived yet.
        t.Rotate_PostASMUpdate();
        if (!hasAnims) EXPECT_FLOAT_EQ(t.fYaw, t.fTargetYaw) << "the yaw arrives at once";
        else EXPECT_NE(t.fYaw, t.fTargetYaw);
    }

    // A stick pushed past 0.9 leaves the 90 turn for the walk-run after 0.1 s.
    GroundActor b(kSmooth);
    b.desc.anims.pIdleTurnLeft = b.anims.Find("TurnL");
    b.desc.anims.pIdleTurnRight = b.anims.Find("TurnR");
    b.Stick(kRight, 0.95f);
    // Entering at exactly 0.1 s tests the limit: the first update still stays, and the next one
    // sees a later time and leaves.
    b.Enter(ACTORSTATE_IdleTurn90, 0.1f);
    b.RestartAnim();
    b.sm.Update();
    EXPECT_EQ(b.sm.iState, ACTORSTATE_IdleTurn90);
    b.sm.Update();
    EXPECT_EQ(b.sm.iState, ACTORSTATE_WalkRun) << "a start without its blend walks at once";
    b.Enter(ACTORSTATE_IdleTurn90, 0.5f);
    // The stick is still past 0.9 and the time past 0.1 s, so walk-run is open as well. The
    // requested state has to win.
    b.RequestedState(ACTORSTATE_Shield);
    b.sm.Update();
    EXPECT_EQ(b.sm.iState, ACTORSTATE_Shield);
}

// A 90 turn that plays a turn animation ends with it; one that plays none (the
// type lacks one of the pair) ends as soon as the actor faces the new way,
// rather than waiting on the idle animation that still plays.
TEST(ActorGroundStates, ATurnWithoutItsAnimationEndsOnceItFacesTheNewWay) {
    struct Case {
        const char* what;
        bool left, right;
        int leaveBy;  // frames after the turn starts; 0: only when the animation ends
    } const cases[] = {
        {"no turn animations: the yaw arrives at once", false, false, 1},
        {"only the left one: turns over its 13 frames, plays none", true, false, 10},
        {"both: waits for the animation", true, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GroundActor a(kBiped);
        a.desc.anims.pIdle = a.anims.Find("Idle");
        if (c.left) a.desc.anims.pIdleTurnLeft = a.anims.Find("TurnL");
        if (c.right) a.desc.anims.pIdleTurnRight = a.anims.Find("TurnR");
        // Entering idle first makes the idle animation the one playing when the turn begins, which
        // is what a turn without its own clip must not wait for.
        a.Enter(ACTORSTATE_Idle);
        a.Stick(kRight, 0.5f);
        a.sm.Update();
        ASSERT_EQ(a.sm.iState, ACTORSTATE_IdleTurn90);
        // Kept now because the state that follows the turn may set a new target yaw.
        const float wanted = a.fTargetYaw;
        int frames = 0;
        // The cap ends the loop for the case that waits on its animation. Its 40 frames are 2 s,
        // longer than the 19-frame clip, yet the clip does not finish by itself here: only
        // FinishAnim ends it.
        for (; frames < 40 && a.sm.iState == ACTORSTATE_IdleTurn90; frames++) {
            // Rotating before the update lets the state see the yaw of the same frame, so a turn
            // that arrives at once is left after one frame.
            a.Rotate_PostASMUpdate();
            a.sm.Update();
        }
        if (c.leaveBy) {
            EXPECT_LE(frames, c.leaveBy);
            EXPECT_GE(frames, c.left ? c.leaveBy - 1 : 1) << "not before it faces the new way";
        } else {
            EXPECT_EQ(a.sm.iState, ACTORSTATE_IdleTurn90) << "the animation still plays";
            a.FinishAnim();
            a.sm.Update();
        }
        EXPECT_EQ(a.sm.iState, ACTORSTATE_WalkRun) << "the fallback with the stick still held";
        EXPECT_FLOAT_EQ(a.fYaw, wanted);
    }
}

// A turn on the spot that takes no time (its animation is empty, or missing)
// sets the yaw at once, even in a frame without time.
TEST(ActorGroundStates, ATurnWithoutTimeSetsTheYawAtOnce) {
    struct Case {
        const char* what;
        int state;
        // A turn of no length has no usable speed: angle / 0 is infinite, or not a number for
        // angle 0, and infinity times a frame of 0 s is not a number either. These cases cover
        // both, and a yaw that is not a number would fail the comparisons.
        float angle, dt;
    } const cases[] = {
        {"small turn, empty animation, no angle", ACTORSTATE_IdleTurnSmall, 0.0f, 0.05f},
        {"small turn, empty animation, a frame without time", ACTORSTATE_IdleTurnSmall, 0.2f, 0.0f},
        {"90 turn without animations, a frame without time", ACTORSTATE_IdleTurn90, 1.5707963f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GroundActor a(kBiped);
        a.tmpl.fSmallTurnAnimSpeedMax = 1.5f;
        a.tmpl.fSmallTurnMaxAngleToPlayAtNormalSpeed = 0.3f;
        TestAnimSet empty({{"TurnEmpty", 0}});
        // Both sides get the empty clip, so the sign of the angle does not matter.
        a.desc.anims.pIdleTurnLeft_Small = a.desc.anims.pIdleTurnRight_Small = empty.Find("TurnEmpty");
        a.Stick(TZMath_GetDirection(c.angle), 1.0f);
        a.Enter(c.state);
        // Changed only after entering, so that the rotation is what runs with the case's frame
        // time.
        gUpdateTimeDelta = c.dt;
        a.Rotate_PostASMUpdate();
        EXPECT_NEAR(a.fYaw, c.angle, 1e-5f);
        EXPECT_FLOAT_EQ(a.fYaw, a.fTargetYaw);
    }
}

TEST(ActorGroundStates, WalkRunBlendsByTheStick) {
    struct Case {
        const char* what;
        float stick;
        bool slowed;
        float after1s;
    } const cases[] = {
        {"full stick runs", 1.0f, false, 0.0f},
        {"half stick blends evenly", 0.5f, false, 0.5f},
        {"a slowed actor at full stick only reaches the even blend", 1.0f, true, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GroundActor a(kSmooth);
        a.biped.pWalkRunSequencer = a.Blank();
        a.Stick(kAhead, c.stick);
        // Five seconds outlast the whole case, so the actor stays slowed throughout.
        if (c.slowed) a.body.fSlowDownTimer = 5.0f;
        a.SetState_WalkRun(1.0f);
        ASSERT_EQ(a.sm.iState, ACTORSTATE_WalkRun);
        a.sm.Update();
        EXPECT_NEAR(a.fBlendWeight, 0.9f, 1e-6f) << "2 per second";
        // With the update above this makes 20 updates of 0.05 s. At 0.1 each the weight needs 10
        // to go from 1 to 0 and 5 to reach 0.5, so the rest show that it stays at its goal.
        for (int i = 0; i < 19; i++) a.sm.Update();
        EXPECT_NEAR(a.fBlendWeight, c.after1s, 1e-5f);
        // Reversing the stick while running turns about; a walker keeps walking.
        a.Stick(kBehind, c.stick);
        a.sm.Update();
        // 0.2 only separates the two outcomes, 0 for running and 0.5 for an even blend. The slowed
        // actor counts as a walker here although its stick is full.
        EXPECT_EQ(a.sm.iState, c.after1s < 0.2f ? ACTORSTATE_Run180 : ACTORSTATE_WalkRun);
    }
}

TEST(ActorGroundStates, ReleasingTheStickStopsOnlyAfterASecondOfRunning) {
    struct Case {
        const char* what;
        unsigned int abilities;
        float blend, time;
        int expect;
    } const cases[] = {
        // The blend moves first (0.1 toward walking in this frame), then the stop is chosen.
        {"running for over a second", kSmooth, 0.0f, 1.05f, ACTORSTATE_WalkRunStop},
        {"within the first second", kSmooth, 0.0f, 0.95f, ACTORSTATE_Idle},
        {"walking", kSmooth, 0.1f, 2.0f, ACTORSTATE_Idle},
        {"without smooth transitions the stop is the fallback", kBiped, 0.0f, 2.0f, ACTORSTATE_Idle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GroundActor a(c.abilities);
        a.Enter(ACTORSTATE_WalkRun, c.time);
        // Set after entering, so entry cannot replace it. A weight of 0 becomes 0.1 in the update
        // and still counts as running; 0.1 becomes 0.2 and counts as walking.
        a.fBlendWeight = c.blend;
        a.Stick(kAhead, 0.0f);
        a.sm.Update();
        EXPECT_EQ(a.sm.iState, c.expect);
    }
    GroundActor a(kSmooth);
    a.Enter(ACTORSTATE_WalkRun, 5.0f);
    a.fBlendWeight = 0.0f;
    a.Stick(kAhead, 0.001f);
    a.sm.Update();
    EXPECT_EQ(a.sm.iState, ACTORSTATE_WalkRun) << "any deflection keeps walking";
}

TEST(ActorSmoothTransitions, WalkRunStartBlendsThenHandsItsWeightOn) {
    GroundActor a(kSmooth);
    a.pSmoothTransitionsAbility = &a.smooth;
    a.smooth.pWalkRunStartSequencer = a.Blank();
    a.Stick(kAhead, 1.0f);
    a.fBlendWeight = 1.0f;
    a.SetState(ACTORSTATE_WalkRunStart);
    ASSERT_EQ(a.sm.iState, ACTORSTATE_WalkRunStart);
    // Entering with weight 1 begins the start halfway between walking and running.
    EXPECT_FLOAT_EQ(a.fBlendWeight, 0.5f);
    a.RestartAnim();
    // 0.5 at 2 per second takes 0.25 s, so the fifth update reaches 0 exactly and the sixth checks
    // that the weight does not go below it.
    for (int i = 0; i < 5; i++) a.sm.Update();  // 0.25 s
    EXPECT_NEAR(a.fBlendWeight, 0.0f, 1e-6f);
    a.sm.Update();
    EXPECT_NEAR(a.fBlendWeight, 0.0f, 1e-6f) << "and stays there";
    EXPECT_EQ(a.sm.iState, ACTORSTATE_WalkRunStart);
    a.FinishAnim();
    a.sm.Update();
    EXPECT_EQ(a.sm.iState, ACTORSTATE_WalkRun);
    EXPECT_FLOAT_EQ(a.fBlendWeight, 0.0f);

    // A jump press leaves the start (the jump itself is the jump states').
    GroundActor j(kSmooth | AA_Jump);
    j.pSmoothTransitionsAbility = &j.smooth;
    j.smooth.pWalkRunStartSequencer = j.Blank();
    j.Stick(kAhead, 1.0f);
    j.SetState(ACTORSTATE_WalkRunStart);
    j.RestartAnim();
    j.brain.pressed = 1ull << GIA_Jump;
    // The animation is finished as well, so the actor would otherwise go on to walk-run. Staying
    // in the start shows that the jump press is handled before the end of the animation.
    j.FinishAnim();
    j.sm.Update();
    EXPECT_EQ(j.brain.pressed, 0u);
    EXPECT_EQ(j.sm.iState, ACTORSTATE_WalkRunStart) << "the press ends the frame's update";

    // Without a start blend the start is skipped with blend 1 - m.
    GroundActor s(kSmooth);
    s.pSmoothTransitionsAbility = &s.smooth;
    s.Stick(kAhead, 0.3f);
    s.SetState(ACTORSTATE_WalkRunStart);
    EXPECT_EQ(s.sm.iState, ACTORSTATE_WalkRun);
    EXPECT_FLOAT_EQ(s.fBlendWeight, 0.7f);
}

// Both half turns stop when the stick is released. With it held, the one from a standstill takes
// its weight from the stick, 1 - 0.3 = 0.7, while the one at speed goes on at 0, a full run.
TEST(ActorSmoothTransitions, HalfTurnsEndByTheStick) {
    struct Case {
        const char* what;
        int state;
        float stick;
        int expect;
        float blend;
    } const cases[] = {
        {"from a standstill, stick released", ACTORSTATE_RunStart180, 0.0f, ACTORSTATE_WalkRunStop, 1},
        {"from a standstill, stick held", ACTORSTATE_RunStart180, 0.3f, ACTORSTATE_WalkRun, 0.7f},
        {"at speed, stick released", ACTORSTATE_Run180, 0.0f, ACTORSTATE_WalkRunStop, 1},
        {"at speed, stick held", ACTORSTATE_Run180, 0.3f, ACTORSTATE_WalkRun, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GroundActor a(kSmooth);
        a.desc.anims.pRunStart180 = a.anims.Find("RunStart180");
        a.desc.anims.pRun180 = a.anims.Find("Run180");
        // Starting from 1 shows that the running turn really sets the weight to 0, and does not
        // merely keep a value it found.
        a.fBlendWeight = 1.0f;
        a.Stick(kAhead, c.stick);
        // Saved before entering, because entry itself turns the actor. The stick points along the
        // old heading, so the half turn is not a turn toward the stick.
        const float yaw = a.fYaw;
        a.Enter(c.state);
        EXPECT_NEAR(std::fabs(TZMath_GetSmallestAngle(yaw, a.fYaw)), 3.14159265f, 1e-4f) << "turned about on entry";
        EXPECT_EQ(a.Playing(), c.state == ACTORSTATE_Run180 ? a.desc.anims.pRun180 : a.desc.anims.pRunStart180);
        a.RestartAnim();
        a.sm.Update();
        EXPECT_EQ(a.sm.iState, c.state);
        a.FinishAnim();
        a.sm.Update();
        EXPECT_EQ(a.sm.iState, c.expect);
        EXPECT_FLOAT_EQ(a.fBlendWeight, c.blend);
    }

    // Turning on the spot with the stick past 0.8 starts moving after 0.3 s, before the animation ends.
    GroundActor t(kSmooth);
    t.desc.anims.pIdleTurn180 = t.anims.Find("Turn180");
    t.Stick(kAhead, 0.85f);
    // Exactly 0.3 s again tests a strict limit: one update stays, the next leaves although the
    // animation was never finished.
    t.Enter(ACTORSTATE_IdleTurn180, 0.3f);
    t.RestartAnim();
    t.sm.Update();
    EXPECT_EQ(t.sm.iState, ACTORSTATE_IdleTurn180);
    t.sm.Update();
    EXPECT_EQ(t.sm.iState, ACTORSTATE_WalkRun) << "a start without its blend walks at once";
}

TEST(ActorGroundChecks, BlendWeightStopsAtItsGoal) {
    GroundActor a(kBiped);
    // A frame of 0.1 s at 2 per second gives steps of 0.2. From 0.9 that would overshoot to 1.1,
    // so the weight must be set to the goal itself, hence the exact comparison. From 1 toward 0.5
    // a full step fits and gives 0.8.
    gUpdateTimeDelta = 0.1f;
    a.fBlendWeight = 0.9f;
    a.UpdateBlendWeight(nullptr, 1.0f, 2.0f);
    EXPECT_EQ(a.fBlendWeight, 1.0f);
    a.UpdateBlendWeight(nullptr, 0.5f, 2.0f);
    EXPECT_FLOAT_EQ(a.fBlendWeight, 0.8f);
}
