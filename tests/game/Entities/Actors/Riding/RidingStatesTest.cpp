// Getting onto a mount and driving it, on the real riding module: the jump
// onto a robot, the first states, the prompts, the transitions and the
// mount waiting for its driver.
#include <gtest/gtest.h>

#include "game/Entities/Actors/Records/ActorTemplateRecords.h"
#include "game/Entities/Actors/Mounts/MountSetupTable.h"
#include "game/Entities/Regions/ProgressCheckPointManager.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/GameUser/SaveGameData.h"
#include "game/UI/Hud/PZHud.h"
#include "support/game/JumpToActorFixture.h"
#include "support/game/TestHud.h"

namespace riding {

constexpr float kPiF = 3.14159265f;

// The HUD and player 1's record for a player's rider.
struct RidingTest : public ::testing::Test {
    PZHud hud;
    PZHud* oldHud = nullptr;
    ProgressCheckPointManager checkpoints;
    PlayerInfo info{0};
    void SetUp() override {
        oldHud = PZHud::pInstance;
        PZHud::pInstance = &hud;
        TestHudLog().clear();
        g_SaveGameData.settings.bWiiBlaster[0] = false;
        Actor::CreateMountTable();
    }
    void TearDown() override {
        Actor::DestroyMountTable();
        PZHud::pInstance = oldHud;
        g_SaveGameData.settings.bWiiBlaster[0] = false;
        checkpoints.Deinit();
    }
    // The hero drives the robot (its link set, in the driver state with the set-up).
    void Drive(JumpingHero& h, JumpTargetActor& robot, const char* setup) {
        h.m_mount.hActor = &robot;
        h.m_mount.pSetup = Actor::FindMountEntry(setup);
        h.Enter(ACTORSTATE_Driver);
    }
    int PromptsShown() {
        int n = 0;
        for (const std::string& s : TestHudLog()) n += s.rfind("0 buttons on", 0) == 0;
        return n;
    }
};

}  // namespace riding

using namespace riding;

TEST_F(RidingTest, TheJumpOnLaunchesFromMoreThanTwoMetresAbove) {
    struct Case {
        float above;
        bool launch;
    } const cases[] = {{250.0f, true}, {200.5f, true}, {200.0f, false}, {0.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.above);
        JumpingHero h;
        JumpTargetActor robot(AA_Biped, 0);
        robot.m.SetTranslation(QVVector3(0, 0, -300));
        h.m.SetTranslation(QVVector3(0, c.above, 0));
        h.body.vPos = QVVector3(0, c.above, 0);
        QVVector3 p(0, 0, -300);
        MountSetup_Run(Actor::FindMountEntry("JWMekkanSetup"), &h, &robot, &p, 2, 0);
        EXPECT_EQ(h.bLaunch, c.launch);
        EXPECT_EQ(robot.sm.iState, ACTORSTATE_MountedDriverStart);
        EXPECT_EQ(h.sm.iState, ACTORSTATE_JumpToActor);
        EXPECT_EQ(h.sj.iJumpTargetGroup, 2);
        EXPECT_EQ(h.Playing(), h.Anim("FromGround")) << "a jump from the ground";
    }
}

// From one robot to another, facing along the jump while the robot jumped to
// faces away: the attack jump turned round, and the robot left is hit.
TEST_F(RidingTest, AnAttackJumpFromRobotToRobotTurnsRoundAndHitsTheRobotLeft) {
    JumpingHero h;
    h.tmpl.defaultAbilities2 |= AA2_AttackJump;
    h.desc.anims.pAttackJump180 = h.Anim("AttackJumpBack");
    JumpTargetActor left(AA_Biped, 0), next(AA_Biped, 0);
    next.m = Matrix::identity;
    next.m.SetXAxis(QVVector3(-1, 0, 0));
    next.m.ZAxis3() = QVVector3(0, 0, -1);  // faces +z: away from the jump
    next.m.SetTranslation(QVVector3(0, 0, -300));
    h.m_mount.hActor = &left;
    QVVector3 p(0, 0, -300);
    MountSetup_Run(Actor::FindMountEntry("DriverSetup"), &h, &next, &p, 0, 0);
    EXPECT_EQ(h.Playing(), h.Anim("AttackJumpBack"));
    EXPECT_NEAR(h.fYaw, h.sj.GetYaw() + kPiF, 1e-4f);
    ASSERT_EQ(left.hits.size(), 1u);
    EXPECT_EQ(left.hits[0].type, 4u);
    EXPECT_FLOAT_EQ(left.hits[0].fDamageValue, 20.0f);
    EXPECT_TRUE(next.hits.empty());
}

