// The panic (its length with and without a cause, turning from walls) and the
// fall-back (its time, the wall that ends it, the state it hands back).
#include "game/Entities/Brains/AIPanicActions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "BrainActionFixture.h"
#include "game/AI/AIData.h"
#include "game/Entities/Actors/Records/ActorReflect.h"
#include "game/Entities/Actors/Records/ActorTemplateReflect.h"
#include "game/Entities/Actors/Movement/MovementObject.h"

namespace {

class PanicActionsTest : public BrainActionTest {
protected:
    // Frames until the action ends (at most `limit`).
    static int FramesToEnd(AIAction* a, int limit, const std::function<void(int)>& each = nullptr) {
        for (int f = 1; f <= limit; f++) {
            if (each) each(f);
            if (a->Process() != AIAction::Active) return f;
        }
        return limit + 1;
    }
};

// A panic of 10 s: a null cause and a driven vehicle keep it for the whole
// time; a vehicle whose driver gets out (or that was never driven) leaves at
// most 2 s more from that frame.
TEST_F(PanicActionsTest, APanicLastsItsTimeUntilItsCauseIsHarmless) {
    const struct {
        const char* what;
        bool cause;
        int driverLeavesAt;  // frame; -1 never, 0 before the start
        int frames;          // frames at 0.05 s until it ends
    } cases[] = {
        {"no cause", false, -1, 200},
        {"a driven vehicle", true, -1, 200},
        {"the driver leaves after 3 s", true, 60, 100},
        {"an empty vehicle", true, 0, 40},
    };
    for (const auto& c : cases) {
        Actor* a = Make("Walker");
        DrivenActor* vehicle = Make<DrivenActor>("Vehicle", QVVector3(500, 0, 0));
        vehicle->driver = c.driverLeavesAt == 0 ? nullptr : a;
        AIAction_Panic* panic = a->pAIBrain->pAction_Panic;
        panic->Reset();
        panic->SetParameters(10.0f, c.cause ? vehicle : nullptr);
        panic->Activate(true);
        EXPECT_EQ(a->requestedState, ACTORSTATE_Flee) << c.what;
        const int n = FramesToEnd(panic, 400, [&](int f) {
            if (f == c.driverLeavesAt) vehicle->driver = nullptr;
        });
        EXPECT_NEAR(n, c.frames, 1) << c.what;
        EXPECT_EQ(panic->m_status, AIAction::Finished) << c.what;
        panic->Deactivate();
        EXPECT_EQ(a->requestedState, -1) << c.what;
    }
}

// Pressed against a wall the actor turns back at most once per 0.5 s; in
// between it keeps its way (no random drift with a long change time), running
// at full speed and facing where it runs.
TEST_F(PanicActionsTest, APanickingActorTurnsFromAWallAtMostTwiceASecond) {
    Actor* a = Make("Walker");
    ActorTemplateReflect* t = const_cast<ActorTemplateReflect*>(a->GetTemplateReflect());
    ASSERT_NE(t, nullptr);
    t->fleeAbilityData.fChangeDirTimeMin = t->fleeAbilityData.fChangeDirTimeMax = 100.0f;
    ASSERT_NE(a->pMovementObject, nullptr);
    AIBrain* brain = a->pAIBrain;
    AIAction_Panic* panic = brain->pAction_Panic;
    panic->Reset();
    panic->SetParameters(10.0f, nullptr);
    panic->Activate(true);
    a->pMovementObject->flags |= MOVE_AgainstWall;
    int turns = 0;
    QVVector3 way = panic->m_vRandomDirection;
    for (int f = 0; f < 40; f++) {  // 2 s
        ASSERT_EQ(panic->Process(), AIAction::Active);
        const QVVector3 d = panic->m_vRandomDirection;
        if ((d - way).MagSquared() > 1e-8f) turns++;
        way = d;
        EXPECT_FLOAT_EQ(d.y, 0.0f);
        EXPECT_NEAR(d.MagSquared(), 1.0f, 1e-3f);
        EXPECT_FLOAT_EQ(brain->fMoveMagnitude, 1.0f);
        EXPECT_EQ(brain->vDesiredMoveDirection.x, d.x);
        EXPECT_EQ(brain->vFaceDirection.z, d.z);
    }
    EXPECT_GE(turns, 3);
    EXPECT_LE(turns, 4);
    // Away from the wall nothing turns it.
    a->pMovementObject->flags &= ~MOVE_AgainstWall;
    for (int f = 0; f < 20; f++) panic->Process();
    EXPECT_EQ(panic->m_vRandomDirection.x, way.x);
}

class FallBackTest : public PanicActionsTest {
protected:
    Actor* a = nullptr;
    AIBrain* brain = nullptr;
    AIAction_FallBack* fallBack = nullptr;
    // A fall-back actor facing -z at the origin.
    void Start(float time) {
        a = Make("FallBacker");
        brain = a->pAIBrain;
        fallBack = brain->pAction_FallBack;
        ASSERT_NE(fallBack, nullptr);
        fallBack->Reset();
        fallBack->SetParameters(time);
        fallBack->Activate(true);
    }
    bool FacesMoveDirection() const { return brain->pData && (brain->pData->flags & AIBF_FaceMoveDirection); }
};

// Given 3 s, the actor retreats for 3 s at full speed in its fall-back state,
// facing its target all along; then it stands facing as before.
TEST_F(FallBackTest, RetreatsForItsTimeFacingItsTarget) {
    Start(3.0f);
    EXPECT_EQ(a->requestedState, ACTORSTATE_FallBack);
    EXPECT_FALSE(FacesMoveDirection());
    Actor* enemy = Make("Walker", QVVector3(300, 400, 0));
    brain->target.hTarget = enemy;
    const int n = FramesToEnd(fallBack, 100, [&](int) {
        EXPECT_EQ(a->requestedState, ACTORSTATE_FallBack);
    });
    EXPECT_NEAR(n, 60, 1);
    EXPECT_FLOAT_EQ(brain->fMoveMagnitude, 1.0f);
    EXPECT_NEAR(brain->vFaceDirection.x, 0.6f, 1e-3f);
    EXPECT_NEAR(brain->vFaceDirection.y, 0.8f, 1e-3f);
    fallBack->Deactivate();
    EXPECT_EQ(a->requestedState, ACTORSTATE_IdleFire);
    EXPECT_TRUE(FacesMoveDirection());
    EXPECT_FLOAT_EQ(brain->fMoveMagnitude, 0.0f);
    const QVVector3 facing = a->GetFacing();
    for (const QVVector3& v : {brain->vFaceDirection, brain->vMoveDirection, brain->vDesiredMoveDirection})
        EXPECT_NEAR((v - facing).MagSquared(), 0.0f, 1e-6f);
}

// A wall at the actor's back ends the fall-back at once.
TEST_F(FallBackTest, AWallEndsItAtOnce) {
    Start(3.0f);
    ASSERT_NE(a->pMovementObject, nullptr);
    EXPECT_EQ(fallBack->Process(), AIAction::Active);
    a->pMovementObject->flags |= MOVE_AgainstWall;
    EXPECT_EQ(fallBack->Process(), AIAction::Finished);
}

}  // namespace
