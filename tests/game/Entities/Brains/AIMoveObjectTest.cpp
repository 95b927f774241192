// The move object: a target entity on open ground, the magnitude ramp, path
// following over the three-node graph (a closed node, links the actor may
// not take) and the traversals (waiting for a carried node, vaults).
#include "game/Entities/Brains/AIMoveObject.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../../AI/NodeGraphFixture.h"
#include "game/AI/AStar.h"
#include "game/Entities/Actors/ActorReflect.h"
#include "game/Entities/Actors/ActorStates.h"
#include "game/Entities/Brains/AIBrain.h"
#include "game/Entities/Brains/AINavObject.h"
#include "support/game/StateTestActor.h"

namespace {

// An actor on the floor with its own instance record and AI brain (whose move object is tested).
struct MoveTestActor : public StateTestActor {
    ActorReflect inst;
    AIBrain ai;

    explicit MoveTestActor(unsigned int abilities = AA_Biped) : StateTestActor(abilities, {{"Idle", 40, {}, 1}}) {
        pReflect = &inst;
        Enter(ACTORSTATE_Idle);
        ai.Init(this);
        ai.Resolve();
        pAIBrain = &ai;
    }
    ~MoveTestActor() override {
        ai.Deinit();
        pAIBrain = nullptr;
        pReflect = nullptr;
    }
    AIMoveObject* Move() { return ai.m_pMove; }
    AINavObject* Nav() { return ai.m_pMove->m_pNav; }
    void Place(const QVVector3& p) { m.SetTranslation(p); }
    QVVector3 Pos() const { return GetPosition(); }
};

class AIMoveObjectTest : public ::testing::Test {
protected:
    std::unique_ptr<TestNodeGraph> graph;
    void SetUp() override { AStar_Init(); }
    void TearDown() override {
        AStar_Deinit();
        graph.reset();
    }
    NodeGraph* Graph(const std::string& text) {
        graph = std::make_unique<TestNodeGraph>(text);
        return graph->graph;
    }
    NNode* Node(int i) { return graph->Node(i); }
};

TEST_F(AIMoveObjectTest, ATargetEntityOnOpenGroundIsWalkedToAndFacedWhenNear) {
    MoveTestActor actor, target;
    target.Place(QVVector3(450, 0, 0));
    AIMoveObject* move = actor.Move();
    ASSERT_EQ(move->GetState(), AIMoveObject::STATE_Idle);
    move->SetTargetEntity(&target);
    move->Update();
    EXPECT_FLOAT_EQ(actor.Nav()->m_fDistanceTolerance, 400.0f);
    EXPECT_EQ(move->GetState(), AIMoveObject::STATE_MoveToTargetPosition);

    move->Update();  // straight at it, tolerance 300, slowing within 500
    EXPECT_FLOAT_EQ(actor.Nav()->m_fDistanceTolerance, 300.0f);
    EXPECT_NEAR(actor.ai.fMoveMagnitude, 0.9f, 1e-5f);
    EXPECT_NEAR(actor.ai.vDesiredMoveDirection.x, 1.0f, 1e-5f);

    target.Place(QVVector3(310, 0, 0));
    move->Update();
    EXPECT_EQ(move->GetState(), AIMoveObject::STATE_MoveToTargetPosition);
    target.Place(QVVector3(0, 0, 300));
    move->Update();
    EXPECT_EQ(move->GetState(), AIMoveObject::STATE_Idle);
    // It stands and turns to the target.
    move->Update();
    EXPECT_EQ(move->GetState(), AIMoveObject::STATE_Idle);
    EXPECT_EQ(actor.ai.fMoveMagnitude, 0.0f);
    EXPECT_NEAR(actor.ai.vDesiredMoveDirection.z, 1.0f, 1e-5f);
}

TEST_F(AIMoveObjectTest, TheMagnitudeRampsDownOverTheLastFiveHundredUnits) {
    const struct {
        float distance, magnitude;
    } cases[] = {{1500, 1.0f}, {500, 1.0f}, {250, 0.5f}, {100, 0.2f}, {50, 0.1f}, {20, 0.1f}};
    for (const auto& c : cases) {
        MoveTestActor actor;
        AIMoveObject* move = actor.Move();
        move->SetTargetPos(QVVector3(0, 80, -c.distance), 10.0f, false, false);  // height is not counted
        move->SetState(AIMoveObject::STATE_MoveToTargetPosition);
        move->Update();
        EXPECT_EQ(move->GetState(), AIMoveObject::STATE_MoveToTargetPosition) << c.distance;
        EXPECT_NEAR(actor.ai.fMoveMagnitude, c.magnitude, 1e-5f) << c.distance;
        EXPECT_NEAR(actor.ai.vDesiredMoveDirection.z, -1.0f, 1e-5f) << c.distance;
    }
}

TEST_F(AIMoveObjectTest, AClosedNextNodeHoldsTheActorFacingAlongThePath) {
    MoveTestActor actor;
    actor.ai.SetNodeGraph(Graph(ThreeNodeGraphText()));
    Node(1)->pData->flags = 0;  // B closed
    AIMoveObject* move = actor.Move();
    move->SetTargetNode(Node(2));
    move->Update();  // Idle: the node is out of reach
    EXPECT_EQ(move->GetState(), AIMoveObject::STATE_PathToTargetPosition);
    move->Update();  // the search: next is A, where the actor stands
    move->Update();  // on to B
    ASSERT_EQ(actor.Nav()->m_pNextNode, Node(1));
    EXPECT_EQ(actor.ai.fMoveMagnitude, 0.0f);
    EXPECT_NEAR(actor.ai.vDesiredMoveDirection.x, 1.0f, 1e-5f);
    EXPECT_EQ(move->GetState(), AIMoveObject::STATE_PathToTargetPosition);

    Node(1)->pData->flags = NF_Enabled;
    move->Update();
    EXPECT_NEAR(actor.ai.fMoveMagnitude, 0.3f, 1e-5f) << "a walk link";
}

// The actor stepped by its brain's direction x magnitude x 600 x dt; the states it went through.
unsigned int WalkTo(MoveTestActor& actor, NNode* goal, int frames) {
    unsigned int seen = 0;
    actor.Move()->SetTargetNode(goal);
    for (int i = 0; i < frames && !actor.Move()->ReachedDestination(); i++) {
        actor.Move()->Update();
        seen |= 1u << actor.Move()->GetState();
        actor.Place(actor.Pos() + actor.ai.vDesiredMoveDirection * (actor.ai.fMoveMagnitude * 600.0f * 0.05f));
    }
    return seen;
}

TEST_F(AIMoveObjectTest, AJumpLinkIsTakenOnlyByAnActorThatCanJump) {
    // A-C by a jump link (link 2) beside the walk A-B-C.
    const std::string text = std::string("[G]\npName = Three\n") +
                             TestNodeText("A", "NF_Enabled", "0 0 0 100", "0 2") +
                             TestNodeText("B", "NF_Enabled", "1000 0 0 100", "0 1") +
                             TestNodeText("C", "NF_Enabled", "1000 0 1000 100", "1 2") +
                             TestLinkText("NF_Walk", 0, 1) + TestLinkText("NF_Walk", 1, 2) +
                             TestLinkText("NF_Jump", 0, 2);
    {
        MoveTestActor walker;
        walker.ai.SetNodeGraph(Graph(text));
        const unsigned int seen = WalkTo(walker, Node(2), 400);
        EXPECT_TRUE(walker.Move()->ReachedDestination());
        EXPECT_EQ(seen & (1u << AIMoveObject::STATE_Jump), 0u);
        EXPECT_NE(seen & (1u << AIMoveObject::STATE_PathToTargetPosition), 0u);
        EXPECT_NEAR(walker.Pos().x, 1000.0f, 100.0f) << "by B";
    }
    for (unsigned int ability : {(unsigned int)AA_Jump, (unsigned int)AA_BasicJump}) {
        MoveTestActor jumper(AA_Biped | ability);
        jumper.ai.SetNodeGraph(Graph(text));
        jumper.Move()->SetTargetNode(Node(2));
        for (int i = 0; i < 4 && jumper.Move()->GetState() != AIMoveObject::STATE_Jump; i++) jumper.Move()->Update();
        ASSERT_EQ(jumper.Move()->GetState(), AIMoveObject::STATE_Jump) << ability;
        EXPECT_EQ(jumper.Nav()->m_pNextNode, Node(2)) << ability;
        EXPECT_TRUE(jumper.Nav()->m_flags & NAVF_PathSuspended) << ability;
        EXPECT_GT(jumper.vVelocity.y, 0.0f) << "took off " << ability;
        // Not in a jump state (this actor has no jump splines): back to the path, which is kept.
        jumper.Move()->Update();
        EXPECT_EQ(jumper.Move()->GetState(), AIMoveObject::STATE_PathToTargetPosition) << ability;
        EXPECT_EQ(jumper.Nav()->m_pNextNode, Node(2)) << ability;
        EXPECT_FALSE(jumper.Nav()->m_flags & NAVF_PathSuspended) << ability;
    }
}

}  // namespace
