// Portal and sector containers, the render-list walk, entity containers and
// the scratch-pad pool.
#include <gtest/gtest.h>

#include <cstring>

#include "game/Props/GameSceneManager.h"
#include "game/Tools/ScratchPadPool.h"
#include "qv/math/QVFrustum.h"

namespace {

// A box sector of half-size 10, 5, 10 around the origin.
struct BoxSector {
    // A point is inside when normal · point + w is below zero for all six planes. For x = 10 the
    // first plane gives 10 - 10 = 0, which already counts as outside.
    QVVector4 planes[6] = {{1, 0, 0, -10}, {-1, 0, 0, -10}, {0, 1, 0, -5}, {0, -1, 0, -5}, {0, 0, 1, -10}, {0, 0, -1, -10}};
    QVPortalSystemSectorDescriptor desc{};
    BoxSector(const char* name, float dx) {
        // With dx = 20 the +x plane gets w = -30, so x must be below 30, and the -x plane gets w =
        // 10, so x must be above 10: the box now covers 10 to 30.
        for (QVVector4& p : planes) p.w -= p.x * dx;  // shifted along x
        desc.pName = (char*)name;
        // The descriptor points into this object. A copied descriptor still leads to these planes,
        // so the BoxSector has to outlive it.
        desc.pPlanes = planes;
        desc.planeCount = 6;
    }
};

class GameSceneManagerTest : public testing::Test {
protected:
    GameSceneManager* scene = nullptr;
    void SetUp() override { scene = new GameSceneManager; }
    void TearDown() override { delete scene; }
};

TEST_F(GameSceneManagerTest, SectorContainmentAndLookups) {
    BoxSector s0("S0", 0.0f);
    // After the first field come the portal count, the sector count and then the two arrays: no
    // portals and one sector here.
    QVPortalSystemSceneDescriptor d{nullptr, 0, 1, &s0.desc, nullptr};
    scene->AddSceneDescriptor(&d);
    EXPECT_EQ(scene->FindContainer(QVVector3(0, 0, 0)), scene->FindContainer("S0"));
    // The name lookup ignores case.
    EXPECT_NE(scene->FindContainer("s0"), nullptr);
    EXPECT_EQ(scene->FindContainer(QVVector3(50, 0, 0)), nullptr);
    EXPECT_EQ(scene->FindContainer(QVVector3(10, 0, 0)), nullptr);  // on a plane is outside

    // Eye and fallback outside every container: everything is visible.
    PortalAwareEntity e;
    e.Init(nullptr, nullptr);
    // Cleared by hand, so that the true value found below must have been set by BuildRenderList.
    e.m_isVisible = false;
    scene->FindContainer("S0")->AddEntity(&e);
    QVFrustum f{};
    // The box ends at x = 10, so neither 50 nor 60 lies in it.
    scene->BuildRenderList(QVVector3(50, 0, 0), QVVector3(60, 0, 0), f, 0.0f);
    EXPECT_TRUE(scene->FindContainer("S0")->m_visible);
    EXPECT_TRUE(e.m_isVisible);

    // Removing the sector moves its entity to the outside world first.
    scene->RemoveSceneDescriptor(&d);
    EXPECT_EQ(e.Container(), scene->pOutsideWorldContainer);
    EXPECT_EQ(scene->FindContainer("S0"), nullptr);
}

TEST_F(GameSceneManagerTest, PortalsJoinLoadedSectorsOnly) {
    // A covers x from -10 to 10 and B from 10 to 30, so they meet at x = 10, where portal P is
    // placed.
    BoxSector a("A", 0.0f), b("B", 20.0f);
    QVPortalSystemSectorDescriptor sectors[2] = {a.desc, b.desc};
    QVPortalSystemPortalDescriptor portals[2] = {};
    for (auto& p : portals) p.orientation = Matrix::identity;
    portals[0].orientation.SetTranslation(10, 0, 0, 1);
    portals[0].pName = (char*)"P";
    portals[0].pSectorName0 = (char*)"A";
    portals[0].pSectorName1 = (char*)"B";
    portals[1].pName = (char*)"Q";
    portals[1].pSectorName0 = (char*)"A";
    // No sector of this name is in the descriptor, so Q cannot be joined; a message is printed and
    // no container is made for it.
    portals[1].pSectorName1 = (char*)"Missing";
    QVPortalSystemSceneDescriptor d{nullptr, 2, 2, sectors, portals};
    testing::internal::CaptureStdout();
    scene->AddSceneDescriptor(&d);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("not loaded"), std::string::npos);
    Portal* p = static_cast<Portal*>(scene->FindContainer("P"));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(scene->FindContainer("Q"), nullptr);
    // This point is also inside B, whose box starts at 10, so finding the portal shows which kind
    // is tried first.
    EXPECT_EQ(scene->FindContainer(QVVector3(10.5f, 0, 0)), p);  // portals come before sectors
    EXPECT_EQ(static_cast<Sector*>(scene->FindContainer("A"))->portalCount, 1);
    // The containers point at descriptors that are locals of this test, while the scene lives
    // until TearDown, so they are taken out before the locals end.
    scene->RemoveSceneDescriptor(&d);
}

