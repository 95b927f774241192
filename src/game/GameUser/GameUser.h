#pragma once
// Achievements and player-wide tuning: the achievement list read from
// "Achievements.ini", each player's identity object through which amounts
// of achievements 38 to 49 are kept in the save data, and PlayerGlobals read
// from "playerGlobals.ini".
#include "game/Reflection/ReflectRecord.h"

enum GameUserAchievementID {
    ACHIEVE_None = -1,
    ACHIEVE_01 = 0,
    // ACHIEVE_02 to ACHIEVE_50 follow with the values 1 to 49.
    ACHIEVE_50 = 49,
    ACHIEVE_Max = 50,
};

// The 51 names of the ids (ACHIEVE_None, ACHIEVE_01 .. ACHIEVE_50) and an empty end.
extern const EnumReflect* const GameUserAchievementIDTable;
extern const int GameUserAchievementIDFlags;

// The first achievement whose amount the save data keeps.
constexpr int kFirstTrackedAchievement = 38;

#define GAMEUSERACHIEVEMENT_FIELDS(X)                     \
    X(ENUM, iGameID, 0, GameUserAchievementID, _)         \
    X(INT, iPlatformID, 1, _, _, 1)                       \
    X(INT, iAmountNeeded, 2, _, _, 2)                     \
    X(INT, iAboveLimit, 0, _, _)                          \
    X(NAME, pName, _, _, _)
class GameUserAchievement : public EntityReflect {
public:
    GAMEUSERACHIEVEMENT_FIELDS(REFLECT_FIELD)

    int ReflectAll(QVIniLine* line, ReflectMethod method) override;
    void Init() override { ReflectAll(nullptr, RM_Init); }
    int LoadLine(QVIniLine* line) override { return ReflectAll(line, RM_LoadLine); }
    void LoadDone() override { ReflectAll(nullptr, RM_LoadDone); }
    void Deinit() override { ReflectAll(nullptr, RM_Deinit); }
};

// One "GameUserAchievement" (or "pAchievement") line per achievement.
#define ACHIEVEMENTLIST_FIELDS(X) X(RECORDS, pAchievement, _, GameUserAchievement, iAchievementCount)
REFLECT_RECORD_CLASS(AchievementList, ACHIEVEMENTLIST_FIELDS)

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

#define PLAYERGLOBALS_FIELDS(X)                                                                 \
    X(FLOATLIST, comboMultiplier, 0.0f, _, iComboMultiplierCount)                               \
    X(FLOATLIST, fLevelOne_CoolOffTime, 0.0f, _, iLevelOneCount)                                \
    X(FLOATLIST, fLevelTwo_CoolOffTime, 0.0f, _, iLevelTwoCount)                                \
    X(INTLIST, BladeThrow_iTotalThrows, 0, _, iTotalThrowsCount)                                \
    X(FLOATLIST, BladeThrow_fDamageMultiplier, 0.0f, _, iDamageMultiplierCount)                 \
    X(FLOATLIST, SteadyHand_fDamageMultiplier, 0.0f, _, iSteadyHandDamageMultiplierCount)       \
    X(FLOATLIST, JumpAttack_fRange, 0.0f, _, iJumpAttackRangeCount)                             \
    X(FLOATLIST, ForcePush_fAngle, 0.0f, _, iForcePushAngleCount)                               \
    X(FLOAT, ForcePush_fSpeedUp, 1.5f, _, _, 1.5f)                                              \
    X(FLOATLIST, VehicleAce_fDamageMultiplier, 0.0f, _, iVehicleAceDamageMultiplierCount)       \
    X(FLOATLIST, ForceKill_fRange, 0.0f, _, iForceKillRangeCount)                               \
    X(FLOAT, ButtonPrompt_fMinScale, 1.0f, _, _, 1.0f)                                          \
    X(FLOAT, ButtonPrompt_fMaxScale, 10.0f, _, _, 10.0f)                                        \
    X(FLOAT, ButtonPrompt_fScaleRate, 2000.0f, _, _, 2000.0f)
REFLECT_RECORD_CLASS(PlayerGlobals, PLAYERGLOBALS_FIELDS)
