/*
 * Turns an entity's priority and attacker count into a cached distance weight, recomputed when its
 * valid bit is clear.
 */
#include "game/AI/TeamData.h"

float TargetingData::GetTargetMofifier() {
    if (m_flags & kModifierValid) return m_modifier;
    const float a = m_attackers;
    switch (m_flags & kPriorityMask) {
        case TPT_Often: m_modifier = 0.5f; break;
        case TPT_Normal: m_modifier = 1.0f + 0.2f * a; break;
        // With two attackers this gives 1 + 3 * 3 = 10, where a normal priority gives 1.4.
        case TPT_BelowAverage: m_modifier = 1.0f + (1.0f + a) * (1.0f + a); break;
        case TPT_Rarely: {
            const float sq = (1.0f + a) * (1.0f + a);
            m_modifier = 1.0f + sq * sq;
            break;
        }
        case TPT_Always: m_modifier = 0.0f; break;
        case TPT_Never: m_modifier = 1000000.0f; break;
        default: break;  // above average and unknown priorities keep the modifier
    }
    m_flags |= kModifierValid;
    return m_modifier;
}