// A chunk of two rooms S and T joined by a portal P, shifted along x; the
// names are the chunk's own copies, as its file gives them.
struct TwoRoomChunk {
    // The names are members declared ahead of the boxes, because the constructor passes their
    // addresses on and members are built in declaration order.
    char sName[2] = "S", tName[2] = "T", pName[2] = "P";
    BoxSector s, t;
    QVPortalSystemSectorDescriptor sectors[2];
    QVPortalSystemPortalDescriptor portal{};
    QVPortalSystemSceneDescriptor desc{};
    // S is centred on dx and T on dx + 20, so the rooms meet at dx + 10, where the portal stands.
    // The descriptors hold pointers into this object, so a copy of the chunk would still refer to
    // the original.
    explicit TwoRoomChunk(float dx) : s(sName, dx), t(tName, dx + 20.0f), sectors{s.desc, t.desc} {
        portal.orientation = Matrix::identity;
        portal.orientation.SetTranslation(dx + 10.0f, 0, 0, 1);
        portal.pName = pName;
        portal.pSectorName0 = sName;
        portal.pSectorName1 = tName;
        desc = QVPortalSystemSceneDescriptor{nullptr, 1, 2, sectors, &portal};
    }
};

// Two loaded chunks hand over sectors and a portal of the same names;
// unloading the older one takes out its own containers, and what stays
// belongs to the newer chunk (the older one's descriptors are freed).
TEST_F(GameSceneManagerTest, UnloadingOneOfTwoSameNamedChunksRemovesItsOwnContainers) {
    // Kept on the heap so that it can be freed in the middle of the test, while the newer chunk
    // stays loaded.
    TwoRoomChunk* older = new TwoRoomChunk(0.0f);
    TwoRoomChunk newer(100.0f);
    scene->AddSceneDescriptor(&older->desc);
    scene->AddSceneDescriptor(&newer.desc);
    scene->RemoveSceneDescriptor(&older->desc);
    // Freed before the lookups, so a container still bound to the older chunk would be reading
    // released memory.
    delete older;
    Sector* s = static_cast<Sector*>(scene->FindContainer("S"));
    ASSERT_NE(s, nullptr);
    // Both chunks have a sector "S", so a matching name proves little; the descriptor's address
    // tells whose sector was kept.
    EXPECT_EQ(s->pDescriptor, &newer.sectors[0]);
    EXPECT_EQ(scene->FindContainer(QVVector3(100, 0, 0)), s);
    EXPECT_EQ(scene->FindContainer(QVVector3(0, 0, 0)), nullptr) << "the older rooms are gone";
    // The newer chunk is shifted by 100, so its rooms meet at x = 110 and the point lies just
    // beyond that portal.
    Portal* p = static_cast<Portal*>(scene->FindContainer(QVVector3(110.5f, 0, 0)));
    ASSERT_NE(p, nullptr);
    // The portal must join the newer S and not the older sector of the same name, which would be a
    // dangling pointer by now.
    EXPECT_EQ(p->pSector[0], s);
    EXPECT_EQ(s->portalCount, 1);
    scene->RemoveSceneDescriptor(&newer.desc);
    EXPECT_EQ(scene->FindContainer("S"), nullptr);
    EXPECT_EQ(scene->FindContainer("P"), nullptr);
}

