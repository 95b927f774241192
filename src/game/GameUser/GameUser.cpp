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
        if (p && p->m_gameUser == user) return p->GetPlayerProgressData();
    }
    return nullptr;
}
}  // namespace

const EnumReflect* const GameUserAchievementIDTable = sAchievementTable.rows;

AchievementList* sAchievementList = nullptr;

int GameUserAchievement::ReflectAll(QVIniLine* line, ReflectMethod method) {
    int n = 0;
    n += ReflectEnum(line, iGameID, method, 0, "iGameID", "GameUserAchievementID", sAchievementTable.rows, 0);
    n += Reflect(line, iPlatformID, method, 1, "iPlatformID", 0);
    n += Reflect(line, iAmountNeeded, method, 2, "iAmountNeeded", 0);
    n += Reflect(line, iAboveLimit, method, 0, "iAboveLimit", 0);
    n += Reflect(line, pName, method, nullptr, "pName", REFLECT_OWNCOPY);
    return n;
}

int AchievementList::ReflectAll(QVIniLine* line, ReflectMethod method) {
    // One "GameUserAchievement" (or "pAchievement") line per achievement.
    return ReflectArrayClass(line, pAchievement, iAchievementCount, method, "GameUserAchievement",
                             "iAchievementCount", "pAchievement");
}

void GameUserAchievement_LoadReflectionFile(const char*) {
    GameUserAchievement_DestroyReflectionFile();
    sAchievementList = PlayerManager_LoadNew<AchievementList>(kAchievementsIni, "AchievementList");
}

void GameUserAchievement_DestroyReflectionFile() {
    PlayerManager_DestroyRecord(sAchievementList);
    sAchievementList = nullptr;
}

GameUserAchievement* GameUserAchievement_GetByID(GameUserAchievementID id) {
    // Records are addressed by their position in the file.
    if (!sAchievementList || id < 0 || id > ACHIEVE_50 || id >= sAchievementList->iAchievementCount) return nullptr;
    return &sAchievementList->pAchievement[id];
}

void GameUser::AwardAchievement(GameUserAchievementID id, int amount) {
    if (id < kFirstTrackedAchievement || id > ACHIEVE_50) return;
    if (PlayerProgressData* record = OwnerRecord(this))
        record->AddToAchievementFeats(id - kFirstTrackedAchievement, amount);
}

int GameUser::GetCurrentAchievementAmount(GameUserAchievementID id) {
    if (id < kFirstTrackedAchievement || id > ACHIEVE_50) return 0;
    PlayerProgressData* record = OwnerRecord(this);
    return record ? record->GetAchievementFeatAmount(id - kFirstTrackedAchievement) : 0;
}

int PlayerGlobals::ReflectAll(QVIniLine* line, ReflectMethod method) {
    int n = 0;
    n += ReflectArray(line, comboMultiplier, iComboMultiplierCount, method, 0.0f, "comboMultiplier",
                      "iComboMultiplierCount", 0);
    n += ReflectArray(line, fLevelOne_CoolOffTime, iLevelOneCount, method, 0.0f, "fLevelOne_CoolOffTime",
                      "iLevelOneCount", 0);
    n += ReflectArray(line, fLevelTwo_CoolOffTime, iLevelTwoCount, method, 0.0f, "fLevelTwo_CoolOffTime",
                      "iLevelTwoCount", 0);
    n += ReflectArray(line, BladeThrow_iTotalThrows, iTotalThrowsCount, method, 0, "BladeThrow_iTotalThrows",
                      "iTotalThrowsCount", 0);
    n += ReflectArray(line, BladeThrow_fDamageMultiplier, iDamageMultiplierCount, method, 0.0f,
                      "BladeThrow_fDamageMultiplier", "iDamageMultiplierCount", 0);
    n += ReflectArray(line, SteadyHand_fDamageMultiplier, iSteadyHandDamageMultiplierCount, method, 0.0f,
                      "SteadyHand_fDamageMultiplier", "iSteadyHandDamageMultiplierCount", 0);
    n += ReflectArray(line, JumpAttack_fRange, iJumpAttackRangeCount, method, 0.0f, "JumpAttack_fRange",
                      "iJumpAttackRangeCount", 0);
    n += ReflectArray(line, ForcePush_fAngle, iForcePushAngleCount, method, 0.0f, "ForcePush_fAngle",
                      "iForcePushAngleCount", 0);
    n += Reflect(line, ForcePush_fSpeedUp, method, 1.5f, "ForcePush_fSpeedUp", 0);
    n += ReflectArray(line, VehicleAce_fDamageMultiplier, iVehicleAceDamageMultiplierCount, method, 0.0f,
                      "VehicleAce_fDamageMultiplier", "iVehicleAceDamageMultiplierCount", 0);
    n += ReflectArray(line, ForceKill_fRange, iForceKillRangeCount, method, 0.0f, "ForceKill_fRange",
                      "iForceKillRangeCount", 0);
    n += Reflect(line, ButtonPrompt_fMinScale, method, 1.0f, "ButtonPrompt_fMinScale", 0);
    n += Reflect(line, ButtonPrompt_fMaxScale, method, 10.0f, "ButtonPrompt_fMaxScale", 0);
    n += Reflect(line, ButtonPrompt_fScaleRate, method, 2000.0f, "ButtonPrompt_fScaleRate", 0);
    return n;
}
