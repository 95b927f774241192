#pragma once
// What the instant challenges ask of a challenge marker. The marker entity
// (ChallengeTrigger) ranks above the HUD and answers these; its challenge
// record is the shared one of the reflection folder.
#include "game/GameUser/GameActorHandle.h"
#include "game/Reflection/ChallengeReflect.h"

class QVProp;

enum ChallengeScript { CSC_OnTrigger = 0, CSC_GameStart = 1, CSC_GameEnd = 2 };

class ChallengeMarker {
public:
    static constexpr int kMaxCollectables = 120;
    GameActorHandle m_hTriggeredBy;  // the actor that entered the marker
    int m_animState = 0;             // 0 idle, 1 highlighted, 2 contest running, 3 won (the manager waits)

    // The marker's challenge record; null when it has none.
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
    // The collectable of that prop id (decimal) in the world, enabled and put
    // back at its start; null when there is none.
    virtual QVProp* ReadyCollectable(const char* id) = 0;
    // The current level's id and this challenge's place (0 to 2) among the level's challenges.
    virtual int LevelId() const = 0;
    virtual int ChallengeIndexInLevel() const = 0;

protected:
    ~ChallengeMarker() = default;
};
