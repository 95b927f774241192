#pragma once
// The scorch trails' test seam: game tests link this stand-in of the pool's
// and the trails' operations (TestScorchTrails.cpp) and read here what was
// lent, given back and marked.
#include <vector>

#include "game/Effects/ScorchTrailPool.h"

struct TestScorchNode {
    const ScorchTrail* trail;
    QVVector3 pos, normal;
    float width, maxAge;
};

struct TestScorchTrailCalls {
    static constexpr int kPool = 4;
    ScorchTrail trails[kPool];
    bool lent[kPool] = {};
    int room = kPool;  // trails AllocTrail still hands out
    std::vector<TestScorchNode> nodes;
};

TestScorchTrailCalls& TestScorchTrails();
void TestScorchTrails_Reset();
