// The damage filter: hold times, a full pool, the ignored entity, and the
// aging walk that frees records while it goes.
#include "game/Tools/DamageFilter.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "qv/core/FrameGlobals.h"
#include "qv/core/QVHeap.h"

namespace {

// The filter never looks inside an entity: distinct addresses will do.
char gFilterEntities[8];
GameEntity* FilterEntity(int i) { return reinterpret_cast<GameEntity*>(&gFilterEntities[i]); }

class DamageFilterTest : public ::testing::Test {
protected:
    void SetUp() override { savedDelta = gUpdateTimeDelta; }
    void TearDown() override { gUpdateTimeDelta = savedDelta; }
    // Frames of `dt` seconds until `seconds` have passed.
    static void Run(DamageFilter& f, float seconds, float dt = 0.1f) {
        gUpdateTimeDelta = dt;
        for (float t = dt * 0.5f; t < seconds; t += dt) f.Update();
    }
    static float AgeOf(const DamageFilter& f, GameEntity* e) {
        for (DamageFilterRecord** p = f.m_damagedList.Begin(); *p; p++)
            if ((*p)->pEntity == e) return (*p)->age;
        return -1.0f;
    }
    float savedDelta = 0.0f;
};

TEST_F(DamageFilterTest, CapacityZeroHitsEverythingAndRecordsNothing) {
    DamageFilter f(0, 0.5f);
    EXPECT_TRUE(f.m_damagedList.IsShared()) << "no pool of its own";
    EXPECT_TRUE(f.HasEntityBeenHit(FilterEntity(0)));
    EXPECT_FALSE(f.AddEntity(FilterEntity(0)));
    Run(f, 1.0f);
    EXPECT_TRUE(f.HasEntityBeenHit(FilterEntity(1)));
}

TEST_F(DamageFilterTest, AHitCountsForTheHoldTimeOnly) {
    DamageFilter f(4, 0.5f);
    EXPECT_FALSE(f.HasEntityBeenHit(FilterEntity(0)));
    EXPECT_TRUE(f.AddEntity(FilterEntity(0)));
    Run(f, 0.4f);
    EXPECT_TRUE(f.HasEntityBeenHit(FilterEntity(0))) << "0.4 s after the hit";
    EXPECT_FALSE(f.HasEntityBeenHit(FilterEntity(1)));
    Run(f, 0.2f);
    EXPECT_FALSE(f.HasEntityBeenHit(FilterEntity(0))) << "0.6 s after the hit";
}

TEST_F(DamageFilterTest, AFullFilterHitsEveryoneUntilARecordFrees) {
    DamageFilter f(2, 0.5f);
    EXPECT_TRUE(f.AddEntity(FilterEntity(0)));
    Run(f, 0.3f);
    EXPECT_TRUE(f.AddEntity(FilterEntity(1)));
    EXPECT_TRUE(f.HasEntityBeenHit(FilterEntity(2))) << "never seen, but no record is free";
    EXPECT_FALSE(f.AddEntity(FilterEntity(2)));
    Run(f, 0.3f);  // the first record expires, the second is 0.3 s old
    EXPECT_FALSE(f.HasEntityBeenHit(FilterEntity(2)));
    EXPECT_TRUE(f.HasEntityBeenHit(FilterEntity(1)));
    EXPECT_FALSE(f.HasEntityBeenHit(FilterEntity(0)));
}

TEST_F(DamageFilterTest, ExpiringRecordsAgeTheOthersExactlyOnce) {
    // Newest records come first in the active part: the expired oldest one
    // swaps with the newest, which must not be aged a second time.
    DamageFilter f(4, 0.5f);
    f.AddEntity(FilterEntity(0));
    Run(f, 0.2f);
    f.AddEntity(FilterEntity(1));
    Run(f, 0.2f);
    f.AddEntity(FilterEntity(2));
    Run(f, 0.2f);
    EXPECT_FALSE(f.HasEntityBeenHit(FilterEntity(0)));
    EXPECT_FLOAT_EQ(AgeOf(f, FilterEntity(1)), 0.4f);
    EXPECT_FLOAT_EQ(AgeOf(f, FilterEntity(2)), 0.2f);
    Run(f, 0.6f);  // all of them go, in one frame for the last two
    for (int i = 0; i < 3; i++) EXPECT_FALSE(f.HasEntityBeenHit(FilterEntity(i))) << i;
    EXPECT_TRUE(f.AddEntity(FilterEntity(3)) && f.AddEntity(FilterEntity(4)) && f.AddEntity(FilterEntity(5)) && f.AddEntity(FilterEntity(6)))
        << "every record came back to the free part";
}

TEST_F(DamageFilterTest, HoldTimeZeroKeepsRecordsUntilCleared) {
    DamageFilter f(4, 0.0f);
    f.AddEntity(FilterEntity(0));
    Run(f, 10.0f);
    EXPECT_TRUE(f.HasEntityBeenHit(FilterEntity(0)));
    EXPECT_FLOAT_EQ(AgeOf(f, FilterEntity(0)), 0.0f) << "not aged at all";
    f.m_damagedList.DestroyAll();
    EXPECT_FALSE(f.HasEntityBeenHit(FilterEntity(0)));
}

TEST_F(DamageFilterTest, TheIgnoredEntityIsAlwaysHit) {
    DamageFilter f(4, 0.5f);
    EXPECT_FALSE(f.HasEntityBeenHit(nullptr)) << "no ignored entity by default";
    f.m_pIgnore = FilterEntity(7);
    EXPECT_TRUE(f.HasEntityBeenHit(FilterEntity(7)));
    EXPECT_FALSE(f.HasEntityBeenHit(FilterEntity(0)));
}

TEST_F(DamageFilterTest, ThePoolComesFromTheCurrentHeapAndGoesBack) {
    QVHeap::InitModule();
    constexpr int kSize = 4096;
    void* mem = aligned_alloc(64, kSize);
    QVHeap heap;
    heap.Init(kSize, 4, "Filter", mem, false);
    heap.Push();
    const QVHeapPos before = heap.currMemPos;
    {
        DamageFilter f(16, 0.25f);
        EXPECT_TRUE(heap.ExistsInHeap(f.m_damagedList.Begin()));
        EXPECT_GE((int)(heap.currMemPos - before),
                  (int)(16 * sizeof(DamageFilterRecord) + 18 * sizeof(DamageFilterRecord*)));
        f.AddEntity(FilterEntity(0));
    }
    while (QVHeap::Current()) QVHeap::Pop();
    {
        DamageFilter f(4, 0.25f);  // no heap current: the system allocator
        EXPECT_TRUE(f.AddEntity(FilterEntity(0)));
    }
    heap.DeInit();
    QVHeap::InitModule();
    free(mem);
}

}  // namespace
