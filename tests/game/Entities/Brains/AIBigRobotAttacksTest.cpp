// The AI hero's fights against the big robots: the Trispindle's reach of 950
// that shrinks to 800 while it is held, the dash away from its attacks even
// while held, the random approach offset once per entry and never while held,
// the force press while this hero holds it; the harrier's reach growing from
// 550 to 850 with a piece off, the force rhythm of waiting and holding, and
// giving up the force once the second piece is lost.
#include <gtest/gtest.h>

#include "AIFighterFixture.h"
#include "game/Entities/Actors/Records/ActorTemplateRecords.h"
#include "game/Entities/Actors/Combat/SlicedSystem.h"
#include "game/Entities/Brains/AIBigRobotAttacks.h"
#include "qv/math/QVRand.h"

namespace bigrobot {
namespace {

class AIBigRobotAttacksTest : public AIFighterTest {
protected:
    void SetUp() override {
        AIFighterTest::SetUp();
        fighter->tmpl.defaultAbilities2 = AA2_Dash;
        fighter->tmpl.fTurnSpeed = 3.14159f;
        fighter->tmpl.fHarrierMekkan_ForceDelayTime = 6.0f;
        fighter->tmpl.fHarrierMekkan_ForceHoldTime = 4.0f;
        attackState.name = "InnerStomp";
        fighter->ai.SetTarget(target.get());
    }
    void TearDown() override {
        target->pCurrentAttackState = nullptr;
        target->desc.pSliceableData = nullptr;
        sliceData.iSlicePieceCount = 0;
        delete[] target->pSlicedPieceStatusList;
        target->pSlicedPieceStatusList = nullptr;
        AIFighterTest::TearDown();
    }
    // Somebody holds the robot in a force hold event.
    void Hold(bool on) {
        target->m_ForceSystem_bForceHoldEventActive = on;
        target->m_ForceSystem_pForceHoldEvent = on ? &holdEvent : nullptr;
    }
    // The robot plays the hit window of one of its attacks.
    void Attacking(int type) {
        target->tmpl.eGameActorType = type;
        target->sm.iState = ACTORSTATE_Attack;
        target->pCurrentAttackState = &attackState;
        target->fAnimationPosition = type == GAT_Trispindle ? 0.55f : 0.45f;
    }
    // The robot with `pieces` slice pieces, the first `removed` of them cut off.
    void Pieces(int pieces, int removed) {
        sliceData.iSlicePieceCount = pieces;
        target->desc.pSliceableData = &sliceData;
        delete[] target->pSlicedPieceStatusList;
        target->pSlicedPieceStatusList = new bool[pieces];
        for (int i = 0; i < pieces; i++) target->pSlicedPieceStatusList[i] = i >= removed;
    }
    // The action reset and active, in the state.
    template <class A>
    void Start(A& a, int state) {
        a.Reset();
        a.Activate(true);
        a.m_pSM->SetState(state);
    }
    template <class A>
    void Frame(A& a) {
        fighter->ai.attack = AttackType_None;  // the brain clears its press every frame
        a.Process();
    }

