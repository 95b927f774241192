// Jumps onto vehicles and big robots: the leap onto the three-legged robot,
// the jumps beside a player and onto an actor's side, the hover platform from
// behind and from its front with the take-over, and the hover tank.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/Entities/Actors/Mounts/MountSetupTable.h"
#include "game/Entities/Actors/States/ActorStatesGround.h"
#include "game/Entities/Actors/Targets/ActorTargetting.h"
#include "game/GameUser/PlayerInfo.h"
#include "support/RefPointModel.h"
#include "support/game/JumpToActorFixture.h"

namespace {

constexpr int kSideGroup = 2;

bool CloseTo(const QVVector3& a, const QVVector3& b) { return (a - b).Magnitude() < 0.01f; }

}  // namespace

struct JumpToVehicleTest : public ::testing::Test {
    void SetUp() override { Actor::CreateMountTable(); }
    void TearDown() override { Actor::DestroyMountTable(); }
};

// The leap retargets to the robot's attach point while the robot moves, adds
// the hero as a passenger once, and slices the robot when the landing ends;
// without the landing animation the slice follows at once.
TEST_F(JumpToVehicleTest, TheLeapOntoTheThreeLeggedRobotFollowsItThenSlicesIt) {
    for (bool withLanding : {true, false}) {
        SCOPED_TRACE(withLanding ? "with the landing animation" : "without it");
        JumpingHero h;
        if (!withLanding) h.desc.anims.pRQ_JumpLand = nullptr;
        h.StepUpList(2, 6);
        JumpTargetActor robot(AA_Biped, AA2_TrispindleMekkan);
        robot.SetStepUpSet(2);
        RefPointModel model({{"r_Other", QVVector3(0, 0, 0)}, {"r_PlayerAttach", QVVector3(0, 200, -500)}});
        robot.pModel = model.Model();

        h.TrispindleJump(&robot, QVVector3::zero);
        ASSERT_EQ(h.sm.iState, ACTORSTATE_JumpToTrispindle);
        EXPECT_EQ(h.sj.pCurSpline, h.splines.GetSpline("TrispindleJump"));
        EXPECT_EQ(h.sj.hTarget.pEntity, &robot);
        EXPECT_EQ(h.sj.iJumpTargetGroup, 1);
        EXPECT_TRUE(CloseTo(h.sj.vTargetPos, QVVector3(0, 200, -500)));
        EXPECT_FLOAT_EQ(h.vVelocity.y, 300.0f);

        // The robot walks on: the leap follows its attach point.
        model.MoveTo(QVVector3(100, 0, 0));
        h.sm.Update();
        EXPECT_TRUE(CloseTo(h.sj.vTargetPos, QVVector3(100, 200, -500)));
        EXPECT_EQ(robot.RiderCount(), 0) << "not on before the leap ends";

        h.sj.fSplineTime = 1.0f;
        h.sj.pCurSpline = nullptr;  // the leap is over: the spline no longer moves the hero
        h.sm.Update();
        // On as a passenger at the attach point, sliding on in a tenth of a
        // second (without the landing the slice follows at once and drops it).
        if (withLanding) {
            const auto addedOnce = [&] {
                ASSERT_EQ(robot.RiderCount(), 1);
                const ActorRiderData* p = robot.mountable.GetPassengerData();
                ASSERT_NE(p, nullptr);
                EXPECT_EQ(p->hRider.pEntity, &h);
                EXPECT_EQ(p->iAttachRefPoint, 1);
                EXPECT_FLOAT_EQ(p->tweenTime, 0.1f);
            };
            addedOnce();
            EXPECT_EQ(h.sm.iState, ACTORSTATE_JumpToTrispindle);
            EXPECT_EQ(h.Playing(), h.Anim("RQJumpLand"));
            h.sm.Update();
            EXPECT_EQ(h.sm.iState, ACTORSTATE_JumpToTrispindle) << "while the landing plays";
            addedOnce();
            h.FinishAnim();
            h.sm.Update();
        }
        EXPECT_EQ(robot.RiderCount(), 0) << "the slice drops the robot's riders";
        EXPECT_EQ(robot.ridersTaken, 1) << "the rider is taken on once";
        EXPECT_EQ(h.sm.iState, ACTORSTATE_JumpKill);
        EXPECT_EQ(h.m_mount.deathType, 5);
        ASSERT_EQ(robot.hits.size(), 1u);
        EXPECT_STREQ(robot.hits[0].pAttackStateName, "JumpSlice");
        robot.pModel = nullptr;
    }
}

