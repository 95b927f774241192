// The hover platform's attack: queued attackers circle on rings 150 apart
// and take turns at strafing runs, rejoining at the back; a better place in
// another target's queue draws an attacker over; walls reverse the orbit at
// most once every 3 s; a run slows while it turns toward the target and
// pulls out beyond it.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "AIFighterFixture.h"
#include "game/Entities/Actors/Core/ActorStates.h"
#include "game/Entities/Actors/Movement/MovementObject.h"
#include "game/Entities/Brains/AIHoverActions.h"
#include "qv/core/FrameGlobals.h"

namespace hover {
namespace {

// Platforms side by side from the origin along +x, the target 2000 ahead
// (-z); each alerted with the target as its target.
class AIHoverActionsTest : public AIFighterTest {
protected:
    void SetUp() override {
        AIFighterTest::SetUp();
        savedFrame = gFrameCounter;
        Place(2000.0f);
    }
    void TearDown() override {
        glyds.clear();
        others.clear();
        gFrameCounter = savedFrame;
        AIFighterTest::TearDown();
    }
    aifighter::Fighter* Platform(int i) { return i == 0 ? fighter.get() : others[i - 1].get(); }
    // n platforms, each with its GLYD action started as the brain starts it.
    void Start(int n, GameEntity* on) {
        for (int i = 0; i < n; i++) {
            if (i > 0) others.push_back(std::make_unique<aifighter::Fighter>());
            aifighter::Fighter* f = Platform(i);
            f->m.SetTranslation(QVVector3(200.0f * (float)i, 0, 0));
            f->ai.SetTarget(on);
            f->ai.Alert(true);
            glyds.push_back(std::make_unique<AIAction_GLYD>(&f->ai, f->move));
            glyds.back()->Reset();
            glyds.back()->SetParameters(1300.0f);
            glyds.back()->Activate(true);
        }
    }
    void Frame() {
        gFrameCounter++;
        for (auto& g : glyds)
            if (g->m_status == AIAction::Active) g->Process();
    }

