// Cover points and regions: frame-stamped locks and their takeover by a
// nearer requester, the handle that renews them, the manager's lists, the
// region's points and volume, the region manager's list and its limit, and
// the records refused before a point is made of them.
#include "game/Entities/Placements/CoverPointManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "game/Entities/EntityFixture.h"
#include "game/Entities/Placements/NodeGraphEntity.h"
#include "game/Entities/Regions/CoverRegion.h"
#include "game/Entities/Regions/CoverRegionManager.h"
#include "qv/core/FrameGlobals.h"

namespace {

// A point record at a place, with the defaults otherwise.
struct CoverPointRecord {
    CoverPointReflect r;
    // The place is written after Init and LoadDone, so it is the last word on the translation row;
    // w is 1 as for any point.
    explicit CoverPointRecord(const QVVector3& pos = QVVector3::zero) {
        r.Init();
        r.LoadDone();
        r.mWorld.Translation3() = QVVector3(pos.x, pos.y, pos.z, 1.0f);
    }
    // Deinit runs on whatever pName holds, so a test that points pName at a string literal has to
    // null it before the record goes out of scope.
    ~CoverPointRecord() { r.Deinit(); }
};

// Sets the global frame counter and restores it on leaving the scope, even when an ASSERT returns
// early. In between, a test may write gFrameCounter freely to step through time.
class CoverFrameScope {
public:
    explicit CoverFrameScope(int frame) : saved(gFrameCounter) { gFrameCounter = frame; }
    ~CoverFrameScope() { gFrameCounter = saved; }

private:
    int saved;
};

TEST(CoverPointLock, LastsTheFrameItIsTakenAndTheNext) {
    CoverFrameScope frame(50);
    CoverPointRecord rec;
    CoverPoint cp(&rec.r);
    // Only the addresses matter: a locker is told apart by its pointer. Both ask with the same
    // distance, so neither can outbid the other and only the age of the lock decides.
    int a = 0, b = 0;
    EXPECT_FALSE(cp.GetLocked(&b, 400.0f));  // never locked: free
    cp.Lock(&a, 400.0f);
    struct Case {
        int frame;
        bool lockedForOthers;
    } cases[] = {{50, true}, {51, true}, {52, false}, {60, false}};
    // The point is not locked again in the loop, so its stamp stays at frame 50: others are kept
    // out at 50 and 51, and 52 is the first frame on which it is free.
    for (const Case& c : cases) {
        gFrameCounter = c.frame;
        EXPECT_EQ(cp.GetLocked(&b, 400.0f), c.lockedForOthers) << "frame " << c.frame;
        EXPECT_FALSE(cp.GetLocked(&a, 400.0f)) << "the locker itself, frame " << c.frame;
    }
}

// The frame stays at 7, so the lock never runs out and the two distances alone decide. GetLocked
// answers whether the point is closed to the one who asks, so false means that the requester may
// take it.
TEST(CoverPointLock, OnlyAStrictlyNearerRequesterTakesItOver) {
    CoverFrameScope frame(7);
    CoverPointRecord rec;
    CoverPoint cp(&rec.r);
    int holder = 0, other = 0;
    struct Case {
        float holderDist, otherDist;
        bool locked;
    } cases[] = {
        {400.0f, 100.0f, false},  // nearer: may take it
        {100.0f, 400.0f, true},   // farther: may not
        {100.0f, 100.0f, true},   // equal does not win
        {-1.0f, 100.0f, true},    // a locker without a distance cannot be outbid
        {400.0f, -1.0f, true},    // nor by a requester without one
        {400.0f, 0.0f, true},     // a distance must be positive to count
    };
    for (const Case& c : cases) {
        // Lock overwrites the stored distance, so each case starts afresh whatever the one before
        // it left.
        cp.Lock(&holder, c.holderDist);
        EXPECT_EQ(cp.GetLocked(&other, c.otherDist), c.locked) << c.holderDist << " vs " << c.otherDist;
    }
}

TEST(CoverPointLock, DisabledPointsAndMessages) {
    CoverPointRecord rec;
    // Cleared before the point is made, because the point takes its first state from the record
    // and has its own flag from then on.
    rec.r.bEnabled = 0;
    CoverPoint cp(&rec.r);
    int who = 0;
    EXPECT_TRUE(cp.GetLocked(&who, 1.0f));  // disabled by its record
    QVMessage on = {MSG_On, nullptr}, off = {MSG_Off, nullptr}, reset = {MSG_Reset, nullptr},
              other = {MSG_Enable, nullptr};
    // The message changes the point's flag but not the record, which is why the reset further down
    // finds the point disabled again.
    cp.Message(&on);
    EXPECT_FALSE(cp.GetLocked(&who, 1.0f));
    cp.Message(&other);  // not a point's message
    EXPECT_TRUE(cp.m_bEnabled);
    cp.Message(&reset);  // back to the record
    EXPECT_FALSE(cp.m_bEnabled);
    cp.Message(&on);
    cp.Message(&off);
    EXPECT_FALSE(cp.m_bEnabled);
}

TEST(CoverPointLock, PositionAndFacingFromTheFrame) {
    CoverPointRecord rec(QVVector3(10, 20, 30));
    // A point faces against the third row of its frame: a row of (1, 0, 0) gives a direction of
    // (-1, 0, 0).
    rec.r.mWorld.row[2] = QVVector3(1, 0, 0, 0);
    CoverPoint cp(&rec.r);
    EXPECT_EQ(cp.GetPos(), QVVector3(10, 20, 30));
    EXPECT_EQ(cp.GetDirection(), QVVector3(-1, 0, 0));
}

TEST(CoverPointRecord, CorruptionsAreRefusedWithAMessage) {
    struct Case {
        const char* what;
        void (*spoil)(CoverPointReflect&);
        const char* message;
    } cases[] = {
        {"unknown cover flag", [](CoverPointReflect& r) { r.coverFlags = 0x100; }, "coverFlags 0x100"},
        {"team type past the last", [](CoverPointReflect& r) { r.eTeamType = 3; }, "eTeamType 3"},
        {"negative team type", [](CoverPointReflect& r) { r.eTeamType = -1; }, "eTeamType -1"},
        {"actor kind bit 0", [](CoverPointReflect& r) { r.actorTypes = 0x1; }, "actorTypes 0x1"},
        {"actor kind past the last", [](CoverPointReflect& r) { r.actorTypes = 0x10000; }, "actorTypes 0x10000"},
    };
    // The widest values that are allowed, all known flags together, must pass. This shows that the
    // refusals below come from the spoiled field and not from a check that is too strict.
    CoverPointRecord good;
    good.r.coverFlags = kCoverTypeFlagsAll;
    good.r.eTeamType = CTT_Enemy;
    good.r.actorTypes = kCoverActorTypeFlagsAll;
    char why[200];
    ASSERT_TRUE(CoverPoint::Check(&good.r, why, sizeof why));
    for (const Case& c : cases) {
        CoverPointRecord bad;
        c.spoil(bad.r);
        // Emptied for each case, so that a message left by the case before cannot satisfy the
        // search below.
        why[0] = 0;
        EXPECT_FALSE(CoverPoint::Check(&bad.r, why, sizeof why)) << c.what;
        // The message has to name the field and show the offending value, so that a bad record can
        // be found in the data.
        EXPECT_NE(std::string(why).find(c.message), std::string::npos) << c.what << ": " << why;
    }
}

// ---------------------------------------------------------------------------
// The manager, the handle and the regions, over entities made from ini text.

class CoverTest : public EntityTest {
protected:
    GameMessageStrings strings;
    CoverPointManager points;
    CoverRegionManager regions;
    // The base goes first because it sets up the heap from which the managers take their tables.
    // TearDown runs the other way round for the same reason.
    void SetUp() override {
        EntityTest::SetUp();
        points.Init();
        regions.Init();
    }
    void TearDown() override {
        regions.Deinit();  // their tables are on the test's heap
        points.Deinit();
        EntityTest::TearDown();
    }
    // Takes an entity away in mid-test. It also leaves the fixture's list, so that the teardown
    // does not meet an entity that was already shut down. The entity must still be in the list:
    // erasing at end() is undefined, so call this once per entity.
    void Drop(GameEntity* e) {
        e->Deinit();
        props.erase(std::find(props.begin(), props.end(), (QVProp*)e));
    }
};

// Names are matched without regard to case, so Wall and WALL are namesakes in the hash. Removal
// goes by the point itself, not by its name; otherwise removing the first would take out the
// second.
TEST_F(CoverTest, ManagerFindsNamedPointsAndRemovesOnlyTheOneGiven) {
    CoverPointRecord ra, rb, rc;
    ra.r.pName = "Wall";
    rb.r.pName = "WALL";
    CoverPoint a(&ra.r), b(&rb.r), c(&rc.r);
    points.Add(&a);
    points.Add(&b);
    points.Add(&c);
    EXPECT_EQ(points.Find("wall"), &b);  // the later first
    EXPECT_EQ(points.m_pCoverPointHash.m_itemCount, 2);
    EXPECT_EQ(points.m_pCoverPointList.First(), &c);  // unnamed: in the list only
    points.Remove(&a);                                 // not the first of its name
    EXPECT_EQ(points.Find("wall"), &b);
    points.Remove(&b);
    EXPECT_EQ(points.Find("wall"), nullptr);
    points.Remove(&c);
    EXPECT_TRUE(points.m_pCoverPointList.IsEmpty());
    // The names are string literals, so they are cleared before the records' destructors run
    // Deinit.
    ra.r.pName = rb.r.pName = nullptr;
}

TEST_F(CoverTest, HandleRenewsItsLockUntilANearerActorTakesThePoint) {
    Load("[E]\n[Near]\npName = 1\n[Far]\npName = 2\n");
    GameEntityDescriptor* d = Type("E");
    GameEntity* near = Entity(d, "Near");
    GameEntity* far = Entity(d, "Far");
    // The matrices are written through these pointers next, so the test stops here if either is
    // null.
    ASSERT_TRUE(near->pLocalToWorld && far->pLocalToWorld);
    near->pLocalToWorld->SetTranslation(QVVector3(10, 0, 0));  // squared distance 100
    far->pLocalToWorld->SetTranslation(QVVector3(20, 0, 0));   // 400
    CoverPointRecord rec;
    CoverPoint cp(&rec.r);
    CoverFrameScope frame(100);
    // A handle belongs to one entity and measures from that entity's place to the point, here at
    // the origin: 20 x 20 = 400 for the far one and 10 x 10 = 100 for the near one.
    CoverPointHandle farHold(far), nearHold(near);
    farHold.Lock(&cp);
    EXPECT_EQ(cp.m_fLockingObjectDistSquared, 400.0f);
    gFrameCounter = 101;
    EXPECT_TRUE(farHold.Update());  // renewed
    EXPECT_EQ(cp.m_iLockFrame, 101);
    // The far entity's lock was renewed in this very frame and is in full force; 100 against 400
    // is what wins the point.
    nearHold.Lock(&cp);  // the nearer one asks and takes it
    EXPECT_TRUE(nearHold.Update());
    gFrameCounter = 102;
    // The far handle updates before the near one has renewed in frame 102. It loses all the same,
    // as the near one's lock from 101 still holds for one more frame. Get then returns null, so
    // its owner learns that the point is gone.
    EXPECT_FALSE(farHold.Update());  // dropped on its next frame
    EXPECT_EQ(farHold.Get(), nullptr);
    EXPECT_TRUE(nearHold.Update());
    QVMessage off = {MSG_Off, nullptr};
    cp.Message(&off);
    EXPECT_FALSE(nearHold.Update());  // a disabled point is let go too
}

// Builds a region with a sphere of radius 500 round the origin and the given number of points, 10
// apart along x. The entries alternate between the two block names a point may have, to show that
// both feed one list in the order of the text.
std::string CoverRegionText(int points) {
    std::string s = "[CR]\n[Region]\npName = 40 Yard\nregion\n{\n    pSphereData\n    {\n        vSphere = 0 0 0 500\n"
                    "    }\n}\n";
    for (int i = 0; i < points; i++) {
        s += i % 2 ? "CoverPointReflect\n{\n" : "pCoverPoints\n{\n";
        if (i == 3) s += "    pName = P3\n";
        if (i == 5) s += "    coverFlags = 1024\n";  // refused
        s += "    mWorld = 1 0 0 0  0 1 0 0  0 0 1 0  " + std::to_string(i * 10) + " 0 0 1\n}\n";
    }
    return s;
}

TEST_F(CoverTest, RegionRegistersEveryPointAndSearchesTheFirst24) {
    Load(CoverRegionText(31));
    CoverRegion* region = Entity<CoverRegion>(Type<CoverRegion>("CR"), "Region");
    region->Resolve();
    EXPECT_EQ(region->uniqueID, 40);
    ASSERT_EQ(region->Record()->iCoverPointCount, 31);
    // 30 good entries (the sixth is refused): all made and listed, 24 searched.
    EXPECT_EQ(region->m_iOwnedCoverPointCount, 31);
    // The region owns 31 slots, counting the refused record, and the manager knows 30 points, but
    // a search looks at no more than 24.
    EXPECT_EQ(region->GetCount(), 24);
    // Record 3 comes before the refused one, so its index is unchanged. From record 5 on, the
    // index lags by one: GetPoint(5) is record 6 at x = 60 and GetPoint(23) is record 24 at x =
    // 240.
    EXPECT_EQ(points.Find("p3"), region->GetPoint(3));
    int listed = 0;
    for (DLListNode* n = points.m_pCoverPointList.First(); n; n = points.m_pCoverPointList.Next(n)) listed++;
    // A point is either in the list or, if it has a name, in the hash, so the two add up without
    // counting any twice: 29 unnamed and P3.
    EXPECT_EQ(listed + points.m_pCoverPointHash.m_itemCount, 30);
    EXPECT_EQ(region->GetPoint(5)->GetPos(), QVVector3(60, 0, 0));  // record order, the refused one left out
    EXPECT_EQ(region->GetPoint(23)->GetPos(), QVVector3(240, 0, 0));
    EXPECT_EQ(region->GetPoint(24), nullptr);

    // The iterator is where the search goes on from. A hit leaves it just past the region found,
    // so calling again with it yields the next region or null. It must be set back to 0 for a new
    // search.
    int it = 0;
    EXPECT_EQ(regions.IsPointInsideRegion(QVVector3(100, 0, 0), it), region);
    EXPECT_EQ(it, 1);
    EXPECT_EQ(regions.IsPointInsideRegion(QVVector3(100, 0, 0), it), nullptr);
    it = 0;
    EXPECT_EQ(regions.IsPointInsideRegion(QVVector3(600, 0, 0), it), nullptr);  // outside the volume
    QVMessage disable = {MSG_Disable, nullptr}, enable = {MSG_Enable, nullptr};
    // A disabled region stays registered, but the search passes over it although the position lies
    // within its volume.
    region->Message(&disable);
    it = 0;
    EXPECT_EQ(regions.IsPointInsideRegion(QVVector3(100, 0, 0), it), nullptr);
    region->Message(&enable);
    EXPECT_TRUE(region->IsWithin(QVVector3(100, 0, 0)));

    // Shutting the region down takes its points out of the point manager too, the named and the
    // unnamed, as well as the region out of its own list.
    Drop(region);
    EXPECT_EQ(points.Find("p3"), nullptr);
    EXPECT_TRUE(points.m_pCoverPointList.IsEmpty());
    EXPECT_EQ(regions.m_count, 0);
}

TEST_F(CoverTest, RegionBeyondTheTwoHundredthIsRefusedAndTheOthersKept) {
    std::string text = "[CR]\n";
    for (int i = 1; i <= 201; i++) text += "[R" + std::to_string(i) + "]\npName = " + std::to_string(i) + "\n";
    Load(text);
    GameEntityDescriptor* d = Type<CoverRegion>("CR");
    std::vector<CoverRegion*> made;
    // Both streams are captured, so the test does not depend on which of them the message goes to.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    for (int i = 1; i <= 201; i++) made.push_back(Entity<CoverRegion>(d, ("R" + std::to_string(i)).c_str()));
    const std::string said = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("cover region 201 left out"), std::string::npos) << said;
    ASSERT_EQ(regions.m_count, 200);
    // The entity of region 201 was made like the others; only its entry in the list was refused.
    // The last place, index 199, still belongs to region 200.
    EXPECT_EQ(regions.m_list[199].pEntity, made[199]);
    // Taking one out moves the last into its place and makes room again.
    Drop(made[0]);
    EXPECT_EQ(regions.m_count, 199);
    // The order of the list is not kept: removing index 0 puts the former last entry there, so an
    // index must not be held across a removal.
    EXPECT_EQ(regions.m_list[0].pEntity, made[199]);
    EXPECT_TRUE(regions.Add(made[200]));
}