TEST_F(JumpToVehicleTest, ASideJumpFollowsAPassengerCarrierAndTurnsOnlyTargetsThatAllowIt) {
    struct Case {
        const char* what;
        bool passengersOnly, noTurn;
        int landsIn;
    } const cases[] = {
        {"a walker's side", false, false, ACTORSTATE_JumpToActorSideLand},
        {"a target that keeps its yaw", false, true, ACTORSTATE_JumpToActorSideLand},
        {"a passenger carrier", true, false, ACTORSTATE_Passenger},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        JumpingHero h;
        h.StepUpList(0, 2);
        JumpTargetActor walker(AA_Biped, 0);
        // Driven, with step reactions: it reacts to a hero landing on its side.
        StateTestActor driver(AA_Biped, {});
        walker.mountable.AddRider(&driver, ARMT_Driver, 0, 0.0f, false);
        StepUpAnims reactions{};
        reactions.pForward = walker.Anim("StartDeath");
        reactions.pBackward = walker.Anim("MountBoost");
        walker.desc.m_pStepUpAnims = &reactions;
        walker.tmpl.bPassengersOnly = c.passengersOnly ? 1 : 0;
        walker.tmpl.JumpTarget_DisableYawRotationFromJump = c.noTurn ? 1 : 0;
        walker.fYaw = 0.0f;
        walker.fTargetYaw = 1.0f;
        QVVector3 along(0, 0, -1);
        h.sj.Init(&h, 0, h.splines.GetSpline("JumpToActorSideSpline"), &along, 0, 1.0f, nullptr);
        h.FlyTo(&walker, kSideGroup, ACTORSTATE_JumpToActorSide);
        EXPECT_EQ(h.Playing(), h.Anim("Step0"));
        const QVVector3 before = h.sj.vTargetPos;
        h.sm.Update();
        EXPECT_EQ(walker.grapples.size(), c.noTurn ? 0u : 1u);
        EXPECT_EQ(CloseTo(h.sj.vTargetPos, before), !c.passengersOnly) << "a carrier's side position is followed";

        h.sj.fSplineTime = 1.0f;
        h.sm.Update();
        ASSERT_EQ(h.sm.iState, c.landsIn);
        if (c.passengersOnly) {
            walker.desc.m_pStepUpAnims = nullptr;
            walker.mountable.RemoveRiders();
            continue;
        }
        EXPECT_EQ(h.Playing(), h.Anim("Step1"));
        EXPECT_FLOAT_EQ(walker.fYaw, c.noTurn ? 0.0f : 1.0f) << "snapped to its wanted yaw";
        EXPECT_EQ(h.GetMount(), &walker);
        ASSERT_EQ(walker.mounts.size(), 1u);
        EXPECT_EQ(walker.mounts[0].iAttachRefPtIndex, kSideGroup);
        EXPECT_FLOAT_EQ(walker.mounts[0].tweenTime, 0.15f);
        // The walker reacts (its driver stands ahead of it) within the hero's
        // landing of 10 frames: its 20-frame reaction plays at twice its rate.
        ASSERT_EQ(walker.Playing(), walker.Anim("StartDeath"));
        const float reactSpeed = walker.anims.Script()->currAnim.speed;
        GroundPlay(&walker, walker.Anim("StartDeath"), 2.0f, 0.0f);
        EXPECT_FLOAT_EQ(reactSpeed, walker.anims.Script()->currAnim.speed);
        walker.desc.m_pStepUpAnims = nullptr;
        walker.mountable.RemoveRiders();
    }
}

// On the side the hero drops off when the landing ends, or at once when the mount dies.
TEST_F(JumpToVehicleTest, OnTheSideTheHeroDropsOffWhenTheLandingEndsOrTheMountDies) {
    for (bool dies : {false, true}) {
        SCOPED_TRACE(dies ? "the mount dies" : "the landing ends");
        JumpingHero h;
        h.StepUpList(0, 2);
        JumpTargetActor walker(AA_Biped, 0);
        walker.SeatPassenger();
        h.FlyTo(&walker, kSideGroup, ACTORSTATE_JumpToActorSide);
        h.sj.fSplineTime = 1.0f;
        h.sm.Update();
        ASSERT_EQ(h.sm.iState, ACTORSTATE_JumpToActorSideLand);
        h.sm.Update();
        EXPECT_EQ(h.sm.iState, ACTORSTATE_JumpToActorSideLand);
        if (dies) walker.m_health = 0.0f;
        else h.FinishAnim();
        h.sm.Update();
        EXPECT_EQ(h.sm.iState, ACTORSTATE_FallFromActorLand);
        EXPECT_FALSE(h.m_mount.hActor.IsValid());
        ASSERT_FALSE(walker.reserves.empty());
        EXPECT_FALSE(walker.reserves.back().bReserve);
        // A living mount drops its riders as the hero leaves; a dead one as it dies.
        EXPECT_EQ(walker.RiderCount(), 0);
    }
}

