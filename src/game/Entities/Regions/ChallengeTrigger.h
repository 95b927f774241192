#pragma once
// Instant challenges start at a challenge trigger: an animated marker that
// shows a prompt while the nearest human player stands in its volume; its
// record carries the challenge (kind, goal time, medal points, collectables,
// start and end scripts). A challenge checkpoint is the marker of race-like
// challenges: the first player to reach it counts one goal, after which it
// plays its completion animation, fades and switches itself off.
#include "game/Entities/Regions/RegionHelper.h"
#include "game/GameUser/GameActorHandle.h"

class Script;
class QVMaterial;
struct QVAnim;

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

enum ChallengeRegionType { CRT_Sphere = 0, CRT_Box = 1, CRT_Poly = 2 };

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

#define CHALLENGETRIGGERREFLECT_FIELDS(X)          \
    X(RECORD, region, _, RegionReflect, _)         \
    X(RECORD, challengeData, _, ChallengeData, _)  \
    X(STR, pOnTriggerScript, _, _, _)
REFLECT_RECORD_CLASS_BASE(ChallengeTriggerReflect, CHALLENGETRIGGERREFLECT_FIELDS, GameEntityReflect)

class ChallengeTrigger : public GameEntity {
public:
    Script* m_pCompiledScriptOnTrigger = nullptr;
    int m_IDWithinLevel = 0;
    Script* m_pCompiledScriptOnEnter = nullptr;
    Script* m_pCompiledScriptOnExit = nullptr;
    bool m_triggered = false;
    RegionReflect* m_region = nullptr;  // the record's region
    GameActorHandle m_hTriggeredBy;
    int m_animState = 0;  // 0 idle, 1 highlighted, 2 running, 3 complete
    float m_animTimer = 0.0f;
    QVAnim* m_pIdle = nullptr;
    QVAnim* m_pActive = nullptr;
    QVAnim* m_pRunning = nullptr;
    QVAnim* m_pComplete = nullptr;
    QVMaterial* m_pMedalTextures[4] = {};
    ChallengeRegionType m_type = CRT_Sphere;

    ~ChallengeTrigger() override;
    bool CreateReflect() override;
    void LoadDone() override;
    void Deinit() override;
    void Resolve() override;
    void Update() override;
    void Draw() override;
    // MSG_EndChallenge puts the challenge manager into its win delay.
    void Message(QVMessage* msg) override;
    void SetMedal(int) {}

    ChallengeTriggerReflect* Record() const { return static_cast<ChallengeTriggerReflect*>(pReflect); }
    // Whether the point is in the watched volume (the first of its kind); a
    // region with no volume is never entered.
    bool IsInVolume(const QVVector3& p);
    // The watched volume's reference point; false for a region with no volume.
    bool ReferencePoint(QVVector3* out);
};

#define CHECKPOINTREFLECT_FIELDS(X)        \
    X(RECORD, region, _, RegionReflect, _) \
    X(INT, iCheckPointNumber, 0, _, _)
REFLECT_RECORD_CLASS_BASE(CheckPointReflect, CHECKPOINTREFLECT_FIELDS, GameEntityReflect)

class CheckPoint : public GameEntity {
public:
    RegionReflect* m_region = nullptr;  // the record's region
    bool m_triggered = false;
    QVAnim* m_pCompleteAnim = nullptr;
    QVAnim* m_pIdleAnim = nullptr;
    float m_fadeTimer = 2.0f;
    float m_fadeAlpha = 1.0f;
    int iCheckpointNumber = -1;
    GameActorHandle pTriggeringActor;

    ~CheckPoint() override;
    bool CreateReflect() override;
    void Init() override;
    void Resolve() override;
    void Reset() override;
    void Update() override;

    CheckPointReflect* Record() const { return static_cast<CheckPointReflect*>(pReflect); }
};
