/*
 * Owns the two player slots and the tables loaded from ini files. Init creates both slots up
 * front, and CreatePlayer and DestroyPlayer just mark them joined or free, so slot pointers hold
 * until Deinit. Update drives the slots, while the queries reach an actor through its slot and
 * answer null, false or -1 when there is none. The table getters cope with a file that failed to
 * load.
 */
#include "game/GameUser/PlayerManager.h"

#include <cstring>

#include "game/GameUser/FireRateController.h"
#include "game/GameUser/PlayerActor.h"
#include "game/GameUser/PlayerInfo.h"
#include "platform/OS.h"
#include "qv/core/Debug.h"
#include "qv/core/QVHeap.h"
#include "qv/ini/QVIni.h"

namespace {
// The highest index accepted, not a count: 0 to 5 pass, so at most six entries can be reached.
const int kMaxUnlockableEntry = 5;
}

// The header declares these classes from the same field lists, so a field changed in a list
// changes in both places.
REFLECT_RECORD_REFLECTALL(Unlockable, UNLOCKABLE_FIELDS)
REFLECT_RECORD_REFLECTALL(UnlockableList, UNLOCKABLELIST_FIELDS)
REFLECT_RECORD_REFLECTALL(UnlockableSetData, UNLOCKABLESETDATA_FIELDS)
REFLECT_RECORD_REFLECTALL(UnlockableSetList, UNLOCKABLESETLIST_FIELDS)

bool PlayerManager_LoadRecord(EntityReflect* record, const char* file, const char* section) {
    QVIni ini;
    // The reader is zeroed before Init so that it starts from a known state.
    memset((void*)&ini, 0, sizeof ini);
    QVHeap::ActivateTempMemOverride();
    const int loaded = ini.Init(file, 0, nullptr);
    // The override is lifted while the record loads and put back just for Deinit: the record
    // outlives the file, so its memory must not come from the temporary area.
    QVHeap::DeactivateTempMemOverride();
    if (!loaded) return false;
    PlayerManager_LoadRecordFrom(record, &ini, file, section);
    QVHeap::ActivateTempMemOverride();
    ini.Deinit();
    QVHeap::DeactivateTempMemOverride();
    return true;
}

// A missing section is reported but still runs Init and LoadDone, leaving the record at its
// defaults; LoadRecord then still returns true. Reading stops at the next section header or at the
// end of the file.
void PlayerManager_LoadRecordFrom(EntityReflect* record, QVIni* ini, const char* file, const char* section) {
    // Stays in force until the function returns, so it covers the strings read by every LoadLine
    // call.
    ReflectOwnerScope owner(file);
    record->Init();
    QVIniLine* first = ini->GotoLine(section, nullptr);
    if (!first) OSReport("%s: no section \"%s\"\n", file, section);
    for (QVIniLine* l = first ? ini->GetSubLine(first) : nullptr; l && !l->GetSectionName(); l = ini->GetNextLine(l))
        record->LoadLine(l);
    record->LoadDone();
}

void PlayerManager_DestroyRecord(EntityReflect* record) {
    if (!record) return;
    record->Deinit();
    delete record;
}

// A virtual call from a destructor runs this class's own Deinit, and after an earlier Deinit it
// finds only null pointers to free.
PlayerManager::~PlayerManager() { Deinit(); }

void PlayerManager::Init() {
    // Frees what an earlier Init made, so Init can be repeated.
    Deinit();
    totalPlayers = 0;
    // The array position becomes the slot's index, which selects its progress record.
    for (int i = 0; i < 2; i++) pPlayers[i] = QV_NEW PlayerInfo((short)i);
    m_pUnlockableList = PlayerManager_LoadNew<UnlockableList>("Unlockables.ini", "UnlockableList");
    m_pUnlockableSetList = PlayerManager_LoadNew<UnlockableSetList>("UnlockableSets.ini", "UnlockableSetList");
    m_pPlayerGlobals = PlayerManager_LoadNew<PlayerGlobals>("playerGlobals.ini", "PlayerGlobals");
    GameUserAchievement_LoadReflectionFile("Achievements.mdt");
}

void PlayerManager::Deinit() {
    // Taken by reference so that the null is stored in the array itself, not in a copy.
    for (PlayerInfo*& p : pPlayers) {
        delete p;
        p = nullptr;
    }
    totalPlayers = 0;
    PlayerManager_DestroyRecord(m_pUnlockableList);
    PlayerManager_DestroyRecord(m_pUnlockableSetList);
    PlayerManager_DestroyRecord(m_pPlayerGlobals);
    m_pUnlockableList = nullptr;
    m_pUnlockableSetList = nullptr;
    m_pPlayerGlobals = nullptr;
    GameUserAchievement_DestroyReflectionFile();
}

void PlayerManager::Update() {
    for (PlayerInfo* p : pPlayers) {
        if (!p) continue;
        if (p->m_gameUser) p->Update();
        // Fire-rate timing runs only while the slot holds an actor; the progress update above does
        // not need one.
        if (p->hEntity.pActor) p->m_gameData.pFireRateController->Update();
    }
}

