#pragma once
// Player slots for game tests, set up through the real player manager: a
// test constructs a PlayerManager (the single instance callers reach) and
// resets the slots.
#include "game/GameUser/PlayerInfo.h"
#include "game/GameUser/PlayerManager.h"
#include "support/game/TestActor.h"

// The stand-in actors of the two slots.
inline TestActor* TestPlayers_StandIn(int slot) {
    static TestActor actors[2];
    actors[slot].uniqueID = 9001 + slot;
    return &actors[slot];
}

// No slots on the single instance (PlayerManager::Deinit: what they took
// from the current heap is given back) and a fresh g_SaveGameData.
inline void TestPlayers_Reset() {
    g_SaveGameData = SaveGameData();
    if (PlayerManager* pm = PlayerManager::Get()) pm->Deinit();
}

// Puts the actor in the slot (null empties the slot); the slots are made
// first (PlayerManager::Init without the game's data files) when there are none.
inline void TestPlayers_SetActor(int slot, Actor* actor) {
    PlayerManager* pm = PlayerManager::Get();
    PlayerInfo* p = pm ? pm->GetPlayerBySlot(slot) : nullptr;
    if (!p) {
        if (pm) pm->Init();
        p = pm ? pm->GetPlayerBySlot(slot) : nullptr;
    }
    if (p) p->SetEntity(actor);
}

// Puts a stand-in actor in the slot whose player brain is active, or one
// under AI control.
inline void TestPlayers_SetActive(int slot, bool active) {
    TestActor* a = TestPlayers_StandIn(slot);
    a->playerControlled = active;
    TestPlayers_SetActor(slot, a);
}
