// `qvtool nodegraph dump` on a chunk with a node graph entity: the nodes and
// links as built, the path between two nodes, and the errors.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "NodeGraphTool.h"
#include "support/TestIni.h"

namespace {

// A substring test, so an expected text may be just the start of a line.
bool GraphHolds(const std::string& out, const std::string& line) { return out.find(line) != std::string::npos; }

// Three nodes joined in a ring by three links; pLinks holds link indices, not node indices. Some
// values are there to be changed on load: A's radius 3 is dumped as 10, link 0's fLength 5 as the
// 1000 between its nodes, and C's radius 0 as 50, which fits its x and z extents (30 and 40 give
// 50). B has no flags and so counts as closed. [Crate] is a section without a graph, for the
// refusal test.
const char* const kChunk = R"([Crate]
pName = 2 Crate1
[CLS_NodeGraphEntity]
pName = 70 Nav
data
{
    pName = t_nav
    NodeData
    {
        pName = A
        flags = NF_Enabled
        vSphere = 0 0 0 3
        pLinks = 0
        pLinks = 2
    }
    NodeData
    {
        pName = B
        vSphere = 1000 0 0 100
        pLinks = 0
        pLinks = 1
    }
    NodeData
    {
        pName = C
        flags = NF_Enabled
        regionType = NRRT_NodeRegionReflect_Box
        vSphere = 1000 -200 1000 0
        vExtents = 30 5 40 0
        pLinks = 1
        pLinks = 2
    }
    NodeLinkData
    {
        flags = NF_Walk
        sourceNodeIndex = 0
        targetNodeIndex = 1
        fLength = 5
    }
    NodeLinkData
    {
        flags = NF_Walk
        sourceNodeIndex = 1
        targetNodeIndex = 2
    }
    NodeLinkData
    {
        flags = NF_Jump
        sourceNodeIndex = 2
        targetNodeIndex = 0
    }
}
)";

TEST(NodeGraphTool, DumpsNodesLinksAndAPath) {
    TestIni ini(kChunk);
    std::string out, error;
    // The graph name matches whatever its case, and a node may be given by name or by index: "a"
    // is node 0 and "1" is node 1.
    ASSERT_TRUE(NodeGraphTool_Dump(&ini.ini, "t_NAV", "a", "1", &out, &error)) << error;
    for (const char* line : {"graph t_nav: 3 nodes, 3 links\n",
                             "node 0 A: sphere at 0 0 0 radius 10 flags NF_Enabled links 0 2\n",
                             "node 1 B: sphere at 1000 0 0 radius 100 flags 0 links 0 1\n",
                             "node 2 C: box at 1000 -200 1000 radius 50 extents 30 5 40 yaw 0 flags NF_Enabled",
                             "link 0: 0 A - 1 B flags NF_Walk length 1000\n", "link 2: 2 C - 0 A flags NF_Jump",
                             "path 0 A -> 1 B: 0 A -(NF_Walk)-> 1 B\n    nodes 2, cost 1000, "})
        EXPECT_TRUE(GraphHolds(out, line)) << line << "\n" << out;

    // B is closed: from B to A the step out of it costs 1e8, still the only way.
    out.clear();
    // The graph can also be found by its section name instead of its pName.
    ASSERT_TRUE(NodeGraphTool_Dump(&ini.ini, "CLS_NodeGraphEntity", "B", "A", &out, &error)) << error;
    // Link 0 runs from A to B, so this path follows it backwards. The cost is 1e8 + 1000, printed
    // to six digits; going into B, as in the path above, cost only the 1000.
    EXPECT_TRUE(GraphHolds(out, "path 1 B -> 0 A: 1 B -(NF_Walk)-> 0 A\n    nodes 2, cost 1.00001e+08")) << out;
    // From C the jump link is the short way to A.
    out.clear();
    ASSERT_TRUE(NodeGraphTool_Dump(&ini.ini, "t_nav", "C", "A", &out, &error)) << error;
    // The jump is about 1428 long, against about 2020 by way of B before any charge for leaving
    // it.
    EXPECT_TRUE(GraphHolds(out, "path 2 C -> 0 A: 2 C -(NF_Jump)-> 0 A\n")) << out;
}

TEST(NodeGraphTool, RefusesWhatItCannotDump) {
    TestIni ini(kChunk);
    std::string out, error;
    // Index 3 is one past the last node, and is reported in the same way as an unknown name.
    struct Case {
        const char* section;
        const char* from;
        const char* to;
        const char* says;
    } cases[] = {
        {"Crate", nullptr, nullptr, "no section or graph \"Crate\""},
        {"t_nav", "A", "D", "no node \"D\""},
        {"t_nav", "3", "A", "no node \"3\""},
    };
    for (const Case& c : cases) {
        // Cleared so that a message from the previous case can't satisfy this one.
        error.clear();
        EXPECT_FALSE(NodeGraphTool_Dump(&ini.ini, c.section, c.from, c.to, &out, &error)) << c.section;
        EXPECT_TRUE(GraphHolds(error, c.says)) << error;
    }
    // The first match is in link 1, and 19 is the length of the replaced text. Node 9 doesn't
    // exist, so the graph is refused on loading even though no path is asked for.
    TestIni bad(std::string(kChunk).replace(std::string(kChunk).find("targetNodeIndex = 2"), 19,
                                            "targetNodeIndex = 9"));
    EXPECT_FALSE(NodeGraphTool_Dump(&bad.ini, "t_nav", nullptr, nullptr, &out, &error));
    EXPECT_TRUE(GraphHolds(error, "section [CLS_NodeGraphEntity]: NodeGraph \"t_nav\": link 1: node 9")) << error;
}

// The sample level's graph: the walk loop round t1's floor and the jump down
// from the ledge.
TEST(NodeGraphTool, SampleLevelGraph) {
    // Read from the source tree, so the test follows edits to the sample level: changing its nodes
    // or links means updating the counts and paths here.
    std::ifstream in(std::string(QV_SOURCE_DIR) + "/data/sample/Data/t1_a.lv3");
    std::stringstream text;
    text << in.rdbuf();
    TestIni ini(text.str());
    std::string out, error;
    ASSERT_TRUE(NodeGraphTool_Dump(&ini.ini, "t1_nav", "NE", "SW", &out, &error)) << error;
    EXPECT_TRUE(GraphHolds(out, "graph t1_nav: 6 nodes, 6 links\n")) << out;
    EXPECT_TRUE(GraphHolds(out, "path 0 NE -> 3 SW: 0 NE -(NF_Walk|NF_Run)-> 1 LedgeFoot -(NF_Walk|NF_Run)-> 2 NW "
                                "-(NF_Walk|NF_Run)-> 3 SW\n"))
        << out;
    out.clear();
    ASSERT_TRUE(NodeGraphTool_Dump(&ini.ini, "t1_nav", "LedgeTop", "SE", &out, &error)) << error;
    // Only the jump and its landing node are pinned; the way from LedgeFoot on to SE is left open.
    EXPECT_TRUE(GraphHolds(out, "path 5 LedgeTop -> 4 SE: 5 LedgeTop -(NF_Jump)-> 1 LedgeFoot")) << out;
}

}  // namespace
