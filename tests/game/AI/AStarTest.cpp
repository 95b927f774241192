// The A* search over node graphs: paths, the link-flag filter, closed nodes,
// the pool of instances.
#include "game/AI/AStar.h"

#include <gtest/gtest.h>

#include <vector>

#include "NodeGraphFixture.h"

namespace {

class AStarTest : public testing::Test {
protected:
    void SetUp() override { AStar_Init(); }
    void TearDown() override { AStar_Deinit(); }

    // Runs a search to its end (at most `steps` steps): the path's nodes, and
    // the steps taken in *taken.
    static std::vector<AStarNode*> Search(AStarNode* from, AStarNode* to, unsigned int flags, int steps = 1000,
                                          int* taken = nullptr) {
        AStar* a = AStar_Create(nullptr);
        EXPECT_NE(a, nullptr);
        AStar_Start(a, from, to, flags);
        int n = 0, examined = 0;
        while (n < steps && !AStar_SearchStep(a, examined)) n++;
        if (taken) *taken = n + 1;
        int count = 0;
        AStarNode** path = AStar_GetSolution(a, count);
        std::vector<AStarNode*> out(path, path + count);
        AStar_Destroy(&a);
        EXPECT_EQ(a, nullptr);
        return out;
    }
    static float Cost(const std::vector<AStarNode*>& path) {
        float c = 0.0f;
        for (size_t i = 1; i < path.size(); i++) c += path[i - 1]->GetCost(path[i]);
        return c;
    }
};

TEST_F(AStarTest, FindsTheWalkPathAndTheOneNodePath) {
    TestNodeGraph g(ThreeNodeGraphText());
    ASSERT_NE(g.graph, nullptr);
    int steps = 0;
    const std::vector<AStarNode*> path = Search(g.Node(0), g.Node(2), NF_Walk, 50, &steps);
    EXPECT_EQ(path, (std::vector<AStarNode*>{g.Node(0), g.Node(1), g.Node(2)}));
    EXPECT_LE(steps, 50);
    EXPECT_FLOAT_EQ(Cost(path), 2000.0f);
    // Backwards over the same links.
    EXPECT_EQ(Search(g.Node(2), g.Node(0), NF_Walk), (std::vector<AStarNode*>{g.Node(2), g.Node(1), g.Node(0)}));

    // Start = goal: one node, in the first step.
    AStar* a = AStar_Create(nullptr);
    AStar_Start(a, g.Node(1), g.Node(1), NF_Walk);
    int examined = -1;
    EXPECT_TRUE(AStar_SearchStep(a, examined));
    EXPECT_EQ(AStar_GetState(a), SEARCH_STATE_SUCCEEDED);
    int count = 0;
    AStarNode** one = AStar_GetSolution(a, count);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(one[0], g.Node(1));
    AStar_Destroy(&a);
}

TEST_F(AStarTest, LinkFlagsFilterTheLinks) {
    // A lone jump link between two nodes, and a link of flags 0 to a third.
    TestNodeGraph g("[G]\npName = Jump\n" + TestNodeText("A", "NF_Enabled", "0 0 0 100", "0 1") +
                    TestNodeText("B", "NF_Enabled", "0 -300 500 100", "0") +
                    TestNodeText("C", "NF_Enabled", "500 0 0 100", "1") + TestLinkText("NF_Jump", 0, 1) +
                    TestLinkText("0", 0, 2));
    ASSERT_NE(g.graph, nullptr);
    EXPECT_TRUE(Search(g.Node(0), g.Node(1), NF_Walk).empty());
    EXPECT_EQ(Search(g.Node(0), g.Node(1), NF_Walk | NF_Jump).size(), 2u);
    EXPECT_EQ(Search(g.Node(0), g.Node(2), NF_Walk).size(), 2u);  // flags 0: open to all
    EXPECT_EQ(Search(g.Node(0), g.Node(2), 0).size(), 2u);
}

TEST_F(AStarTest, ClosedNodesCostButStillLeadThrough) {
    // B closed: the only route A-B-C pays 1e8 for the step out of B; with an
    // open detour A-D-C that one is taken.
    TestNodeGraph only(ThreeNodeGraphText());
    ASSERT_NE(only.graph, nullptr);
    only.data.pNodes[1].flags &= ~NF_Enabled;  // as a script closes it: no rebuild
    const std::vector<AStarNode*> path = Search(only.Node(0), only.Node(2), NF_Walk);
    ASSERT_EQ(path.size(), 3u);
    EXPECT_GT(Cost(path), 100000000.0f);

    TestNodeGraph detour("[G]\npName = Detour\n" + TestNodeText("A", "NF_Enabled", "0 0 0 100", "0 2") +
                         TestNodeText("B", "0", "1000 0 0 100", "0 1") +
                         TestNodeText("C", "NF_Enabled", "1000 0 1000 100", "1 3") +
                         TestNodeText("D", "NF_Enabled", "0 0 3000 100", "2 3") + TestLinkText("NF_Walk", 0, 1) +
                         TestLinkText("NF_Walk", 1, 2) + TestLinkText("NF_Walk", 0, 3) +
                         TestLinkText("NF_Walk", 3, 2));
    ASSERT_NE(detour.graph, nullptr);
    EXPECT_EQ(Search(detour.Node(0), detour.Node(2), NF_Walk),
              (std::vector<AStarNode*>{detour.Node(0), detour.Node(3), detour.Node(2)}));
}

TEST_F(AStarTest, PoolOfFifteen) {
    std::vector<AStar*> held;
    for (int i = 0; i < kAStarInstanceCount; i++) held.push_back(AStar_Create(nullptr));
    for (AStar* a : held) EXPECT_NE(a, nullptr);
    EXPECT_EQ(AStar_Create(nullptr), nullptr);
    AStar_Destroy(&held[7]);
    AStar* again = AStar_Create(nullptr);
    EXPECT_NE(again, nullptr);
    held[7] = again;
    for (AStar*& a : held) AStar_Destroy(&a);
    // A null instance is accepted everywhere.
    int examined = 0, count = 0;
    AStar_Start(nullptr, nullptr, nullptr, 0);
    EXPECT_TRUE(AStar_SearchStep(nullptr, examined));
    EXPECT_EQ(AStar_GetSolution(nullptr, count), nullptr);
    AStar_Destroy(nullptr);
}

// A 20 x 20 grid of open nodes 100 apart, each linked to its right and lower
// neighbour. Corner to corner the search outgrows its 400 search nodes and
// ends without a path; the pool comes back whole for the next search.
TEST_F(AStarTest, GridPathsAreShortestWithinThePool) {
    std::string text = "[G]\npName = Grid\n";
    const int n = 20;
    auto id = [&](int x, int z) { return z * n + x; };
    std::vector<std::vector<int>> links(n * n);
    std::string linkText;
    int k = 0;
    for (int z = 0; z < n; z++)
        for (int x = 0; x < n; x++) {
            if (x + 1 < n) {
                linkText += TestLinkText("NF_Walk", id(x, z), id(x + 1, z));
                links[id(x, z)].push_back(k);
                links[id(x + 1, z)].push_back(k++);
            }
            if (z + 1 < n) {
                linkText += TestLinkText("NF_Walk", id(x, z), id(x, z + 1));
                links[id(x, z)].push_back(k);
                links[id(x, z + 1)].push_back(k++);
            }
        }
    for (int z = 0; z < n; z++)
        for (int x = 0; x < n; x++) {
            std::string extra;
            for (int l : links[id(x, z)]) extra += "    pLinks = " + std::to_string(l) + "\n";
            const std::string sphere = std::to_string(x * 100) + " 0 " + std::to_string(z * 100) + " 30";
            text += TestNodeText(("N" + std::to_string(id(x, z))).c_str(), "NF_Enabled", sphere.c_str(), "",
                                 extra.c_str());
        }
    TestNodeGraph g(text + linkText);
    ASSERT_NE(g.graph, nullptr);
    for (int round = 0; round < 3; round++) {
        const std::vector<AStarNode*> path = Search(g.Node(id(0, 0)), g.Node(id(9, 9)), NF_Walk, 100000);
        ASSERT_EQ(path.size(), 19u);
        EXPECT_FLOAT_EQ(Cost(path), 1800.0f);
        int steps = 0;
        EXPECT_TRUE(Search(g.Node(id(0, 0)), g.Node(id(19, 19)), NF_Walk, 100000, &steps).empty());
        EXPECT_LE(steps, 1000);
    }
}

}  // namespace
