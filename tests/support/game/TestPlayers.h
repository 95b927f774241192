#pragma once
// Player slots for game tests, set up through the real player manager: a
// test constructs a PlayerManager (the single instance callers reach) and
// resets the slots.
#include "game/GameUser/PlayerInfo.h"
#include "game/GameUser/PlayerManager.h"

class Actor;

// No slots on the single instance (PlayerManager::Deinit: what they took
// from the current heap is given back) and a fresh g_SaveGameData.
void TestPlayers_Reset();
// Puts the actor in the slot (null empties the slot); the slots are made
// first (PlayerManager::Init without the game's data files) when there are none.
void TestPlayers_SetActor(int slot, Actor* actor);
// Puts a stand-in actor in the slot whose player brain is active, or one
// under AI control.
void TestPlayers_SetActive(int slot, bool active);