    ForceHoldEvent holdEvent;
    AttackState attackState;
    ActorSliceableDataDefinition sliceData;
};

TEST_F(AIBigRobotAttacksTest, TrispindleRangeIs950And800WhileTheRobotIsHeld) {
    const struct {
        float distance;
        bool held;
        int next;  // from Idle
    } cases[] = {
        {900.0f, false, AIAction_AttackTrispindleMekkan::STATE_Idle},
        {950.0f, false, AIAction_AttackTrispindleMekkan::STATE_Idle},
        {951.0f, false, AIAction_AttackTrispindleMekkan::STATE_MoveToTarget},
        {900.0f, true, AIAction_AttackTrispindleMekkan::STATE_MoveToTarget},
        {801.0f, true, AIAction_AttackTrispindleMekkan::STATE_MoveToTarget},
        {800.0f, true, AIAction_AttackTrispindleMekkan::STATE_ForceControl},
        {500.0f, true, AIAction_AttackTrispindleMekkan::STATE_ForceControl},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "distance " << c.distance << " held " << c.held);
        AIAction_AttackTrispindleMekkan a(&fighter->ai, fighter->move);
        Place(c.distance);
        Hold(c.held);
        a.Reset();
        a.SetParameters(target.get(), 0.0f, false);
        a.Activate(true);
        EXPECT_FLOAT_EQ(a.Range(), c.held ? 800.0f : 950.0f);
        a.m_pSM->SetState(AIAction_AttackTrispindleMekkan::STATE_Idle);
        Frame(a);
        EXPECT_EQ(a.GetState(), c.next);
        EXPECT_EQ(fighter->ai.fMoveMagnitude, 0.0f);
        a.Deactivate();
    }
}

TEST_F(AIBigRobotAttacksTest, TrispindleAttackingWithinRangeMakesTheHeroDashAwayEvenWhileHeld) {
    AIAction_AttackTrispindleMekkan a(&fighter->ai, fighter->move);
    Place(500.0f);
    Hold(true);
    Attacking(GAT_Trispindle);
    ASSERT_TRUE(target->TrispindleMekkanAttacking());
    Start(a, AIAction_AttackTrispindleMekkan::STATE_Idle);
    Frame(a);
    EXPECT_EQ(fighter->sm.iState, ACTORSTATE_Dash);
    EXPECT_EQ(a.GetState(), AIAction_AttackTrispindleMekkan::STATE_Idle) << "the dash, not the hold";
    EXPECT_NEAR(fighter->ai.vDesiredMoveDirection.z, 1.0f, 1e-5f) << "away from the robot ahead";
    EXPECT_NEAR(fighter->ai.vFaceDirection.z, 1.0f, 1e-5f);
    EXPECT_EQ(fighter->ai.fMoveMagnitude, 0.0f);
    // Without the dash ability the hero only stands.
    fighter->tmpl.defaultAbilities2 = 0;
    fighter->Enter(ACTORSTATE_Idle);
    Frame(a);
    EXPECT_EQ(fighter->sm.iState, ACTORSTATE_Idle);
}

TEST_F(AIBigRobotAttacksTest, TrispindleApproachTakesItsRandomOffsetOncePerEntryAndNeverWhileHeld) {
    AIAction_AttackTrispindleMekkan a(&fighter->ai, fighter->move);
    Place(3000.0f);
    a.Reset();
    a.Activate(true);
    ASSERT_EQ(a.GetState(), AIAction_AttackTrispindleMekkan::STATE_MoveToTarget);
    // The first update draws x then z from the view seed.
    int seed = gViewSeed;
    const float dx = QVRand_Float(&seed, 0.0f, 600.0f);
    const float dz = QVRand_Float(&seed, 0.0f, 600.0f);
    const QVVector3 offsetAim(dx, 0.0f, -3000.0f + dz);
    Frame(a);
    EXPECT_EQ(gViewSeed, seed);
    EXPECT_NEAR(a.m_fTargetDistance, offsetAim.Magnitude(), 0.01f);
    // Later updates aim at the robot itself.
    a.m_pSM->SetState(AIAction_AttackTrispindleMekkan::STATE_MoveToTarget, true);
    a.m_bApplyRandomOffset = false;
    Frame(a);
    EXPECT_NEAR(a.m_fTargetDistance, 3000.0f, 0.01f);
    EXPECT_EQ(gViewSeed, seed);
    // Entered again: one offset more.
    a.m_pSM->SetState(AIAction_AttackTrispindleMekkan::STATE_MoveToTarget, true);
    EXPECT_TRUE(a.m_bApplyRandomOffset);
    Frame(a);
    EXPECT_NE(gViewSeed, seed);
    // Held: the aim is the attack position at the hero's height, and nothing is drawn.
    a.m_pSM->SetState(AIAction_AttackTrispindleMekkan::STATE_MoveToTarget, true);
    Hold(true);
    target->m.SetTranslation(QVVector3(0, 250, -3000));
    seed = gViewSeed;
    Frame(a);
    EXPECT_EQ(gViewSeed, seed);
    EXPECT_NEAR(a.m_fTargetDistance, 3000.0f, 0.01f);
    EXPECT_NEAR(a.m_vTargetDir.y, 0.0f, 1e-6f);
}

TEST_F(AIBigRobotAttacksTest, TrispindleForceControlPressesTheForceWhileThisHeroHoldsTheRobot) {
    AIAction_AttackTrispindleMekkan a(&fighter->ai, fighter->move);
    Place(600.0f);
    target->m.SetTranslation(QVVector3(600, 0, 0));  // to the hero's side
    Hold(true);
    a.Reset();
    a.Activate(true);
    EXPECT_EQ(fighter->m_fForceRadiusOverride, 30.0f);
    a.m_pSM->SetState(AIAction_AttackTrispindleMekkan::STATE_ForceControl);
    // Somebody else holds it: the hero turns to it and waits.
    Frame(a);
    EXPECT_EQ(fighter->ai.attack, AttackType_None);
    EXPECT_NEAR(fighter->ai.vDesiredMoveDirection.x, 1.0f, 1e-5f);
    EXPECT_NE(fighter->fYaw, 0.0f) << "turned toward the robot";
    target->m_ForceSystem_hForceEventActor = fighter.get();
    Frame(a);
    EXPECT_EQ(fighter->ai.attack, AttackType_Force);
    // The hold over: back to Idle.
    Hold(false);
    Frame(a);
    EXPECT_EQ(a.GetState(), AIAction_AttackTrispindleMekkan::STATE_Idle);
    a.Deactivate();
    EXPECT_EQ(fighter->m_fForceRadiusOverride, -1.0f);
}

TEST_F(AIBigRobotAttacksTest, BothFinishOnceTheBrainHasNoTarget) {
    AIAction_AttackTrispindleMekkan tri(&fighter->ai, fighter->move);
    AIAction_AttackHarrierMekkan har(&fighter->ai, fighter->move);
    Place(2000.0f);
    for (AIAction* a : {(AIAction*)&tri, (AIAction*)&har}) {
        fighter->ai.SetTarget(target.get());
        a->Reset();
        a->Activate(true);
        EXPECT_EQ(a->Process(), AIAction::Active);
        fighter->ai.SetTarget(nullptr);
        EXPECT_EQ(a->Process(), AIAction::Finished);
        a->Deactivate();
    }
}

TEST_F(AIBigRobotAttacksTest, HarrierRangeGrowsFrom550To850OnceAPieceIsCutOff) {
    target->tmpl.eGameActorType = GAT_HarrierMekkan;
    const struct {
        float distance;
        int removed;
        int next;  // from Idle
    } cases[] = {
        {550.0f, 0, AIAction_AttackHarrierMekkan::STATE_Idle},
        {551.0f, 0, AIAction_AttackHarrierMekkan::STATE_MoveToTarget},
        {700.0f, 0, AIAction_AttackHarrierMekkan::STATE_MoveToTarget},
        {700.0f, 1, AIAction_AttackHarrierMekkan::STATE_Idle},
        {850.0f, 1, AIAction_AttackHarrierMekkan::STATE_Idle},
        {851.0f, 1, AIAction_AttackHarrierMekkan::STATE_MoveToTarget},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "distance " << c.distance << " removed " << c.removed);
        AIAction_AttackHarrierMekkan a(&fighter->ai, fighter->move);
        Place(c.distance);
        Pieces(4, c.removed);
        Start(a, AIAction_AttackHarrierMekkan::STATE_Idle);
        Frame(a);
        EXPECT_EQ(a.GetState(), c.next);
        EXPECT_EQ(fighter->ai.fMoveMagnitude, c.next == AIAction_AttackHarrierMekkan::STATE_Idle ? 0.0f : 1.0f);
    }
}