// Takes the lowest free slot, or gives null when both are joined or Init has not run.
PlayerInfo* PlayerManager::CreatePlayer() {
    if (totalPlayers >= 2) return nullptr;
    for (PlayerInfo* p : pPlayers) {
        if (p && !p->bJoined) {
            p->Join();
            totalPlayers++;
            return p;
        }
    }
    return nullptr;
}

// The slot object is kept for the next CreatePlayer. Pass a joined player, since each call lowers
// the count.
void PlayerManager::DestroyPlayer(PlayerInfo* p) {
    if (!p) return;
    p->Leave();
    totalPlayers--;
}

bool PlayerManager::IsPlayerActive(int slot) {
    PlayerInfo* p = GetPlayerBySlot(slot);
    const PlayerActor* a = p ? p->GetPlayerActor() : nullptr;
    return a && a->ActiveBrainIsPlayers();
}

int PlayerManager::GetNmbrOfHumanPlayers() { return (IsPlayerActive(0) ? 1 : 0) + (IsPlayerActive(1) ? 1 : 0); }

PlayerInfo* PlayerManager::GetClosestPlayer(const QVVector3&) { return GetPlayerBySlot(0); }

PlayerInfo* PlayerManager::GetPlayerBySlot(int slot) { return slot == 0 || slot == 1 ? pPlayers[slot] : nullptr; }

PlayerInfo* PlayerManager::GetPlayerByEntity(GameEntity* e) {
    const int slot = GetPlayerSlot(e);
    return slot >= 0 ? pPlayers[slot] : nullptr;
}

// Matches on the entity behind each actor's handle. The -1 covers a null entity and one no slot
// controls, and GetPlayerByEntity turns it into null.
int PlayerManager::GetPlayerSlot(GameEntity* e) {
    if (!e) return -1;
    for (int i = 0; i < 2; i++)
        if (PlayerActor* a = pPlayers[i] ? pPlayers[i]->GetPlayerActor() : nullptr)
            if (a->PlayerHandleTarget()->HandleEntity() == e) return i;
    return -1;
}

GameEntity* PlayerManager::GetPlayerEntity(int slot) {
    PlayerInfo* p = GetPlayerBySlot(slot);
    PlayerActor* a = p ? p->GetPlayerActor() : nullptr;
    return a ? a->PlayerHandleTarget()->HandleEntity() : nullptr;
}

bool PlayerManager::HasPlayerRecord(int slot) { return GetPlayerEntity(slot) != nullptr; }

// Decided by the actors, not by the level: one slot whose actor, or its mount, can strafe is
// enough.
bool PlayerManager::IsVexanTrooperLevel() {
    for (PlayerInfo* p : pPlayers)
        if (const PlayerActor* a = p ? p->GetPlayerActor() : nullptr; a && a->HasStrafe()) return true;
    return false;
}

// Looks at slot 1 alone: a second actor run by its AI brain does not count.
bool PlayerManager::IsMultiplayer() {
    PlayerInfo* p = pPlayers[1];
    const PlayerActor* a = p ? p->GetPlayerActor() : nullptr;
    return a && a->ActiveBrainIsPlayers();
}

// Reaches both slots without checking which brain is active, so an actor under AI control is asked
// to lock as well.
void PlayerManager::LockPlayerControls() {
    for (PlayerInfo* p : pPlayers)
        if (PlayerActor* a = p ? p->GetPlayerActor() : nullptr) a->LockPlayerInput(true);
}

void PlayerManager::UnlockPlayerControls() {
    for (PlayerInfo* p : pPlayers)
        if (PlayerActor* a = p ? p->GetPlayerActor() : nullptr) a->LockPlayerInput(false);
}

const Unlockable* PlayerManager::GetUnlockable(int i) const {
    // Bounded by the loaded list as well: the file lists one entry per id in id order.
    if (!m_pUnlockableList || i < 0 || i > kMaxUnlockableEntry || i >= m_pUnlockableList->iUnlockableCount)
        return nullptr;
    return &m_pUnlockableList->pUnlockable[i];
}

const UnlockableSetData* PlayerManager::GetUnlockableSetData(int i) const {
    if (!m_pUnlockableSetList || i < 0 || i > kMaxUnlockableEntry || i >= m_pUnlockableSetList->iUnlockableSetCount)
        return nullptr;
    return &m_pUnlockableSetList->pUnlockableSetData[i];
}

// Points index the table directly and are clamped to it: with 4 entries, 7 points read entry 3 and
// -2 reads entry 0. Without a table the factor is 1, which leaves a score unchanged.
float PlayerManager::ComboPointsToMultiplier(int points) {
    const PlayerGlobals* g = m_pPlayerGlobals;
    if (!g || g->iComboMultiplierCount <= 0) return 1.0f;
    if (points < 0) points = 0;
    if (points > g->iComboMultiplierCount - 1) points = g->iComboMultiplierCount - 1;
    return g->comboMultiplier[points];
}

// The last index of the multiplier table, the same limit ComboPointsToMultiplier clamps to: 4
// entries give 3.
int PlayerManager::GetMaxComboPoints() {
    return m_pPlayerGlobals && m_pPlayerGlobals->iComboMultiplierCount > 0 ? m_pPlayerGlobals->iComboMultiplierCount - 1
                                                                            : 0;
}
