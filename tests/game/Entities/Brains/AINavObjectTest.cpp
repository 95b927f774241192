// The navigation object over the three-node graph: the search, following the
// path node by node, the node behind skipped, the tolerance, the links an
// actor may use and path reuse.
#include "game/Entities/Brains/AINavObject.h"

#include <gtest/gtest.h>

#include <memory>

#include "../../AI/NodeGraphFixture.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Records/ActorDescriptor.h"
#include "game/Entities/Brains/AIBrain.h"
#include "game/Entities/EntityFixture.h"
#include "game/QVPhysics/CollisionData.h"
#include "game/QVPhysics/CollisionObject.h"

namespace {

const char* const kNavTypes = R"([Walker]
defaultAbilities = "AA_Biped"
[Jumper]
defaultAbilities = "AA_Biped|AA_Jump"
[Placed]
)";

class AINavObjectTest : public EntityTest {
protected:
    std::unique_ptr<TestNodeGraph> graph;
    void SetUp() override {
        EntityTest::SetUp();
        Load(kNavTypes);
        AStar_Init();
    }
    void TearDown() override {
        AStar_Deinit();
        graph.reset();
        EntityTest::TearDown();
    }
    Actor* Make(const char* type, const std::string& graphText) {
        if (!graph) graph = std::make_unique<TestNodeGraph>(graphText);
        Actor* a = Entity<Actor>(Descriptor<ActorDescriptor, Actor>(type), "Placed");
        a->pAIBrain->SetNodeGraph(graph->graph);
        return a;
    }
    static void Place(Actor* a, const QVVector3& p) {
        if (a->pCollisionData && a->pCollisionData->pColObj) a->pCollisionData->pColObj->pos = p;
        if (a->pLocalToWorld) a->pLocalToWorld->SetTranslation(p);
    }
    // Frames of Update until the search has a path (at most `frames`).
    static int UpdateUntilPath(AINavObject& nav, int frames = 10) {
        int n = 0;
        while (n < frames && !nav.HasPath()) {
            nav.Update();
            n++;
        }
        return n;
    }
    NNode* Node(int i) { return graph->Node(i); }
    static int FreeInstances() {
        std::vector<AStar*> held;
        while (AStar* a = AStar_Create(nullptr)) held.push_back(a);
        for (AStar*& a : held) AStar_Destroy(&a);
        return (int)held.size();
    }
};

TEST_F(AINavObjectTest, FollowsThePathNodeByNodeAndGivesTheSearchBack) {
    Actor* a = Make("Walker", ThreeNodeGraphText());
    AINavObject nav(a->pAIBrain);
    Place(a, QVVector3(0, 0, 0));
    nav.SetDestinationPos(QVVector3(1000, 0, 1000), 100.0f, true, false);
    EXPECT_EQ(nav.m_pStartNode, Node(0));
    EXPECT_EQ(nav.m_pEndNode, Node(2));
    EXPECT_EQ(UpdateUntilPath(nav), 1);  // a search this small ends within the first frame's 50 steps
    ASSERT_EQ(nav.m_iPathLength, 3);
    EXPECT_EQ(nav.m_pNextNode, Node(0));
    EXPECT_EQ(nav.m_pLinkData, nullptr);
    EXPECT_EQ(FreeInstances(), kAStarInstanceCount - 1);

    nav.Update();  // inside A: on to B along the link A-B
    EXPECT_EQ(nav.m_pPrevNode, Node(0));
    EXPECT_EQ(nav.m_pNextNode, Node(1));
    EXPECT_EQ(nav.m_pLinkData, &graph->data.pLinks[0]);
    EXPECT_NEAR(nav.m_vMovePos.x, 900.0f, 1e-3f);  // B's closest point
    nav.Update();
    EXPECT_NEAR(nav.GetHeading().x, 1.0f, 1e-5f);
    Place(a, QVVector3(1000, 0, 0));
    nav.Update();
    EXPECT_EQ(nav.m_pNextNode, Node(2));
    EXPECT_EQ(nav.m_pLinkData, &graph->data.pLinks[1]);
    nav.Update();
    EXPECT_NEAR(nav.GetHeading().z, 1.0f, 1e-5f);
    Place(a, QVVector3(1000, 0, 950));
    nav.Update();
    EXPECT_TRUE(nav.m_flags & NAVF_PathDone);
    EXPECT_FALSE(nav.HasPath());
    EXPECT_EQ(nav.m_pNextNode, nullptr);
    EXPECT_EQ(FreeInstances(), kAStarInstanceCount);
    EXPECT_NEAR(nav.m_fDestDistance, 50.0f, 1e-3f);
}

TEST_F(AINavObjectTest, ANodeBehindTheActorIsSkipped) {
    Actor* a = Make("Walker", ThreeNodeGraphText());
    AINavObject nav(a->pAIBrain);
    Place(a, QVVector3(500, 0, 0));  // as near A as B: A, the earlier, is the start
    nav.SetDestinationPos(QVVector3(1000, 0, 1000), -1.0f, true, false);
    UpdateUntilPath(nav);
    ASSERT_EQ(nav.m_iPathLength, 3);
    EXPECT_EQ(nav.m_pPrevNode, Node(0));
    EXPECT_EQ(nav.m_iNextNode, 1);
    EXPECT_EQ(nav.m_pNextNode, Node(1));
    EXPECT_EQ(nav.m_pLinkData, &graph->data.pLinks[0]);

    // A vault carried the actor past B: the path goes on from C; past the last node nothing is next.
    EXPECT_EQ(nav.SkipNode(), Node(2));
    EXPECT_EQ(nav.m_pLinkData, &graph->data.pLinks[1]);
    EXPECT_EQ(nav.SkipNode(), nullptr);
    EXPECT_EQ(nav.m_pLinkData, nullptr);
}

