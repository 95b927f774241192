#pragma once
// Instant challenges start at a challenge trigger: an animated marker that
// shows a prompt while the nearest human player stands in its volume; its
// record carries the challenge (kind, goal time, medal points, collectables,
// start and end scripts). A challenge checkpoint is the marker of race-like
// challenges: the first player to reach it counts one goal, after which it
// plays its completion animation, fades and switches itself off.
#include "game/Entities/Regions/RegionHelper.h"
#include "game/GameUser/GameActorHandle.h"
#include "game/Reflection/ChallengeReflect.h"
#include "game/UI/Hud/ChallengeMarker.h"

class QVMaterial;
struct QVAnim;

enum ChallengeRegionType { CRT_Sphere = 0, CRT_Box = 1, CRT_Poly = 2 };

#define CHALLENGETRIGGERREFLECT_FIELDS(X)          \
    X(RECORD, region, _, RegionReflect, _)         \
    X(RECORD, challengeData, _, ChallengeData, _)  \
    X(STR, pOnTriggerScript, _, _, _)
REFLECT_RECORD_CLASS_BASE(ChallengeTriggerReflect, CHALLENGETRIGGERREFLECT_FIELDS, GameEntityReflect)

// The marker answers the instant challenges through ChallengeMarker (its
// triggering actor and animation state live there).
class ChallengeTrigger : public GameEntity, public ChallengeMarker {
public:
    Script* m_pCompiledScriptOnTrigger = nullptr;
    int m_IDWithinLevel = 0;
    Script* m_pCompiledScriptOnEnter = nullptr;
    Script* m_pCompiledScriptOnExit = nullptr;
    bool m_triggered = false;
    RegionReflect* m_region = nullptr;  // the record's region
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
    void SetMedal(int) override {}

    const ChallengeData* GetChallengeData() const override;
    bool RunChallengeScript(ChallengeScript which) override;
    void UpdateMarker() override { Update(); }
    void DisablePlayingMinigame() override;
    void EnablePlayingMinigame(const GameActorHandle& actor) override;
    QVProp* ReadyCollectable(const char* id) override;
    int LevelId() const override;
    int ChallengeIndexInLevel() const override;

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
    // The nearest player stood in the sphere last frame without a challenge
    // taking the goal (reported once per entry).
    bool m_refusedInside = false;

    ~CheckPoint() override;
    bool CreateReflect() override;
    void Init() override;
    void Resolve() override;
    void Reset() override;
    void Update() override;

    CheckPointReflect* Record() const { return static_cast<CheckPointReflect*>(pReflect); }
};
