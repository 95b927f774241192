// The cover search: which points an actor may use against its target (side,
// kind, capability, distance, lock, roam limit, the way the point faces), how
// they are rated and kept in order, and the choice of the best point nobody
// stands on in the enabled regions that hold the target.
#include "game/Entities/Brains/CoverPointSelector.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "game/AI/NodeGraph.h"
#include "game/Entities/AttachedItems/AttachmentManager.h"
#include "game/Entities/Placements/CoverPointManager.h"
#include "game/Entities/Regions/CoverRegion.h"
#include "game/Entities/Regions/CoverRegionManager.h"
#include "support/game/StateTestActor.h"
#include "support/game/TestPhysicsBodies.h"
#include "support/game/TestTeamManager.h"

namespace {

struct CoverOwner : StateTestActor {
    AttachmentManager slots;
    CoverOwner() : StateTestActor(AA_Biped, {}) {
        tmpl.eGameActorType = GAT_GruntMekkan;
        pAttachments = &slots;
    }
    // The member slots is destroyed before the base class, so the pointer is cleared here, or the
    // base destructor would run with it dangling.
    ~CoverOwner() override { pAttachments = nullptr; }
    // A slot holding an item of the type (the item itself is not read).
    void Carry(int slot, ItemType type) {
        slots.AddItem((ItemLocation)slot, reinterpret_cast<AttachedItem*>(&slots), type, ItemLocation_None);
    }
};

// A cover point at a place, facing (0, 0, -1) unless turned.
struct CoverTestPoint {
    CoverPointReflect r;
    std::unique_ptr<CoverPoint> cp;
    explicit CoverTestPoint(const QVVector3& pos, unsigned int flags = CT_Shoot) {
        r.Init();
        r.LoadDone();
        r.coverFlags = flags;
        r.mWorld.Translation3() = QVVector3(pos.x, pos.y, pos.z, 1.0f);
        // The point keeps answering to r after this: the cases change its team, flags or matrix
        // later and expect the verdict to change with them.
        cp = std::make_unique<CoverPoint>(&r);
    }
    ~CoverTestPoint() { r.Deinit(); }
    // Row 2 holds the reverse of the facing, so FaceAlong (0, 0, -1) stores (0, 0, 1). The other
    // rows are left alone, so after a sideways turn the matrix is no longer a pure rotation.
    void FaceAlong(const QVVector3& dir) { r.mWorld.row[2] = QVVector3(-dir.x, -dir.y, -dir.z, 0.0f); }
};

// A region of a sphere round the origin listing the points given.
struct CoverTestRegion {
    CoverRegionReflect r;
    SphereData sphere;
    CoverRegion region;
    // Storage for the region's point list. The constructor does no bounds check, so a test may
    // pass at most kSearchedPoints points.
    CoverPoint* list[CoverRegion::kSearchedPoints] = {};
    CoverTestRegion(float radius, std::initializer_list<CoverTestPoint*> points) {
        r.Init();
        sphere.Init();
        sphere.vSphere = QVVector3(0, 0, 0, radius);
        // Kept in step with the radius in the w of vSphere; a radius of 2000 gives 4000000.
        sphere.fRadiusSq = radius * radius;
        r.region.pSphereData = &sphere;
        r.region.iSphereDataCount = 1;
        region.pReflect = &r;
        region.pDescriptor = nullptr;
        region.m_bEnabled = true;
        region.m_pCoverPoints = list;
        for (CoverTestPoint* p : points) list[region.m_iCoverPointCount++] = p->cp.get();
        region.m_iCoverPointCapacity = CoverRegion::kSearchedPoints;
    }
    ~CoverTestRegion() {
        // The region borrows the reflect data, the list and the sphere from its neighbours in this
        // struct. It is detached first, so that no destructor finds a pointer to storage it does
        // not own.
        region.pReflect = nullptr;
        region.m_pCoverPoints = nullptr;
        r.region.pSphereData = nullptr;
        r.region.iSphereDataCount = 0;
    }
};

// The target stands at the origin; the owner 1000 along +z; the points in
// between face the target unless a case turns them.
class CoverPointSelectorTest : public PhysicsBodiesTest {
public:
    void SetUp() override {
        PhysicsBodiesTest::SetUp();
        regions.Init();
        owner.m.SetTranslation(QVVector3(0, 0, 1000));
        owner.Carry(0, ItemType_Blaster);
        target.m.SetTranslation(QVVector3(0, 0, 0));
        // The order of the names gives the team numbers, counted from 0: Enemy is 0 and Player is
        // 1.
        teams = std::make_unique<TestTeamManager>("team\n{\nname = Enemy\n}\nteam\n{\nname = Player\n}\n");
        teams->Add("Enemy", &owner);
        teams->Add("Player", &target);
        selector.SetParameters(&owner, 0.0f, 0.0f, nullptr, 2000.0f, false);
    }
    void TearDown() override {
        teams.reset();
        regions.Deinit();
        PhysicsBodiesTest::TearDown();
    }
    // Asks the selector for its verdict on one point, working out the arguments from where the two
    // actors stand now. The kind mask is fixed to GAT_GruntMekkan, so a test that changes the
    // owner's type alters the capabilities but not this mask.
    bool Evaluate(CoverPoint* cp, float* rating = nullptr) {
        float r = 0.0f;
        const QVVector3 ownerFromTarget = owner.m.Translation3() - target.m.Translation3();
        const bool ok = selector.EvaluateCoverPoint(&target, cp, ownerFromTarget,
                                                    CoverPointSelector::Capabilities(&owner),
                                                    1u << GAT_GruntMekkan, r);
        if (rating) *rating = r;
        return ok;
    }

