// The sabotage robot's hover seam (TestSabotageMekkanAbility.h).
// Stands in for: src/game/Entities/Actors/SabotageMekkanAbility.cpp
#include "support/game/TestSabotageMekkanAbility.h"

TestSabotageMekkanCalls& TestSabotageMekkan() {
    static TestSabotageMekkanCalls c;
    return c;
}

void TestSabotageMekkan_Reset() { TestSabotageMekkan() = TestSabotageMekkanCalls(); }

// The height goes to the shared record and not to the ability, so with several robots the last
// call wins.
void SabotageMekkanAbility::SetBaseHeight(float y) {
    TestSabotageMekkan().baseHeights++;
    TestSabotageMekkan().baseHeight = y;
}
void SabotageMekkanAbility::SetDesiredHoverHeight(float h) {
    TestSabotageMekkan().hoverHeights++;
    TestSabotageMekkan().hoverHeight = h;
}
// The tolerance and the recorded heights play no part; the answer stays false until a test sets
// it.
bool SabotageMekkanAbility::HoverHeightAchieved(float) const { return TestSabotageMekkan().achieved; }
