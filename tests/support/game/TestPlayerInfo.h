#pragma once
// The player record's test seam: game tests link this stand-in of the
// record's operations (TestPlayerInfo.cpp) instead of the module's own; every
// player record then answers with the one progress record set here, and the
// shared record keeps the unlockables collected in order.
#include <vector>

#include "game/GameUser/PlayerInfo.h"

struct TestPlayerProgress {
    bool doubleDamage = false;  // PUT_DoubleDamage active
    std::vector<int> unlockables;
};

TestPlayerProgress& TestProgress();