TEST_F(AINavObjectTest, ToleranceLockAndFlatDistance) {
    Actor* a = Make("Walker", ThreeNodeGraphText());
    AINavObject nav(a->pAIBrain);
    Place(a, QVVector3(0, 0, 0));
    EXPECT_FLOAT_EQ(nav.m_fDistanceTolerance, 50.0f);
    nav.SetDestinationPos(QVVector3(0, 300, 0), 120.0f, false, false);
    EXPECT_FLOAT_EQ(nav.m_fDestDistance, 300.0f);
    nav.SetDestinationPos(QVVector3(0, 300, 0), -1.0f, false, true);  // keeps 120, then locks
    EXPECT_FLOAT_EQ(nav.m_fDistanceTolerance, 120.0f);
    nav.SetDestinationPos(QVVector3(0, 300, 0), 400.0f, false, false);
    EXPECT_FLOAT_EQ(nav.m_fDistanceTolerance, 120.0f);
    nav.m_flags |= NAVF_2DTest;
    nav.Update();
    EXPECT_FLOAT_EQ(nav.m_fDestDistance, 0.0f);  // straight above
    nav.Reset();
    EXPECT_TRUE(nav.m_flags & NAVF_2DTest);
    EXPECT_FALSE(nav.m_bLockDistanceTolerance);
    EXPECT_FLOAT_EQ(nav.m_fDistanceTolerance, 50.0f);
    EXPECT_FALSE(nav.HasPath());
    EXPECT_EQ(nav.m_pAStar, nullptr);  // without path finding no search was borrowed
}

TEST_F(AINavObjectTest, JumpLinksOnlyForJumpers) {
    const std::string text = "[G]\npName = Drop\n" + TestNodeText("Top", "NF_Enabled", "0 0 0 100", "0") +
                             TestNodeText("Bottom", "NF_Enabled", "600 -200 0 100", "0") +
                             TestLinkText("NF_Jump", 0, 1);
    Actor* walker = Make("Walker", text);
    Actor* jumper = Make("Jumper", text);
    EXPECT_FALSE(AINavObject_LinkFlags(walker) & NF_Jump);
    EXPECT_EQ(AINavObject_LinkFlags(walker), (unsigned)(NF_Sneak | NF_Walk | NF_Run | NF_Sprint));
    EXPECT_TRUE(AINavObject_LinkFlags(jumper) & NF_Jump);
    for (Actor* a : {walker, jumper}) {
        AINavObject nav(a->pAIBrain);
        Place(a, QVVector3(0, 0, 0));
        nav.SetDestinationPos(QVVector3(600, -200, 0), 50.0f, true, false);
        UpdateUntilPath(nav);
        EXPECT_EQ(nav.HasPath(), a == jumper);
        EXPECT_EQ(FreeInstances(), kAStarInstanceCount - (a == jumper ? 1 : 0));  // a failed search is given back
    }
    // No instance free: no search, no path.
    std::vector<AStar*> held;
    while (AStar* s = AStar_Create(nullptr)) held.push_back(s);
    AINavObject nav(jumper->pAIBrain);
    nav.SetDestinationPos(QVVector3(600, -200, 0), 50.0f, true, false);
    EXPECT_EQ(nav.m_pAStar, nullptr);
    EXPECT_EQ(UpdateUntilPath(nav, 3), 3);
    EXPECT_FALSE(nav.HasPath());
    for (AStar*& s : held) AStar_Destroy(&s);
}

// The path held is kept for a new destination with the same end node, even
// when another actor's request on the same graph came in between.
TEST_F(AINavObjectTest, APathToTheSameEndNodeIsKept) {
    Actor* a = Make("Walker", ThreeNodeGraphText());
    Actor* b = Make("Walker", ThreeNodeGraphText());
    AINavObject navA(a->pAIBrain), navB(b->pAIBrain);
    Place(a, QVVector3(0, 0, 0));
    Place(b, QVVector3(1000, 0, 1000));
    navA.SetDestinationPos(QVVector3(1000, 0, 1000), 50.0f, true, false);
    UpdateUntilPath(navA);
    navA.Update();  // on to B
    ASSERT_EQ(navA.m_pNextNode, Node(1));
    navB.SetDestinationPos(QVVector3(0, 0, 0), 50.0f, true, false);
    EXPECT_EQ(graph->graph->endNode, 0);
    AStar* held = navA.m_pAStar;
    navA.SetDestinationPos(QVVector3(1010, 0, 990), 50.0f, true, false);
    EXPECT_TRUE(navA.HasPath());
    EXPECT_EQ(navA.m_pAStar, held);
    EXPECT_EQ(navA.m_pNextNode, Node(1));
    // A different end node makes a new path.
    navA.SetDestinationPos(QVVector3(1000, 0, 0), 50.0f, true, false);
    EXPECT_FALSE(navA.HasPath());
    EXPECT_EQ(navA.m_pPrevNode, nullptr);
}

}  // namespace