TEST_F(AIBigRobotAttacksTest, HarrierForceRhythmWaitsSixSecondsHoldsFourAndKeepsItsClockAcrossEntries) {
    target->tmpl.eGameActorType = GAT_HarrierMekkan;
    AIAction_AttackHarrierMekkan a(&fighter->ai, fighter->move);
    Place(500.0f);
    Pieces(4, 1);
    Start(a, AIAction_AttackHarrierMekkan::STATE_ForceControl);
    EXPECT_FLOAT_EQ(a.m_fForceHoldTime, 6.0f);
    // Frame by frame for 15 s: when the force is pressed.
    int firstPress = -1, lastPress = -1, presses = 0;
    const int frames = (int)(15.0f / gUpdateTimeDelta);
    for (int i = 0; i < frames; i++) {
        if (i == 100) {
            // Out of the state and back: the clock goes on where it was.
            const float left = a.m_fForceHoldTime;
            a.m_pSM->SetState(AIAction_AttackHarrierMekkan::STATE_Idle);
            a.m_pSM->SetState(AIAction_AttackHarrierMekkan::STATE_ForceControl);
            ASSERT_FLOAT_EQ(a.m_fForceHoldTime, left);
        }
        Frame(a);
        ASSERT_EQ(a.GetState(), AIAction_AttackHarrierMekkan::STATE_ForceControl) << "frame " << i;
        if (fighter->ai.attack != AttackType_Force) continue;
        if (firstPress < 0) firstPress = i;
        lastPress = i;
        presses++;
    }
    const float tick = gUpdateTimeDelta;
    EXPECT_NEAR(firstPress * tick, 6.0f, 2.5f * tick);
    EXPECT_NEAR(presses * tick, 4.0f, 2.5f * tick) << "one hold in 15 s: 6 waiting, 4 holding, then waiting";
    EXPECT_EQ(lastPress - firstPress + 1, presses) << "one unbroken hold";
}

