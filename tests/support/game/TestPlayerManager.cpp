/*
 * Answers the player manager's queries from one static set of two slots that tests fill. Record
 * lookups go through GetPlayerBySlot, which gives null for a slot outside 0 and 1 or one without
 * an actor. The active flags, human count and multiplayer flag are set on their own and do not
 * follow from the actors.
 */
#include "support/game/TestPlayerManager.h"

#include "game/Entities/Actors/Actor.h"

TestPlayerSlots& TestPlayers() {
    static TestPlayerSlots s;
    return s;
}

void TestPlayers_Reset() {
    TestPlayerSlots& s = TestPlayers();
    s.active[0] = s.active[1] = false;
    s.humans = 0;
    s.multiplayer = false;
    s.locks = s.unlocks = 0;
    for (int i = 0; i < 2; i++) TestPlayers_SetActor(i, nullptr);
}

// Sets the handle and hasRecord together so that they agree. The slot is not checked here and must
// be 0 or 1.
void TestPlayers_SetActor(int slot, Actor* actor) {
    TestPlayerSlots& s = TestPlayers();
    s.info[slot].index = (short)slot;
    s.info[slot].hEntity = actor;
    s.hasRecord[slot] = actor != nullptr;
}

namespace {
bool Slot(int slot) { return slot == 0 || slot == 1; }
}  // namespace

bool PlayerManager::IsMultiplayer() { return TestPlayers().multiplayer; }
PlayerInfo* PlayerManager::GetPlayerBySlot(int slot) {
    return Slot(slot) && TestPlayers().hasRecord[slot] ? &TestPlayers().info[slot] : nullptr;
}
GameEntity* PlayerManager::GetPlayerEntity(int slot) {
    PlayerInfo* p = GetPlayerBySlot(slot);
    return p ? static_cast<GameEntity*>(p->hEntity.pActor) : nullptr;
}
bool PlayerManager::HasPlayerRecord(int slot) { return GetPlayerBySlot(slot) != nullptr; }
bool PlayerManager::IsPlayerActive(int slot) { return Slot(slot) && TestPlayers().active[slot]; }
int PlayerManager::GetNmbrOfHumanPlayers() { return TestPlayers().humans; }
void PlayerManager::LockPlayerControls() { TestPlayers().locks++; }
void PlayerManager::UnlockPlayerControls() { TestPlayers().unlocks++; }
