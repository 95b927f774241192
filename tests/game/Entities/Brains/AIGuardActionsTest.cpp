// The guard's engagement distances with their hysteresis, the basic guard
// without a node, the strafe's choice between backing off and side-stepping,
// and the force actions: the press held until the power's state is left, and
// the brain's force push that ends in its first frame.
#include <gtest/gtest.h>

#include <cmath>

#include "AIFighterFixture.h"
#include "game/Entities/Actors/Records/ActorReflect.h"
#include "game/Entities/Brains/AIForceActions.h"
#include "game/Entities/Brains/AIGuardActions.h"

namespace guard {
namespace {

class AIGuardActionsTest : public AIFighterTest {
protected:
    void SetUp() override {
        AIFighterTest::SetUp();
        attack = std::make_unique<AIAction_Attack>(&fighter->ai, fighter->move);
        guardAction = std::make_unique<AIAction_Guard>(&fighter->ai, fighter->move, attack.get());
    }
    void TearDown() override {
        guardAction.reset();
        attack.reset();
        AIFighterTest::TearDown();
    }
    // The brain's guard request without a node: reset, parameters, activation.
    void StartGuard(float minDist, float maxDist) {
        fighter->ai.SetTarget(target.get());
        guardAction->Reset();
        guardAction->SetParameters(nullptr, 0.0f, minDist, maxDist, 0.0f, false);
        guardAction->Activate(true);
    }

