#pragma once
// The screen wipes' test seam: game tests link this stand-in of the wipes'
// operations (TestScreenWipeFX.cpp) instead of the module's own, and count
// here the wipe's updates and draws.
#include "game/Effects/ScreenWipeFX.h"

struct TestWipeCalls {
    int updates = 0;
    int draws = 0;
};

TestWipeCalls& TestWipes();
