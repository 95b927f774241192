#pragma once
// The sabotage robot's hover seam: game tests link this stand-in of its hover
// operations (TestSabotageMekkanAbility.cpp), which records the heights asked
// for and answers whether the height is reached as a test sets it.
#include "game/Entities/Actors/ActorAbilities.h"

struct TestSabotageMekkanCalls {
    int baseHeights = 0, hoverHeights = 0;  // calls
    float baseHeight = 0.0f, hoverHeight = 0.0f;  // the last values
    bool achieved = false;  // the answer of HoverHeightAchieved
};

TestSabotageMekkanCalls& TestSabotageMekkan();
void TestSabotageMekkan_Reset();