    CoverOwner owner;
    CoverOwner target;
    CoverRegionManager regions;
    std::unique_ptr<TestTeamManager> teams;
    CoverPointSelector selector;
};

// Starts from a point that is accepted and changes one or two things per case. The facing cases
// show where the line runs: from (0, 0, 500) the target lies along (0, 0, -1), so facing (1, 0, 0)
// gives a dot product of 0 and passes, while (0, 0, 1) gives -1 and is refused.
TEST_F(CoverPointSelectorTest, PointsTheOwnerMayUse) {
    struct Case {
        const char* what;
        std::function<void(CoverPointSelectorTest&, CoverTestPoint&)> change;
        bool accepted;
    };
    NodeData nodeData{};
    // Centred exactly on the test point, so the roam cases start from a distance of 0.
    nodeData.vSphere = QVVector3(0, 0, 500, 50);
    NNode node(&nodeData, nullptr);
    const Case cases[] = {
        {"a point between the two, facing the target", [](auto&, CoverTestPoint&) {}, true},
        {"a player's point", [](auto&, CoverTestPoint& p) { p.r.eTeamType = CTT_Player; }, false},
        {"an enemy point", [](auto&, CoverTestPoint& p) { p.r.eTeamType = CTT_Enemy; }, true},
        {"another kind's point", [](auto&, CoverTestPoint& p) { p.r.actorTypes = CAT_Vexan; }, false},
        {"a point of the owner's kind", [](auto&, CoverTestPoint& p) { p.r.actorTypes = CAT_Vexan | CAT_GruntMekkan; }, true},
        {"a grenade point for a gunner", [](auto&, CoverTestPoint& p) { p.r.coverFlags = CT_Grenade; }, false},
        {"beyond the redeployment distance",
         [](auto& t, CoverTestPoint&) { t.selector.m_fMaxReDeploymentDistance = 499.0f; }, false},
        {"exactly at the redeployment distance",
         [](auto& t, CoverTestPoint&) { t.selector.m_fMaxReDeploymentDistance = 500.0f; }, true},
        {"locked by a nearer actor",
         [](auto&, CoverTestPoint& p) {
             // Stands for another actor by its address alone. It is static so that the address
             // stays valid after the lambda returns, while the point still holds the lock.
             static int other;
             // The owner is 500 from the point, or 250000 squared. A lock at 100 is below both
             // figures and wins; the lock at 400000 in the next case is above both and loses.
             p.cp->Lock(&other, 100.0f);
         },
         false},
        {"locked by a farther actor",
         [](auto&, CoverTestPoint& p) {
             static int other;
             p.cp->Lock(&other, 400000.0f);
         },
         true},
        {"disabled", [](auto&, CoverTestPoint& p) { p.cp->m_bEnabled = false; }, false},
        {"within the roam limit of the guard node",
         [&](auto& t, CoverTestPoint&) {
             t.selector.m_fMaxRoamDistance = 10.0f;
             t.selector.m_pTargetNode = &node;
         },
         true},
        {"beyond the roam limit of the guard node",
         [&](auto& t, CoverTestPoint& p) {
             t.selector.m_fMaxRoamDistance = 10.0f;
             t.selector.m_pTargetNode = &node;
             // Now 10 from the node's centre with a limit of 10, and refused: the roam limit shuts
             // out its own value, unlike the redeployment distance, which admits a point at
             // exactly 500. The node's radius of 50 does not widen the limit.
             p.r.mWorld.row[3].x = 10.0f;
         },
         false},
        {"behind the target", [](auto&, CoverTestPoint& p) { p.r.mWorld.row[3].z = -500.0f; }, false},
        {"behind the target, rated by chance",
         [](auto& t, CoverTestPoint& p) {
             p.r.mWorld.row[3].z = -500.0f;
             // From z = -500 the target lies along +z, so the turn keeps the point facing it. That
             // leaves its place behind the target as the ground for refusal, which the flag set
             // next lifts.
             p.FaceAlong(QVVector3(0, 0, 1));
             t.selector.m_bIgnoreDistanceWeighting = true;
         },
         true},
        {"facing away from the target", [](auto&, CoverTestPoint& p) { p.FaceAlong(QVVector3(0, 0, 1)); }, false},
        {"facing away, in the open",
         [](auto&, CoverTestPoint& p) {
             p.FaceAlong(QVVector3(0, 0, 1));
             p.r.coverFlags |= CT_InOpen;
         },
         true},
        {"side on to the target", [](auto&, CoverTestPoint& p) { p.FaceAlong(QVVector3(1, 0, 0)); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Resets the limits that an earlier case may have changed, so cases do not depend on their
        // order.
        selector.SetParameters(&owner, 0.0f, 0.0f, nullptr, 2000.0f, false);
        CoverTestPoint p(QVVector3(0, 0, 500));
        p.FaceAlong(QVVector3(0, 0, -1));
        c.change(*this, p);
        EXPECT_EQ(Evaluate(p.cp.get()), c.accepted);
    }
    EXPECT_EQ(selector.m_iPlayerTeamID, 1);
}

TEST_F(CoverPointSelectorTest, SideKindAndCapabilityOfTheOwner) {
    CoverTestPoint player(QVVector3(0, 0, 500)), mine(QVVector3(0, 0, 500), CT_Mine);
    player.r.eTeamType = CTT_Player;
    EXPECT_FALSE(Evaluate(mine.cp.get()));
    // Now the owner carries what a CT_Mine point calls for; with the blaster alone it was refused.
    owner.Carry(3, ItemType_Mine);
    EXPECT_TRUE(Evaluate(mine.cp.get()));
    // A sabotage robot may use points of any kind of cover, with nothing carried.
    owner.slots = AttachmentManager();
    // Enters through Capabilities, which Evaluate works out afresh on each call.
    owner.tmpl.eGameActorType = GAT_SabotageMekkan;
    EXPECT_TRUE(Evaluate(mine.cp.get()));
    // A member of the "Player" team may use the player's points only.
    teams.reset();
    // The old manager was reset first because plain assignment would build the new one while the
    // old one still existed.
    teams = std::make_unique<TestTeamManager>("team\n{\nname = Player\n}\n");
    teams->Add("Player", &owner);
    // Run again now that the owner's team has changed; the same player's point is then accepted,
    // and refused once it is marked as an enemy's.
    selector.SetParameters(&owner, 0.0f, 0.0f, nullptr, 2000.0f, false);
    EXPECT_TRUE(Evaluate(player.cp.get()));
    player.r.eTeamType = CTT_Enemy;
    EXPECT_FALSE(Evaluate(player.cp.get()));
}

// Checks the rating formula factor by factor. For the first point it gives 10000 / 160001 / 36001,
// about 1.74e-6; the later steps each add or remove one divisor.
TEST_F(CoverPointSelectorTest, RatingFavoursNearTheOwnerAndNearTheTarget) {
    CoverTestPoint p(QVVector3(0, 0, 600));
    float rating = 0.0f;
    ASSERT_TRUE(Evaluate(p.cp.get(), &rating));
    // 10000 / (1 + d^2) / (1 + 0.1 t^2), d = 400 from the owner, t = 600 from the target; / 10 out of the open.
    EXPECT_FLOAT_EQ(rating, 10000.0f / (1.0f + 160000.0f) / (1.0f + 36000.0f));
    // An open point costs a factor of 10 for an owner without AIG_FightsInOpen; it is still
    // accepted.
    p.r.coverFlags |= CT_InOpen;
    ASSERT_TRUE(Evaluate(p.cp.get(), &rating));
    EXPECT_FLOAT_EQ(rating, 10000.0f / (1.0f + 160000.0f) / (1.0f + 36000.0f) / 10.0f);
    owner.tmpl.AIGuardRandomMovement.guardFlags = AIG_FightsInOpen;  // now the open point suits
    ASSERT_TRUE(Evaluate(p.cp.get(), &rating));
    EXPECT_FLOAT_EQ(rating, 10000.0f / (1.0f + 160000.0f) / (1.0f + 36000.0f));
    // Nearer the target than the minimum distance: rated down first.
    owner.tmpl.AIGuardRandomMovement.guardFlags = 0;
    p.r.coverFlags = CT_Shoot;
    // The point is 600 from the target, short of 700, which adds the divisor 1 + 0.2 * 600^2 =
    // 72001. It falls far down the ranking but is not refused.
    selector.m_fMinDistanceFromTarget = 700.0f;
    ASSERT_TRUE(Evaluate(p.cp.get(), &rating));
    EXPECT_FLOAT_EQ(rating, 10000.0f / (1.0f + 0.2f * 360000.0f) / (1.0f + 160000.0f) / (1.0f + 36000.0f));
}

TEST(OrderedDesiredCoverPoints, KeepsTheTenBestInOrderEarlierFirstOnTies) {
    CoverPoint p[12];
    OrderedDesiredCoverPoints list;
    list.Clear();
    list.Insert(&p[0], 5.0f);
    list.Insert(&p[1], 5.0f);  // a tie goes behind
    list.Insert(&p[2], 7.0f);  // in front of the lower ones
    // Seven ties at 1.0 fill the list to ten: p2, p0, p1, then p3 to p9 in the order they came.
    for (int i = 3; i < 10; i++) list.Insert(&p[i], 1.0f);
    ASSERT_EQ(list.m_entries[0].m_pCoverPoint, &p[2]);
    EXPECT_EQ(list.m_entries[1].m_pCoverPoint, &p[0]);
    EXPECT_EQ(list.m_entries[2].m_pCoverPoint, &p[1]);
    EXPECT_EQ(list.m_entries[9].m_pCoverPoint, &p[9]);
    list.Insert(&p[10], 0.5f);  // lower than ten others: dropped
    EXPECT_EQ(list.m_entries[9].m_pCoverPoint, &p[9]);
    // 6.0 goes between 7.0 and the first 5.0, at index 1. The rest move down one place, p9 drops
    // out and p8 becomes the last.
    list.Insert(&p[11], 6.0f);  // the tenth falls off
    EXPECT_EQ(list.m_entries[1].m_pCoverPoint, &p[11]);
    EXPECT_EQ(list.m_entries[9].m_pCoverPoint, &p[8]);
}

TEST_F(CoverPointSelectorTest, FindsTheBestFreePointInRegionsHoldingTheTarget) {
    // The first is 200 from the owner and 800 from the target, rated 10000 / 40001 / 64001, about
    // 3.9e-6. The second, at 400 and 600, gets about 1.7e-6 and comes next. The third lies behind
    // the target and is refused.
    CoverTestPoint nearest(QVVector3(0, 0, 800)), middle(QVVector3(0, 0, 600)), behind(QVVector3(0, 0, -600));
    CoverTestRegion yard(2000.0f, {&nearest, &middle, &behind});
    ASSERT_TRUE(regions.Add(&yard.region));
    EXPECT_EQ(selector.FindNewCoverPoint(&target), nearest.cp.get());
    EXPECT_EQ(selector.m_pLastCoverPoint, nearest.cp.get());
    // An actor standing on the best point: the next one.
    CoverOwner squatter;
    // The body places the squatter in the physics world on top of the best point, and the flag
    // marks it as an actor.
    Body(&squatter, QVVector3(0, 0, 800));
    squatter.gameEntityFlags = GEFLAG_Actor;
    EXPECT_EQ(selector.FindNewCoverPoint(&target), middle.cp.get());
    // A disabled region, or one that does not hold the target, offers nothing.
    QVMessage off = {MSG_Disable, nullptr};
    yard.region.Message(&off);
    EXPECT_EQ(selector.FindNewCoverPoint(&target), nullptr);
    // A search that finds nothing also clears the remembered point instead of leaving the old one.
    EXPECT_EQ(selector.m_pLastCoverPoint, nullptr);
    // Enabled again before the target moves, so the next empty result is not left over from the
    // disabling. At 2500 the target is outside the sphere of radius 2000.
    QVMessage on = {MSG_Enable, nullptr};
    yard.region.Message(&on);
    target.m.SetTranslation(QVVector3(0, 0, 2500));
    EXPECT_EQ(selector.FindNewCoverPoint(&target), nullptr);
}

TEST_F(CoverPointSelectorTest, ByChanceTheLastChoiceIsRarelyChosenAgain) {
    // Mirror images across the line between the actors, so neither has an advantage in distance to
    // the owner or the target.
    CoverTestPoint a(QVVector3(100, 0, 500)), b(QVVector3(-100, 0, 500));
    CoverTestRegion yard(2000.0f, {&a, &b});
    ASSERT_TRUE(regions.Add(&yard.region));
    selector.SetParameters(&owner, 0.0f, 0.0f, nullptr, 2000.0f, true);
    CoverPoint* last = selector.FindNewCoverPoint(&target);
    ASSERT_NE(last, nullptr);
    for (int i = 0; i < 20; i++) {
        CoverPoint* next = selector.FindNewCoverPoint(&target);
        // With two points to choose from, this means the searches must alternate between them for
        // 20 rounds.
        EXPECT_NE(next, last) << "search " << i;
        last = next;
    }
}

}  // namespace