    std::unique_ptr<AIAction_Attack> attack;
    std::unique_ptr<AIAction_Guard> guardAction;
};

TEST_F(AIGuardActionsTest, ABasicGuardEngagesNearerThanTheOneDistanceAndLetsGoAtTheOther) {
    Place(1000.0f);
    StartGuard(400.0f, 500.0f);
    const struct {
        float distance;
        bool engaged;
    } steps[] = {
        {450, false}, {400, false}, {399, true},  // engages only nearer than 400
        {450, true},  {499, true},                // keeps at it between the two
        {500, false},                             // lets go at 500
        {450, false}, {200, true},  {700, false},
    };
    for (const auto& s : steps) {
        Place(s.distance);
        EXPECT_EQ(guardAction->Process(), AIAction::Active) << s.distance;
        EXPECT_EQ(guardAction->m_pGuard->m_bCanAttack, s.engaged) << s.distance;
    }
    // Without a target nothing is engaged; a guard with no time limit runs on.
    fighter->ai.SetTarget(nullptr);
    EXPECT_EQ(guardAction->Process(), AIAction::Active);
    EXPECT_FALSE(guardAction->m_pGuard->m_bCanAttack);
}

TEST_F(AIGuardActionsTest, ABasicGuardWithoutANodeGuardsTheSpotWhereItStarted) {
    const QVVector3 post(120.0f, 0.0f, 80.0f);
    fighter->m.SetTranslation(post);
    Place(1000.0f);
    StartGuard(400.0f, 500.0f);
    auto* basic = static_cast<AIAction_BasicGuard*>(guardAction->m_pGuard);
    EXPECT_EQ(basic->m_vGuardPos, post);
    EXPECT_EQ(basic->GetState(), AIAction_BasicGuard::STATE_Roam);
    // Walked off to fight, it heads back to that spot.
    fighter->m.SetTranslation(QVVector3(900.0f, 0.0f, 0.0f));
    basic->m_pSM->SetState(AIAction_BasicGuard::STATE_Roam, true);
    EXPECT_EQ(fighter->move->GetMovePos(), post);
    guardAction->Process();
    EXPECT_EQ(basic->GetState(), AIAction_BasicGuard::STATE_Roam);
}

TEST_F(AIGuardActionsTest, AStrafeBacksAwayFromANearTargetAndSideStepsOtherwise) {
    for (float distance : {100.0f, 499.0f, 500.0f, 800.0f}) {
        SCOPED_TRACE(distance);
        Place(distance);
        fighter->ai.SetTarget(target.get());
        AIAction_Strafe strafe(&fighter->ai, 1.0f, 2.0f);
        strafe.Activate(true);
        EXPECT_EQ(strafe.m_bBackward, distance < 500.0f);
        EXPECT_FALSE(fighter->brainData.flags & AIBF_FaceMoveDirection);
        EXPECT_EQ(strafe.Process(), AIAction::Active);
        const QVVector3 dir = fighter->ai.vDesiredMoveDirection;
        if (distance < 500.0f) {
            EXPECT_NEAR(dir.z, 1.0f, 1e-5f) << "straight back, away from the target at -z";
        } else {
            EXPECT_NEAR(dir.z, 0.0f, 1e-5f);
            EXPECT_NEAR(std::fabs(dir.x), 1.0f, 1e-5f) << "to one side";
        }
        EXPECT_EQ(fighter->ai.fMoveMagnitude, 1.0f);
        strafe.Deactivate();
        EXPECT_TRUE(fighter->brainData.flags & AIBF_FaceMoveDirection);
    }
}

TEST_F(AIGuardActionsTest, AHoveringStraferHoldsTheHeightItStartedAt) {
    fighter->hovering = true;
    fighter->m.SetTranslation(QVVector3(0, 100, 0));
    Place(800.0f);
    fighter->ai.SetTarget(target.get());
    AIAction_Strafe strafe(&fighter->ai, 5.0f, 6.0f);
    strafe.Activate(true);
    const struct {
        float height, thrust;
    } cases[] = {{150, 0.01f}, {100, 0.01f}, {75, 0.5f}, {50, 1.0f}, {0, 1.0f}};
    for (const auto& c : cases) {
        fighter->m.SetTranslation(QVVector3(0, c.height, 0));
        strafe.Process();
        EXPECT_FLOAT_EQ(fighter->ai.fDesiredThrust, c.thrust) << c.height;
    }
}

TEST_F(AIGuardActionsTest, APressActionEndsTheFrameAfterTheActorLeavesThePowersState) {
    AIAction_ForceBlast blast(&fighter->ai);
    AIAction_ForceThrow toss(&fighter->ai);
    AIAction_MorrakLightning lightning(&fighter->ai);
    const struct {
        AIAction_ForcePress* action;
        AttackType press;
        int state;
    } cases[] = {
        {&blast, AttackType_ForceBlast, ACTORSTATE_ForceBlast},
        {&toss, AttackType_ForceThrow, ACTORSTATE_ForceThrow},
        {&lightning, AttackType_Lightning, ACTORSTATE_MorrakLightning},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        fighter->sm.iState = ACTORSTATE_Idle;
        c.action->Activate(true);
        EXPECT_EQ(fighter->ai.pCurrentAction, c.action);
        // Pressing before the actor enters, in the state, and on the frame it leaves.
        const struct {
            int actorState;
            AIAction::Status status;
        } frames[] = {{ACTORSTATE_Idle, AIAction::Active},
                      {c.state, AIAction::Active},
                      {c.state, AIAction::Active},
                      {ACTORSTATE_Idle, AIAction::Finished}};
        for (const auto& f : frames) {
            fighter->ai.attack = AttackType_None;
            fighter->sm.iState = f.actorState;
            EXPECT_EQ(c.action->Process(), f.status) << f.actorState;
            EXPECT_EQ(fighter->ai.attack, c.press);
        }
        c.action->Deactivate();
        EXPECT_EQ(fighter->ai.attack, AttackType_None);
    }
}

TEST_F(AIGuardActionsTest, TheLightningSteersAtTheTargetAndWithoutOneLeavesTheDirection) {
    AIAction_MorrakLightning lightning(&fighter->ai);
    lightning.Activate(true);
    fighter->ai.vDesiredMoveDirection = QVVector3(1, 0, 0);
    lightning.Process();
    EXPECT_EQ(fighter->ai.vDesiredMoveDirection, QVVector3(1, 0, 0));
    EXPECT_EQ(fighter->ai.attack, AttackType_Lightning);
    Place(300.0f);
    fighter->ai.SetTarget(target.get());
    lightning.Process();
    EXPECT_NEAR(fighter->ai.vDesiredMoveDirection.z, -1.0f, 1e-5f);
}

// The brain's own push: without a walk it pushes in the first frame, and
// with autoTerminate that frame ends it; otherwise it goes on pushing.
TEST_F(AIGuardActionsTest, TheBrainsForcePushWithoutAWalkEndsInItsFirstFrame) {
    ActorReflect inst;
    fighter->pReflect = &inst;
    AIBrain brain;
    brain.Init(fighter.get());
    for (bool autoTerminate : {true, false}) {
        Place(300.0f);
        ASSERT_TRUE(brain.UseForce(target.get(), false, autoTerminate));
        ASSERT_EQ(brain.pCurrentAction, (AIAction*)brain.pAction_UseForce);
        EXPECT_EQ(brain.pCurrentAction->Process(), autoTerminate ? AIAction::Finished : AIAction::Active)
            << autoTerminate;
    }
    // A walk asked for without a target pushes where the actor stands.
    ASSERT_TRUE(brain.UseForce(nullptr, true, true));
    EXPECT_EQ(brain.pCurrentAction->Process(), AIAction::Finished);
    brain.Deinit();
    fighter->pReflect = nullptr;
}

}  // namespace
}  // namespace guard
