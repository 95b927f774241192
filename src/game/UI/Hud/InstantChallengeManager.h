#pragma once
// The instant challenges: a marker offers a short contest to the players;
// the manager shows the offer, counts down, runs one contest of the
// marker's kind, keeps the scores and the time on the player blocks, and
// shows the win screen with ranks, scores and medals.
#include "game/GameInfo/LevelSwitch.h"
#include "game/GameUser/GameActorHandle.h"
#include "game/GameUser/SaveGameData.h"
#include "game/UI/Hud/ChallengeMarker.h"
#include "game/UI/Hud/HudObject.h"

class HudActor;
class QVProp;
class InstantChallengeManager;

enum ChallengeState {
    CS_InActive = 0,
    CS_Active = 1,
    CS_PromptActive = 2,
    CS_SelectionMenuActive = 3,
    CS_MessageActive = 4,
    CS_AcceptedChallenge = 5,
    CS_AttemptingTimedChallenge = 6,
    CS_AttemptingNonTimedChallenge = 7,
    CS_Cancelled = 8,
    CS_Timeup = 9,
    CS_Lose = 10,
    CS_CountDown = 11,
    CS_WinMessage = 12,
    CS_WinDelay = 13,
    CS_CleanUp = 14,
};

// One running contest; the kinds below decide which goal events count.
class InstantChallenge : public QVHeapObject {
public:
    bool bIsFinished = true;
    int iGoalCount[2] = {0, 0};
    ChallengeMarker* m_pTrigger = nullptr;
    int m_challengeType = CT_None;
    int m_triggeredBy = -1;  // player slot that accepted

    virtual ~InstantChallenge() = default;
    virtual bool Init(ChallengeMarker* trigger, int triggeredBy);
    virtual void Deinit() {}
    virtual bool ChallengeFailed() { return false; }
    virtual void Update() {}
    virtual void Draw() {}
    // True when the event counted (or is swallowed for a slot outside 0 and 1).
    virtual bool IncrementGoalCount(QVProp* entity) { (void)entity; return false; }
    virtual void WinGame();
    virtual bool LoseGame() { return false; }
    virtual void Reset();
    virtual int GetPoints(int slot) { return slot == 0 || slot == 1 ? iGoalCount[slot] : 0; }

protected:
    // Adds to the slot's score; answers as the kinds do for a slot outside 0 and 1.
    bool Credit(int slot, int amount, bool swallowOutside);
};

class KillCount : public InstantChallenge {
public:
    bool IncrementGoalCount(QVProp* entity) override;
};
class MountedDestroyMekkans : public KillCount {
public:
    bool Init(ChallengeMarker* trigger, int triggeredBy) override;
    bool IncrementGoalCount(QVProp* entity) override;
};
class EnvironmentalDestroyMekkans : public KillCount {
public:
    bool IncrementGoalCount(QVProp* entity) override;
};
class PropDestroy : public InstantChallenge {
public:
    bool IncrementGoalCount(QVProp* entity) override;
};
class CollectionChallenge : public InstantChallenge {
public:
    QVProp* m_collectables[ChallengeMarker::kMaxCollectables] = {};
    int m_startPoints[2] = {0, 0};
    bool Init(ChallengeMarker* trigger, int triggeredBy) override;
    void Update() override;
};

// The text window of the offer and the win screen.
class HudMessageBackground : public HudImage {
public:
    bool m_drawUnderline = false, m_drawHighlightBar = false;
    float m_underLineYPos = 20.0f, m_underLineWidth = 20.0f, m_underLineThickness = 1.0f;
    QVVector4 m_vUnderLineColour{1, 1, 1, 1}, m_vHighLightBarColour{0, 0, 0, 0.75f};
    float m_highLightBarYPos = -67.0f;
    explicit HudMessageBackground(const char* material) : HudImage(material) {}
};

class InstantChallengeManager {
public:
    static constexpr int kStrings = 32;
    InstantChallenge* m_pInstantChallenge = nullptr;
    float m_challengeTimer = 0.0f;
    float m_messageTimer = 0.0f;
    ChallengeMarker* m_pTrigger = nullptr;
    int m_triggeringActorID = -1;
    int m_challengeState = CS_InActive;
    int m_selection = 0;
    QVFont* m_pFont = nullptr;
    HudImage* m_countDown[3] = {};
    HudImage* m_platinumMedal[2] = {};
    HudImage* m_goldMedal[2] = {};
    HudImage* m_silverMedal[2] = {};
    HudImage* m_bronzeMedal[2] = {};
    HudMessageBackground* m_backGround = nullptr;
    HudText* m_strings[kStrings] = {};
    char m_pPlayerPointsArray1[8] = {}, m_pPlayerPointsArray2[8] = {}, m_pPlayerTime[8] = {};
    HudContainer* m_messageContainer = nullptr;
    int m_lastImage = -1;
    int m_hudImageIndex = -1;
    int m_popupSound = -1, m_countdownSound = -1, m_startSound = -1, m_tickSound = -1, m_timesupSound = -1;
    bool bInit = false;

    // The id the next challenge marker takes; reset by every level switch.
    static inline int& m_NextID = gLevelSwitch.nextChallengeID;
    static inline InstantChallengeManager* pInstance = nullptr;

    InstantChallengeManager() { pInstance = this; }
    ~InstantChallengeManager() {
        if (pInstance == this) pInstance = nullptr;
    }
    InstantChallengeManager(const InstantChallengeManager&) = delete;
    InstantChallengeManager& operator=(const InstantChallengeManager&) = delete;
    static InstantChallengeManager* Get() { return pInstance; }
    void Init();
    void Deinit();
    void Update();
    void Draw() {}
    // Opens the offer of the marker (an entity that is not a marker opens nothing).
    void Activate(QVProp* trigger);
    void DeActivatePrompt();
    void SetStateWinDelay();
    // A goal event (a death, a smash, a collection, a checkpoint) for the running contest.
    bool IncrementGoalCount(QVProp* entity);
    void ActivateWinScreen(int winnerSlot, int winnerPoints, int otherPoints);

    // The medal of the points against the marker's thresholds.
    static GameMedal MedalFor(const ChallengeData* d, int points);

private:
    void ActivatePrompt();
    bool CreateChallenge();
    void DestroyChallenge();
    bool AcceptChallenge();
    void ActivateAcceptButton();
    void CloseMessageScreen();
    void SetString(int i, const char* text, const QVVector3& pos, float height);
    void PlaySound(int id);
    void ShowCountdownImage(int image);
    void RemoveCountdownImage();
};
