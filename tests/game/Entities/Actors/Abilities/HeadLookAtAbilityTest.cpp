// The head look-at: the yaw cone and its edge, the near point looked at
// level, forgetting the target and easing back to neutral, and a head
// without bones or a record that stays inert.
#include <gtest/gtest.h>

#include <cmath>

#include "game/Animation/QVAnimDataLookAt.h"
#include "game/Entities/Actors/Abilities/ActorAbilities.h"
#include "game/Entities/Actors/Records/ActorTemplateRecords.h"
#include "gameplay/TZMath.h"
#include "support/game/StateTestActor.h"

namespace {

constexpr float kLookPi = 3.14159265358979f;

// Facing -z at the origin (no model: its chest is the origin too), with a
// head record of one bone.
struct LookActor : public StateTestActor {
    HeadLookAtData data;
    const char* bones[1] = {"z_Head"};
    HeadLookAtAbility look;
    LookActor(int smooth, float maxYaw) : StateTestActor(AA_Biped, {{"Idle", 30}}) {
        anims.Script()->pModel = nullptr;
        data.Init();
        data.pBoneName = bones;
        data.boneCount = 1;
        data.yawRate = data.pitchRate = 1000.0f;  // the smoothing reaches its aim in one frame
        data.maxYaw = maxYaw;
        data.forgetTime = 0.5f;
        data.minPitch = 1.0f;  // no pitch limit
        data.bPlayerHeadSmooth = smooth;
        look.Init(this, &data);
    }
    ~LookActor() override { data.pBoneName = nullptr; }
    QVAnimDataLookAt* Source() { return static_cast<QVAnimDataLookAt*>(look.m_pAnimSource); }
};

// maxYaw 0.5 is a cone of 60 degrees each side: a point outside it is looked
// at from the edge on its side. Without the player's smoothing a given point
// is always looked at from the edge.
TEST(HeadLookAt, ATargetOutsideTheConeIsLookedAtFromItsEdge) {
    struct Case {
        QVVector3 at;
        float smoothYaw, plainYaw;
    } cases[] = {
        {{0, 0, 500}, -kLookPi / 3, -kLookPi / 3},   // exactly behind
        {{10, 0, 500}, kLookPi / 3, kLookPi / 3},    // behind, on the right (+x)
        {{-10, 0, 500}, -kLookPi / 3, -kLookPi / 3}, // behind, on the left
        {{300, 0, -300}, kLookPi / 4, kLookPi / 3},  // 45 degrees right, inside the cone
    };
    for (int smooth : {0, 1})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "smooth " << smooth << " at " << c.at.x << "," << c.at.z);
            LookActor a(smooth, 0.5f);
            QVVector3 point = c.at;
            a.look.m_pvTargetPositionOverride = &point;
            a.look.Update();
            EXPECT_NEAR(TZMath_GetSmallestAngle(a.look.m_lastYaw, smooth ? c.smoothYaw : c.plainYaw), 0.0f, 1e-4f);
            EXPECT_TRUE(a.Source()->nodeLookAt.bEnabled);
        }
}

TEST(HeadLookAt, ANearPointIsLookedAtLevelAtADistanceOf100KeepingItsHeight) {
    LookActor a(1, 0.5f);
    QVVector3 point(0, 30, -50);
    a.look.m_pvTargetPositionOverride = &point;
    a.look.m_Enabled = true;
    a.look.m_time = 1.0f;
    a.look.Update();
    EXPECT_FLOAT_EQ(a.look.m_distToTarget, 100.0f);
    EXPECT_NEAR(a.look.m_lastPitch, -std::atan(30.0f / 100.0f), 1e-4f) << "up by the height over 100";
    EXPECT_NEAR(a.look.m_targetPos.x, 0.0f, 1e-3f);
    EXPECT_NEAR(a.look.m_targetPos.y / -a.look.m_targetPos.z, 0.3f, 1e-4f);

    // The pitch limit: a point below is looked at no lower than asin(minPitch).
    a.data.minPitch = 0.1f;
    point = QVVector3(0, -500, -1000);
    a.look.Update();
    EXPECT_NEAR(a.look.m_lastPitch, std::asin(0.1f), 1e-4f);
}

