// Strafe aiming: the clamp of the aim to the facing and its turn rate, the
// weapon pitch on slopes, the soft lock of a player and of an AI actor, the
// ranged target's lock bit, the strafe angle and the run blend it picks.
#include <gtest/gtest.h>

#include <cmath>

#include "game/Entities/Actors/StrafeActorFixture.h"
#include "game/AI/TeamManager.h"
#include "game/Messages/GameMessages.h"
#include "gameplay/TZMath.h"
#include "support/game/TestTeamManager.h"

namespace strafe {
namespace {

// Drives StrafeActor's aiming, soft-lock and target-lock calls directly and reads the results from
// its strafe record, its targeting data or an out parameter. The tests place a Target in the
// handles of pTargetting, run one or more updates, then check what was chosen. The smoothed face
// direction, weapon pitch and look-at weight carry over from call to call, so the tests of easing
// loop over one actor, while the case tables build a fresh actor per row. The last tests cover the
// strafe angle, the run blend picked from it, and the weight easing.
constexpr float kPi = 3.14159265f;

// A target standing at a point, with health; its attack position is where it stands.
struct Target : public StateTestActor {
    // The health must be above zero, because a target at zero is treated as dead by both the soft
    // lock and the target lock.
    explicit Target(const QVVector3& at) : StateTestActor(AA_Biped, {}) {
        m.SetTranslation(at);
        m_health = 50.0f;
        uniqueID = 900;
    }
    // The answer goes back to the sender in the message's own vValue. Other messages end here,
    // since the base class is not called.
    void Message(QVMessage* msg) override {
        if (msg->eType == MSG_GetAttackPos) static_cast<MsgVector*>(msg)->vValue = GetPosition();
    }
};

TEST(StrafeAbility, TheClampHoldsTheAimWithin60DegreesOfTheFacingOnTheRequestedSide) {
    // A request of 120 degrees (2 pi / 3) comes back as 60 with its sign kept, so the aim stays on
    // the side asked for. 45 degrees lies inside the limit, and without the clamp the full 120 is
    // reported.
    struct Case {
        float requested;  // yaw of the requested direction (the facing is yaw 0)
        bool clamp;
        float delta;      // the yaw difference the aim reports
    } const cases[] = {
        {2.0f * kPi / 3.0f, true, kPi / 3.0f},
        {-2.0f * kPi / 3.0f, true, -kPi / 3.0f},
        {kPi / 4.0f, true, kPi / 4.0f},  // inside the limit: untouched
        {2.0f * kPi / 3.0f, false, 2.0f * kPi / 3.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.requested << (c.clamp ? " clamped" : ""));
        StrafeActor a;
        float delta = 0.0f;
        a.StrafeAimWeapon(TZMath_GetDirection(c.requested), &delta, c.clamp);
        EXPECT_NEAR(delta, c.delta, 1e-5f);
    }
}

TEST(StrafeAbility, WithoutAReticleTheAimTurnsAtOneAndAHalfPiRadiansASecond) {
    StrafeActor a;
    const QVVector3 wanted = TZMath_GetDirection(2.0f * kPi / 3.0f);
    float yaw = 0.0f;
    for (int frame = 1; frame <= 4; frame++) {
        a.StrafeAimWeapon(wanted, nullptr, false);
        yaw = TZMath_GetSmallestAngle(0.0f, TZMath_GetYaw(a.strafe->vSmoothFaceDir));
        // One step is 1.5 * pi * 0.05, about 0.236 radians, so four frames reach about 0.94 of the
        // wanted 2.09.
        EXPECT_NEAR(yaw, frame * 1.5f * kPi * 0.05f, 1e-4f) << "frame " << frame;
    }
    // The whole turn takes 2.09 / 0.236, about 8.9 frames. These six bring the total to ten, so
    // the aim arrives in the ninth and the tenth shows that it does not overshoot.
    for (int frame = 0; frame < 6; frame++) a.StrafeAimWeapon(wanted, nullptr, false);
    EXPECT_NEAR(TZMath_GetYaw(a.strafe->vSmoothFaceDir), 2.0f * kPi / 3.0f, 1e-4f) << "arrived, not past";
}

TEST(StrafeAbility, APlayerSoftLocksOnlyInsideTheConeAnAIActorKeepsItsCandidate) {
    // With a cone of 11 degrees, 15 is outside and 5 inside. Only the player at 15 degrees loses
    // the candidate; the AI actor keeps it at both angles.
    struct Case {
        float degreesOff;
        bool player;
        bool locked;
    } const cases[] = {{15, true, false}, {15, false, true}, {5, true, true}, {5, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.degreesOff << (c.player ? " player" : " AI"));
        StrafeActor a(c.player);
        a.tmpl.fSoftLockAngle = 11.0f;
        Target t(TZMath_GetDirection(c.degreesOff * kPi / 180.0f) * 1000.0f + QVVector3(0, 70, 0));
        a.pTargetting->targetDataRanged.hCurrentTarget = &t;
        GameEntity* soft = nullptr;
        a.CalculateSoftLock(QVVector3(0, 0, -1), &soft, nullptr);
        EXPECT_EQ(soft, c.locked ? &t : nullptr);
    }
}

TEST(StrafeAbility, TheSoftLockPrefersThePlayersAttackTargetOrTheAIsLockedTargetAndSkipsTheDead) {
    StrafeActor player(true), ai(false);
    Target candidate(QVVector3(0, 0, -500)), other(QVVector3(300, 0, -500));
    // Both targets are built with the same id, so the second gets its own to keep the two entities
    // distinct.
    other.uniqueID = 901;
    for (StrafeActor* a : {&player, &ai}) a->pTargetting->targetDataRanged.hCurrentTarget = &candidate;
    // The preferred target sits in a different handle for the two kinds of actor: the attack data
    // for the player, the ranged lock for the AI. It stands about 31 degrees to the side, yet wins
    // over the candidate straight ahead.
    player.pTargetting->targetDataAttack.hCurrentTarget = &other;
    ai.pTargetting->targetDataRanged.hLockedTarget = &other;
    GameEntity* soft = nullptr;
    player.CalculateSoftLock(QVVector3(0, 0, -1), &soft, nullptr);
    EXPECT_EQ(soft, &other);
    ai.CalculateSoftLock(QVVector3(0, 0, -1), &soft, nullptr);
    EXPECT_EQ(soft, &other);

    ai.pTargetting->targetDataRanged.hLockedTarget = nullptr;
    candidate.m_health = 0.0f;
    // soft still holds the previous result here, so the null expected next also shows that the
    // call clears its output when it finds no target.
    ai.CalculateSoftLock(QVVector3(0, 0, -1), &soft, nullptr);
    EXPECT_EQ(soft, nullptr) << "a dead candidate is skipped";
}

TEST(StrafeAbility, TheWeaponPitchFollowsModerateSlopesOnly) {
    // A soft-lock target's attack position tilts the weapon; without one the
    // ground does, between 0.7 and 0.995 of up.
    StrafeActor a;
    Target t(QVVector3(0, 500, -500));
    a.pTargetting->targetDataRanged.hCurrentTarget = &t;
    // The pitch is smoothed across calls, so it gets 40 frames to settle; the second loop needs
    // the same run to bring it back to level.
    for (int i = 0; i < 40; i++) a.StrafeAimWeapon(QVVector3(0, 0, -1), nullptr, false);
    EXPECT_NE(a.strafe->fWeaponPitch, 0.0f) << "aimed up at the target";
    a.pTargetting->targetDataRanged.hCurrentTarget = nullptr;
    for (int i = 0; i < 40; i++) a.StrafeAimWeapon(QVVector3(0, 0, -1), nullptr, false);
    EXPECT_NEAR(a.strafe->fWeaponPitch, 0.0f, 1e-4f) << "flat ground (no floor contact): level again";
}

TEST(StrafeAbility, TheLockBitGoesWithADeadOrUnseenTargetAndComesWithASeenCandidate) {
    // visible decides the first update, which runs while the target still has its 50 health; stays
    // decides the second, after the case's health is applied. The dead row therefore gains the
    // lock first and then loses it.
    struct Case {
        const char* what;
        float health;
        bool visible;
        bool stays;
    } const cases[] = {
        {"alive and seen", 50.0f, true, true},
        {"dead", 0.0f, true, false},
        {"behind a wall", 50.0f, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StrafeActor a;
        Target t(QVVector3(0, 0, -500));
        TestTeamManager teams("team\n{\nname = Own\n}\nteam\n{\nname = Other\n}\n");
        ASSERT_EQ(teams.Add("Own", &a), 0);
        ASSERT_EQ(teams.Add("Other", &t), 0);
        // The update takes its line of sight from the team manager. This cell holds the view from
        // the first member of team 0 to the first member of team 1; zero means not seen.
        teams.SetCell(0, 0, 1, 0, c.visible ? LOS_ClearLOSToTarget : 0);
        a.pTargetting->targetDataRanged.hCurrentTarget = &t;
        a.UpdateTargetLock();
        EXPECT_EQ(a.IsTargetLocked(7), c.visible) << "a candidate in sight is locked";
        // The lock is set by hand so that the unseen case also starts locked, and the next update
        // has something to take away.
        a.SetTargetLock();
        a.pTargetting->targetDataRanged.hLockedTarget = &t;
        t.m_health = c.health;
        a.UpdateTargetLock();
        EXPECT_EQ(a.IsTargetLocked(7), c.stays);
    }
}

TEST(StrafeAbility, ALockedTargetThatIsGoneLosesTheLock) {
    StrafeActor a;
    Target t(QVVector3(0, 0, -500));
    a.pTargetting->targetDataRanged.hLockedTarget = &t;
    a.LockTarget(7);
    // The handle remembers the id it was given, so changing the id makes it stale although the
    // object still exists.
    t.uniqueID = 902;  // the entity was freed and its place reused
    a.UpdateTargetLock();
    EXPECT_FALSE(a.IsTargetLocked(7));
}

TEST(StrafeAbility, TheStrafeAngleAndItsRunBlend) {
    StrafeActor a;
    StrafeAbility* s = a.strafe;
    const QVVector3 m(0, 0, -1), side(-1, 0, 0);  // side = up x m
    // The front blend's weight grows over a quarter turn: 0 ahead, 0.5 at pi / 4. Exactly pi / 2
    // already belongs to the back blend, on either side. Straight back is reported as -pi, not pi,
    // so it falls to the right-hand blend.
    struct Case {
        QVVector3 aim;
        float theta;
        QVAnimSequencer* blend;
        float weight;
    } const cases[] = {
        {QVVector3(0, 0, -1), 0.0f, s->pStrafeAnimSequencer_RunFrontLeft, 0.0f},
        {QVVector3(-1, 0, 0), kPi / 2.0f, s->pStrafeAnimSequencer_RunBackLeft, 1.0f},  // exactly sideways
        {QVVector3(1, 0, 0), -kPi / 2.0f, s->pStrafeAnimSequencer_RunBackRight, 1.0f},
        {QVVector3(0, 0, 1), -kPi, s->pStrafeAnimSequencer_RunBackRightBack, 0.0f},  // q is 0, not negative
        {Normalise(QVVector3(-1, 0, -1)), kPi / 4.0f, s->pStrafeAnimSequencer_RunFrontLeft, 0.5f},
        {Normalise(QVVector3(1, 0, 1)), -3.0f * kPi / 4.0f, s->pStrafeAnimSequencer_RunBackRightBack, 1.0f},
        {Normalise(QVVector3(-1, 0, 1)), 3.0f * kPi / 4.0f, s->pStrafeAnimSequencer_RunBackLeftBack, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.theta);
        const float theta = StrafeAngle(c.aim, m, side);
        EXPECT_NEAR(theta, c.theta, 1e-5f);
        const StrafeRunBlend b = StrafeRunSector(s, theta);
        EXPECT_EQ(b.blend, c.blend);
        EXPECT_NEAR(b.weight, c.weight, 1e-5f);
    }
    // The order of the pair matters: swapping the two animations would turn the meaning of the
    // weight around.
    EXPECT_EQ(s->pStrafeAnimSequencer_RunBackLeft->pAnim[0], a.anims.Find("RLeft"));
    EXPECT_EQ(s->pStrafeAnimSequencer_RunBackLeft->pAnim[1], a.anims.Find("RBackLeft"));
}

TEST(StrafeAbility, TheLookAtWeightEasesTowardItsDesiredWeight) {
    StrafeActor a;
    a.strafe->fDesiredWeight = 1.0f;
    float last = 0.0f;
    for (int i = 0; i < 10; i++) {
        StrafeAbility_UpdateWeight(a.strafe, 0.05f);
        EXPECT_GT(a.strafe->fActualWeight, last);
        EXPECT_LT(a.strafe->fActualWeight, 1.0f);
        last = a.strafe->fActualWeight;
    }
    // Each call of 0.05 acts as two steps that close an eighth of the remaining gap. The first
    // call gives 1 - 0.875^2, about 0.234; ten calls make twenty steps and about 0.931.
    EXPECT_NEAR(a.strafe->fActualWeight, 1.0f - std::pow(1.0f - 0.125f, 20.0f), 1e-4f);
}

}  // namespace
}  // namespace strafe