TEST_F(GameSceneManagerTest, ANinthPortalIsNotListed) {
    BoxSector a("A", 0.0f);
    // Sectors and portals are built directly here, without a scene, so this test has to delete the
    // portals itself.
    Sector s(&a.desc);
    QVPortalSystemPortalDescriptor pd{};
    pd.orientation = Matrix::identity;
    pd.pName = (char*)"P";
    Sector other(&a.desc);
    Portal* made[9];
    testing::internal::CaptureStdout();
    for (Portal*& p : made) p = new Portal(&pd, &s, &other);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("one more than the 8"), std::string::npos);
    EXPECT_EQ(s.portalCount, 8);
    // The portals go in the order they were made, so the eight listed ones bring the count to 0
    // before the ninth is deleted. That one was not listed and must not lower the count to -1.
    for (Portal* p : made) delete p;
    EXPECT_EQ(s.portalCount, 0);
}

TEST_F(GameSceneManagerTest, ClippingRejectsPortalsBehindOrBesideTheView) {
    // A view looking down +z: near plane z >= 1 (normalised a, b, c, d = 0, 0, 1, -1).
    Matrix proj = Matrix::identity;
    // Points are row vectors here, so this entry copies z into w and the division by w scales x
    // and y by depth. The next line removes the constant 1 that identity would add.
    proj.m[2][3] = 1.0f;  // w = z
    proj.m[3][3] = 0.0f;
    QVFrustum f;
    QVFrustum_FromMatrix(proj, &f);
    // Replaces the near plane derived from the matrix with z >= 1, the limit that the cases below
    // are measured against.
    f.SetPlane(QVFRUSTUM_NEAR, QVVector4(0, 0, 1, -1));
    ClippedFrustum cf;
    cf.mWorldToScreen = proj;
    cf.frustum = f;
    // The clip window starts as the whole screen, -1 to 1 in both directions; a portal that passes
    // narrows it.
    cf.fClipXMin = cf.fClipYMin = -1.0f;
    cf.fClipXMax = cf.fClipYMax = 1.0f;
    cf.fClipWMin = cf.fClipWMax = 0.0f;
    // The lower edge, y = -1, lies at depth z0 and the upper edge, y = 1, at z1, so different
    // depths give a tilted quad.
    auto quad = [](float x0, float x1, float z0, float z1) {
        GamePortalPolygon p{};
        p.pointCount = 4;
        p.points[0] = QVVector4(x0, -1, z0, 1);
        p.points[1] = QVVector4(x1, -1, z0, 1);
        p.points[2] = QVVector4(x1, 1, z1, 1);
        p.points[3] = QVVector4(x0, 1, z1, 1);
        return p;
    };
    ClippedFrustum out;
    GamePortalPolygon behind = quad(-1, 1, -5, -3);
    EXPECT_EQ(cf.TestAndClipPortal(&behind, &out), 0);
    // At depth 10 the x values -50 and -40 land at -5 and -4 on screen, wholly left of the
    // window's edge at -1.
    GamePortalPolygon left = quad(-50, -40, 10, 10);
    EXPECT_EQ(cf.TestAndClipPortal(&left, &out), 0);
    GamePortalPolygon ahead = quad(0, 5, 10, 10);  // x from 0 to 0.5 on screen
    ASSERT_EQ(cf.TestAndClipPortal(&ahead, &out), 1);
    EXPECT_FLOAT_EQ(out.fClipXMin, 0.0f);
    EXPECT_FLOAT_EQ(out.fClipXMax, 0.5f);
    // The lower edge is behind the eye at z = -5 and the upper one in front at z = 10, so the quad
    // has to be cut at the near plane before any division by w.
    GamePortalPolygon straddle = quad(-1, 1, -5, 10);
    ASSERT_EQ(cf.TestAndClipPortal(&straddle, &out), 1);
    EXPECT_GT(straddle.pointCount, 0);
    // The clipped corners are written back into the polygon that was passed in. The bound is a
    // little under 1 to allow for rounding at the cut.
    for (int i = 0; i < straddle.pointCount; i++) EXPECT_GE(straddle.points[i].z, 0.999f);
}

