// The cell map's links to the props standing in its cells: the cell-data
// prop and the path nodes hung on a cell.
#include <gtest/gtest.h>

#include "game/Entities/Placements/CellDataProp.h"
#include "game/AI/PathMap.h"

namespace {

// Node `n` of `path` points at node `m` of `link` in its ring.
void Link(PathNodePath& path, int n, PathNodePath& link, int m) {
    path.pData[n].pLink = &link;
    path.pData[n].pos = m;
}

TEST(CellTest, RemoveLinkClosesTheRingAroundTheNode) {
    PathData a[2] = {}, b[1] = {};
    PathNodePath p1{{}, 0, 2, a}, p2{{}, 0, 1, b};
    // Ring: p1.0 -> p2.0 -> p1.1 -> p1.0.
    Link(p1, 0, p2, 0);
    Link(p2, 0, p1, 1);
    Link(p1, 1, p1, 0);
    p2.RemoveLink(0);
    EXPECT_EQ(a[0].pLink, &p1);
    EXPECT_EQ(a[0].pos, 1);
    EXPECT_EQ(b[0].pLink, &p2);
    EXPECT_EQ(b[0].pos, 0);
    // A node alone stays alone.
    p2.RemoveLink(0);
    EXPECT_EQ(b[0].pLink, &p2);
    EXPECT_EQ(b[0].pos, 0);
}

TEST(CellTest, ValidatePathNodesKeepsOnlyThePortalsToCellsOfItsPaths) {
    // Cell 0 has portals to cells 1 and 2; each of those one portal back.
    Cell cells[3] = {};
    PortalData p0[2] = {}, p1[1] = {}, p2[1] = {};
    cells[0].pPortalData = p0;
    cells[0].numPortals = 2;
    cells[1].pPortalData = p1;
    cells[1].numPortals = 1;
    cells[2].pPortalData = p2;
    cells[2].numPortals = 1;
    p0[0] = PortalData{&cells[1], nullptr, 0, 0, 0, 0x48, 0, 0};
    p0[1] = PortalData{&cells[2], nullptr, 1, 0, 0, 0x48, 0, 0};
    p1[0] = PortalData{&cells[0], nullptr, 0, 0, 1, 0x48, 0, 0};
    p2[0] = PortalData{&cells[0], nullptr, 0, 1, 2, 0x48, 0, 1};
    // A path of two nodes, in cells 0 and 1, linked in one ring; the first is hung on cell 0.
    PathData nodes[2] = {};
    PathNodePath path{{}, 0, 2, nodes};
    for (int i = 0; i < 2; i++) {
        nodes[i].pathMapDataType = PMDT_PathNode;
        nodes[i].pPath = &path;
        nodes[i].node.pCell = &cells[i];
        Link(path, i, path, 1 - i);
    }
    ExtraData other{0x10, nullptr, nullptr};  // not a path node
    cells[0].pEData = &other;
    other.pNext = &nodes[0];

    cells[0].ValidatePathNodes();
    EXPECT_EQ(p0[0].state, 0x48);  // to cell 1, where the path goes on
    EXPECT_EQ(p1[0].state, 0x48);
    EXPECT_EQ(p0[1].state, 0x08);  // to cell 2: the link bit goes on both sides
    EXPECT_EQ(p2[0].state, 0x08);
    for (int i = 0; i < 2; i++) {
        EXPECT_EQ(nodes[i].pLink, &path) << i;
        EXPECT_EQ(nodes[i].pos, i) << i;
    }
}

TEST(CellTest, AddDataPropLinksThePropWithoutPlayers) {
    Cell cell{};
    CellDataProp prop;
    cell.AddDataProp(&prop);
    EXPECT_EQ(cell.pCellDataProp, &prop);
}

}  // namespace
