// The target modifier: worked out from the priority and the attacker count,
// then cached until a change clears the cache bit.
#include <gtest/gtest.h>

#include "game/AI/TeamData.h"

namespace {

TEST(TargetingDataTest, ModifierFollowsPriorityAndAttackers) {
    struct Case {
        unsigned int priority;
        float attackers, expected;
    };
    const Case cases[] = {
        {TPT_Normal, 2.0f, 1.4f},      {TPT_BelowAverage, 1.0f, 5.0f}, {TPT_Always, 3.0f, 0.0f},
        {TPT_Never, 0.0f, 1000000.0f}, {TPT_Often, 4.0f, 0.5f},        {TPT_Rarely, 1.0f, 17.0f},
        {TPT_AboveAverage, 2.0f, 3.0f},  // keeps the modifier it had
        {0, 2.0f, 3.0f},
    };
    for (const Case& c : cases) {
        TargetingData t = {c.attackers, 3.0f, c.priority};
        EXPECT_FLOAT_EQ(t.GetTargetMofifier(), c.expected) << "priority " << c.priority;
        EXPECT_TRUE(t.m_flags & TargetingData::kModifierValid);
        EXPECT_EQ(t.m_flags & TargetingData::kPriorityMask, c.priority);
    }
}

TEST(TargetingDataTest, CachedModifierStandsUntilCleared) {
    TargetingData t = {0.0f, 1.0f, TPT_Normal};
    EXPECT_FLOAT_EQ(t.GetTargetMofifier(), 1.0f);
    t.m_attackers = 5.0f;
    EXPECT_FLOAT_EQ(t.GetTargetMofifier(), 1.0f);
    t.m_flags &= ~TargetingData::kModifierValid;
    EXPECT_FLOAT_EQ(t.GetTargetMofifier(), 2.0f);
}

}  // namespace
