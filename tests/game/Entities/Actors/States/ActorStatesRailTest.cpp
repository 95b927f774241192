// Riding rails: attaching in the air and on the ground, the slide onto the
// line, the ends of a line, the idle stick rules, following a moving line,
// and bending a walker's move along an edge line.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "game/Entities/EntityFixture.h"
#include "game/Entities/Actors/Movement/Actor2DPlaneConstraint.h"
#include "game/Entities/Actors/Targets/ActorTargetting.h"
#include "gameplay/TZMath.h"
#include "support/game/StateTestActor.h"
#include "support/game/TestLines.h"

namespace {

struct RailActor : public StateTestActor {
    RailAbility rail;
    explicit RailActor(std::initializer_list<TestAnimSet::Entry> animations = {{"Idle", 40, {}, 1},
                                                                                {"RailIdle", 20, {}, 1}})
        : StateTestActor(AA_Biped | AA_Rail | AA_Jump, animations) {
        pRailAbility = &rail;
        rail.m_pWalkRunSequencer = &blankSequencer;
        biped.pWalkRunSequencer = &blankSequencer;
        vVelocity = QVVector3(0, -1, 0);
    }
    ~RailActor() override {
        rail.Detach(this);
        pRailAbility = nullptr;
    }
    QVVector3 Pos() { return body.GetPosition(); }
    // From idle (moved to `at` first, when given), with the stick along the
    // rail (+x) at `magnitude`: does it attach?
    bool AttachPushingAlong(float magnitude = 0.0f, std::optional<QVVector3> at = std::nullopt) {
        Enter(ACTORSTATE_Idle);
        if (at) body.Teleport(*at, 0x1ff);
        brain.move = QVVector3(1, 0, 0);
        brain.magnitude = magnitude;
        return CheckLineAttachTransition(100.0f);
    }
};

// A heap for the lines and the entities' ids, the lines cleared after each test.
class RailTest : public EntityTest {
protected:
    void TearDown() override {
        TestLines_Clear();
        EntityTest::TearDown();
    }
};

// A rail along +x at height 0 from x -500 to 500.
std::vector<QVVector3> Rail() { return {QVVector3(-500, 0, 0), QVVector3(500, 0, 0)}; }

TEST_F(RailTest, AnAirAttachTeleportsOntoTheLineAndAGroundAttachSlidesThereInTwoSeconds) {
    TestLine line(LT_WalkLine, Rail());
    TestLines_Add(&line);
    {
        RailActor a;
        a.Enter(ACTORSTATE_Jump);
        a.body.Teleport(QVVector3(10, 8, 20), 0x1ff);
        a.brain.move = QVVector3(1, 0, 0);
        a.vVelocity = QVVector3(0, 100, 0);
        EXPECT_FALSE(a.CheckLineAttachTransition(100.0f)) << "never while rising";
        a.vVelocity = QVVector3(0, -100, 0);
        ASSERT_TRUE(a.CheckLineAttachTransition(100.0f));
        EXPECT_EQ(a.rail.m_pLineList, &line.list);
        EXPECT_TRUE(line.list.EntityAttached(&a));
        EXPECT_FLOAT_EQ(a.rail.m_fLerpTime, 1.0f);
        EXPECT_NEAR((a.Pos() - QVVector3(10, 0, 0)).Magnitude(), 0.0f, 1e-3f);
        EXPECT_NEAR(a.rail.m_fLineTime, 0.51f, 1e-5f);
        EXPECT_EQ(a.sm.iState, ACTORSTATE_RailLand) << "the stick along the line";
    }
    {
        RailActor a;
        a.Enter(ACTORSTATE_Jump);
        a.vVelocity = QVVector3(0, -100, 0);
        a.body.Teleport(QVVector3(10, 8, 20), 0x1ff);
        a.brain.move = QVVector3(0, 0, -1);
        ASSERT_TRUE(a.CheckLineAttachTransition(100.0f));
        EXPECT_EQ(a.sm.iState, ACTORSTATE_RailLandFacing90) << "the stick across the line";
        a.Detach(false);
        EXPECT_EQ(a.rail.m_pLineList, nullptr);
        EXPECT_FALSE(line.list.EntityAttached(&a));
    }
    {
        RailActor a;
        a.Enter(ACTORSTATE_Idle);
        a.body.Teleport(QVVector3(10, -5, 20), 0x1ff);
        a.brain.move = QVVector3(1, 0, 0);
        ASSERT_TRUE(a.CheckLineAttachTransition(100.0f));
        EXPECT_EQ(a.sm.iState, ACTORSTATE_RailWalk);
        EXPECT_EQ(a.rail.m_fLerpTime, 0.0f);
        EXPECT_EQ(a.Pos(), QVVector3(10, -5, 20)) << "not moved yet";
        for (int frame = 0; frame < 39; frame++) a.RailLerp();  // 1.95 s at 0.05 a frame
        EXPECT_LT(a.rail.m_fLerpTime, 1.0f);
        a.RailLerp();
        a.RailLerp();
        EXPECT_FLOAT_EQ(a.rail.m_fLerpTime, 1.0f);
        EXPECT_NEAR((a.Pos() - QVVector3(10, 0, 0)).Magnitude(), 0.0f, 1e-2f);
    }
}

// A level's rail is a line prop, not an actor: the rider's owner handle (an
// actor handle, as the machines' rails are actors) takes no actor of it.
TEST_F(RailTest, ALinePropOwningTheRailIsNoActorOwner) {
    Load("[Plain]\n");
    GameEntity* owner = Entity(Type("Plain"));
    TestLine line(LT_WalkLine, Rail());
    TestLines_Add(&line);
    TestLines_Manager().pLines[TestLines_Manager().iNumLines - 1].hOwner = owner;
    RailActor a;
    ASSERT_TRUE(a.AttachPushingAlong());
    EXPECT_EQ(a.rail.m_pLineList, &line.list);
    EXPECT_EQ(a.rail.m_hOwner.pActor, nullptr);
    EXPECT_FALSE(a.rail.m_hOwner.IsValid());
}

TEST_F(RailTest, TheHeightWindowDependsOnWhetherTheActorIsInTheAir) {
    TestLine line(LT_WalkLine, Rail());
    TestLines_Add(&line);
    struct Case {
        int state;
        float bodyY;
        bool attaches;
    } const cases[] = {
        {ACTORSTATE_Idle, -10, true},   // line 10 above
        {ACTORSTATE_Idle, -11, false},  // 11 above
        {ACTORSTATE_Idle, 40, true},    // far below is fine on the ground
        {ACTORSTATE_Jump, 10, true},    // 10 below in the air
        {ACTORSTATE_Jump, 11, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bodyY);
        RailActor a;
        a.Enter(c.state);
        a.vVelocity = QVVector3(0, -100, 0);
        a.body.Teleport(QVVector3(0, c.bodyY, 0), 0x1ff);
        a.brain.move = QVVector3(1, 0, 0);
        EXPECT_EQ(a.CheckLineAttachTransition(100.0f), c.attaches);
    }
}

TEST_F(RailTest, AHardEndStopsTheRiderAndAnOpenEndLetsItWalkOff) {
    for (bool hard : {true, false}) {
        SCOPED_TRACE(hard ? "hard end" : "open end");
        LinePropertyData edge;
        edge.Init();
        edge.bHasHardEdgeAtEnd = hard;
        TestLine line(LT_WalkLine, Rail(), &edge);
        TestLines_Add(&line);
        RailActor a;
        ASSERT_TRUE(a.AttachPushingAlong(1.0f, QVVector3(480, 0, 0)));
        ASSERT_EQ(a.sm.iState, ACTORSTATE_RailWalk);
        a.rail.m_fLerpTime = 1.0f;
        a.lve = QVVector3(0, 0, -50);  // 50 forward this frame: 0.05 of the line
        a.RailMove();
        if (hard) {
            EXPECT_FLOAT_EQ(a.rail.m_fLineTime, 0.99f);
            EXPECT_EQ(a.sm.iState, ACTORSTATE_RailWalk);
            EXPECT_NEAR(a.Pos().x, 490.0f, 1e-3f);
        } else {
            EXPECT_EQ(a.rail.m_pLineList, nullptr);
            EXPECT_FALSE(line.list.EntityAttached(&a));
            EXPECT_EQ(a.sm.iState, ACTORSTATE_WalkRun);
            EXPECT_EQ(a.fBlendWeight, 0.0f);
        }
        TestLines_Clear();
    }
}

TEST_F(RailTest, PastAnOpenEndTheRiderTakesANeighbouringLine) {
    TestLine line(LT_WalkLine, Rail());
    TestLine next(LT_WalkLine, {QVVector3(520, 0, 0), QVVector3(900, 0, 0)});
    TestLines_Add(&line);
    TestLines_Add(&next);
    RailActor a;
    ASSERT_TRUE(a.AttachPushingAlong(1.0f, QVVector3(480, 0, 0)));
    a.rail.m_fLerpTime = 1.0f;
    a.lve = QVVector3(0, 0, -50);
    a.RailMove();
    EXPECT_EQ(a.rail.m_pLineList, &next.list);
    EXPECT_TRUE(next.list.EntityAttached(&a));
    EXPECT_FALSE(line.list.EntityAttached(&a));
}

TEST_F(RailTest, FromRailIdleTheStickChoosesTheTurnOrTheWalk) {
    TestLine line(LT_WalkLine, Rail());
    TestLines_Add(&line);
    struct Case {
        const char* what;
        QVVector3 stick;
        float m;
        bool steered;
        int expect;
    } const cases[] = {
        {"fully back runs round", QVVector3(-1, 0, 0), 1.0f, true, ACTORSTATE_RailIdleTurn180Run},
        {"partly back turns standing", QVVector3(-1, 0, 0), 0.9f, true, ACTORSTATE_RailIdleTurn180},
        {"sideways faces across", QVVector3(0, 0, 1), 1.0f, true, ACTORSTATE_RailIdleTurn90},
        {"sideways, not steered, walks", QVVector3(0, 0, 1), 1.0f, false, ACTORSTATE_RailWalk},
        {"along walks", QVVector3(1, 0, 0), 0.5f, true, ACTORSTATE_RailWalk},
        {"a small stick stays", QVVector3(1, 0, 0), 0.4f, true, ACTORSTATE_RailIdle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RailActor a;
        ASSERT_TRUE(a.AttachPushingAlong());
        a.rail.m_fLerpTime = 1.0f;
        a.SetYaw(a.fTargetYaw);
        a.Enter(ACTORSTATE_RailIdle);
        a.brain.move = c.stick;
        a.brain.magnitude = c.m;
        if (!c.steered) a.iActorFlags |= 0x80;
        a.sm.Update();
        EXPECT_EQ(a.sm.iState, c.expect);
    }
}

// A turn or landing whose animation the type lacks does not wait for the
// looping rail idle that goes on playing: the quarter turn turns at once, and
// every such state hands on at its next update. One with its animation waits.
TEST_F(RailTest, TurnsAndLandingsWithoutTheirAnimationStillComplete) {
    TestLine line(LT_WalkLine, Rail());
    TestLines_Add(&line);
    struct Case {
        int state;
        int expect;
    } const cases[] = {
        {ACTORSTATE_RailIdleTurn90, ACTORSTATE_RailIdleFacing90},
        {ACTORSTATE_RailIdleTurnBack90, ACTORSTATE_RailIdle},
        {ACTORSTATE_RailIdleTurnBack180, ACTORSTATE_RailIdleFacing90},
        {ACTORSTATE_RailIdleTurn180, ACTORSTATE_RailIdle},
        {ACTORSTATE_RailIdleTurn180Run, ACTORSTATE_RailWalk},
        {ACTORSTATE_RailWalkTurn180, ACTORSTATE_RailWalk},
        {ACTORSTATE_RailLand, ACTORSTATE_RailIdle},
        {ACTORSTATE_RailLandFacing90, ACTORSTATE_RailIdleFacing90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        RailActor a;
        a.desc.anims.pRailIdle = a.anims.Find("RailIdle");
        ASSERT_TRUE(a.AttachPushingAlong());
        a.rail.m_fLerpTime = 1.0f;
        a.SetYaw(a.fTargetYaw);
        a.Enter(ACTORSTATE_RailIdle);
        ASSERT_EQ(a.Playing(), a.desc.anims.pRailIdle);
        a.brain.magnitude = 0.3f;  // along the line, below every stick rule
        a.Enter(c.state);
        if (c.state == ACTORSTATE_RailIdleTurn90 || c.state == ACTORSTATE_RailIdleTurnBack90) {
            EXPECT_FLOAT_EQ(a.fYaw, a.fTargetYaw) << "turned at once";
        }
        a.sm.Update();
        EXPECT_EQ(a.sm.iState, c.expect);
    }

    RailActor a({{"Idle", 40, {}, 1}, {"RailIdle", 20, {}, 1}, {"TurnL", 17}, {"TurnR", 17}});
    a.desc.anims.pRailIdleTurnLeft = a.anims.Find("TurnL");
    a.desc.anims.pRailIdleTurnRight = a.anims.Find("TurnR");
    ASSERT_TRUE(a.AttachPushingAlong());
    a.rail.m_fLerpTime = 1.0f;
    a.brain.magnitude = 0.3f;
    a.Enter(ACTORSTATE_RailIdleTurn90);
    ASSERT_TRUE(a.Playing() == a.desc.anims.pRailIdleTurnLeft || a.Playing() == a.desc.anims.pRailIdleTurnRight);
    EXPECT_GT(a.fTurnSpeedOverride, 0.0f) << "timed to the animation";
    a.sm.Update();
    EXPECT_EQ(a.sm.iState, ACTORSTATE_RailIdleTurn90);
    a.FinishAnim();
    a.sm.Update();
    EXPECT_EQ(a.sm.iState, ACTORSTATE_RailIdleFacing90);
}

TEST_F(RailTest, ALineGoneUnderTheRiderDropsItIntoAFall) {
    TestLine line(LT_WalkLine, Rail());
    TestLines_Add(&line);
    RailActor a;
    ASSERT_TRUE(a.AttachPushingAlong());
    line.list.iFlags &= ~LLF_Enabled;
    EXPECT_TRUE(a.RailCheckJumpTransition());
    EXPECT_EQ(a.sm.iState, ACTORSTATE_Fall);
    EXPECT_EQ(a.rail.m_pLineList, nullptr);
}

// Lines destroyed under their holders (their prop or chunk unloaded): the
// rider's line reads null, so the rail services and the rail search leave it
// alone and the next jump check drops the rider into a fall; the plane
// constraint lets its line go; a line built afterwards is not taken for the
// old one, even in the old one's memory.
TEST_F(RailTest, ALineDestroyedUnderItsHoldersIsLetGo) {
    LineList* line = TestLines_AddOwned(LT_WalkLine, Rail());
    LineList* plane = TestLines_AddOwned(LT_PlaneLine, {QVVector3(-500, 0, 100), QVVector3(500, 0, 100)});
    line->iID = 7;
    RailActor a;
    ASSERT_TRUE(a.AttachPushingAlong());
    ASSERT_EQ(a.sm.iState, ACTORSTATE_RailWalk);
    ASSERT_EQ(a.rail.m_pLineList, line);
    ASSERT_EQ(a.rail.m_iLineID, 7);
    Actor2DPlaneConstraint constraint;
    constraint.m_pAttachedTo2DPlane = plane;

    TestLines_Manager().Deinit();
    LineList* after = TestLines_AddOwned(LT_WalkLine, Rail());
    EXPECT_EQ(a.rail.m_pLineList, nullptr);
    EXPECT_EQ(constraint.m_pAttachedTo2DPlane, nullptr);
    EXPECT_FALSE(constraint.IsTargetPosOnPlane(QVVector3(0, 0, 100)));

    const QVVector3 at = a.Pos();
    a.RailMove();
    a.RailLerp();
    a.MessageHandler_LineMove();
    EXPECT_EQ(a.Pos(), at);
    ActorTargetting targets(0);
    LineFindResult found;
    targets.FindRailTarget(&a, found, ASF_OnRail, true);

    a.sm.Update();
    EXPECT_EQ(a.sm.iState, ACTORSTATE_Fall);
    EXPECT_EQ(a.rail.m_iLineID, -1) << "no line ridden any more";
    EXPECT_FALSE(after->EntityAttached(&a));
    TestLines_Manager().Deinit();
}

TEST_F(RailTest, ARiderFollowsItsMovingLineUnlessHeldInPlace) {
    TestLine line(LT_WalkLine, Rail());
    TestLines_Add(&line);
    RailActor a;
    ASSERT_TRUE(a.AttachPushingAlong());
    const float yaw = a.fYaw;
    // The line turns a quarter about its start and rises.
    line.list.pData[1].vPoint = QVVector3(-500, 50, -1000);
    line.list.pData[0].vPoint.y = 50;
    a.m_bRailPositionUpdateDisabled = true;
    a.MessageHandler_LineMove();
    EXPECT_EQ(a.Pos().y, 0.0f);
    a.m_bRailPositionUpdateDisabled = false;
    line.list.pData[0].vDir = QVVector3(0, 0, -1);
    a.MessageHandler_LineMove();
    EXPECT_NEAR(a.Pos().y, 50.0f, 1e-3f);
    EXPECT_NEAR(std::fabs(TZMath_GetSmallestAngle(yaw, a.fYaw)), 1.570796f, 1e-4f);
}

TEST_F(RailTest, AnEdgeLineKeepsOnlyTheMoveAlongItAndPushesBack) {
    // Along +x: side normal (0, 0, -1), so the edge's outer side is -z.
    TestLine edge(LT_Edge, Rail());
    TestLines_Add(&edge);
    RailActor a;
    a.Enter(ACTORSTATE_Idle);
    a.body.Teleport(QVVector3(0, 0, 0), 0x1ff);  // on the edge line
    const QVVector3 r = a.LineEdgeRedirectMove(QVVector3(30, 0, -40));
    EXPECT_NEAR(r.x, 30.0f, 1e-4f);
    EXPECT_NEAR(r.z, 1.0f, 1e-4f) << "pushed back by the normal";
    EXPECT_EQ(a.LineEdgeRedirectMove(QVVector3(0, 0, 40)), QVVector3(0, 0, 40)) << "moving away";
    a.body.Teleport(QVVector3(0, 0, 200), 0x1ff);
    EXPECT_EQ(a.LineEdgeRedirectMove(QVVector3(0, 0, -40)), QVVector3(0, 0, -40)) << "no edge in reach";
    a.body.Teleport(QVVector3(0, 0, 0), 0x1ff);
    a.Enter(ACTORSTATE_Jump);  // no edge redirect in the air
    EXPECT_EQ(a.LineEdgeRedirectMove(QVVector3(30, 0, -40)), QVVector3(30, 0, -40));
}

}  // namespace