TEST_F(CoverTest, CoverPointEntityListsItsPointOrNoneForABadRecord) {
    Load("[CP]\n[Good]\npName = 11 Door\ncoverFlags = CT_Shoot|CT_InOpen\neTeamType = CTT_Player\n"
         "[Bad]\npName = 12 Broken\neTeamType = 9\n");
    GameEntityDescriptor* d = Type<CoverPointEntity>("CP");
    CoverPointEntity* good = Entity<CoverPointEntity>(d, "Good");
    // Capturing starts after the good entity is made, so the text checked below comes from the bad
    // one alone.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    CoverPointEntity* bad = Entity<CoverPointEntity>(d, "Bad");
    const std::string said = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    ASSERT_NE(good->pCP, nullptr);
    EXPECT_EQ(points.Find("11"), good->pCP);
    // The flags are written by name and joined with a bar in the text, and reach the point as one
    // combined value.
    EXPECT_EQ(good->pCP->GetCoverFlags(), (unsigned)(CT_Shoot | CT_InOpen));
    // A refused record leaves the entity in place without a point, so code that uses pCP has to
    // allow for null.
    EXPECT_EQ(bad->pCP, nullptr);
    EXPECT_NE(said.find("eTeamType 9"), std::string::npos) << said;
    Drop(good);
    EXPECT_EQ(points.Find("11"), nullptr);
}

}  // namespace
