#include "support/game/TestPlayers.h"

#include "support/game/TestActor.h"

namespace {
TestActor* StandIn(int slot) {
    static TestActor actors[2];
    actors[slot].uniqueID = 9001 + slot;
    return &actors[slot];
}
}  // namespace

void TestPlayers_Reset() {
    g_SaveGameData = SaveGameData();
    if (PlayerManager* pm = PlayerManager::Get()) pm->Deinit();
}

void TestPlayers_SetActor(int slot, Actor* actor) {
    PlayerManager* pm = PlayerManager::Get();
    PlayerInfo* p = pm ? pm->GetPlayerBySlot(slot) : nullptr;
    if (!p) {
        if (pm) pm->Init();
        p = pm ? pm->GetPlayerBySlot(slot) : nullptr;
    }
    if (p) p->SetEntity(actor);
}

void TestPlayers_SetActive(int slot, bool active) {
    TestActor* a = StandIn(slot);
    a->playerControlled = active;
    TestPlayers_SetActor(slot, a);
}
