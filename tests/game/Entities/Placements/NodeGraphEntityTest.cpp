// A placed node graph entity: its graph is built from the "data" block and
// listed in the manager from LoadDone to Deinit; a bad record is refused.
#include "game/Entities/Placements/NodeGraphEntity.h"

#include <gtest/gtest.h>

#include "game/Entities/EntityFixture.h"

namespace {

// Checks how a placed entity turns its nested data block into a node graph and hands it to the
// graph manager. The fixture starts the manager after the base entity set-up and stops it before
// the base teardown, because the manager's table lives on the base fixture's heap. The one test
// builds a valid instance, then a broken one beside it, then takes the valid one down, and reads
// the manager after each step.
class NodeGraphEntityTest : public EntityTest {
protected:
    NodeGraphManager graphs;
    void SetUp() override {
        EntityTest::SetUp();
        graphs.Init();
    }
    void TearDown() override {
        graphs.Deinit();  // its table is on the test's heap
        EntityTest::TearDown();
    }
};

TEST_F(NodeGraphEntityTest, BuildsListsAndRemovesItsGraph) {
    Load(R"([Nav]
[Good]
pName = 20 Good
data
{
    pName = Walk
    NodeData
    {
        pName = A
        flags = NF_Enabled
        vSphere = 0 0 0 50
        pLinks = 0
    }
    pNodes
    {
        pName = B
        vSphere = 300 0 0 5
        pLinks = 0
    }
    pLinks
    {
        flags = NF_Walk|NF_Run
        sourceNodeIndex = 0
        targetNodeIndex = 1
    }
}
[Bad]
pName = 21 Bad
= data
{
    pName = Broken
    NodeData
    {
        pLinks = 3
    }
}
)");
    GameEntityDescriptor* d = Type<NodeGraphEntity>("Nav");
    NodeGraphEntity* e = Entity<NodeGraphEntity>(d, "Good");
    ASSERT_NE(e->pGraph, nullptr);
    // The record writes "Walk" and the lookup asks for "walk", so finding a graph by name ignores
    // case.
    EXPECT_EQ(graphs.Find("walk"), e->pGraph);
    EXPECT_EQ(graphs.GetDefault(), e->pGraph);
    NodeGraphData& data = *e->pGraph->pData;
    ASSERT_EQ(data.nodeCount, 2);
    ASSERT_EQ(data.linkCount, 1);
    EXPECT_EQ(data.pLinks[0].flags, (unsigned)(NF_Walk | NF_Run));
    // Node B is written with a w of 5 and must read 10 once built, so the record's value is not
    // kept as written.
    EXPECT_FLOAT_EQ(data.pNodes[1].vSphere.w, 10.0f);
    EXPECT_EQ(graphs.FindNode("B"), data.pNodes[1].pNode);

    testing::internal::CaptureStdout();
    NodeGraphEntity* bad = Entity<NodeGraphEntity>(d, "Bad");
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(bad->pGraph, nullptr);
    // Broken has one node naming link 3 and no links at all, so the message must give the graph,
    // the node index and the link index.
    EXPECT_NE(out.find("NodeGraph \"Broken\": node 0: link 3"), std::string::npos) << out;
    EXPECT_EQ(graphs.GetCount(), 1);

    e->Deinit();
    props.erase(std::find(props.begin(), props.end(), (QVProp*)e));
    EXPECT_EQ(e->pGraph, nullptr);
    EXPECT_EQ(graphs.GetCount(), 0);
    EXPECT_EQ(graphs.GetDefault(), nullptr);
}

}  // namespace
