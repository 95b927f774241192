// The strafe states: the run's blends by the angle between aim and movement,
// the ways out of idle and run (hover, crouching fire, roll, sprint), the
// hover's lift, its fall once a player's hover time has run out, and the
// jets and their sound; the roll and the stagger backwards; the head that
// follows the target while standing, running and hovering.
#include <gtest/gtest.h>

#include "game/Entities/Actors/StrafeActorFixture.h"
#include "game/Entities/Actors/Abilities/ActorAbilities.h"
#include "game/Entities/Actors/Records/ActorTemplateRecords.h"
#include "game/Messages/GameMessages.h"
#include "gameplay/TZMath.h"

namespace strafestates {
namespace {

constexpr float kPi = 3.14159265f;

TEST(ActorStrafeStates, RunningSidewaysPlaysThePureLeftRunAndTheBodyTurnsToTheAim) {
    StrafeActor a;
    a.B().magnitude = 1.0f;
    a.Enter(ACTORSTATE_StrafeRun);
    EXPECT_EQ(a.sm.iState, ACTORSTATE_StrafeRun);
    EXPECT_EQ(a.strafe->fDesiredWeight, 1.0f);
    a.strafe->vSmoothFaceDir = a.B().face = QVVector3(-1, 0, 0);
    a.Frame();
    ASSERT_EQ(a.animator.pCurrentSequencer, a.strafe->pStrafeAnimSequencer_RunBackLeft);
    EXPECT_NEAR(a.animator.pCurrentSequencer->fBlendWeight, 1.0f, 1e-5f) << "the left run alone";
    EXPECT_NEAR(TZMath_GetSmallestAngle(a.fYaw, -kPi / 2.0f), -kPi / 2.0f + 3.0f * kPi * 0.05f, 1e-4f)
        << "the body turns toward the aim at 3 pi a second";

    // A magnitude of 0.05 counts as standing, while the next test shows 0.2 still running, so the
    // switch lies between the two. The desired weight drops from 1 to 0 along with the state.
    a.B().magnitude = 0.05f;
    a.Frame();
    EXPECT_EQ(a.sm.iState, ACTORSTATE_StrafeIdle);
    EXPECT_EQ(a.strafe->fDesiredWeight, 0.0f);
}

TEST(ActorStrafeStates, TheWaysOutOfTheStrafeIdleAndRun) {
    struct Case {
        const char* what;
        float magnitude;
        // GIA_Max stands for "no button" in these rows.
        GameInputAction held, pressed;
        bool jetPack;
        int state;
    } const cases[] = {
        {"hover pressed", 0.0f, GIA_Max, GIA_Hover, true, ACTORSTATE_StrafeHover},
        {"hover pressed, jet-pack disabled", 0.0f, GIA_Max, GIA_Hover, false, ACTORSTATE_StrafeIdle},
        {"crouch held standing", 0.05f, GIA_Crouch, GIA_Max, true, ACTORSTATE_CrouchingFire},
        {"crouch held running at 0.2, roll pressed", 0.2f, GIA_Crouch, GIA_DiveRoll, true, ACTORSTATE_StrafeRoll},
        {"running at 0.2", 0.2f, GIA_Max, GIA_Max, true, ACTORSTATE_StrafeRun},
    };
    // Each row gets a new actor and exactly one frame from the strafe idle, so the expected state
    // must be reached within a single update.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StrafeActor a(true);
        a.Enter(ACTORSTATE_StrafeIdle);
        // The jet-pack is switched off after the idle is entered but before the frame that reads
        // the press, so the same hover press now leaves the actor standing.
        if (!c.jetPack) a.hover->DisableJetPack();
        a.B().magnitude = c.magnitude;
        // The marker must not be shifted into the mask, or the row would set a bit that belongs to
        // no button.
        if (c.held != GIA_Max) a.B().held = 1ull << c.held;
        if (c.pressed != GIA_Max) a.B().pressed = 1ull << c.pressed;
        a.Frame();
        EXPECT_EQ(a.sm.iState, c.state);
    }
}

// Sprinting needs both the ability bit in the actor's template and the ability object. With
// neither, the same press leaves the actor in the strafe run.
TEST(ActorStrafeStates, ASprintPressInTheRunSprintsWhenTheTypeCan) {
    for (const bool canSprint : {false, true}) {
        SCOPED_TRACE(canSprint);
        StrafeActor a(true);
        SprintAbility sprint;
        if (canSprint) {
            a.tmpl.defaultAbilities |= AA_Sprint;
            a.pSprintAbility = &sprint;
        }
        a.B().magnitude = 1.0f;
        a.Enter(ACTORSTATE_StrafeRun);
        a.B().pressed = 1ull << GIA_Sprint;
        a.Frame();
        EXPECT_EQ(a.sm.iState, canSprint ? ACTORSTATE_Sprint : ACTORSTATE_StrafeRun);
        // The ability is declared after the actor and so is destroyed first. The state is left
        // while the ability still exists, and only then is the pointer cleared, so the actor's
        // teardown never meets a dead object.
        a.sm.SetState(-1, false);
        a.pSprintAbility = nullptr;
    }
}

TEST(ActorStrafeStates, APlayerHoveringPastItsHoverTimeFallsAtUpToTheFallRateWithTheJetsOff) {
    StrafeActor a(true);
    std::vector<int> log;
    MessageRecorder steam;
    steam.log = &log;
    a.hover->pJetPackSteamProperty[0] = &steam;
    a.Enter(ACTORSTATE_StrafeHover);
    // With the floor flag set the hover could end as a landing, as it does at the end of this
    // test.
    a.body.flags = 0;  // off the floor
    const float hoverTime = a.tmpl.fHover_HumanHoverTime, fallRate = a.tmpl.fHover_LiftFallRate;
    ASSERT_FLOAT_EQ(a.hover->fHoverTime, hoverTime);
    int frames = 0;
    // The frame cap ends the loop if the hover time never runs down. The log is emptied before
    // each frame, so exactly one MSG_On must arrive per frame.
    while (a.hover->fHoverTime > 0.0f && frames < 100) {
        log.clear();
        a.Frame();
        frames++;
        EXPECT_GE(a.hover->fHoverLiftSpeed, 0.0f);
        EXPECT_LE(a.hover->fHoverLiftSpeed, a.tmpl.fHover_LiftAcceleration);
        EXPECT_EQ(log, std::vector<int>{MSG_On}) << "jets on, frame " << frames;
    }
    // The time runs out in whole frames, so the count may overshoot by up to one: 0.12 s would
    // take 3 frames, or 0.15 s. The extra 0.001 absorbs rounding.
    EXPECT_NEAR(frames * 0.05f, hoverTime, 0.051f);
    EXPECT_GT(a.hover->fHoverLiftSpeed, 0.0f) << "it rose";

    // Each frame takes a twentieth of the fall rate off the lift speed, so going from 0 to the
    // full fall takes 20 frames. The other 40 leave time to lose the speed gained while rising and
    // then to show that the clamp holds.
    for (int i = 0; i < 60; i++) {
        const float before = a.hover->fHoverLiftSpeed;
        log.clear();
        a.Frame();
        ASSERT_EQ(a.sm.iState, ACTORSTATE_StrafeHover);
        EXPECT_EQ(log, std::vector<int>{MSG_Off}) << "jets off at once, frame " << i;
        EXPECT_NEAR(a.hover->fHoverLiftSpeed, std::max(before - fallRate * 0.05f, -fallRate), 1e-3f);
        EXPECT_NEAR(a.vVelocity.y, a.hover->fHoverLiftSpeed, 1e-3f);
    }
    EXPECT_FLOAT_EQ(a.hover->fHoverLiftSpeed, -fallRate) << "never faster than the fall rate";

    a.body.flags = MOVE_OnFloor;  // landed, the lift-off long over
    a.FinishAnim();
    log.clear();
    a.Frame();
    EXPECT_EQ(a.sm.iState, ACTORSTATE_StrafeIdle);
    EXPECT_EQ(log, (std::vector<int>{MSG_Off, MSG_Off})) << "this frame's jets, then the exit's thrust 0";
}

// For an AI actor the held button, not the timer, decides the hover: after ten frames of rising
// the hover time still has its full value.
TEST(ActorStrafeStates, AnAIActorRisesWhileItHoldsHoverAndLandsWhenItLetsGo) {
    StrafeActor a(false);
    a.Enter(ACTORSTATE_StrafeHover);
    a.body.flags = 0;
    a.B().held = 1ull << GIA_Hover;
    for (int i = 0; i < 10; i++) a.Frame();
    EXPECT_GT(a.hover->fHoverLiftSpeed, 0.0f);
    EXPECT_FLOAT_EQ(a.hover->fHoverTime, a.tmpl.fHover_HumanHoverTime) << "an AI actor's hover does not run out";
    a.B().held = 0;
    a.m.SetTranslation(QVVector3(0, 150, 0));  // up above the lift's 100
    // Two seconds without the button are enough for the lift speed to pass from rising to falling.
    // The state ends only once the floor flag is back and the animation has finished.
    for (int i = 0; i < 40; i++) a.Frame();
    EXPECT_LT(a.hover->fHoverLiftSpeed, 0.0f);
    a.body.flags = MOVE_OnFloor;
    a.FinishAnim();
    a.Frame();
    EXPECT_EQ(a.sm.iState, ACTORSTATE_StrafeIdle);
}

TEST(ActorStrafeStates, TheRollGoesBackToTheStateBeforeItAndARepeatedFallBackIsSwallowed) {
    StrafeActor a(true);
    a.B().magnitude = 1.0f;
    // The roll takes its direction from the stick, so a push along +x must show up as an x of 1 in
    // the smoothed move direction.
    a.B().move = QVVector3(1, 0, 0);
    a.Enter(ACTORSTATE_StrafeRun);
    a.B().pressed = 1ull << GIA_DiveRoll;
    a.Frame();
    ASSERT_EQ(a.sm.iState, ACTORSTATE_StrafeRoll);
    EXPECT_EQ(a.Playing(), a.anims.Find("DiveRoll"));
    EXPECT_NEAR(a.strafe->vSmoothMoveDir.x, 1.0f, 1e-5f);
    a.FinishAnim();
    a.Frame();
    EXPECT_EQ(a.sm.iState, ACTORSTATE_StrafeRun);

    a.body.flags = MOVE_OnFloor;
    a.Enter(ACTORSTATE_FallBack);
    // A request for the state already running is consumed, leaving -1, and does not restart the
    // stagger. If it stayed pending, it could start the stagger over again.
    a.requestedState = ACTORSTATE_FallBack;
    a.Frame();
    EXPECT_EQ(a.sm.iState, ACTORSTATE_FallBack);
    EXPECT_EQ(a.requestedState, -1);
    a.FinishAnim();
    a.Frame();
    EXPECT_EQ(a.sm.iState, ACTORSTATE_StrafeIdle) << "idle, which a strafing actor takes as its strafe idle";
}

// A gunman with a head of one bone, and the target its brain has found, which
// counts the attack warnings it is sent.
struct LookingGunman : public StrafeActor {
    HeadLookAtData data;
    const char* bones[1] = {"z_Head"};
    HeadLookAtAbility head;  // its update is the actor's, not the state's
    // The look-at settings are reset first and then filled in, and the ability is given them only
    // when they are complete. The settings and the ability are members of this actor, so the
    // pointers stay valid for as long as it lives.
    LookingGunman() {
        data.Init();
        data.pBoneName = bones;
        data.boneCount = 1;
        data.yawRate = data.pitchRate = 4.0f;
        data.maxYaw = 0.5f;
        data.forgetTime = 2.0f;
        data.minPitch = 1.0f;
        head.Init(this, &data);
        pHeadLookAtAbility = &head;
    }
    // Members are destroyed before the base class, so the base must not be left pointing at the
    // head ability. The bone list is a plain array in this struct that goes before the settings
    // do, so they must let go of it too.
    ~LookingGunman() override {
        pHeadLookAtAbility = nullptr;
        data.pBoneName = nullptr;
    }
};

struct WarnedTarget : public StateTestActor {
    int warnings = 0;
    WarnedTarget() : StateTestActor(AA_Biped, {}) {
        m.SetTranslation(QVVector3(400, 0, -300));
        m_health = 50.0f;
        uniqueID = 901;
    }
    // Messages stop here and are not passed on to the base class; only attack warnings are
    // counted.
    void Message(QVMessage* msg) override {
        if (msg->eType == MSG_AttackIntent) warnings++;
    }
};

TEST(ActorStrafeStates, TheHeadFollowsTheBrainsTargetWhileStandingRunningAndHoveringWithoutWarningIt) {
    struct Case {
        const char* what;
        int state;
        float magnitude;
    } const cases[] = {
        {"standing alert", ACTORSTATE_StrafeIdle, 0.0f},
        {"running", ACTORSTATE_StrafeRun, 1.0f},
        {"hovering", ACTORSTATE_StrafeHover, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LookingGunman a;
        WarnedTarget t;
        a.B().alert = true;
        a.B().magnitude = c.magnitude;
        a.Enter(c.state);
        // Off the floor, so that the hover is not taken for a landing during the two frames that
        // follow.
        if (c.state == ACTORSTATE_StrafeHover) a.body.flags = 0;
        a.Frame();
        EXPECT_EQ(a.head.GetTarget(), nullptr) << "no target, nothing to look at";

        // The target is given only after a frame without one, which shows that the head takes it
        // from the brain during the state's own update.
        a.B().target = &t;
        a.Frame();
        // The state is checked first, because a head following the target from some other state
        // would prove nothing about this row.
        ASSERT_EQ(a.sm.iState, c.state);
        EXPECT_EQ(a.head.GetTarget(), &t);
        EXPECT_TRUE(a.head.m_Enabled);
        EXPECT_EQ(t.warnings, 0) << "looked at, not attacked";
    }
}

}  // namespace
}  // namespace strafestates
