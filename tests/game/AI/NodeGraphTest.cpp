// Node graphs: the build, closest points of spheres and yawed boxes, the
// closest node, costs and links, records refused, the manager.
#include "game/AI/NodeGraph.h"

#include <gtest/gtest.h>

#include <cmath>

#include "NodeGraphFixture.h"
#include "game/AI/NodeGraphManager.h"
#include "qv/scene/QVProp.h"
#include "qv/core/QVResource.h"
#include "qv/scene/QVSceneManager.h"

namespace {

TEST(NodeGraphTest, BuildSetsRadiiLengthsAndIndices) {
    TestNodeGraph g("[G]\npName = Build\n" + TestNodeText("Small", "NF_Enabled", "0 0 0 3", "0") +
                    TestNodeText("Box", "0", "1000 0 0 1", "0",
                                 "    regionType = NRRT_NodeRegionReflect_Box\n    vExtents = 30 5 40 0\n") +
                    TestNodeText("Big", "NF_Enabled", "0 0 500 80", "") +
                    TestLinkText("NF_Walk", 0, 1, "    fLength = 7\n"));
    ASSERT_NE(g.graph, nullptr);
    EXPECT_FLOAT_EQ(g.data.pNodes[0].vSphere.w, 10.0f);  // raised to the least radius
    EXPECT_FLOAT_EQ(g.data.pNodes[1].vSphere.w, 50.0f);  // the box's horizontal half diagonal
    EXPECT_FLOAT_EQ(g.data.pNodes[2].vSphere.w, 80.0f);
    EXPECT_FLOAT_EQ(g.data.pLinks[0].fLength, 1000.0f);  // the authored length is replaced
    EXPECT_EQ(g.data.pNodes[2].index, 2);
    EXPECT_EQ(g.data.pLinks[0].pNodeLink->pData, &g.data.pLinks[0]);
    EXPECT_EQ(g.graph->FindNode("big"), g.Node(2));
    EXPECT_EQ(g.graph->FindNode("none"), nullptr);
    EXPECT_EQ(g.graph->GetLinkData(g.Node(0), g.Node(1)), &g.data.pLinks[0]);
    EXPECT_EQ(g.graph->GetLinkData(g.Node(0), g.Node(2)), nullptr);

    // Links both ways; a step out of a closed node costs 1e8 more.
    unsigned int flags = 0;
    EXPECT_EQ(g.Node(0)->GetLink(0, flags), g.Node(1));
    EXPECT_EQ(flags, (unsigned)NF_Walk);
    EXPECT_EQ(g.Node(1)->GetLink(0, flags), g.Node(0));
    EXPECT_FLOAT_EQ(g.Node(0)->GetCost(g.Node(1)), 1000.0f);
    EXPECT_FLOAT_EQ(g.Node(1)->GetCost(g.Node(0)), kNodeClosedCost + 1000.0f);
    EXPECT_FLOAT_EQ(g.Node(0)->GetCost(g.Node(2)), 0.0f);  // no link: the base cost alone
}

TEST(NodeGraphTest, ClosestPointsOfSpheresAndYawedBoxes) {
    TestNodeGraph g("[G]\npName = Shapes\n" + TestNodeText("Small", "0", "0 0 0 3", "") +
                    TestNodeText("Box", "0", "0 50 0 1", "",
                                 "    regionType = NRRT_NodeRegionReflect_Box\n    vExtents = 30 5 40 0\n") +
                    TestNodeText("Turned", "0", "0 50 0 1", "",
                                 "    regionType = NRRT_NodeRegionReflect_Box\n    vExtents = 30 5 40 1.5707964\n"));
    ASSERT_NE(g.graph, nullptr);
    struct Case {
        int node;
        QVVector3 pos;
        bool flat;
        float minRadius;
        QVVector3 want;
        bool inside;
    } cases[] = {
        {0, {20, 0, 0}, false, 0, {10, 0, 0}, false},   // radius 3 acts as 10
        {0, {8, 0, 0}, false, 0, {8, 0, 0}, true},
        {0, {0, 30, 0}, true, 0, {0, 0, 0}, true},      // flat: at the centre's height
        {0, {40, 0, 0}, false, 25, {25, 0, 0}, false},  // the caller's least radius
        {1, {0, 0, 100}, false, 0, {0, 50, 40}, false},
        {1, {10, 0, 10}, false, 0, {10, 50, 10}, true},
        {1, {100, 0, 0}, false, 0, {30, 50, 0}, false},
        {2, {0, 0, 100}, false, 0, {0, 50, 30}, false},  // yawed a quarter turn: x and z swap
        {2, {100, 0, 0}, false, 0, {40, 50, 0}, false},
    };
    for (const Case& c : cases) {
        bool inside = !c.inside;
        const QVVector3 p = g.Node(c.node)->GetClosestPoint(c.pos, c.flat, c.minRadius, &inside);
        EXPECT_NEAR(p.x, c.want.x, 1e-3f) << c.node << " " << c.pos.x << " " << c.pos.z;
        EXPECT_NEAR(p.y, c.want.y, 1e-3f) << c.node;
        EXPECT_NEAR(p.z, c.want.z, 1e-3f) << c.node << " " << c.pos.x << " " << c.pos.z;
        EXPECT_EQ(inside, c.inside) << c.node << " " << c.pos.x << " " << c.pos.z;
    }
    const QVVector3 f = g.Node(2)->GetFacing();
    EXPECT_NEAR(f.x, 1.0f, 1e-5f);
    EXPECT_NEAR(f.z, 0.0f, 1e-5f);
    EXPECT_FLOAT_EQ(g.Node(0)->GetFacing().z, 1.0f);
}

TEST(NodeGraphTest, ClosestNodePrefersTheContainingRegion) {
    // X: radius 3 (acts as 10) at the origin; Y: radius 10 at (24, 0, 0);
    // Z: radius 100 at height 50, W: radius 10 at (110, 0, 0).
    TestNodeGraph g("[G]\npName = Pick\n" + TestNodeText("X", "0", "0 0 0 3", "") +
                    TestNodeText("Y", "0", "24 0 0 10", "") + TestNodeText("Z", "0", "0 50 500 100", "") +
                    TestNodeText("W", "0", "110 0 500 10", ""));
    ASSERT_NE(g.graph, nullptr);
    EXPECT_EQ(g.graph->FindClosestNode(QVVector3(9, 0, 0), false), g.Node(0));   // inside X only as radius 10
    EXPECT_EQ(g.graph->FindClosestNode(QVVector3(16, 0, 0), false), g.Node(1));  // outside both: the nearer
    // Inside Z (flat), whose closest point is 50 away; W's is 5 away but W does not contain it.
    EXPECT_EQ(g.graph->FindClosestNode(QVVector3(95, 0, 500), true), g.Node(2));

    TestNodeGraph empty("[G]\npName = Empty\n");
    ASSERT_NE(empty.graph, nullptr);
    EXPECT_EQ(empty.graph->FindClosestNode(QVVector3(0, 0, 0), false), nullptr);
}

TEST(NodeGraphTest, BadRecordsAreRefusedNamingTheGraph) {
    const char* good = "0 0 0 100";
    struct Case {
        std::string text;
        const char* says;
    } cases[] = {
        {TestNodeText("A", "0", good, "5") + TestLinkText("0", 0, 0), "node 0: link 5"},
        {TestNodeText("A", "0", good, "0") + TestLinkText("0", 0, 3), "link 0: node 3"},
        {TestNodeText("A", "0", good, "0") + TestLinkText("0", -1, 0), "link 0: node -1"},
        {TestNodeText("A", "0", good, "") + TestLinkText("0", 0, 0, "    sourceNodeIndex = -1\n"), "node -1"},
        {TestNodeText("A", "0", good, "", "    pDynamicProp = -4\n"), "pDynamicProp -4"},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStdout();
        TestNodeGraph g("[G]\npName = Broken\n" + c.text);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(g.graph, nullptr) << c.text;
        EXPECT_NE(out.find("NodeGraph \"Broken\""), std::string::npos) << out;
        EXPECT_NE(out.find(c.says), std::string::npos) << out;
    }
}

TEST(NodeGraphTest, ManagerListsGraphsAndKeepsAValidDefault) {
    NodeGraphManager m;
    m.Init();
    TestNodeGraph a("[G]\npName = First\n" + TestNodeText("N1", "0", "0 0 0 10", ""));
    TestNodeGraph b("[G]\npName = Second\n" + TestNodeText("N2", "0", "0 0 0 10", ""));
    TestNodeGraph same("[G]\npName = first\n" + TestNodeText("N3", "0", "0 0 0 10", ""));
    m.Add(a.graph);
    m.Add(b.graph);
    EXPECT_EQ(m.GetDefault(), a.graph);
    EXPECT_EQ(m.GetCount(), 2);
    EXPECT_EQ(m.Find("SECOND"), b.graph);
    EXPECT_EQ(m.Find("third"), nullptr);
    EXPECT_EQ(m.FindNode("n2"), b.Node(0));
    EXPECT_NE(m.GetGraph(0), nullptr);
    EXPECT_NE(m.GetGraph(0), m.GetGraph(1));
    EXPECT_EQ(m.GetGraph(2), nullptr);

    // Removing a graph takes out its own entry, not another of the same name.
    m.Add(same.graph);
    m.Remove(a.graph);
    EXPECT_EQ(m.Find("first"), same.graph);
    EXPECT_NE(m.GetDefault(), a.graph);  // the default never names a removed graph
    m.Remove(b.graph);
    m.Remove(same.graph);
    EXPECT_EQ(m.GetDefault(), nullptr);
    EXPECT_EQ(m.GetCount(), 0);
    m.Deinit();
}

// A node carried by the entity of id 7: it attaches once the entity is there
// and enabled, keeps its offset as the entity moves, and stays put once the
// entity is removed.
TEST(NodeGraphTest, DynamicNodesRideTheirCarrier) {
    TestNodeGraph g("[G]\npName = Ride\n" + TestNodeText("Fixed", "0", "0 0 0 10", "") +
                    TestNodeText("Ride", "0", "100 0 0 10", "", "    pDynamicProp = 7\n"));
    ASSERT_NE(g.graph, nullptr);
    EXPECT_EQ(g.graph->iDynamicNodeCount, 1);
    EXPECT_TRUE(g.data.pNodes[1].flags & NF_Dynamic);
    EXPECT_FALSE(g.data.pNodes[0].flags & NF_Dynamic);

    QVSceneManager::PropResolver_Init();
    g.graph->Update();  // no carrier yet: the node stays and is tried again
    EXPECT_EQ(g.graph->pDynamicNodes[0].pAttachEntity, nullptr);
    QVProp carrier;
    Matrix world = Matrix::identity;
    world.SetTranslation(QVVector3(40, 0, 0));
    carrier.pLocalToWorld = &world;
    carrier.uniqueID = 7;
    carrier.parentChunkID = QVResource::sWorkingChunkIndex;
    QVSceneManager::PropResolver_Add(&carrier, "carrier");
    carrier.Disable();
    g.graph->Update();
    EXPECT_EQ(g.graph->pDynamicNodes[0].pAttachEntity, nullptr);
    carrier.Enable();
    g.graph->Update();
    EXPECT_EQ(g.graph->pDynamicNodes[0].pAttachEntity, &carrier);
    world.SetTranslation(QVVector3(40, 20, 500));
    NodeGraphManager m;
    m.Init();
    m.Add(g.graph);
    m.Update();
    EXPECT_EQ(g.Node(1)->GetCentre(), QVVector3(100, 20, 500));
    EXPECT_FLOAT_EQ(g.data.pNodes[1].vSphere.w, 10.0f);
    m.RemoveEntity(&carrier);
    EXPECT_EQ(g.graph->pDynamicNodes[0].pAttachEntity, nullptr);
    carrier.Disable();
    world.SetTranslation(QVVector3(0, 0, 0));
    m.Update();
    EXPECT_EQ(g.Node(1)->GetCentre(), QVVector3(100, 20, 500));
    m.Deinit();
    QVSceneManager::PropResolver_Deinit();
}

}  // namespace