TEST_F(AIBigRobotAttacksTest, HarrierForceControlGivesUpOnceTheSecondPieceIsLost) {
    target->tmpl.eGameActorType = GAT_HarrierMekkan;
    AIAction_AttackHarrierMekkan a(&fighter->ai, fighter->move);
    Place(500.0f);
    Pieces(4, 1);
    Start(a, AIAction_AttackHarrierMekkan::STATE_ForceControl);
    Frame(a);
    EXPECT_EQ(a.GetState(), AIAction_AttackHarrierMekkan::STATE_ForceControl);
    Pieces(4, 2);
    Frame(a);
    EXPECT_EQ(a.GetState(), AIAction_AttackHarrierMekkan::STATE_Idle);
    // Beyond 850 it walks back in instead.
    Pieces(4, 1);
    Place(900.0f);
    a.m_pSM->SetState(AIAction_AttackHarrierMekkan::STATE_ForceControl);
    Frame(a);
    EXPECT_EQ(a.GetState(), AIAction_AttackHarrierMekkan::STATE_MoveToTarget);
    EXPECT_EQ(fighter->ai.fMoveMagnitude, 1.0f);
}

TEST_F(AIBigRobotAttacksTest, HarrierHeldIsStruckInMeleeFromItsAttackPosition) {
    target->tmpl.eGameActorType = GAT_HarrierMekkan;
    AIAction_AttackHarrierMekkan a(&fighter->ai, fighter->move);
    Place(100.0f);
    Hold(true);
    a.Reset();
    a.Activate(true);
    // Within 150 of the attack position (no hold reference point: the robot's position).
    Frame(a);
    Frame(a);
    ASSERT_EQ(a.GetState(), AIAction_AttackHarrierMekkan::STATE_MeleeAttack);
    Frame(a);
    EXPECT_EQ(fighter->ai.attack, AttackType_Melee);
    // The hold over with a piece off: a dash back, then the approach.
    Hold(false);
    Pieces(4, 1);
    Frame(a);
    EXPECT_EQ(a.GetState(), AIAction_AttackHarrierMekkan::STATE_MoveToTarget);
    EXPECT_EQ(fighter->sm.iState, ACTORSTATE_Dash);
    EXPECT_NEAR(fighter->ai.vFaceDirection.z, 1.0f, 1e-5f) << "backward, against the hero's facing";
}

}  // namespace
}  // namespace bigrobot
