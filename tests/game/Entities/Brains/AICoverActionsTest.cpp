// The cover fights: a cover guard that has reached its point stays there for
// its boredom time and then looks for cover again, and drops its point on the
// frame after a nearer actor takes it; it shoots from its point, and after a
// reload goes on there or walks back to it; without free cover it strafes
// when it may and else fights in the open; a walk into cover that fails lets
// the point go; strayed beyond its roam distance it falls in toward its
// node; the fight from a point keeps grenades back for 6 s after one; the
// sabotage robot's routine ends when it drifts off its point.
#include <gtest/gtest.h>

#include <memory>

#include "AIFighterFixture.h"
#include "game/AI/NodeGraph.h"
#include "game/Entities/Brains/AICoverActions.h"
#include "game/Entities/Regions/CoverRegion.h"
#include "game/Entities/Regions/CoverRegionManager.h"
#include "qv/core/FrameGlobals.h"

namespace cover {
namespace {

// The fighter stands at the origin, its target 1000 ahead (-z); the cover
// point lies 100 ahead of the fighter, facing the target, in a region round
// the target.
class AICoverActionsTest : public AIFighterTest {
protected:
    void SetUp() override {
        AIFighterTest::SetUp();
        savedFrame = gFrameCounter;
        regions.Init();
        point.Init();
        point.LoadDone();
        point.mWorld.Translation3() = QVVector3(0, 0, -100, 1);
        cp = std::make_unique<CoverPoint>(&point);
        sphere.Init();
        sphere.vSphere = QVVector3(0, 0, -1000, 3000);
        sphere.fRadiusSq = 3000.0f * 3000.0f;
        record.Init();
        record.region.pSphereData = &sphere;
        record.region.iSphereDataCount = 1;
        region.pReflect = &record;
        region.m_bEnabled = true;
        list[0] = cp.get();
        region.m_pCoverPoints = list;
        region.m_iCoverPointCount = 1;
        region.m_iCoverPointCapacity = 1;
        regions.Add(&region);
        fighter->Arm();
        fighter->tmpl.AIGuardRandomMovement.Init();  // the template's defaults
        fighter->tmpl.AIGuardRandomMovement.LoadDone();
        Place(1000.0f);
        fighter->ai.SetTarget(target.get());
        fighter->ai.Alert(true);
        attack = std::make_unique<AIAction_Attack>(&fighter->ai, fighter->move);
        guard = std::make_unique<AIAction_CoverGuard>(&fighter->ai, fighter->move, attack.get());
    }
    void TearDown() override {
        guard.reset();
        attack.reset();
        region.pReflect = nullptr;
        region.m_pCoverPoints = nullptr;
        record.region.pSphereData = nullptr;
        record.region.iSphereDataCount = 0;
        regions.Deinit();
        cp.reset();  // on the test's heap
        point.Deinit();
        gFrameCounter = savedFrame;
        AIFighterTest::TearDown();
    }
    void Frame() {
        gFrameCounter++;
        guard->Process();
    }

