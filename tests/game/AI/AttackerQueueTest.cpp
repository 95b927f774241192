// The attacker queue: three places in joining order, places that run out when
// not renewed, and the purge of one stale place per add or free-place query.
#include <gtest/gtest.h>

#include "game/AI/AttackerQueue.h"
#include "qv/core/FrameGlobals.h"

namespace {

class AttackerQueueTest : public ::testing::Test {
protected:
    void SetUp() override { savedFrame = gFrameCounter, gFrameCounter = 100; }
    void TearDown() override { gFrameCounter = savedFrame; }
    // The attackers in the queue's order.
    std::vector<const void*> Order() const {
        std::vector<const void*> out;
        for (unsigned int i = 0; i < q.m_NumAttackers; i++) out.push_back(q.m_queue[i].attacker);
        return out;
    }

    int savedFrame = 0;
    AttackerQueue q;
    int a = 0, b = 0, c = 0, d = 0;
};

TEST_F(AttackerQueueTest, AFullQueueRefusesUntilTheFrontRunsOut) {
    const int f = gFrameCounter;
    ASSERT_TRUE(q.AddAttacker(&a));
    ASSERT_TRUE(q.AddAttacker(&b));
    ASSERT_TRUE(q.AddAttacker(&c));
    EXPECT_FALSE(q.AddAttacker(&d));
    EXPECT_EQ(q.GetNextFreePosition(), -1);
    // b and c renew every frame; a last renewed in frame f is live up to f + 4.
    for (gFrameCounter = f + 1; gFrameCounter <= f + 4; gFrameCounter++) {
        EXPECT_TRUE(q.UpdateAttacker(&b));
        EXPECT_TRUE(q.UpdateAttacker(&c));
        EXPECT_FALSE(q.AddAttacker(&d)) << "frame f + " << gFrameCounter - f;
    }
    gFrameCounter = f + 5;
    EXPECT_TRUE(q.AddAttacker(&d));
    EXPECT_EQ(Order(), (std::vector<const void*>{&b, &c, &d}));
    EXPECT_EQ(q.GetQueuePosition(&d), 2);
    EXPECT_EQ(q.GetQueuePosition(&a), -1);
    EXPECT_FALSE(q.UpdateAttacker(&a));  // a has lost its place
    EXPECT_EQ(q.m_queue[0].lockFrame, f + 4);
    EXPECT_EQ(q.m_queue[2].lockFrame, f + 5);
}

TEST_F(AttackerQueueTest, OneQueryPurgesOnlyTheFrontMostStalePlace) {
    q.AddAttacker(&a);
    q.AddAttacker(&b);
    q.AddAttacker(&c);
    gFrameCounter += 10;
    q.UpdateAttacker(&a);  // a renews; b and c have run out
    EXPECT_EQ(q.GetNextFreePosition(), 2);
    EXPECT_EQ(Order(), (std::vector<const void*>{&a, &c}));
    EXPECT_EQ(q.GetNextFreePosition(), 1);
    EXPECT_EQ(Order(), (std::vector<const void*>{&a}));
    EXPECT_EQ(q.GetNextFreePosition(), 1);
}

TEST_F(AttackerQueueTest, RemoveKeepsTheOthersInOrderWithTheirFrames) {
    q.AddAttacker(&a);
    gFrameCounter++;
    q.AddAttacker(&b);
    gFrameCounter++;
    q.AddAttacker(&c);
    q.RemoveAttacker(&b);
    EXPECT_EQ(Order(), (std::vector<const void*>{&a, &c}));
    EXPECT_EQ(q.m_queue[0].lockFrame, 100);
    EXPECT_EQ(q.m_queue[1].lockFrame, 102);
    q.RemoveAttacker(&d);  // holds no place: nothing happens
    EXPECT_EQ(q.m_NumAttackers, 2u);
    // The same attacker added twice holds two places; a removal gives up the first.
    q.AddAttacker(&a);
    EXPECT_EQ(Order(), (std::vector<const void*>{&a, &c, &a}));
    q.RemoveAttacker(&a);
    EXPECT_EQ(Order(), (std::vector<const void*>{&c, &a}));
    q.Reset();
    EXPECT_EQ(q.GetNextFreePosition(), 0);
}

}  // namespace
