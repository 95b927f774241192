#pragma once
// The property system's test seam: game tests link this stand-in of the
// property block's operations (TestProperties.cpp) instead of the module's
// own. Every entity gets one shared block; the calls it receives are counted
// here, and Find answers from the components a test names.
#include <map>
#include <string>

#include "game/Properties/Properties.h"

enum TestPropertyPass {
    TPP_LoadDone,
    TPP_Resolve,
    TPP_Enable,
    TPP_Disable,
    TPP_Update,
    TPP_Draw,
    TPP_Count,
};

struct TestPropertyCalls {
    int pass[TPP_Count] = {};
    int messages = 0;
    int created = 0;
    int destroyed = 0;
    bool noBlock = false;                      // Create answers null
    std::map<std::string, Property*> byName;  // Find's answers (names compared without case)
    Property* anyName = nullptr;               // when set, Find's answer to every other name
};

TestPropertyCalls& TestProperties();
void TestProperties_Reset();
