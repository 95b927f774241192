/*
 * Loads the achievement list, gives reflection the table that pairs achievement names with ids,
 * and passes achievement amounts on to the save data. GameUser stores nothing itself: its address
 * identifies the player slot whose progress record is used. GetByID finds records only between
 * loading and destroying the list.
 */
#include "game/GameUser/GameUser.h"

#include "game/GameUser/PlayerInfo.h"
#include "game/GameUser/PlayerManager.h"

namespace {
const char kAchievementsIni[] = "Achievements.ini";

const char* const kAchievementNames[ACHIEVE_Max] = {
    "ACHIEVE_01", "ACHIEVE_02", "ACHIEVE_03", "ACHIEVE_04", "ACHIEVE_05", "ACHIEVE_06", "ACHIEVE_07", "ACHIEVE_08",
    "ACHIEVE_09", "ACHIEVE_10", "ACHIEVE_11", "ACHIEVE_12", "ACHIEVE_13", "ACHIEVE_14", "ACHIEVE_15", "ACHIEVE_16",
    "ACHIEVE_17", "ACHIEVE_18", "ACHIEVE_19", "ACHIEVE_20", "ACHIEVE_21", "ACHIEVE_22", "ACHIEVE_23", "ACHIEVE_24",
    "ACHIEVE_25", "ACHIEVE_26", "ACHIEVE_27", "ACHIEVE_28", "ACHIEVE_29", "ACHIEVE_30", "ACHIEVE_31", "ACHIEVE_32",
    "ACHIEVE_33", "ACHIEVE_34", "ACHIEVE_35", "ACHIEVE_36", "ACHIEVE_37", "ACHIEVE_38", "ACHIEVE_39", "ACHIEVE_40",
    "ACHIEVE_41", "ACHIEVE_42", "ACHIEVE_43", "ACHIEVE_44", "ACHIEVE_45", "ACHIEVE_46", "ACHIEVE_47", "ACHIEVE_48",
    "ACHIEVE_49", "ACHIEVE_50",
};

// Row 0 is ACHIEVE_None, so id n stands in row n + 1, and a null name ends the table. The two
// extra rows are for these ends.
struct AchievementTable {
    EnumReflect rows[ACHIEVE_Max + 2];
    AchievementTable() {
        rows[0] = {"ACHIEVE_None", (unsigned)ACHIEVE_None};
        for (int i = 0; i < ACHIEVE_Max; i++) rows[i + 1] = {kAchievementNames[i], (unsigned)i};
        rows[ACHIEVE_Max + 1] = {nullptr, 0};
    }
};
const AchievementTable sAchievementTable;

// The progress record of the slot whose identity object is `user`: slot 0, else slot 1.
PlayerProgressData* OwnerRecord(const GameUser* user) {
    PlayerManager* pm = PlayerManager::Get();
    if (!pm) return nullptr;
    for (int slot = 0; slot < 2; slot++) {
        PlayerInfo* p = pm->GetPlayerBySlot(slot);
        // Compares addresses, so a copy of a GameUser finds no record.
        if (p && p->m_gameUser == user) return p->GetPlayerProgressData();
    }
    return nullptr;
}
}  // namespace

const EnumReflect* const GameUserAchievementIDTable = sAchievementTable.rows;
const int GameUserAchievementIDFlags = 0;

AchievementList* sAchievementList = nullptr;

REFLECT_RECORD_REFLECTALL(GameUserAchievement, GAMEUSERACHIEVEMENT_FIELDS)
REFLECT_RECORD_REFLECTALL(AchievementList, ACHIEVEMENTLIST_FIELDS)

void GameUserAchievement_LoadReflectionFile(const char*) {
    // Frees a list loaded earlier, so loading again replaces it.
    GameUserAchievement_DestroyReflectionFile();
    sAchievementList = PlayerManager_LoadNew<AchievementList>(kAchievementsIni, "AchievementList");
}

void GameUserAchievement_DestroyReflectionFile() {
    PlayerManager_DestroyRecord(sAchievementList);
    // Makes GetByID return null until the next load.
    sAchievementList = nullptr;
}

GameUserAchievement* GameUserAchievement_GetByID(GameUserAchievementID id) {
    // Records are addressed by their position in the file.
    if (!sAchievementList || id < 0 || id > ACHIEVE_50 || id >= sAchievementList->iAchievementCount) return nullptr;
    // Points into the list, so the result must not be kept across a reload or destroy.
    return &sAchievementList->pAchievement[id];
}

// Tracked ids are shifted to start at zero: 38 becomes feat 0 and 49 feat 11. Other ids, or a user
// without a record, are ignored.
void GameUser::AwardAchievement(GameUserAchievementID id, int amount) {
    if (id < kFirstTrackedAchievement || id > ACHIEVE_50) return;
    if (PlayerProgressData* record = OwnerRecord(this))
        record->AddToAchievementFeats(id - kFirstTrackedAchievement, amount);
}

// Uses the same shift as AwardAchievement; 0 can also mean an untracked id or no record.
int GameUser::GetCurrentAchievementAmount(GameUserAchievementID id) {
    if (id < kFirstTrackedAchievement || id > ACHIEVE_50) return 0;
    PlayerProgressData* record = OwnerRecord(this);
    return record ? record->GetAchievementFeatAmount(id - kFirstTrackedAchievement) : 0;
}

REFLECT_RECORD_REFLECTALL(PlayerGlobals, PLAYERGLOBALS_FIELDS)