TEST(HeadLookAt, AForgottenTargetIsDroppedAndTheHeadReturnsToNeutralThenStops) {
    LookActor a(0, 0.5f);
    LookActor target(0, 0.5f);
    a.look.SetTarget(&target);  // at the owner's chest: outside any cone, so the head turns to the edge
    EXPECT_FLOAT_EQ(a.look.m_time, 0.5f);
    int frames = 0;
    while (a.look.GetTarget() && frames < 100) {
        a.look.Update();
        frames++;
    }
    EXPECT_GE(frames, 10);  // 0.5 s at 0.05 s a frame
    EXPECT_LE(frames, 11);
    EXPECT_NEAR(std::fabs(a.look.m_lastYaw), kLookPi / 3, 1e-3f);
    EXPECT_FLOAT_EQ(a.look.m_time, 1.0f);

    a.data.yawRate = a.data.pitchRate = 10.0f;
    frames = 0;
    while (a.look.m_Enabled && frames < 100) {
        a.look.Update();
        frames++;
    }
    EXPECT_GE(frames, 19);
    EXPECT_LE(frames, 21) << "about 1 s";
    EXPECT_NEAR(a.look.m_lastYaw, 0.0f, 1e-3f) << "neutral by the time it stops";
    EXPECT_TRUE(a.Source()->nodeLookAt.bEnabled);
    a.look.Update();
    EXPECT_FALSE(a.Source()->nodeLookAt.bEnabled) << "off with the next update";

    // SnapOff switches off at once.
    a.look.SetTarget(&target);
    QVVector3 point(0, 0, -300);
    a.look.m_pvTargetPositionOverride = &point;
    a.look.Update();
    a.look.SnapOff();
    EXPECT_EQ(a.look.m_pvTargetPositionOverride, nullptr);
    EXPECT_FALSE(a.look.m_Enabled);
    a.look.Update();
    EXPECT_FALSE(a.Source()->nodeLookAt.bEnabled);
}

// A tween of no length (a "DisableLookAt" event without a time) switches the
// source off without a NaN.
TEST(HeadLookAt, SwitchingOffWithoutATweenStaysFinite) {
    LookActor a(0, 0.5f);
    QVVector3 point(200, 0, -300);
    a.look.m_pvTargetPositionOverride = &point;
    a.look.m_Enabled = true;
    a.look.Update();
    a.look.m_UserDisabled = true;
    a.look.m_tweenTime = a.look.m_currentTweenTime = 0.0f;
    a.look.Update();
    EXPECT_TRUE(std::isfinite(a.look.m_lastYaw));
    EXPECT_TRUE(std::isfinite(a.look.m_targetPos.x));
    EXPECT_FALSE(a.Source()->nodeLookAt.bEnabled);
}

// Without bone names, or without a record, there is nothing to turn: no
// source is made and updates change nothing.
TEST(HeadLookAt, AHeadWithoutBonesOrARecordStaysInert) {
    LookActor a(0, 0.5f);
    a.data.boneCount = 0;
    HeadLookAtAbility bare, none;
    bare.Init(&a, &a.data);
    none.Init(&a, nullptr);
    for (HeadLookAtAbility* h : {&bare, &none}) {
        EXPECT_EQ(h->m_pAnimSource, nullptr);
        EXPECT_EQ(h->m_pAnimControl, nullptr);
        QVVector3 point(0, 0, 500);
        h->m_pvTargetPositionOverride = &point;
        h->SetTarget(&a);
        const QVVector3 before = h->m_targetPos;
        h->Update();
        EXPECT_EQ(h->m_lastYaw, 0.0f);
        EXPECT_EQ(h->m_targetPos, before);
        EXPECT_EQ(h->GetTarget(), &a) << "the target is still kept for the attack code";
    }
}

}  // namespace
