#pragma once
// The light manager's test seam: game tests link this stand-in of the light
// manager's operations (TestGameLightManager.cpp) instead of the module's
// own, and read here the light set-ups drawn.
#include "game/Effects/GameLightManager.h"

struct TestLightCalls {
    int begins = 0;
    int ends = 0;
    QVVector3 lastCentre;
    QVProp* lastProp = nullptr;
};

TestLightCalls& TestLights();
void TestLights_Reset();
