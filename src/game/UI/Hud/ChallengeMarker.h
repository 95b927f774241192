#pragma once
// What the instant challenges read of a challenge marker and of the
// collectables a collection challenge names. The marker entity and the
// collectables rank above the HUD and answer these.
#include "game/GameUser/GameActorHandle.h"

class QVProp;

enum ChallengeType {
    CT_None = 0,
    CT_MountedDestroy = 1,
    CT_KillCount = 2,
    CT_Race = 3,
    CT_EnvironmentalDestroy = 4,
    CT_PropDestroy = 5,
    CT_Collect = 6,
};

// The marker's challenge record.
struct ChallengeData {
    static constexpr int kMaxCollectables = 120;
    int eType = CT_None;
    const char* pOption = nullptr;   // offer text
    float fGoalTime = 0.0f;          // seconds; 0 for no limit
    const char* pHeading = nullptr;
    int iForceReward = 0;
    int iPlatinumPoints = 3;
    int iGoldPoints = 2;
    int iSilverPoints = 1;
    unsigned iChallengeID = 0;
    int iCollectableCount = 0;
    const char* pChallengeCollectable[kMaxCollectables] = {};  // prop ids in decimal
};

class ChallengeCollectable {
public:
    virtual void Enable() = 0;
    // Puts a collected collectable back at its start.
    virtual void Respawn() = 0;

protected:
    ~ChallengeCollectable() = default;
};

enum ChallengeScript { CSC_OnTrigger = 0, CSC_GameStart = 1, CSC_GameEnd = 2 };

class ChallengeMarker {
public:
    GameActorHandle m_hTriggeredBy;  // the actor that entered the marker
    int m_animState = 0;            // 2 contest running, 3 won (the manager waits), 0 failed

    virtual const ChallengeData* GetChallengeData() const = 0;
    // Runs the marker's script of that kind; false when it has none.
    virtual bool RunChallengeScript(ChallengeScript which) = 0;
    // The marker's own per-frame update (its completion animation).
    virtual void UpdateMarker() = 0;
    virtual void SetMedal(int medal) = 0;
    // Sends the marker MSG_DisablePlayingMinigame.
    virtual void DisablePlayingMinigame() = 0;
    // Sends the actor MSG_EnablePlayingMinigame.
    virtual void EnablePlayingMinigame(const GameActorHandle& actor) = 0;
    // The collectable of that prop id in the world, or null.
    virtual ChallengeCollectable* FindCollectable(const char* id) = 0;
    // The current level's id and this challenge's place among the level's challenges.
    virtual int LevelId() const = 0;
    virtual int ChallengeIndexInLevel() const = 0;

protected:
    ~ChallengeMarker() = default;
};
