#pragma once
// The rope's test seam: game tests link this stand-in of the rope's
// operations (TestRope.cpp); a rope keeps what it was given in its own
// fields, and the calls are counted here.
#include "game/Effects/Rope.h"

struct TestRopeCalls {
    int inits = 0, deinits = 0, updates = 0, draws = 0;
    QVVector3 teleported;  // the sum of the offsets
    float initLength = 0.0f;
    int initFlags = 0;
};

TestRopeCalls& TestRope();
void TestRope_Reset();
