// A turret's yaw limit, its fall back from the rider's stick to automatic
// aiming, and its spin.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/Entities/Actors/Records/ActorTemplateRecords.h"
#include "game/Entities/Actors/Abilities/TurretAbility.h"
#include "support/game/StateTestActor.h"

// Its own namespace: the test files are compiled together.
namespace turret {
namespace {

// Runs a turret ability on a test actor that owns both the ability and its data record, stepping
// Update and reading the yaw, target mode and spin back from the ability. The tests fill in the
// record first, then call Setup, and only then force a target mode or move the brain's sticks. The
// mode steers what Update does: the tests use 0 for automatic, 1 for the rider's stick, 3 for
// straight back and 5 for spinning.
struct TurretActor : public StateTestActor {
    TurretData data;
    TurretAbility turret;
    TurretActor() : StateTestActor(AA_Biped | AA_Turret, {{"Idle", 40, {}, 1}}) {
        data.Init();
        data.LoadDone();
        sm.SetState(ACTORSTATE_Idle, true);
    }
    ~TurretActor() override { data.Deinit(); }
    void Setup() { turret.Setup(this, &data); }
};

}  // namespace

TEST(TurretAbility, YawIsUnlimitedAtMinus100AndClampedSymmetricallyAbove) {
    // Both -100 and -150 mean no limit, so the turret gets all the way round to pi; 0.5 and 2.0
    // stop it at that size. The size is compared because straight back can be reached from either
    // side.
    struct Case {
        float maxYaw;
        float expect;  // the size of the yaw reached when aiming straight back
    } const cases[] = {{-100.0f, 3.14159f}, {-150.0f, 3.14159f}, {0.5f, 0.5f}, {2.0f, 2.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maxYaw);
        TurretActor a;
        a.data.maxYaw = c.maxYaw;
        a.data.maxRotSpeed = 20.0f;
        a.Setup();
        a.turret.m_targetMode = 3;  // straight back
        for (int i = 0; i < 200; i++) a.turret.Update();
        EXPECT_NEAR(std::fabs(a.turret.m_currentYaw), c.expect, 1e-3f);
    }
}

TEST(TurretAbility, ManualAimReturnsToAutomaticAfterASecondWithoutStick) {
    TurretActor a;
    a.Setup();
    a.brain.face = QVVector3(1, 0, 0);
    a.brain.axis[GIA_RightXDir] = 0.7f;
    a.turret.Update();
    EXPECT_EQ(a.turret.m_targetMode, 1u) << "the stick takes over";
    // The first update only has to switch the mode; the aim point is checked after a second one.
    // It lies 4000 along the face direction (1, 0, 0).
    a.turret.Update();
    EXPECT_NEAR(a.turret.m_targetPos.x, 4000.0f, 1e-2f) << "it looks where the rider's stick points";
    a.brain.axis[GIA_RightXDir] = 0.0f;
    // Rounded rather than cut off, since the division may land just under a whole number. A step
    // of 0.05 gives 20 frames: still manual after 19, automatic after two more.
    const int frames = (int)std::lround(1.0f / gUpdateTimeDelta);
    for (int i = 0; i < frames - 1; i++) a.turret.Update();
    EXPECT_EQ(a.turret.m_targetMode, 1u) << "still manual just before the second is up";
    a.turret.Update();
    a.turret.Update();
    EXPECT_EQ(a.turret.m_targetMode, 0u);

    // The left stick when the record says so.
    TurretActor b;
    b.data.bUseLeftStick = 1;
    b.Setup();
    // The right stick stays fully pushed from here on and must not count. The left one then takes
    // over with a negative value, so the direction of the push does not matter.
    b.brain.axis[GIA_RightYDir] = 1.0f;
    b.turret.Update();
    EXPECT_EQ(b.turret.m_targetMode, 0u);
    b.brain.axis[GIA_LeftYDir] = -1.0f;
    b.turret.Update();
    EXPECT_EQ(b.turret.m_targetMode, 1u);
}

TEST(TurretAbility, SpinGoesRandomThenTheSameReversedThenANewRandom) {
    TurretActor a;
    a.Setup();
    a.turret.m_targetMode = 5;
    // Each spin as it starts: its rate and its time.
    std::vector<std::pair<float, float>> spins;
    float last = a.turret.m_fSpinValue;
    for (int i = 0; i < 400 && spins.size() < 5; i++) {
        a.turret.Update();
        // A new spin is recognised by its changed rate, and its time is read in that same update.
        if (a.turret.m_fSpinValue != last) spins.push_back({a.turret.m_fSpinValue, a.turret.m_fSpinTime});
        last = a.turret.m_fSpinValue;
        ASSERT_GE(a.turret.m_currentYaw, 0.0f);
        ASSERT_LE(a.turret.m_currentYaw, 6.28319f);
    }
    // The checks below index up to spins[3], so the test must stop here if fewer were seen.
    ASSERT_GE(spins.size(), 4u);
    for (size_t i = 0; i < spins.size(); i++) {
        SCOPED_TRACE(i);
        EXPECT_GE(std::fabs(spins[i].first), 4.0f);
        EXPECT_LE(std::fabs(spins[i].first), 9.0f);
        EXPECT_GE(spins[i].second, 0.1f);
        EXPECT_LE(spins[i].second, 0.4f);
    }
    EXPECT_EQ(spins[1].first, -spins[0].first) << "the same spin reversed";
    EXPECT_EQ(spins[1].second, spins[0].second) << "for the same time";
    EXPECT_EQ(spins[3].first, -spins[2].first);
    // Sizes are compared because spins[1] is already a reversal; a mere change of sign would not
    // prove a new random rate.
    EXPECT_NE(std::fabs(spins[2].first), std::fabs(spins[1].first)) << "then a new random spin";
}

}  // namespace turret