TEST(EntityContainerTest, ListsAndCustomData) {
    EntityContainer c(EntityContainer::TYPE_EntityContainer, "C");
    PortalAwareEntity a, b, m;
    for (PortalAwareEntity* e : {&a, &b, &m}) e->Init(nullptr, nullptr);
    c.pCustomData = (void*)&c;  // entities without a prop leave it alone
    c.AddEntity(&a);
    c.AddEntity(&m);
    c.AddEntity(&b);  // b, m, a
    // Takes an entity out of the middle of the list, so b has to be linked on to a; removing b
    // afterwards covers the head.
    c.RemoveEntity(&m);
    EXPECT_EQ(c.entities.pHead, &b);
    EXPECT_EQ(b.Next(), &a);
    c.RemoveEntity(&b);
    EXPECT_EQ(c.entities.pHead, &a);
    EXPECT_EQ(c.pCustomData, (void*)&c);
    c.AddEntity(&b);
    // Clear empties the list, resets the custom data and detaches the entities without destroying
    // them: a and b are locals and are read again below.
    c.Clear();
    EXPECT_EQ(c.entities.pHead, nullptr);
    EXPECT_EQ(c.pCustomData, nullptr);
    EXPECT_EQ(a.Container(), nullptr);
    EXPECT_EQ(b.Container(), nullptr);
}

TEST(ScratchPadPoolTest, TheBitmapTakesTheLastBlock) {
    ScratchPadPool pool;
    pool.Init(128, nullptr, 16384);
    // 16384 bytes make 128 blocks of 128 bytes, and one of them goes to the bitmap, which leaves
    // 127 to hand out.
    EXPECT_EQ(pool.numBlocks, 127);
    void* first = nullptr;
    for (int i = 0; i < 127; i++) {
        void* b = pool.Alloc();
        ASSERT_NE(b, nullptr) << i;
        if (!first) first = b;
    }
    EXPECT_EQ(pool.Alloc(), nullptr);
    pool.Free(first);
    // The pool was full, so the block just freed is the only one that Alloc can return.
    EXPECT_EQ(pool.Alloc(), first);
    EXPECT_EQ(pool.usedBlocks, 127);
}

}  // namespace

#include "game/AI/ObstructionObject.h"
#include "game/AI/PathMap.h"