TEST_F(RidingTest, AMountLeftWithoutADriverForThreeSecondsDies) {
    struct Case {
        const char* what;
        float time, health;
        bool driver, dies;
    } const cases[] = {
        {"waiting", 2.9f, 100.0f, false, false},
        {"waited too long", 3.05f, 100.0f, false, true},
        {"its driver arrived", 3.05f, 100.0f, true, false},
        {"killed meanwhile", 0.0f, 0.0f, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        JumpTargetActor robot(AA_Biped, 0);
        JumpingHero h;
        robot.m_health = c.health;
        if (c.driver) robot.mountable.AddRider(&h, ARMT_Driver, 0, 0.0f, false);
        robot.Enter(ACTORSTATE_MountedDriverStart, c.time);
        robot.State_MountedDriverStart_Update();
        EXPECT_EQ(robot.sm.iState == ACTORSTATE_Death, c.dies);
        if (c.dies) {
            EXPECT_EQ(robot.m_health, 0.0f);
        }
        EXPECT_FLOAT_EQ(robot.m_attacked, 2.0f);
        robot.mountable.RemoveRiders();
    }
}

TEST_F(RidingTest, ThePromptOnARobotSwapsSquareAndCircleForTheBlaster) {
    for (bool blaster : {false, true}) {
        SCOPED_TRACE(blaster);
        TestHudLog().clear();
        g_SaveGameData.settings.bWiiBlaster[0] = blaster;
        JumpingHero h;
        h.pPlayerInfo = &info;
        JumpTargetActor robot(AA_Biped, 0);
        ActivePromptButton square{};
        square.ePromptButton = CB_SquareOrX;
        robot.tmpl.jumpTargetHudInfo.pActivePromptButton = &square;
        robot.tmpl.jumpTargetHudInfo.promptButtonCount = 1;
        robot.tmpl.jumpTargetHudInfo.eButtonToSpam = CB_CircleOrB;
        h.StartRidingMount(&robot, 1);
        EXPECT_EQ(h.sm.iState, ACTORSTATE_DriverStart);
        ASSERT_EQ(robot.mounts.size(), 1u);
        EXPECT_EQ(robot.mounts[0].pRider, &h);
        EXPECT_TRUE(robot.mounts[0].m_bTakingControl) << "the rider takes the robot's control";
        ASSERT_EQ(PromptsShown(), 1);
        const ButtonInfo& b = TestHudLastButtons();
        EXPECT_EQ(b.activeButtons[CB_SquareOrX], blaster ? -1 : 1);
        EXPECT_EQ(b.activeButtons[CB_CircleOrB], blaster ? 1 : -1);
        EXPECT_EQ(b.buttonToSpam, blaster ? CB_SquareOrX : CB_CircleOrB);
        robot.tmpl.jumpTargetHudInfo.pActivePromptButton = nullptr;
        robot.tmpl.jumpTargetHudInfo.promptButtonCount = 0;
        h.pPlayerInfo = nullptr;
    }
}

// A checkpoint that locks the rider to its mount keeps the jump from
// dismounting; the mount's death still throws the rider off.
TEST_F(RidingTest, ALockToTheMountBlocksTheJumpOffButNotDeath) {
    struct Case {
        const char* what;
        bool locked;
        float health;
        bool off;
    } const cases[] = {
        {"free: jump gets off", false, 100.0f, true},
        {"locked: jump stays on", true, 100.0f, false},
        {"locked: the mount's death still throws", true, 0.0f, true},
    };
    ProgressCheckPointReflect record;
    record.bLockToMount = 1;
    ProgressCheckPoint checkpoint;
    checkpoint.pReflect = &record;
    checkpoint.uniqueID = 77;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        checkpoints.Deinit();
        if (c.locked) checkpoints.m_hCurrentCheckpointEntity = &checkpoint;
        JumpingHero h;
        JumpTargetActor robot(AA_Biped, 0);
        robot.m_health = c.health;
        Drive(h, robot, "DriverSetup");
        h.Press(GIA_Jump);
        h.State_Driver_Update();
        EXPECT_EQ(h.sm.iState != ACTORSTATE_Driver, c.off);
    }
}

TEST_F(RidingTest, AHoverPlatformRiderJumpsOffOnlyOnLevelGround) {
    for (bool level : {false, true}) {
        SCOPED_TRACE(level);
        JumpingHero h;
        JumpTargetActor platform(AA_Biped, 0);
        LeanAbility lean(&h);
        VehicleAbility vehicle(&platform);
        h.pLeanAbility = &lean;
        platform.pVehicleAbility = &vehicle;
        vehicle.m_vUp = level ? QVVector3(0, 1, 0) : QVVector3(0, 0.96f, 0.28f);
        h.brain.magnitude = 1.0f;
        Drive(h, platform, "GLYDSetup");
        h.Press(GIA_Jump);
        EXPECT_EQ(h.GlydTransition(), level);
        EXPECT_EQ(h.sm.iState != ACTORSTATE_Driver, level);
        if (level) {
            EXPECT_EQ(h.sj.vTargetPos, QVVector3(0, 0, 100)) << "100 behind the rider";
        }
        h.pLeanAbility = nullptr;
        platform.pVehicleAbility = nullptr;
    }
}

