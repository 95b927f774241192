#pragma once
// The player manager's test seam: game tests link this stand-in of the
// player manager's operations (TestPlayerManager.cpp) instead of the
// module's own, and set here what the two slots hold. A test constructs a
// PlayerManager (the single instance callers reach) and resets the slots.
#include "game/GameUser/PlayerInfo.h"
#include "game/GameUser/PlayerManager.h"

struct TestPlayerSlots {
    bool active[2] = {false, false};  // IsPlayerActive
    int humans = 0;                   // GetNmbrOfHumanPlayers
    bool multiplayer = false;
    bool hasRecord[2] = {false, false};  // GetPlayerBySlot answers the record
    PlayerInfo info[2];
    int locks = 0;    // LockPlayerControls calls
    int unlocks = 0;  // UnlockPlayerControls calls
};

TestPlayerSlots& TestPlayers();
// Empty slots, no human players.
void TestPlayers_Reset();
// Puts the actor in the slot's record (null empties the slot).
void TestPlayers_SetActor(int slot, Actor* actor);
