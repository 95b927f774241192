#pragma once
// The player HUD blocks' test seam: game tests link this recording stand-in
// (TestHud.cpp) in place of the HUD's placeholders. Each call on a player's
// block is logged with the block's slot: "0 text 12", "1 add 2", "0 remove".
#include <string>
#include <vector>

#include "game/UI/Hud/PZHud.h"

std::vector<std::string>& TestHudLog();
// The ButtonInfo of the last console-button prompt shown.
ButtonInfo& TestHudLastButtons();