TEST_F(JumpToVehicleTest, FromBehindThePlatformIsMountedAndDrivenAfterTheLanding) {
    PlayerInfo info{0};
    JumpingHero h;
    h.pPlayerInfo = &info;
    JumpTargetActor glyd(AA_Biped, 0);
    h.FlyTo(&glyd, kSideGroup, ACTORSTATE_JumpToGlyd);
    h.sm.Update();
    EXPECT_EQ(h.sm.iState, ACTORSTATE_JumpToGlyd);
    h.sj.fSplineTime = 1.0f;
    h.sm.Update();
    ASSERT_EQ(h.sm.iState, ACTORSTATE_JumpToGlydLand);
    EXPECT_EQ(h.Playing(), h.Anim("GlydLand"));
    EXPECT_EQ(h.m_mount.refPoint, kSideGroup);
    ASSERT_EQ(glyd.mounts.size(), 1u);
    EXPECT_EQ(glyd.mounts[0].tweenTime, 0.0f);
    EXPECT_EQ(glyd.sm.iState, ACTORSTATE_MountedGlyd);
    EXPECT_EQ(glyd.events.back(), "Player1Mounted");
    h.FinishAnim();
    h.sm.Update();
    EXPECT_EQ(h.sm.iState, ACTORSTATE_Driver);

    // A platform that is gone when the hero lands: it drops off.
    JumpingHero lost;
    lost.FlyTo(nullptr, kSideGroup, ACTORSTATE_JumpToGlydLand);
    EXPECT_EQ(lost.sm.iState, ACTORSTATE_FallFromActorLand);
}

TEST_F(JumpToVehicleTest, OnThePlatformsFrontTheHeroLetsGoAfterASecondUnlessItKicksTheDriverOff) {
    // Without a melee press (or without a driver) the hold height is released after 1 s.
    for (bool hasDriver : {false, true}) {
        SCOPED_TRACE(hasDriver);
        StateTestActor driver(AA_Biped, {});
        JumpingHero h;
        JumpTargetActor glyd(AA_Biped, 0);
        glyd.SeatPassenger();
        if (hasDriver) glyd.mountable.AddRider(&driver, ARMT_Driver, 0, 0.0f, false);
        VehicleAbility vehicle(&glyd);
        glyd.pVehicleAbility = &vehicle;
        RefPointModel model({{"r_Front", QVVector3(0, 50, -100)}});
        glyd.pModel = model.Model();
        h.FlyTo(&glyd, 0, ACTORSTATE_JumpToGlydFront);
        h.sj.fSplineTime = 1.0f;
        h.sm.Update();
        ASSERT_EQ(h.sm.iState, ACTORSTATE_JumpToGlydFrontLand);
        EXPECT_TRUE(vehicle.m_bHoldHeight) << "the platform stops sinking";
        h.m_mount.hActor = &glyd;
        for (int i = 0; i < 18; i++) h.sm.Update();  // 0.9 s
        EXPECT_EQ(h.sm.iState, ACTORSTATE_JumpToGlydFrontLand);
        ASSERT_FALSE(h.placed.empty());
        EXPECT_TRUE(CloseTo(h.placed.back().Translation3(), QVVector3(0, 50, -100))) << "glued to the front";
        for (int i = 0; i < 4 && h.sm.iState == ACTORSTATE_JumpToGlydFrontLand; i++) h.sm.Update();
        EXPECT_EQ(h.sm.iState, ACTORSTATE_FallFromActorLand);
        EXPECT_FALSE(vehicle.m_bHoldHeight);
        EXPECT_FALSE(h.m_mount.hActor.IsValid());
        EXPECT_EQ(glyd.RiderCount(), 0) << "the platform's riders are dropped";
        glyd.pVehicleAbility = nullptr;
        glyd.pModel = nullptr;
    }

    // The take-over: the driver is kicked off and the hero sits in its seat.
    MountSetup* const seat = Actor::FindMountEntry("GLYDSetup");
    ASSERT_NE(seat, nullptr);
    StateTestActor pilot(AA_Biped, {});
    JumpingHero h;
    ActorTargetting targetting(0);
    h.pTargetting = &targetting;
    JumpTargetActor glyd(AA_Biped, 0);
    glyd.mountable.AddRider(&pilot, ARMT_Driver, 4, 0.0f, false);  // in the seat of point 4
    glyd.m.SetTranslation(QVVector3(0, 0, -100));
    h.FlyTo(&glyd, 0, ACTORSTATE_JumpToGlydFrontLand);
    h.Press(GIA_Melee);
    h.sm.Update();
    ASSERT_EQ(h.sm.iState, ACTORSTATE_JumpToGlydTakeOver);
    EXPECT_EQ(h.Playing(), h.Anim("GlydTakeOver"));
    EXPECT_EQ(h.m_mount.refPoint, 4);
    EXPECT_EQ(pilot.sm.iState, ACTORSTATE_GLYDKickDismount) << "the driver is kicked off";
    h.FinishAnim();
    h.sm.Update();
    EXPECT_EQ(h.sm.iState, ACTORSTATE_Driver);
    EXPECT_EQ(h.GetMount(), &glyd);
    EXPECT_TRUE(h.m_mount.bReleaseAll);
    EXPECT_EQ(h.m_mount.pSetup, seat);
    const TargetDataMove& td = targetting.targetDataMove;
    EXPECT_EQ(td.iType, TMT_DriverTarget);
    EXPECT_EQ(td.pSetup, seat);
    EXPECT_EQ(td.iTargetRefPointIndex, 4);
    EXPECT_EQ(td.hCurrentTarget.pEntity, &glyd);
    EXPECT_TRUE(CloseTo(td.vTargetNormal, QVVector3(0, 0, 1)));
    ASSERT_EQ(glyd.mounts.size(), 1u);
    EXPECT_EQ(glyd.mounts[0].iAttachRefPtIndex, 4);
    EXPECT_EQ(glyd.sm.iState, ACTORSTATE_MountedGlyd);
    ASSERT_FALSE(glyd.reserves.empty());
    EXPECT_TRUE(glyd.reserves.back().bReserve);
    EXPECT_EQ(glyd.reserves.back().iRefPtId, 4);
    h.pTargetting = nullptr;
}