// Shaking the remote charges the rolling robot: the 15th shake shows the
// prompt, once; later shakes no longer count.
TEST_F(RidingTest, TheFifteenthShakeShowsTheChargePromptOnce) {
    JumpingHero h;
    h.pPlayerInfo = &info;
    h.brain.player = true;
    JumpTargetActor robot(AA_Biped | AA_BastionMekkan, 0);
    BastionMekkanAbility rolling(&robot, 0.25f);
    robot.pBastionMekkanAbility = &rolling;
    Drive(h, robot, "ZTSetup");
    h.Press(GIA_Melee);
    h.brain.pressedNow = 1ull << GIA_WiiMoteSwingLeft;
    for (int frame = 0; frame < 20; frame++) {
        SCOPED_TRACE(frame);
        EXPECT_FALSE(h.TumbleRushTransition());
        EXPECT_EQ(PromptsShown(), frame >= 14 ? 1 : 0);
    }
    EXPECT_EQ(rolling.iShakeCount, BastionMekkanAbility::SHAKES_TO_CHARGE);
    EXPECT_EQ(TestHudLastButtons().activeButtons[CB_SquareOrX], 1);
    EXPECT_EQ(TestHudLastButtons().buttonToSpam, CB_None);
    robot.pBastionMekkanAbility = nullptr;
    h.pPlayerInfo = nullptr;
}

// A mount that dies while its rider starts to drive sends the rider back to
// the ground with the mount's riders dropped.
// The hover tank whose animation ends throws its driver out: the rider is
// moved to the tank and jumps, a rider without a model as well (only its
// movement body has a place to take).
TEST_F(RidingTest, TheHoverTankThrowsOutADriverWithoutAModel) {
    JumpingHero h;
    JumpTargetActor tank(AA_Biped, 0);
    ASSERT_EQ(h.pModel, nullptr);
    tank.m.SetTranslation(QVVector3(100, 0, -200));
    tank.mountable.AddRider(&h, ARMT_Driver, 0, 0.0f, false);
    tank.Enter(ACTORSTATE_MountedHVK);
    tank.FinishAnim();
    tank.State_MountedHVK_Update();
    EXPECT_EQ(tank.sm.iState, ACTORSTATE_HVKDeath);
    EXPECT_EQ(h.body.vPos, QVVector3(100, 0, -200));
    EXPECT_EQ(h.sm.iState, ACTORSTATE_Jump);
    tank.mountable.RemoveRiders();
}

TEST_F(RidingTest, AMountDyingDuringTheStartDropsItsRider) {
    JumpingHero h;
    JumpTargetActor robot(AA_Biped, 0);
    robot.mountable.AddRider(&h, ARMT_Driver, 0, 0.0f, false);
    h.m_mount.hActor = &robot;
    h.Enter(ACTORSTATE_DriverStart);
    robot.m_health = 0.0f;
    h.State_DriverStart_Update();
    EXPECT_EQ(robot.mountable.RiderCount(), 0);
    EXPECT_EQ(h.GetMount(), nullptr);
    EXPECT_NE(h.sm.iState, ACTORSTATE_DriverStart);
    EXPECT_NE(h.sm.iState, ACTORSTATE_Driver);
}

// The flying robot ridden past its wild-fire time is sent a blow that ignores
// its invulnerability; once dead its rider falls off.
TEST_F(RidingTest, AFlyingRobotRiddenPastItsWildFireTimeIsKilledAndThrowsItsRider) {
    JumpingHero h;
    JumpTargetActor robot(AA_Biped, AA2_HarrierMekkan);
    HeadLookAtAbility head;
    robot.pHeadLookAtAbility = &head;
    robot.tmpl.wildFireTimer = 5.0f;
    Drive(h, robot, "HarrierSetup");
    h.sm.fTimeInState = 4.9f;
    EXPECT_FALSE(h.HarrierTransition());
    EXPECT_TRUE(robot.hits.empty());
    EXPECT_EQ(head.m_pvTargetPositionOverride, &h.vHeadLookAtPosition) << "the rider steers the robot's head";
    h.sm.fTimeInState = 5.1f;
    EXPECT_FALSE(h.HarrierTransition());
    ASSERT_EQ(robot.hits.size(), 1u);
    EXPECT_FLOAT_EQ(robot.hits[0].fDamageValue, 100000.0f);
    EXPECT_TRUE(robot.hits[0].bInvulnerabilityOverride);
    EXPECT_TRUE(robot.hits[0].bAlwaysTakeDamage);
    robot.m_health = 0.0f;
    EXPECT_TRUE(h.HarrierTransition());
    EXPECT_EQ(h.sm.iState, ACTORSTATE_FallFromActorLand);
    EXPECT_EQ(head.m_pvTargetPositionOverride, nullptr);
    robot.pHeadLookAtAbility = nullptr;
}
