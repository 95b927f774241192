/*
 * Checks a broad phase that keeps box extents sorted along x and z and holds the pairs of boxes
 * that overlap. The fixture starts the manager before a test and shuts it down after, because its
 * state is static and shared. Tests enable boxes through Make, call Mgr::Update where pairs or
 * lists must settle, then read Pairs or the manager's own counts.
 */
#include <gtest/gtest.h>

#include <vector>

#include "qv/physics/QVPhysicsBroadPhase.h"

namespace {

using Mgr = QVPhysics_BroadPhaseSPManager;
using Aabb = QVPhysics_BroadPhaseSPAABB;

class BroadPhase : public ::testing::Test {
protected:
    void SetUp() override { Mgr::Startup(1000, 600); }
    void TearDown() override { Mgr::Shutdown(); }
    Aabb boxes[8];
    // Extents and masks are set before Enable, so the box goes live with its final values. The
    // index must be 0 to 7.
    Aabb* Make(int i, float minX, float maxX, float minZ, float maxZ, short type = 2, short mask = 7) {
        Aabb* b = &boxes[i];
        b->Initialise(b);
        b->Update(minX, maxX, minZ, maxZ);
        b->SetTypeMasks(type, mask);
        b->Enable();
        return b;
    }
    // A static list lets the callback in Pairs record without capturing anything.
    static std::vector<std::pair<Aabb*, Aabb*>>& Seen() {
        static std::vector<std::pair<Aabb*, Aabb*>> seen;
        return seen;
    }
    std::vector<std::pair<Aabb*, Aabb*>> Pairs() {
        Seen().clear();
        Mgr::Test([](Aabb* a, Aabb* b) { Seen().push_back({a, b}); });
        return Seen();
    }
};

// Both z ranges are equal, so x decides. Although both pairs meet exactly, at 10 and at -10, only
// the first overlaps: a max and a min of the same coordinate are not stored as the same value.
TEST_F(BroadPhase, ExtentsThatMeetOverlapOnlyAtAPositiveCoordinate) {
    Aabb* a = Make(0, 0, 10, 0, 5);
    Aabb* b = Make(1, 10, 20, 0, 5);
    EXPECT_TRUE(Mgr::CheckOverlap(a, b));
    Aabb* c = Make(2, -30, -10, 0, 5);
    Aabb* d = Make(3, -10, -5, 0, 5);
    EXPECT_FALSE(Mgr::CheckOverlap(c, d));
    // Stored values that are equal do not overlap.
    b->m_minExtents[0] = a->m_maxExtents[0];
    EXPECT_FALSE(Mgr::CheckOverlap(a, b));
}

TEST_F(BroadPhase, AnAwakePairIsReportedOncePerPass) {
    Make(0, 0, 10, 0, 10);
    Make(1, 5, 15, 5, 15);
    Make(2, 100, 110, 100, 110);
    Mgr::Update();
    auto pairs = Pairs();
    ASSERT_EQ(pairs.size(), 1u);
    const bool ab = pairs[0].first == &boxes[0] && pairs[0].second == &boxes[1];
    const bool ba = pairs[0].first == &boxes[1] && pairs[0].second == &boxes[0];
    EXPECT_TRUE(ab || ba);
    // One reported pair takes two entries, one for each direction.
    EXPECT_EQ(Mgr::s.m_usedPairCount, 2);
}

TEST_F(BroadPhase, MovingApartAndBackReleasesAndMakesPairs) {
    Aabb* a = Make(0, 0, 10, 0, 10);
    Make(1, 5, 15, 0, 10);
    Mgr::Update();
    EXPECT_EQ(Pairs().size(), 1u);
    a->Update(-50, -40, 0, 10);
    Mgr::Update();
    EXPECT_EQ(Pairs().size(), 0u);
    EXPECT_EQ(Mgr::s.m_usedPairCount, 0);
    a->Update(6, 12, 0, 10);
    Mgr::Update();
    EXPECT_EQ(Pairs().size(), 1u);
}

TEST_F(BroadPhase, SleepingBoxesHoldNoPairsButKeepTheAwakeOnes) {
    Aabb* awake = Make(0, 0, 10, 0, 10);
    Aabb* sleeper = Make(1, 5, 15, 0, 10);
    Mgr::Update();
    // Type 1 with mask 0 puts the box to sleep at once, without Mgr::Update. Its own entry goes,
    // but the awake box's entry stays and is still reported.
    sleeper->SetTypeMasks(1, 0);
    EXPECT_EQ(Mgr::FindPair(sleeper, awake), nullptr);
    EXPECT_NE(Mgr::FindPair(awake, sleeper), nullptr);
    EXPECT_EQ(Pairs().size(), 1u);
    // Two sleeping boxes never pair.
    awake->SetTypeMasks(1, 0);
    EXPECT_EQ(Mgr::s.m_usedPairCount, 0);
}

TEST_F(BroadPhase, GetOverlapsIsInclusive) {
    Make(0, 0, 10, 0, 10);
    Aabb* b = &boxes[0];
    static int hits;
    hits = 0;
    auto count = [](Aabb*, void*, void*) { hits++; };
    // The query starts at the stored max, which may differ from 10. Touching it counts; starting 1
    // further on misses, so the running total stays 1.
    Mgr::GetOverlaps(b->m_maxExtents[0], 50, 0, 5, count, nullptr, nullptr);
    EXPECT_EQ(hits, 1);
    Mgr::GetOverlaps(b->m_maxExtents[0] + 1, 50, 0, 5, count, nullptr, nullptr);
    EXPECT_EQ(hits, 1);
}

TEST_F(BroadPhase, ListsStaySortedThroughEnableAndDisable) {
    for (int i = 0; i < 6; i++) Make(i, i * 7.0f, i * 7.0f + 10, 0, 10);
    boxes[2].Disable();
    boxes[4].Disable();
    Mgr::Update();
    for (int a = 0; a < 2; a++) {
        // Four boxes are left, each with a min and a max, hence 8 entries per axis in descending
        // order. The loop also compares list[8], the ownerless entry that ends the list.
        const SPAABBExtent* list = Mgr::s.m_extentListArray[a];
        ASSERT_EQ(Mgr::s.m_extentCountArray[a], 8);
        for (int i = 1; i <= Mgr::s.m_extentCountArray[a]; i++) EXPECT_GE(list[i - 1].m_value, list[i].m_value);
        EXPECT_EQ(list[8].m_owner, nullptr);
    }
    // Locked extents are not refreshed from their box.
    boxes[0].LockExtents();
    // The stored float itself carries the locked and max marks.
    const float locked = boxes[0].m_maxExtents[0];
    EXPECT_TRUE(SPExtent_IsLocked(locked));
    EXPECT_TRUE(SPExtent_IsMax(locked));
}

}  // namespace