    int savedFrame = 0;
    CoverRegionManager regions;
    CoverPointReflect point;
    std::unique_ptr<CoverPoint> cp;
    SphereData sphere;
    CoverRegionReflect record;
    CoverRegion region;
    CoverPoint* list[1] = {};
    std::unique_ptr<AIAction_Attack> attack;
    std::unique_ptr<AIAction_CoverGuard> guard;
};

TEST_F(AICoverActionsTest, GuardStaysAtReachedCoverForItsBoredomTimeThenSearchesAgain) {
    guard->Reset();
    guard->SetParameters(nullptr, 0.0f);
    guard->Activate(true);
    EXPECT_EQ(guard->m_fCoverDistanceTolerance, 150.0f);
    ASSERT_EQ(guard->m_CoverPointHandle.Get(), cp.get());
    // Within 150 of the point: reached on the first frame, the boredom clock starts at 10 s.
    Frame();
    ASSERT_EQ(guard->m_pSM->iState, AIAction_CoverGuard::Idle);
    EXPECT_FLOAT_EQ(guard->m_fCoverBoredomTimer, 10.0f);
    // It holds the point until the clock runs out; then it lets it go, looks
    // for cover again (the same point is still the best) and, back at the
    // point, starts the clock anew.
    int restartedAt = -1;
    float last = guard->m_fCoverBoredomTimer;
    for (int i = 1; i <= 240 && restartedAt < 0; i++) {
        Frame();
        if (guard->m_fCoverBoredomTimer > last) {
            restartedAt = i;
        } else if (i < 200) {
            ASSERT_EQ(guard->m_CoverPointHandle.Get(), cp.get()) << "frame " << i;
        }
        last = guard->m_fCoverBoredomTimer;
    }
    const int boredFrame = (int)(10.0f / gUpdateTimeDelta + 0.5f);
    EXPECT_GE(restartedAt, boredFrame);
    EXPECT_LE(restartedAt, boredFrame + 2);
    EXPECT_EQ(guard->m_CoverPointHandle.Get(), cp.get());
    EXPECT_EQ(guard->m_status, AIAction::Active);
}

TEST_F(AICoverActionsTest, GuardDropsItsPointTheFrameAfterANearerActorTakesIt) {
    guard->Reset();
    guard->SetParameters(nullptr, 0.0f);
    guard->Activate(true);
    Frame();
    ASSERT_EQ(guard->m_CoverPointHandle.Get(), cp.get());
    static int nearer;
    cp->Lock(&nearer, 100.0f);  // the guard stands at squared distance 10000
    Frame();
    EXPECT_EQ(guard->m_CoverPointHandle.Get(), nullptr);
    // Back in Idle the same frame, it has its target but no free cover: it fights in the open.
    EXPECT_EQ(guard->m_pSM->iState, AIAction_CoverGuard::Attack);
    EXPECT_EQ(guard->m_pSM->iLastState, AIAction_CoverGuard::Idle);
}

TEST_F(AICoverActionsTest, GuardShootsFromItsPointAndAfterAReloadGoesOnThereOrWalksBack) {
    const struct {
        float offPoint;  // where the guard stands when the reload ends, from the point
        int after;       // the state the reload leads to
    } cases[] = {{0.0f, AIAction_CoverGuard::Idle}, {149.0f, AIAction_CoverGuard::Idle},
                 {151.0f, AIAction_CoverGuard::TakeCover}};
    for (const auto& c : cases) {
        fighter->m.SetTranslation(QVVector3::zero);
        guard->Reset();
        guard->SetParameters(nullptr, 0.0f);
        guard->Activate(true);
        AIAction* current = fighter->ai.pCurrentAction;
        Frame();  // reached
        Frame();  // a target and a point: shooting from it
        ASSERT_EQ(guard->m_pSM->iState, AIAction_CoverGuard::CoverAttack);
        EXPECT_EQ(guard->m_fightFromCoverPoint.m_status, AIAction::Active);
        EXPECT_EQ(guard->m_fightFromCoverPoint.m_pCoverPoint, cp.get());
        EXPECT_EQ(attack->m_status, AIAction::Active);
        EXPECT_TRUE(attack->m_bHoldPosition);
        EXPECT_FLOAT_EQ(attack->m_fTime, 10.0f);
        EXPECT_EQ(fighter->ai.pCurrentAction, current);  // the guard stays the brain's action
        EXPECT_TRUE(fighter->ai.m_iEnabledWeaponTypes & ItemType_Blaster);  // the point's rules: shooting
        Frame();
        EXPECT_EQ(guard->m_pSM->iState, AIAction_CoverGuard::CoverAttack);
        // A reload ends the fight from the point.
        fighter->sm.iState = ACTORSTATE_Reload;
        fighter->m.SetTranslation(QVVector3(c.offPoint, 0, -100));
        Frame();
        EXPECT_EQ(guard->m_pSM->iState, c.after) << c.offPoint;
        EXPECT_EQ(guard->m_fightFromCoverPoint.m_status, AIAction::Inactive);
        EXPECT_EQ(guard->m_CoverPointHandle.Get(), cp.get());
        fighter->sm.iState = ACTORSTATE_Idle;
        guard->Deactivate();
    }
}

TEST_F(AICoverActionsTest, WithoutFreeCoverTheGuardStrafesWhenItMayElseFightsInTheOpen) {
    cp->m_bEnabled = false;  // no cover anywhere
    const struct {
        float moveChance;
        bool strafer;
        int after;
    } cases[] = {{0.0f, true, AIAction_CoverGuard::Idle},
                 {1.0f, false, AIAction_CoverGuard::Idle},
                 {1.0f, true, AIAction_CoverGuard::Strafe}};
    for (const auto& c : cases) {
        fighter->tmpl.AIGuardRandomMovement.fMoveChance = c.moveChance;
        fighter->tmpl.defaultAbilities = AA_Biped | (c.strafer ? static_cast<unsigned>(AA_Strafe) : 0u);
        guard->Reset();
        guard->SetParameters(nullptr, 0.0f);
        guard->Activate(true);
        Frame();
        // No point to take: in the open, not holding its position.
        ASSERT_EQ(guard->m_pSM->iState, AIAction_CoverGuard::Attack);
        EXPECT_EQ(guard->m_CoverPointHandle.Get(), nullptr);
        EXPECT_FALSE(attack->m_bHoldPosition);
        attack->m_status = AIAction::Finished;  // the fight is over
        Frame();
        EXPECT_EQ(guard->m_pSM->iState, c.after) << c.moveChance << " " << c.strafer;
        guard->Deactivate();
    }
}

TEST_F(AICoverActionsTest, AWalkIntoCoverThatFailsLetsThePointGo) {
    fighter->m.SetTranslation(QVVector3(0, 0, 600));  // 700 from the point
    guard->Reset();
    guard->SetParameters(nullptr, 0.0f);
    guard->Activate(true);
    ASSERT_EQ(guard->m_pSM->iState, AIAction_CoverGuard::TakeCover);
    EXPECT_EQ(guard->m_fightToLocation.m_status, AIAction::Active);
    EXPECT_FLOAT_EQ(guard->m_fightToLocation.m_fArrivalRange, 150.0f);
    EXPECT_FLOAT_EQ(guard->m_fightToLocation.m_fEnemyEngagementRange, 400.0f);
    Frame();
    ASSERT_EQ(guard->m_pSM->iState, AIAction_CoverGuard::TakeCover);
    guard->m_fightToLocation.m_status = AIAction::Failed;  // say a disabled node blocks the path
    Frame();
    EXPECT_EQ(guard->m_pSM->iState, AIAction_CoverGuard::Idle);
    EXPECT_EQ(guard->m_CoverPointHandle.Get(), nullptr);
    EXPECT_LT(guard->m_fCoverBoredomTimer, 0.0f);
    guard->Deactivate();
}

TEST_F(AICoverActionsTest, GuardStrayedBeyondItsRoamDistanceFallsInTowardItsNode) {
    NodeData node{};
    node.vSphere = QVVector3(0, 0, 2000, 50);
    NNode n(&node, nullptr);
    guard->Reset();
    guard->SetParameters(&n, 500.0f);  // the point lies 2100 from the node: out of bounds
    guard->Activate(true);
    EXPECT_EQ(guard->m_CoverPointHandle.Get(), nullptr);
    ASSERT_EQ(guard->m_pSM->iState, AIAction_CoverGuard::FallIn);
    EXPECT_EQ(guard->m_fightToLocation.m_status, AIAction::Active);
    EXPECT_FLOAT_EQ(guard->m_fightToLocation.m_vTargetLocation.z, 2000.0f);
    EXPECT_FLOAT_EQ(guard->m_fightToLocation.m_fArrivalRange, 100.0f);
    // Inside the fall-in radius (the smaller of 500 and the roam distance) of
    // the node, the walk ends at the next 0.3 s check and the guard is idle there.
    fighter->m.SetTranslation(QVVector3(0, 0, 1600));
    int idleAt = -1;
    for (int i = 1; i <= 10 && idleAt < 0; i++) {
        guard->m_fightToLocation.m_status = AIAction::Active;  // keep walking until the check
        Frame();
        if (guard->m_pSM->iState == AIAction_CoverGuard::Idle) idleAt = i;
    }
    EXPECT_GE(idleAt, 5);
    EXPECT_LE(idleAt, 7);
    guard->Deactivate();
}

TEST_F(AICoverActionsTest, RoamTargetIsTheGuardNodeStrictlyWithinTheDistance) {
    NodeData node{};
    node.vSphere = QVVector3(0, 0, -500, 50);
    NNode n(&node, nullptr);
    guard->m_pTargetNode = &n;
    EXPECT_TRUE(guard->IsNearRoamTarget(QVVector3(0, 0, 0), 0.0f));  // no limit
    EXPECT_TRUE(guard->IsNearRoamTarget(QVVector3(0, 0, -100), 401.0f));
    EXPECT_FALSE(guard->IsNearRoamTarget(QVVector3(0, 0, -100), 400.0f));
}

TEST_F(AICoverActionsTest, FightFromCoverKeepsSecondariesBackForSixSecondsAfterOne) {
    point.coverFlags = CT_Shoot | CT_Grenade;
    AIAction_FightFromCoverPoint fight(&fighter->ai, attack.get());
    fight.Reset();
    fight.SetParameters(cp.get(), 10.0f);
    fight.Activate(false);
    EXPECT_TRUE(fighter->ai.m_iEnabledWeaponTypes & ItemType_Grenade);  // the point allows grenades
    fight.m_bUsingSecondary = true;  // the actor has just left its secondary fire state
    fight.Process();
    EXPECT_FLOAT_EQ(fight.fFiredSecondaryDelayTime, 6.0f - gUpdateTimeDelta);
    EXPECT_FALSE(fighter->ai.m_iEnabledWeaponTypes & ItemType_Grenade);
    const int frames = (int)(6.0f / gUpdateTimeDelta + 0.5f);
    for (int i = 1; i < frames - 1; i++) fight.Process();
    EXPECT_FALSE(fighter->ai.m_iEnabledWeaponTypes & ItemType_Grenade);
    fight.Process();
    fight.Process();
    EXPECT_TRUE(fighter->ai.m_iEnabledWeaponTypes & ItemType_Grenade);
    fight.Deactivate();
}

TEST_F(AICoverActionsTest, SabotageRoutineEndsWhenTheRobotDriftsOffThePoint) {
    AIAction_SabotageCoverPointFight routine(&fighter->ai, attack.get());
    routine.Reset();
    routine.SetParameters(cp.get());
    fighter->m.SetTranslation(QVVector3(0, 300, -100));  // above the point: not drifted
    EXPECT_FALSE(routine.CheckDriftedOffPoint());
    fighter->m.SetTranslation(QVVector3(100, 0, -100));  // 100 aside: still on it
    EXPECT_FALSE(routine.CheckDriftedOffPoint());
    fighter->m.SetTranslation(QVVector3(60, 0, -181));
    EXPECT_TRUE(routine.CheckDriftedOffPoint());
    routine.Activate(false);
    EXPECT_EQ(routine.Process(), AIAction::Finished);
    routine.Deactivate();
}

}  // namespace
}  // namespace cover
