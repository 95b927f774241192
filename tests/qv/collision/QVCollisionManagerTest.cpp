// The collision manager's grid: link pools, linking and re-linking as items
// move, its box and its switch; the queries' item filters.
#include <algorithm>

#include "qv/collision/CollisionFixture.h"
#include "qv/collision/QVCollisionManager.h"

namespace {

const QVVector4 kManagerWhite(1, 1, 1, 1);

class QVCollisionManagerTest : public ::testing::Test {
protected:
    QVCollisionManager man;
    void SetUp() override { man.Init(nullptr, -1, nullptr, 0); }
    void TearDown() override { man.Deinit(); }

    // The cells whose list holds the item, in index order.
    std::vector<int> CellsOf(const QVCollisionItem* item, bool dynamic) {
        std::vector<int> cells;
        for (int i = 0; i < QVCOLLISION_GRID_CELLS; i++) {
            QVCollisionLink* head = dynamic ? &man.pGrid[i].dynamicList : &man.pGrid[i].staticList;
            for (QVCollisionLink* l = head->pNext; l != head; l = l->pNext)
                if (l->pItem == item) cells.push_back(i);
        }
        return cells;
    }
    // The items of a cell's list from its head.
    std::vector<QVCollisionItem*> ListOf(int cell, bool dynamic) {
        std::vector<QVCollisionItem*> items;
        QVCollisionLink* head = dynamic ? &man.pGrid[cell].dynamicList : &man.pGrid[cell].staticList;
        for (QVCollisionLink* l = head->pNext; l != head; l = l->pNext) items.push_back(l->pItem);
        return items;
    }
    static int PoolSize(const QVCollisionItem* item) {
        QVCollisionLink** p = item->links.list;
        int n = 0;
        for (QVCollisionLink** q = p; *q; q++) n++;
        for (QVCollisionLink** q = p - 1; *q; q--) n++;
        return n;
    }
    QVCollisionItem* Sphere(QVVector3* at, float radius, QVCollisionMode mode, QVCollisionInfo* info,
                            unsigned matID = 0) {
        info->Init(nullptr);
        man.AddSphere(at, radius, 0.0f, kManagerWhite, mode, info, matID, nullptr);
        return info->itemHandle;
    }
};

TEST_F(QVCollisionManagerTest, DynamicSphereIsRelinkedAsItMoves) {
    QVVector3 at(500, 0, 500);
    QVCollisionInfo info;
    QVCollisionItem* item = Sphere(&at, 100, QVCM_Dynamic, &info);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(CellsOf(item, true), std::vector<int>{0});
    EXPECT_TRUE(CellsOf(item, false).empty());

    at.Set(1500, 0, 500);
    man.Update();
    EXPECT_EQ(CellsOf(item, true), std::vector<int>{1});

    // Truncation goes toward zero: -500 lies in cell 0 as 500 does.
    at.Set(-500, 0, 500);
    man.Update();
    EXPECT_EQ(CellsOf(item, true), std::vector<int>{0});
}

TEST_F(QVCollisionManagerTest, WideItemTakesOneLinkPerCellIndex) {
    // x from 0 to 40,000 covers cells 0 to 40 of row 0, which repeat after 32.
    QVVector3 a(100, 0, 500), b(39900, 0, 500);
    QVCollisionInfo info;
    info.Init(nullptr);
    man.AddCapsule(&a, &b, 100, kManagerWhite, kManagerWhite, QVCM_Static, &info, 0, nullptr);
    std::vector<int> cells = CellsOf(info.itemHandle, false);
    EXPECT_EQ(cells.size(), 32u);
    EXPECT_EQ(cells.front(), 0);
    EXPECT_EQ(cells.back(), 31);
}

TEST_F(QVCollisionManagerTest, LinkPoolsAreSizedFromTheBox) {
    QVVector3 at(0, 0, 0);
    QVCollisionInfo s, d;
    // The static box counts without its height: (1 + 2) squared; the dynamic one (2 + 2) squared.
    EXPECT_EQ(PoolSize(Sphere(&at, 600, QVCM_Static, &s)), 9);
    EXPECT_EQ(PoolSize(Sphere(&at, 600, QVCM_Dynamic, &d)), 16);
    // A box too large for any count still gets no more links than the grid has cells.
    QVCollisionInfo huge;
    EXPECT_EQ(PoolSize(Sphere(&at, 1.0e30f, QVCM_Static, &huge)), QVCOLLISION_GRID_CELLS);
    EXPECT_EQ(CellsOf(huge.itemHandle, false).size(), (size_t)QVCOLLISION_GRID_CELLS);
}

TEST_F(QVCollisionManagerTest, OnlyHorizontalMovesRelink) {
    QVVector3 pa(100, 0, 100), pb(200, 0, 200);
    QVCollisionInfo ia, ib;
    QVCollisionItem* a = Sphere(&pa, 10, QVCM_Dynamic, &ia);
    QVCollisionItem* b = Sphere(&pb, 10, QVCM_Dynamic, &ib);
    EXPECT_EQ(ListOf(0, true), (std::vector<QVCollisionItem*>{b, a}));  // newest first
    pa.y = 50;
    man.Update();
    EXPECT_EQ(ListOf(0, true), (std::vector<QVCollisionItem*>{b, a}));
    EXPECT_EQ(a->aabb.min.y, 40.0f);
    pa.x = 150;  // within the same cell, but the box moved: a is linked again, in front
    man.Update();
    EXPECT_EQ(ListOf(0, true), (std::vector<QVCollisionItem*>{a, b}));
}

TEST_F(QVCollisionManagerTest, BoxAndSwitch) {
    EXPECT_TRUE(VecNear(man.aabb.min, QVVector3(0, 0, 0), 0) && VecNear(man.aabb.max, QVVector3(0, 0, 0), 0));
    QVVector3 at(5500, 300, 7500);
    QVCollisionInfo info;
    QVCollisionItem* item = Sphere(&at, 10, QVCM_Dynamic, &info);
    EXPECT_TRUE(VecNear(man.aabb.min, QVVector3(0, 0, 0), 0));
    EXPECT_TRUE(VecNear(man.aabb.max, QVVector3(5510, 310, 7510), 0));

    EXPECT_TRUE(man.Enable(false));
    at.Set(0, 0, 0);
    man.Update();  // disabled: nothing moves
    EXPECT_EQ(CellsOf(item, true), std::vector<int>{QVCollisionManager::CellIndex(5, 7)});
    EXPECT_FALSE(man.Enable(true));
    man.Update();
    EXPECT_EQ(CellsOf(item, true), std::vector<int>{0});
}

TEST_F(QVCollisionManagerTest, ItemWithoutLinksIsNeverFound) {
    QVVector3 at(0, 0, 0);
    QVCollisionSphereItem* item = new QVCollisionSphereItem;
    item->Init(&at, 5, 0, kManagerWhite, QVCM_Dynamic, nullptr, 0, 0, &man, nullptr);
    EXPECT_EQ((void*)(item->links.list - 1), (void*)gEmptyPtrListDL);
    man.UpdateItemLinks(item, QVCM_Dynamic);
    EXPECT_TRUE(CellsOf(item, true).empty());
    EXPECT_FALSE(man.RayCollide(QVVector3(0, 10, 0), QVVector3(0, -10, 0), nullptr, QVCM_All, 0));
    item->Deinit();  // frees nothing: the shared list stays
    EXPECT_EQ(gEmptyPtrListDL[0], nullptr);
    EXPECT_EQ(gEmptyPtrListDL[1], nullptr);
    delete item;
}

TEST_F(QVCollisionManagerTest, ItemsAreFilteredOncePerQuery) {
    // A sphere over four cells is asked once; the mask, the box, the
    // registration and the query's mode decide whether it is asked at all.
    QVVector3 at(1000, 0, 1000);
    QVCollisionInfo info;
    QVCollisionItem* item = Sphere(&at, 200, QVCM_Dynamic, &info, 0x4);
    ASSERT_EQ(CellsOf(item, true).size(), 4u);
    QVCollisionResult r[4];
    EXPECT_EQ(man.SphereCollide(QVVector3(1000, 0, 1000), 500, r, 4, QVCM_All, 0), 1);
    EXPECT_EQ(r[0].tri.itemID.type, 2);
    EXPECT_TRUE(r[0].bCollide);

    struct Case {
        QVCollisionMode mode;
        int mask;
        bool enabled;
        int hits;
    } cases[] = {
        {QVCM_All, 0x4, true, 0},     {QVCM_All, 0x8, true, 1},      {QVCM_Dynamic, 0, true, 1},
        {QVCM_Static, 0, true, 0},    {QVCM_Ground, 0, true, 0},     {QVCM_All, 0, false, 0},
    };
    for (const Case& c : cases) {
        info.bEnabled = c.enabled;
        EXPECT_EQ(man.SphereCollide(QVVector3(1000, 0, 1000), 500, r, 4, c.mode, c.mask), c.hits)
            << "mode " << c.mode << " mask " << c.mask << " enabled " << c.enabled;
    }
}

TEST_F(QVCollisionManagerTest, ACrowdInOneCellAnswersInListOrder) {
    // 144 spheres 30 apart in cell 0: a long list, which small queries ask
    // through its index and large ones walk. Either way a query finds every
    // sphere it reaches, in list order, at its list position.
    constexpr int kSide = 12;
    constexpr float kRadius = 20;
    std::vector<QVVector3> at(kSide * kSide);
    std::vector<QVCollisionInfo> info(kSide * kSide);
    for (int i = 0; i < kSide * kSide; i++) {
        at[i].Set(30.0f * (float)(i % kSide), 0, 30.0f * (float)(i / kSide));
        Sphere(&at[i], kRadius, QVCM_Dynamic, &info[i]);
    }
    auto reached = [&](const QVVector3& c, float radius) {
        std::vector<int> positions;
        const std::vector<QVCollisionItem*> list = ListOf(0, true);
        for (int p = 0; p < (int)list.size(); p++)
            if ((static_cast<QVCollisionSphereItem*>(list[p])->centre - c).Magnitude() < radius + kRadius)
                positions.push_back(p);
        return positions;
    };
    auto found = [&](const QVVector3& c, float radius, int capacity) {
        std::vector<QVCollisionResult> r(capacity);
        const int n = man.SphereCollide(c, radius, r.data(), capacity, QVCM_Dynamic, 0);
        std::vector<int> positions;
        for (int i = 0; i < n; i++) positions.push_back(r[i].tri.itemID.cellNum);
        return positions;
    };
    const struct {
        QVVector3 centre;
        float radius;
    } queries[] = {{{45, 0, 45}, 20}, {{0, 0, 0}, 25}, {{330, 0, 330}, 50}, {{-40, 0, 170}, 35}, {{165, 0, 165}, 400}};
    for (int round = 0; round < 2; round++) {
        for (const auto& q : queries) {
            SCOPED_TRACE(q.radius);
            const std::vector<int> all = reached(q.centre, q.radius);
            ASSERT_FALSE(all.empty());
            EXPECT_EQ(found(q.centre, q.radius, 200), all);
            const std::vector<int> firstTwo(all.begin(), all.begin() + std::min<size_t>(2, all.size()));
            EXPECT_EQ(found(q.centre, q.radius, 2), firstTwo) << "a full record keeps the first in list order";
        }
        QVCollisionResult r = FreshResult();
        ASSERT_TRUE(man.RayCollide(QVVector3(60, 100, 90), QVVector3(60, -100, 90), &r, QVCM_Dynamic, 0));
        EXPECT_EQ(r.tri.itemID.cellNum, reached(QVVector3(60, 0, 90), 1)[0]);
        // Moved spheres are found where they went, at the head of the list.
        at[0].Set(45, 0, 45);
        at[100].Set(-40, 0, 170);
        man.Update();
    }
    EXPECT_EQ(found(QVVector3(0, 0, 0), 5, 10), std::vector<int>{}) << "sphere 0 left";
    EXPECT_EQ(found(QVVector3(45, 0, 45), 5, 10).size(), 5u) << "four neighbours and sphere 0";
}

TEST_F(QVCollisionManagerTest, RayHitIsFinished) {
    QVVector3 at(0, 0, 0);
    QVCollisionInfo info;
    Sphere(&at, 2, QVCM_Static, &info, 0x10);
    QVCollisionResult r = FreshResult();
    ASSERT_TRUE(man.RayCollide(QVVector3(0, 10, 0), QVVector3(0, -10, 0), &r, QVCM_Static, 0));
    EXPECT_TRUE(r.bCollide);
    EXPECT_TRUE(VecNear(r.normal, QVVector3(0, 1, 0), 1e-6f));  // length 2 from the item, 1 here
    EXPECT_FLOAT_EQ(r.time, 0.4f);
    EXPECT_EQ(r.pInfo, &info);
    EXPECT_EQ(r.matID, 0x10u);
    EXPECT_EQ(r.tri.itemID.index, 0);
    EXPECT_EQ(r.tri.itemID.cellNum, 0);
    EXPECT_EQ(r.tri.itemID.type, 1);
    EXPECT_TRUE(VecNear(QVVector3(r.color.x, r.color.y, r.color.z), QVVector3(1, 1, 1), 0));

    QVCollisionResult untouched = FreshResult();
    untouched.time = 5;
    EXPECT_FALSE(man.RayCollide(QVVector3(50, 10, 0), QVVector3(50, -10, 0), &untouched, QVCM_All, 0));
    EXPECT_EQ(untouched.time, 5.0f);
}

TEST_F(QVCollisionManagerTest, MovingPropsOnlyAsksOnlyPropsThatMove) {
    // Props stand for themselves here: the scene's answer is whether the prop
    // pointer is the moving one.
    static int movingProp, stillProp;
    auto saved = QVCollisionManager::sPropMovesOnItsOwn;
    QVCollisionManager::sPropMovesOnItsOwn = [](const QVProp* p) { return (const void*)p == &movingProp; };
    QVVector3 at(0, 0, 0);
    QVCollisionInfo moving, still, none;
    moving.Init((QVProp*)&movingProp);
    still.Init((QVProp*)&stillProp);
    none.Init(nullptr);
    QVVector3 b(0, 1, 0);
    man.AddCapsule(&at, &b, 1, kManagerWhite, kManagerWhite, QVCM_Dynamic, &moving, 0, nullptr);
    man.AddCapsule(&at, &b, 1, kManagerWhite, kManagerWhite, QVCM_Dynamic, &still, 0, nullptr);
    man.AddCapsule(&at, &b, 1, kManagerWhite, kManagerWhite, QVCM_Dynamic, &none, 0, nullptr);
    // Capsules answer no contact query; the stamps show which were asked.
    QVContact c[4];
    EXPECT_EQ(man.SphereCollideContacts(at, 1, c, 4, 0, true), 0);
    EXPECT_NE(moving.itemHandle->testID, 0u);
    EXPECT_EQ(still.itemHandle->testID, 0u);
    EXPECT_EQ(none.itemHandle->testID, 0u);
    QVCollisionManager::sPropMovesOnItsOwn = saved;
}

TEST_F(QVCollisionManagerTest, ItemsInSwitchedOffZonesAreSkipped) {
    // The scene's answer: the zone of `offProp` is off.
    static int onProp, offProp, sceneMan;
    auto saved = QVCollisionManager::sPropZoneEnabled;
    QVCollisionManager::sPropZoneEnabled = [](QVSceneManager* sm, const QVProp* p, int) {
        return (void*)sm == &sceneMan && (const void*)p != &offProp;
    };
    QVVector3 at(0, 0, 0);
    QVCollisionInfo on, off, none;
    on.Init((QVProp*)&onProp);
    off.Init((QVProp*)&offProp);
    none.Init(nullptr);
    for (QVCollisionInfo* info : {&on, &off, &none})
        man.AddSphere(&at, 1, 0, kManagerWhite, QVCM_Static, info, 0, nullptr);
    QVCollisionResult r[4];
    EXPECT_EQ(man.SphereCollide(at, 1, r, 4, QVCM_All, 0), 3);  // no scene manager: no zones
    man.pSceneMan = (QVSceneManager*)&sceneMan;
    ASSERT_EQ(man.SphereCollide(at, 1, r, 4, QVCM_All, 0), 2);
    EXPECT_NE(r[0].pInfo, &off);
    EXPECT_NE(r[1].pInfo, &off);
    QVCollisionManager::sPropZoneEnabled = saved;
}

}  // namespace