// The take-over set-up flies the hero to the platform's front rail, where it
// lands and hangs; it is not in the seat before it has kicked the driver off.
TEST_F(JumpToVehicleTest, TheTakeOverSetUpFliesToTheFrontRailFirst) {
    MountSetup* const takeOver = Actor::FindMountEntry("GLYDTakeoverSetup");
    ASSERT_NE(takeOver, nullptr);
    StateTestActor pilot(AA_Biped, {});
    JumpingHero h;
    JumpTargetActor glyd(AA_Biped, 0);
    glyd.mountable.AddRider(&pilot, ARMT_Driver, 4, 0.0f, false);
    QVVector3 front(0, 50, -300);
    const int pilotState = pilot.sm.iState;
    h.SetMountData(takeOver);
    MountSetup_Run(takeOver, &h, &glyd, &front, kSideGroup, 0);
    ASSERT_EQ(h.sm.iState, ACTORSTATE_JumpToGlydFront);
    EXPECT_EQ(h.sj.iJumpTargetGroup, kSideGroup);
    EXPECT_TRUE(CloseTo(h.sj.vTargetPos, front));
    EXPECT_EQ(h.Playing(), h.Anim("Jump"));
    ASSERT_FALSE(glyd.reserves.empty());
    EXPECT_TRUE(glyd.reserves.back().bReserve);
    EXPECT_EQ(pilot.sm.iState, pilotState) << "the driver is left alone during the flight";
    h.sj.hTarget = &glyd;
    h.sj.fSplineTime = 1.0f;
    h.sm.Update();
    EXPECT_EQ(h.sm.iState, ACTORSTATE_JumpToGlydFrontLand);
}

TEST_F(JumpToVehicleTest, TheTankAndThePlayerSideHandTheJumpOnWhenItEnds) {
    JumpingHero h;
    JumpTargetActor tank(AA_Biped, 0);
    h.m_mount.hActor = &tank;
    h.FlyTo(&tank, 0, ACTORSTATE_JumpInsideHVK);
    h.sm.Update();
    EXPECT_EQ(h.sm.iState, ACTORSTATE_JumpInsideHVK);
    h.sj.fSplineTime = 1.0f;
    h.sm.Update();
    EXPECT_EQ(h.sm.iState, ACTORSTATE_DriverHVK);
    EXPECT_EQ(tank.sm.iState, ACTORSTATE_MountedHVK);

    // Beside a player: the player flinches, reacts when the hero lands, and the hero jumps down.
    JumpingHero jumper;
    JumpTargetActor player(AA_Biped, 0);
    jumper.FlyTo(&player, kSideGroup, ACTORSTATE_JumpToPlayerSide);
    EXPECT_EQ(player.Playing(), player.Anim("FlinchDown"));
    jumper.sj.fSplineTime = 1.0f;
    jumper.sm.Update();
    EXPECT_EQ(player.sm.iState, ACTORSTATE_MountedPlayerReact);
    EXPECT_NE(jumper.sm.iState, ACTORSTATE_JumpToPlayerSide);
    ASSERT_FALSE(player.reserves.empty());
    EXPECT_FALSE(player.reserves.back().bReserve);
}
