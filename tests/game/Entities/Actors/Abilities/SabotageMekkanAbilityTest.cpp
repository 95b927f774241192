// The sabotage robot: the orbit speed's linear approach, the ring radii, the
// charge's stretch, the blades' spin and rest, the hover's base height, the
// swarm spline and its validity, and the charge, glide and spin states.
#include <gtest/gtest.h>

#include <cmath>

#include "game/Entities/Actors/Records/ActorTemplateRecords.h"
#include "game/Entities/Actors/Abilities/SabotageMekkanAbility.h"
#include "gameplay/TZSpline.h"
#include "qv/math/QVRand.h"
#include "support/game/StateTestActor.h"

namespace sabotage {
namespace {

TEST(SabotageMekkanMath, LinearApproachRingRadiusAndChargeStretch) {
    const struct {
        // Each row is checked for direction and for overshoot. From 0.01 toward 0 a step of 0.0167
        // would reach -0.0067, so the result must stop on the target, while 0.05 with a step of
        // 0.01 only gets to 0.04.
        float current, target, step, expected;
    } approach[] = {{0.01f, 0.0f, 0.0167f, 0.0f},  {0.0f, 0.05f, 0.0167f, 0.0167f}, {0.05f, 0.0f, 0.01f, 0.04f},
                    {-0.05f, 0.0f, 0.01f, -0.04f}, {0.0f, 0.01f, 0.01f, 0.01f}};
    for (const auto& c : approach)
        EXPECT_FLOAT_EQ(LinearApproach(c.current, c.target, c.step), c.expected) << c.current << " " << c.target;

    // Rings 0 to 2 lie 300 apart, and an index on either side of them gives a radius of 0. The
    // index shares a float array with the radius, hence the cast.
    const float rings[][2] = {{0, 700}, {1, 1000}, {2, 1300}, {3, 0}, {-1, 0}};
    for (const auto& r : rings) EXPECT_EQ(SabotageMekkan_RingRadius((int)r[0]), r[1]) << r[0];

    // (distance + 450) / length when beyond the spline, at most 2.
    EXPECT_FLOAT_EQ(SabotageMekkan_ChargeMultiplier(500.0f, 400.0f), 2.0f);
    // (200 + 450) / 500 = 1.3. The case above gives 950 / 400 = 2.375 and is cut to 2, and the one
    // below gives exactly 500 / 500, so nothing is stretched.
    EXPECT_FLOAT_EQ(SabotageMekkan_ChargeMultiplier(200.0f, 500.0f), 1.3f);
    EXPECT_FLOAT_EQ(SabotageMekkan_ChargeMultiplier(50.0f, 500.0f), 1.0f);
    // A length of 0 must give the neutral 1 instead of a division by zero.
    EXPECT_FLOAT_EQ(SabotageMekkan_ChargeMultiplier(500.0f, 0.0f), 1.0f) << "no charge spline";
}

// A hovering robot standing alone, its blade bone taken from a homing-bomb record when given.
struct Robot : public StateTestActor {
    // The robot owns the record and the template only points at it, so the two must be detached
    // before the record goes away.
    HomingBomb bomb;
    Robot(bool withBlade) : StateTestActor(AA_Biped | AA_SabotageMekkan, {{"Hover", 30}, {"Idle", 30}}) {
        bomb.Init();
        bomb.boneIndex = 2;
        if (withBlade) {
            tmpl.pHomingBomb = &bomb;
            tmpl.iHomingCount = 1;
        }
        // Radians a second: at the 0.05 s frame the blade tests use, this is 1.25 radians an
        // update.
        tmpl.ThrowBlade.fSpinSpeed = 25.0f;
        m.SetTranslation(QVVector3(0, 500, 0));
        sm.SetState(ACTORSTATE_Idle, true);
    }
    ~Robot() override {
        // Cleared before Deinit so that the template never points at a record already torn down.
        tmpl.pHomingBomb = nullptr;
        tmpl.iHomingCount = 0;
        bomb.Deinit();
    }
};

TEST(SabotageMekkanBlades, StoppedBladesComeToRestExactlyAtZeroInTheFrameTheyWouldPassAFullTurn) {
    for (bool withBlade : {true, false}) {
        SCOPED_TRACE(withBlade ? "with a blade bone" : "no homing-bomb record: no blade bone");
        Robot r(withBlade);
        SabotageMekkanAbility s(&r);
        EXPECT_EQ(s.BladeBone(), withBlade ? 2 : -1);
        gUpdateTimeDelta = 0.05f;  // 1.25 radians a frame
        s.Update();
        EXPECT_EQ(s.fChargeBladeRotationSpeed, 0.0f) << "not spinning";
        s.StartBlades();
        for (int i = 0; i < 10; i++) s.Update();
        EXPECT_NEAR(s.fChargeBladeRotationSpeed, 12.5f, 1e-4f);
        s.StopBlades();
        int frames = 0;
        // The cap of 100 frames turns blades that never rest into a failed check instead of an
        // endless loop.
        while (!s.GetBladesStopped() && frames < 100) {
            s.Update();
            frames++;
        }
        // 12.5 wraps to 6.217; 2 pi - 6.217 = 0.066 < 1.25: at rest in the first frame.
        EXPECT_EQ(frames, 1);
        EXPECT_EQ(s.fChargeBladeRotationSpeed, 0.0f);
        // Coming to rest also consumes the stop request, so the next StartBlades begins from a
        // clean state.
        EXPECT_FALSE(s.m_bStopBlades);
        // From a smaller angle the blades turn on until the next full turn.
        s.StartBlades();
        // One update from rest puts the angle at 1.25. After the stop it goes 2.5, 3.75, 5.0,
        // 6.25, and in the fifth frame the remaining 0.033 is less than a step, so it rests.
        s.Update();
        s.StopBlades();
        frames = 0;
        while (!s.GetBladesStopped() && frames < 100) {
            s.Update();
            frames++;
        }
        EXPECT_EQ(frames, 5) << "1.25 grows to 6.25, then rests";
        EXPECT_EQ(s.fChargeBladeRotationSpeed, 0.0f);
    }
}

TEST(SabotageMekkanHover, TheHoverIsMeasuredFromTheFloorUntilABaseHeightIsSet) {
    Robot r(false);  // no collision object: no floor contact, the floor stands at 0
    SabotageMekkanAbility s(&r);
    // With no floor contact, the last ground height starts as the robot's own y.
    EXPECT_EQ(s.m_lastGroundY, 500.0f);
    s.SetDesiredHoverHeight(500.0f);
    EXPECT_EQ(s.BaseHeight(), 0.0f);
    EXPECT_TRUE(s.HoverHeightAchieved(0.0f));
    s.SetBaseHeight(50.0f);
    EXPECT_EQ(s.BaseHeight(), 50.0f);
    // Base 50 plus the desired 500 asks for 550 while the robot stands at 500. The gap is 50, so a
    // tolerance of 49 fails and 50, the limit itself, passes.
    EXPECT_FALSE(s.HoverHeightAchieved(49.0f));
    EXPECT_TRUE(s.HoverHeightAchieved(50.0f));
}

TEST(SabotageMekkanSwarmSpline, MadeOnceAroundTheRingAndRefusedWhenTheTargetLeavesIt) {
    Robot r(false);
    SabotageMekkanAbility s(&r);
    gViewSeed = 1234;
    ASSERT_TRUE(s.CreateSwarmSpline(0.0f));
    // Radius 0: the jitter alone, x and z within 200, y within 50; nine nodes merged into a loop.
    for (int i = 0; i < s.m_pSwarmSpline->nodeIndex; i++) {
        const QVVector3& p = s.m_pSwarmSpline->list[i].pos;
        EXPECT_LE(std::fabs(p.x), 200.0f);
        EXPECT_LE(std::fabs(p.z), 200.0f);
        EXPECT_LE(std::fabs(p.y), 50.0f);
    }
    // Sampled before the refused call, to show that a refusal leaves both the curve and the stored
    // radius as they were.
    const QVVector3 before = s.GetPosition(0.3f);
    EXPECT_FALSE(s.CreateSwarmSpline(1000.0f)) << "already made";
    EXPECT_EQ(s.GetPosition(0.3f).x, before.x);
    EXPECT_EQ(s.m_fLastSplineRadius, 0.0f);

    // Clearing this flag is what allows a second spline to be built, this time with radius 1000.
    s.m_bSplineCreated = false;
    ASSERT_TRUE(s.CreateSwarmSpline(1000.0f));
    const QVVector3 centre(0, 0, 0);
    s.m_vLastTargetPosition = centre;
    // The target may drift radius - min = 1000 - 800 = 200 from its last position, measured in x
    // and z: 100 and 150 pass, 201 does not.
    EXPECT_TRUE(s.IsSplineStillValid(QVVector3(100, 0, 0), 1200.0f, 800.0f));
    EXPECT_TRUE(s.IsSplineStillValid(QVVector3(150, 900, 0), 1200.0f, 800.0f)) << "height is ignored";
    EXPECT_FALSE(s.IsSplineStillValid(QVVector3(201, 0, 0), 1200.0f, 800.0f)) << "beyond radius - min";
    // No drift here and 300 would be allowed, so only the radius of 1000 against the maximum of
    // 900 can refuse it.
    EXPECT_FALSE(s.IsSplineStillValid(QVVector3(0, 0, 0), 900.0f, 700.0f)) << "made larger than the max";
    EXPECT_FALSE(s.IsSplineStillValid(QVVector3(0, 0, 0), 1200.0f, 1300.0f)) << "max below min";

    // The entry point: a loop point no farther from the robot than the target is.
    r.m.SetTranslation(QVVector3(0, 300, 3000));
    s.StartMovingToSpline(centre);
    EXPECT_TRUE(s.m_bMoveToSpline);
    EXPECT_GT(s.m_vMoveToSplinePosition.z, 500.0f) << "on the robot's side of the loop";
    EXPECT_EQ(s.m_fSwarmStartY, s.m_vMoveToSplinePosition.y);
}

TEST(SabotageMekkanStates, TheSpinAttackStopsItsBladesAfterTwoSecondsAndMovesOn) {
    Robot r(true);
    SabotageMekkanAbility s(&r);
    // The state methods reach the ability through this pointer. The ability is a local destroyed
    // before the robot, so the pointer is cleared at the end of the test.
    r.pSabotageMekkanAbility = &s;
    gUpdateTimeDelta = 0.05f;
    r.Enter(ACTORSTATE_QKSpinAttack);
    EXPECT_TRUE(s.m_bSpinningBlades);
    int frames = 0;
    while (!r.m_AttackSystem_bStartNextTransition && frames < 200) {
        r.State_QKSpinAttack_Update();
        s.Update();
        frames++;
    }
    // Two seconds are 40 frames of 0.05 s. Finishing the turn then takes a few more, as a full
    // turn is about five steps of 1.25, which gives the upper bound of 50.
    EXPECT_GT(frames, 40);
    EXPECT_LT(frames, 50);
    EXPECT_TRUE(s.GetBladesStopped());
    EXPECT_EQ(s.fChargeBladeRotationSpeed, 0.0f);
    r.pSabotageMekkanAbility = nullptr;
}

TEST(SabotageMekkanStates, WithoutAChargeSplineTheChargeEndsAtOnceAndTheGlideKeepsItsFloor) {
    Robot r(true);
    Robot target(false);
    SabotageMekkanAbility s(&r);
    r.pSabotageMekkanAbility = &s;
    r.brain.target = &target;
    ASSERT_EQ(s.m_pChargeSpline, nullptr);
    // The state's enter, update and exit are called by hand, so each one's effects can be checked
    // separately.
    r.State_QKChargeAttack_Enter();
    EXPECT_EQ(s.SwarmTarget_fChargeSpeed, 300.0f);
    EXPECT_EQ(s.fChargeBladeRotationSpeed, 25.0f);
    // Edge tests are off only for the length of the charge: enter sets the flag and exit must
    // clear it again.
    EXPECT_TRUE(r.body.flags & MOVE_EdgeTestOff);
    r.State_QKChargeAttack_Update();
    EXPECT_TRUE(r.m_AttackSystem_bStartNextTransition);
    EXPECT_TRUE(s.SwarmTarget_bLeavingChargeAttack);
    // The glide's starting speed is derived from the charge speed: 300 / 5.7 is about 52.6.
    EXPECT_FLOAT_EQ(s.fChargeEndSpeed, 300.0f / 5.7f);
    r.State_QKChargeAttack_Exit();
    EXPECT_FALSE(r.body.flags & MOVE_EdgeTestOff);
    EXPECT_EQ(r.m_JumpLock_fTargetSphereRadiusOverride, -1.0f);
    // The glide slows, never below 100.
    for (int i = 0; i < 50; i++) r.State_QKChargeAttackEnd_Update();
    // The glide was handed about 52.6, already under the floor, so this shows the speed being held
    // up at exactly 100.
    EXPECT_EQ(s.fChargeEndSpeed, 100.0f);
    r.brain.target = nullptr;
    r.pSabotageMekkanAbility = nullptr;
}

}  // namespace
}  // namespace sabotage