namespace {

TEST(ObstructionObjectTest, CoverSizesAndBlockedSides) {
    EXPECT_EQ(ObstructionCoverSizeof(OOT_Sphere, 5), 0);
    EXPECT_EQ(ObstructionCoverSizeof(OOT_Cover, 0), 12);
    // One side needs the same 12 bytes as none, so the size does not simply grow with the count
    // from zero. The sphere above reports 0 even for a count of 5.
    EXPECT_EQ(ObstructionCoverSizeof(OOT_Cover, 1), 12);
    EXPECT_EQ(ObstructionCoverSizeof(OOT_Cover2, 2), 16);

    SphereObstruction s{};
    ObstructionObject o{OOT_Sphere, nullptr, &s, 0.0f, nullptr, nullptr, &o};
    o.SetupObstructionData(2.0f, 0);
    EXPECT_EQ(o.GetRadius(), 2.0f);
    o.SetBlockedSideData(QVVector3(1, 0, 0), 5.0f);  // unset: taken
    EXPECT_EQ(s.distToCellSide, 5.0f);
    o.SetBlockedSideData(QVVector3(1, 0, 0), 7.0f);  // larger: kept out
    EXPECT_EQ(s.distToCellSide, 5.0f);
    o.SetBlockedSideData(QVVector3(0, 1, 0), 3.0f);
    // The smaller distance wins and brings its normal along, so the stored pair describes the
    // nearest blocked side seen so far.
    EXPECT_EQ(s.distToCellSide, 3.0f);
    EXPECT_FLOAT_EQ(s.normal.y, 1.0f);
}

TEST(ObstructionObjectTest, AnUprightBoxIgnoresTopAndBottomUnlessAsked) {
    BoxObstruction b{};
    ObstructionObject o{OOT_Box, nullptr, &b, 0.0f, nullptr, nullptr, &o};
    BoundingVolume v;
    v.v1 = QVVector3(0, 0, 0);
    v.v2 = QVVector3(10, 1, 10);  // half extents: a flat box
    o.SetupObstructionData(&Matrix::identity, &v, 0);
    int sides[2];
    // Near the top face, well inside the sides: the top only counts when asked.
    EXPECT_EQ(o.IsWithInBox(QVVector3(0, 0.9f, 0), sides, 2, true), 4);
    EXPECT_NE(o.IsWithInBox(QVVector3(0, 0.9f, 0), sides, 2, false), 4);
    EXPECT_EQ(o.IsWithInBox(QVVector3(20, 0, 0), sides, 2, true), -1);  // outside
}

TEST(PathMapTest, AnEmptyMapFindsNothing) {
    PathMap map;
    map.Init();
    EXPECT_EQ(map.GetCell("a"), nullptr);
    EXPECT_EQ(map.GetViZone("a"), nullptr);
    EXPECT_EQ(map.FindViZoneByOverlay("a"), nullptr);
    EXPECT_EQ(map.FindCurrentCell(QVVector3()), nullptr);
    // Both clean-up calls run on a map that has been initialised but has loaded nothing, and must
    // cope with that.
    map.FreeASPoolMemory();
    map.Deinit();
}

TEST(PathMapTest, CellsTrackPoints) {
    // Two unit cells side by side along x: [0,1] and [1,2] (y and z unbounded).
    PathPlane left[2] = {{{1, 0, 0}, {1, 0, 0}}, {{0, 0, 0}, {-1, 0, 0}}};
    PathPlane right[2] = {{{2, 0, 0}, {1, 0, 0}}, {{1, 0, 0}, {-1, 0, 0}}};
    Cell cells[2] = {};
    cells[0].pSide = left;
    cells[0].numberOfSides = 2;
    cells[1].pSide = right;
    cells[1].numberOfSides = 2;
    PortalData toRight{&cells[1], nullptr, 0, 1, 0, 0, 0, 0};
    cells[0].pPortalData = &toRight;
    cells[0].numPortals = 1;
    EXPECT_EQ(PathMap::UpdateCell(QVVector3(0.5f, 0, 0), &cells[0]), &cells[0]);
    // x = 1.5 is beyond the left cell's side at x = 1, so the search follows that cell's portal
    // into the right one.
    EXPECT_EQ(PathMap::UpdateCell(QVVector3(1.5f, 0, 0), &cells[0]), &cells[1]);
    EXPECT_EQ(cells[0].IsNear(QVVector3(0.5f, 0, 0)), -1.0f);
    // IsNear gives -1 for a point inside. Outside it gives about the distance to the cell, here 3
    // - 1 = 2.
    EXPECT_NEAR(cells[0].IsNear(QVVector3(3.0f, 0, 0)), 2.0f, 0.1f);

    SphereTree leaf{QVVector3(0.5f, 0, 0, 4.0f), 2, nullptr};
    // In a leaf the links hold cell indices. They are listed as 1, 0, so finding cell 0 below
    // means that the search goes on past the first link.
    SphereTreeLink links[2] = {1, 0};
    leaf.pLink = links;
    // In an inner node the same link type holds the address of a child node, so IsCell has to tell
    // the two uses apart.
    SphereTreeLink rootLinks[1] = {(SphereTreeLink)&leaf};
    SphereTree root{QVVector3(0, 0, 0, 100.0f), 1, rootLinks};
    EXPECT_FALSE(root.IsCell(0));
    EXPECT_TRUE(leaf.IsCell(0));
    EXPECT_EQ(root.FindCurrentCell(QVVector3(0.5f, 0, 0), cells, 2), &cells[0]);
    EXPECT_EQ(root.FindCurrentCell(QVVector3(1.5f, 0, 0), cells, 2), &cells[1]);
    // x = 50 lies in neither cell, and the search answers with null instead of the closest one.
    EXPECT_EQ(root.FindCurrentCell(QVVector3(50, 0, 0), cells, 2), nullptr);
}

}  // namespace
