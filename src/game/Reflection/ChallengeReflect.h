#pragma once
// The challenge record a challenge marker carries: the kind of contest, its
// goal time and offer text, the collectables it names, the scripts run when
// the contest starts and ends, the medal points and the force reward. The
// marker entity loads it; the instant challenges read it.
#include "game/Reflection/ReflectRecord.h"

class Script;

enum ChallengeType {
    CT_None = 0,
    CT_MountedDestroy = 1,
    CT_KillCount = 2,
    CT_Race = 3,
    CT_EnvironmentalDestroy = 4,
    CT_PropDestroy = 5,
    CT_Collect = 6,
};
extern const EnumReflect ChallengeTypeTable[];
extern const int ChallengeTypeFlags;

#define CHALLENGE_FIELDS(X) X(FLOAT, fGoalTime, 20.0f, _, _, 20.0f)
class Challenge : public EntityReflect {
public:
    CHALLENGE_FIELDS(REFLECT_FIELD)
    const char* pOption = nullptr;  // the translated description, set at load
    int ReflectAll(QVIniLine* line, ReflectMethod method) override;
};

#define CHALLENGECOLLECTABLE_FIELDS(X) X(STR, pCollectableName, _, _, _)
REFLECT_RECORD_CLASS_BASE(ChallengeCollectable, CHALLENGECOLLECTABLE_FIELDS, EntityReflect)

#define ACTIVATEWITHGAMESCRIPT_FIELDS(X) X(STR, pScriptName, _, _, _)
class ActivateWithGameScript : public EntityReflect {
public:
    ACTIVATEWITHGAMESCRIPT_FIELDS(REFLECT_FIELD)
    Script* pCompiledActivateScript = nullptr;  // owned by the trigger
    int ReflectAll(QVIniLine* line, ReflectMethod method) override;
};
class DeactivateWithGameScript : public EntityReflect {
public:
    ACTIVATEWITHGAMESCRIPT_FIELDS(REFLECT_FIELD)
    Script* pCompiledDeactivateScript = nullptr;  // owned by the trigger
    int ReflectAll(QVIniLine* line, ReflectMethod method) override;
};

#define CHALLENGEDATA_FIELDS(X)                                                              \
    X(FLAGS, eType, CT_None, ChallengeType, _)                                               \
    X(RECORD, challenge, _, Challenge, _)                                                    \
    X(RECORDS, pChallengeCollectable, _, ChallengeCollectable, iCollectableCount)            \
    X(RECORD, pExecuteOnGameStartScript, _, ActivateWithGameScript, _)                       \
    X(RECORD, pExecuteOnGameEndScript, _, DeactivateWithGameScript, _)                       \
    X(INT, iOptionCount, 0, _, _)                                                            \
    X(INT, iForceReward, 0, _, _)                                                            \
    X(INT, iPlatinumPoints, 0, _, _)                                                         \
    X(INT, iGoldPoints, 0, _, _)                                                             \
    X(INT, iSilverPoints, 0, _, _)                                                           \
    X(INT, iBronzePoints, 0, _, _)                                                           \
    X(INT, iChallengeID, -1, _, _, -1)
class ChallengeData : public EntityReflect {
public:
    CHALLENGEDATA_FIELDS(REFLECT_FIELD)
    const char* pHeading = nullptr;  // translated at load
    int triggerButton = 0;           // set by the challenge manager
    int ReflectAll(QVIniLine* line, ReflectMethod method) override;
};

