#pragma once
// Achievements and player-wide tuning: the achievement list read from
// "Achievements.ini", each player's identity object through which amounts
// of achievements 38 to 49 are kept in the save data, and PlayerGlobals read
// from "playerGlobals.ini".
#include "game/Reflection/Reflect.h"

enum GameUserAchievementID {
    ACHIEVE_None = -1,
    ACHIEVE_01 = 0,
    // ACHIEVE_02 to ACHIEVE_50 follow with the values 1 to 49.
    ACHIEVE_50 = 49,
    ACHIEVE_Max = 50,
};

// The 51 names of the ids (ACHIEVE_None, ACHIEVE_01 .. ACHIEVE_50) and an empty end.
extern const EnumReflect* const GameUserAchievementIDTable;

// The first achievement whose amount the save data keeps.
constexpr int kFirstTrackedAchievement = 38;

class GameUserAchievement : public EntityReflect {
public:
    int iGameID = 0;  // GameUserAchievementID
    int iPlatformID = 1;
    int iAmountNeeded = 2;
    int iAboveLimit = 0;

    int ReflectAll(QVIniLine* line, ReflectMethod method) override;
    void Init() override { ReflectAll(nullptr, RM_Init); }
    int LoadLine(QVIniLine* line) override { return ReflectAll(line, RM_LoadLine); }
    void LoadDone() override { ReflectAll(nullptr, RM_LoadDone); }
    void Deinit() override { ReflectAll(nullptr, RM_Deinit); }
};

class AchievementList : public EntityReflect {
public:
    GameUserAchievement* pAchievement = nullptr;
    int iAchievementCount = 0;

    int ReflectAll(QVIniLine* line, ReflectMethod method) override;
};

// The loaded list, or null.
extern AchievementList* sAchievementList;

// Loads "Achievements.ini" section "AchievementList" (the name passed is not used).
void GameUserAchievement_LoadReflectionFile(const char* name);
void GameUserAchievement_DestroyReflectionFile();
// The record at position id of the list; null above id 49, or past the list.
GameUserAchievement* GameUserAchievement_GetByID(GameUserAchievementID id);

// A player's identity for achievements: each PlayerInfo owns one.
class GameUser {
public:
    void AwardAchievement(GameUserAchievementID id, int amount);
    int GetCurrentAchievementAmount(GameUserAchievementID id);
};

class PlayerGlobals : public EntityReflect {
public:
    float* comboMultiplier = nullptr;
    int iComboMultiplierCount = 0;
    float* fLevelOne_CoolOffTime = nullptr;
    int iLevelOneCount = 0;
    float* fLevelTwo_CoolOffTime = nullptr;
    int iLevelTwoCount = 0;
    int* BladeThrow_iTotalThrows = nullptr;
    int iTotalThrowsCount = 0;
    float* BladeThrow_fDamageMultiplier = nullptr;
    int iDamageMultiplierCount = 0;
    float* SteadyHand_fDamageMultiplier = nullptr;
    int iSteadyHandDamageMultiplierCount = 0;
    float* JumpAttack_fRange = nullptr;
    int iJumpAttackRangeCount = 0;
    float* ForcePush_fAngle = nullptr;
    int iForcePushAngleCount = 0;
    float ForcePush_fSpeedUp = 1.5f;
    float* VehicleAce_fDamageMultiplier = nullptr;
    int iVehicleAceDamageMultiplierCount = 0;
    float* ForceKill_fRange = nullptr;
    int iForceKillRangeCount = 0;
    float ButtonPrompt_fMinScale = 1.0f;
    float ButtonPrompt_fMaxScale = 10.0f;
    float ButtonPrompt_fScaleRate = 2000.0f;

    int ReflectAll(QVIniLine* line, ReflectMethod method) override;
};