    int savedFrame = 0;
    std::vector<std::unique_ptr<aifighter::Fighter>> others;
    std::vector<std::unique_ptr<AIAction_GLYD>> glyds;
};

TEST_F(AIHoverActionsTest, QueuedAttackersCircleOnRingsAFullQueueLeavesTheFourthWithoutAPlace) {
    Start(4, target.get());
    EXPECT_EQ(target->m_AttackerQueue.m_NumAttackers, 3u);
    const float rings[] = {1300.0f, 1450.0f, 1600.0f};
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(glyds[i]->QueuePosition(), i);
        EXPECT_EQ(glyds[i]->m_pQueuedOnTarget.pActor, target.get());
        EXPECT_FLOAT_EQ(glyds[i]->m_pOrbit->m_fOrbitDistance, rings[i]) << "position " << i;
        EXPECT_FLOAT_EQ(glyds[i]->CalculateOrbitRange(), rings[i]) << "position " << i;
    }
    // The fourth targets it all the same, on a random ring of the four.
    EXPECT_EQ(glyds[3]->QueuePosition(), -1);
    EXPECT_EQ(Platform(3)->ai.GetTarget(), target.get());
    for (int k = 0; k < 20; k++) {
        const float r = glyds[3]->CalculateOrbitRange();
        const float step = (r - 1300.0f) / 150.0f;
        EXPECT_TRUE(step == 0.0f || step == 1.0f || step == 2.0f || step == 3.0f) << r;
    }
}

TEST_F(AIHoverActionsTest, AttackersTakeTurnsAtRunsAndRejoinAtTheBack) {
    Start(3, target.get());
    Frame();
    // The front one leaves its orbit for a run; the others circle on.
    EXPECT_EQ(glyds[0]->m_pSM->iState, AIAction_GLYD::Strafe);
    EXPECT_EQ(glyds[0]->m_pStrafingRun->m_status, AIAction::Active);
    EXPECT_FLOAT_EQ(glyds[0]->m_pStrafingRun->m_fStrafeFinishDistance, 1600.0f);  // 300 + the radius
    EXPECT_EQ(glyds[1]->m_pSM->iState, AIAction_GLYD::Orbit);
    EXPECT_EQ(glyds[2]->m_pSM->iState, AIAction_GLYD::Orbit);
    // Its run over, it circles again behind the other two, and the next one runs.
    glyds[0]->m_pStrafingRun->m_status = AIAction::Finished;
    Frame();
    EXPECT_EQ(glyds[0]->m_pSM->iState, AIAction_GLYD::Orbit);
    EXPECT_EQ(glyds[0]->QueuePosition(), 2);
    EXPECT_FLOAT_EQ(glyds[0]->m_pOrbit->m_fOrbitDistance, 1600.0f);
    EXPECT_EQ(glyds[1]->QueuePosition(), 0);
    EXPECT_EQ(glyds[1]->m_pSM->iState, AIAction_GLYD::Strafe);
    EXPECT_EQ(glyds[2]->QueuePosition(), 1);
    // A run that never ends is given up after 18 s.
    const int frames = (int)(18.0f / gUpdateTimeDelta + 0.5f);
    for (int i = 0; i < frames + 5 && glyds[1]->m_pSM->iState == AIAction_GLYD::Strafe; i++) {
        glyds[1]->m_pStrafingRun->m_pSM->fTimeInState = 0.0f;  // keep it attacking
        glyds[1]->m_pStrafingRun->m_status = AIAction::Active;
        Frame();
    }
    EXPECT_EQ(glyds[1]->m_pSM->iState, AIAction_GLYD::Orbit);
    EXPECT_EQ(glyds[1]->QueuePosition(), 2);
    for (auto& g : glyds) EXPECT_EQ(g->m_status, AIAction::Active);
}

TEST_F(AIHoverActionsTest, ASoonerPlaceInAnotherTargetsQueueDrawsTheAttackerOver) {
    aifighter::Target other;
    other.m.SetTranslation(QVVector3(0, 0, 2000));
    static int a, b;
    struct Case {
        int ahead;  // attackers before ours in the target's queue
        bool switches;
    } cases[] = {{0, false}, {2, true}};
    for (const Case& c : cases) {
        target->m_AttackerQueue.Reset();
        other.m_AttackerQueue.Reset();
        if (c.ahead > 0) target->m_AttackerQueue.AddAttacker(&a);
        if (c.ahead > 1) target->m_AttackerQueue.AddAttacker(&b);
        glyds.clear();
        Start(1, target.get());
        ASSERT_EQ(glyds[0]->QueuePosition(), c.ahead);
        // The brain's search now offers the other target, whose queue is empty.
        fighter->ai.possibleTarget.hTarget = &other;
        glyds[0]->EvaluateTargetSelection();
        GameEntity* expected = c.switches ? (GameEntity*)&other : target.get();
        EXPECT_EQ(fighter->ai.GetTarget(), expected) << c.ahead;
        EXPECT_EQ(glyds[0]->m_pQueuedOnTarget.pActor, expected) << c.ahead;
        EXPECT_EQ(glyds[0]->QueuePosition(), c.switches ? 0 : c.ahead);
        EXPECT_EQ(target->m_AttackerQueue.GetQueuePosition(glyds[0].get()), c.switches ? -1 : c.ahead);
        fighter->ai.possibleTarget.Clear();
        fighter->ai.SetTarget(nullptr);
    }
    glyds.clear();
}

TEST_F(AIHoverActionsTest, LosingTheTargetOrDyingEndsTheAttackAndFreesThePlace) {
    Start(1, target.get());
    Frame();
    fighter->ai.SetTarget(nullptr);
    Frame();
    EXPECT_EQ(glyds[0]->m_status, AIAction::Finished);
    EXPECT_EQ(target->m_AttackerQueue.m_NumAttackers, 0u);

    glyds.clear();
    Start(1, target.get());
    fighter->sm.iState = ACTORSTATE_Dead;
    Frame();
    EXPECT_EQ(glyds[0]->m_status, AIAction::Finished);
    EXPECT_EQ(target->m_AttackerQueue.m_NumAttackers, 0u);
    fighter->sm.iState = ACTORSTATE_Idle;

    // With no target at all the orbit cannot start: the attack fails.
    glyds.clear();
    fighter->ai.SetTarget(nullptr);
    AIAction_GLYD lone(&fighter->ai, fighter->move);
    lone.Reset();
    lone.Activate(true);
    EXPECT_EQ(lone.m_status, AIAction::Failed);
}

// The orbit steers at a point 250 ahead along the circle round the target.
TEST_F(AIHoverActionsTest, OrbitSteersAlongTheCircleAndAWallReversesItOnceEveryThreeSeconds) {
    fighter->ai.SetTarget(target.get());
    AIAction_Orbit orbit(&fighter->ai);
    orbit.Reset();
    orbit.SetParameters(1000.0f, true);
    orbit.Activate(false);
    ASSERT_EQ(orbit.Process(), AIAction::Active);
    // From the origin, the target 2000 -z: the goal is (250, 0, -1000).
    const QVVector3 expect = QVMath_Normalize(QVVector3(250, 0, -1000));
    EXPECT_NEAR(fighter->ai.vDesiredMoveDirection.x, expect.x, 1e-4f);
    EXPECT_NEAR(fighter->ai.vDesiredMoveDirection.z, expect.z, 1e-4f);
    EXPECT_FLOAT_EQ(fighter->ai.fMoveMagnitude, 1.0f);

    fighter->body.flags |= MOVE_AgainstWall;
    orbit.Process();
    EXPECT_FALSE(orbit.m_bClockWise);
    EXPECT_LT(fighter->ai.vDesiredMoveDirection.x, 0.0f);  // the other way round
    // Still against the wall: no second reversal for 3 s.
    int reversedAt = -1;
    for (int i = 1; i <= 80 && reversedAt < 0; i++) {
        orbit.Process();
        if (orbit.m_bClockWise) reversedAt = i;
    }
    const int frames = (int)(3.0f / gUpdateTimeDelta + 0.5f);
    EXPECT_GE(reversedAt, frames - 1);
    EXPECT_LE(reversedAt, frames + 1);

    fighter->ai.SetTarget(nullptr);
    EXPECT_EQ(orbit.Process(), AIAction::Finished);
}

TEST_F(AIHoverActionsTest, RunSlowsWhileTurningTowardTheTarget) {
    const struct {
        QVVector3 targetAt;
        float magnitude;
    } cases[] = {
        {QVVector3(0, 0, -2000), 1.0f},                         // ahead
        {QVVector3(2000, 0, 0), 0.2f + 0.8f * (0.5f / 0.95f) * (0.5f / 0.95f)},  // 90 degrees off: about 0.42
        {QVVector3(0, 0, 2000), 0.2f},                          // behind
    };
    EXPECT_NEAR(cases[1].magnitude, 0.42f, 0.005f);
    for (const auto& c : cases) {
        target->m.SetTranslation(c.targetAt);
        fighter->ai.SetTarget(target.get());
        AIAction_StrafingRun run(&fighter->ai, fighter->move);
        run.Reset();
        run.SetParameters(1000.0f);
        run.Activate(false);
        ASSERT_EQ(run.Process(), AIAction::Active);
        EXPECT_NEAR(fighter->ai.fMoveMagnitude, c.magnitude, 1e-4f) << c.targetAt.x << " " << c.targetAt.z;
        run.Deactivate();
    }
}

TEST_F(AIHoverActionsTest, RunPullsOutBeyondTheTargetAndEndsAtTheFinishDistance) {
    fighter->ai.SetTarget(target.get());
    AIAction_StrafingRun run(&fighter->ai, fighter->move);
    run.Reset();
    run.SetParameters(1000.0f);
    run.Activate(false);
    // On the line of approach, 300 + 1000 beyond the target.
    EXPECT_FLOAT_EQ(run.m_vStrafeExitLocation.x, 0.0f);
    EXPECT_FLOAT_EQ(run.m_vStrafeExitLocation.z, -3300.0f);
    // A wall ends the attack.
    fighter->body.flags |= MOVE_AgainstWall;
    run.Process();
    EXPECT_EQ(run.m_pSM->iState, AIAction_StrafingRun::PullingOut);
    fighter->body.flags &= ~MOVE_AgainstWall;
    // Beside the target, short of the exit point: on within the finish
    // distance, over as soon as it is reached.
    fighter->m.SetTranslation(QVVector3(999, 0, -2000));
    EXPECT_EQ(run.Process(), AIAction::Active);
    fighter->m.SetTranslation(QVVector3(1000, 0, -2000));
    EXPECT_EQ(run.Process(), AIAction::Finished);
    run.Deactivate();
}

TEST_F(AIHoverActionsTest, RunWithoutATargetEndsAtOnce) {
    fighter->ai.SetTarget(nullptr);
    AIAction_StrafingRun run(&fighter->ai, fighter->move);
    run.Reset();
    run.Activate(false);
    EXPECT_EQ(run.m_status, AIAction::Finished);
}

}  // namespace
}  // namespace hover
