// The scorch trails' test seam (TestScorchTrails.h).
// Stands in for: src/game/Effects/ScorchTrailPool.cpp
#include "support/game/TestScorchTrails.h"

TestScorchTrailCalls& TestScorchTrails() {
    static TestScorchTrailCalls c;
    return c;
}

void TestScorchTrails_Reset() { TestScorchTrails() = TestScorchTrailCalls(); }

void ScorchTrail::AddNode(const QVVector3& pos, const QVVector3& normal, float width, float maxAge) {
    TestScorchTrails().nodes.push_back({this, pos, normal, width, maxAge});
}

// A lent trail is active until the test says it has faded.
ScorchTrail* ScorchTrailPool::AllocTrail() {
    TestScorchTrailCalls& c = TestScorchTrails();
    for (int i = 0; i < TestScorchTrailCalls::kPool && c.room > 0; i++)
        if (!c.lent[i]) {
            c.lent[i] = true;
            c.room--;
            c.trails[i].bActive = true;
            return &c.trails[i];
        }
    return nullptr;
}

void ScorchTrailPool::FreeTrail(ScorchTrail* trail) {
    TestScorchTrailCalls& c = TestScorchTrails();
    for (int i = 0; i < TestScorchTrailCalls::kPool; i++)
        if (trail == &c.trails[i] && c.lent[i]) {
            c.lent[i] = false;
            c.room++;
        }
}
