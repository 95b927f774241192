#pragma once
// The two player slots, the data tables of unlockables, unlockable sets and
// player-wide tuning, and the achievement list.
#include "game/GameUser/GameUser.h"
#include "game/Reflection/ReflectRecord.h"
#include "game/Tools/GameModule.h"
#include "game/Tools/Singleton.h"
#include "qv/math/QVVector3.h"
class QVIni;

class GameEntity;
class PlayerInfo;

// One unlockable: its set and its place in the set ("Unlockable" lines of
// "Unlockables.ini"): eUnlockableID an UnlockableID, eSetId an
// UnlockableSetID, iSetIndex 1 to 3.
#define UNLOCKABLE_FIELDS(X)                  \
    X(INT, eUnlockableID, -1, _, _, -1)       \
    X(INT, eSetId, -1, _, _, -1)              \
    X(INT, iSetIndex, 0, _, _)
REFLECT_RECORD_CLASS(Unlockable, UNLOCKABLE_FIELDS)

// One "Unlockable" (or "pUnlockable") line per unlockable.
#define UNLOCKABLELIST_FIELDS(X) X(RECORDS, pUnlockable, _, Unlockable, iUnlockableCount)
REFLECT_RECORD_CLASS(UnlockableList, UNLOCKABLELIST_FIELDS)

// One unlockable set ("UnlockableSetData" lines of "UnlockableSets.ini"):
// eSetID an UnlockableSetID.
#define UNLOCKABLESETDATA_FIELDS(X)     \
    X(INT, eSetID, -1, _, _, -1)        \
    X(INT, iNumInSet, 0, _, _)
REFLECT_RECORD_CLASS(UnlockableSetData, UNLOCKABLESETDATA_FIELDS)

// One "UnlockableSetData" (or "pUnlockableSetData") line per set.
#define UNLOCKABLESETLIST_FIELDS(X) X(RECORDS, pUnlockableSetData, _, UnlockableSetData, iUnlockableSetCount)
REFLECT_RECORD_CLASS(UnlockableSetList, UNLOCKABLESETLIST_FIELDS)

// Opens the compiled ini file under the temporary-memory override, loads the
// named section's lines into `record` (RM_Init, RM_LoadLine per line,
// RM_LoadDone) and closes the file. False, with the record untouched, when
// the file is missing.
bool PlayerManager_LoadRecord(EntityReflect* record, const char* file, const char* section);
// Loads the named section's lines of an open ini into `record` (as above;
// `file` names it in notes and owns the record's strings).
void PlayerManager_LoadRecordFrom(EntityReflect* record, QVIni* ini, const char* file, const char* section);
// Loads a new record of type T; null when the file is missing.
template <class T>
T* PlayerManager_LoadNew(const char* file, const char* section) {
    T* record = new T;
    if (PlayerManager_LoadRecord(record, file, section)) return record;
    delete record;
    return nullptr;
}
// Deinitialises and deletes the record (nothing for null).
void PlayerManager_DestroyRecord(EntityReflect* record);

class PlayerManager : public GameModule, public Singleton<PlayerManager> {
public:
    PlayerInfo* pPlayers[2] = {nullptr, nullptr};
    int totalPlayers = 0;
    UnlockableList* m_pUnlockableList = nullptr;
    UnlockableSetList* m_pUnlockableSetList = nullptr;
    PlayerGlobals* m_pPlayerGlobals = nullptr;

    PlayerManager() { pInstance = this; }
    ~PlayerManager() override;
    void Init() override;
    void Deinit() override;
    void Update() override;
    void Draw() {}

    PlayerInfo* CreatePlayer();
    void DestroyPlayer(PlayerInfo* p);
    int GetNmbrOfHumanPlayers();
    // Whether slot 0 or 1 holds an entity whose player brain is active.
    bool IsPlayerActive(int slot);
    PlayerInfo* GetClosestPlayer(const QVVector3& pos);
    // The record of slot 0 or 1 (null outside them or before Init).
    PlayerInfo* GetPlayerBySlot(int slot);
    PlayerInfo* GetPlayerByEntity(GameEntity* e);
    int GetPlayerSlot(GameEntity* e);
    // The actor of player slot 0 or 1 (null for an empty slot).
    GameEntity* GetPlayerEntity(int slot);
    // Whether the slot holds a player with an entity.
    bool HasPlayerRecord(int slot);
    bool IsVexanTrooperLevel();
    bool IsMultiplayer();
    void LockPlayerControls();
    void UnlockPlayerControls();
    const Unlockable* GetUnlockable(int i) const;
    const UnlockableSetData* GetUnlockableSetData(int i) const;
    float ComboPointsToMultiplier(int points);
    int GetMaxComboPoints();
};
