#pragma once
// The console hack: the mini-game a player's actor plays at an interact prop.
// The actor kneels at the console while a HUD panel shows a ring whose green
// quadrant (the charge) must be brought to a target quadrant by rolling the
// remote: point at the charge to grab it, then at the target to deliver it.
// Every repeat must be won within the time limit; running out of time starts
// the count again. Winning pays force points; B after a grace period leaves.
#include "game/Entities/PropertyKinds/HackImage.h"
#include "game/GameUser/GameActorHandle.h"
#include "game/Properties/Property.h"
#include "game/Properties/PropertyReflect_ConsoleHack.h"

class GameEntity;
class InteractProp;
class QVSound;
struct QVFont;

// Repeats a game may ask for at most (one progress light each).
#define CONSOLEHACK_MAX_REPEATS 5

class Property_ConsoleHack : public Property {
public:
    float m_messageTimer = 0.0f;
    QVSound* m_pJoinColourSound = nullptr;
    QVSound* m_pFailColourSound = nullptr;
    QVSound* m_pTurnSound = nullptr;
    int m_netPlayerIndex = 0;
    float m_currentRotation = 0.0f;
    int m_rotationState = 0;
    bool m_isControlling = false;
    bool m_hasWonGame = false;
    HudContainer* m_pContainer = nullptr;
    HackImage* m_pHackImage = nullptr;
    HackImage* m_pHackImageHighlighted = nullptr;
    HudImage* m_pCentreCharge = nullptr;
    HudImage* m_pBackGround = nullptr;
    WinSector* m_pWinQuadrant = nullptr;
    HudContainer* m_pButtonContainer = nullptr;
    HudImage* m_pButtonBKGnd = nullptr;
    HudImage* m_pButton[4] = {};
    HudText* m_pInstructionText[4] = {};
    const char* m_pInstructions[4] = {};
    QVFont* m_pInstFont = nullptr;
    HudContainer* m_messageContainer = nullptr;
    HudImage* m_pWinImage = nullptr;
    HudImage* m_pOverrideImage = nullptr;
    int m_messageContainerIndex = -1;
    int m_selectedRing = 0;
    int m_spamCounter = 0;
    float m_spamTimer = 0.0f;
    bool m_spamWin = false;
    int m_triggerButton = 9;
    QVVector3 m_movePrevious;
    float m_previousAngle = 0.0f;
    float m_changeRingTimer = 0.0f;
    QVVector3 m_hackPos;
    float m_exitTimer = 0.0f;
    bool m_buttonReleased = false;
    bool m_bActive = false;
    GameActorHandle m_hActor;
    InteractProp* m_console = nullptr;
    float m_wiiMoteCloseToSectorTimer = 0.0f;
    int m_actorAnimState = 0;  // 1 start animation, 2 crouch, 0 done
    HudImage* m_pWiiMoteGlowImage = nullptr;
    bool m_bPulseWiiMote = false;
    HudImage* m_pWiiMoteImage = nullptr;
    HudImage* m_pWiiMoteGhostImage = nullptr;
    WiiTimerImage* m_pWiiTimerImage = nullptr;
    HudImage* m_pWiiGameProgressImages[CONSOLEHACK_MAX_REPEATS] = {};
    float m_CurrentTimerValue = 0.0f;
    int m_CurrentGameProgress = 0;
    int m_LastWinSector = -1;
    int m_numGameRepeatsWii = 3;
    float m_TimeLimit = 20.0f;
    int m_SectorToIgnore = HS_BottomRight;
    float m_wiiMoteRotationFilter[3] = {};
    bool m_bFirstUpdate = true;
    int m_wiiMoteFilterIndex = 0;
    // This console's own ring data and target (the record is shared by the
    // type and is never written): colours per ring and quadrant, ring numbers.
    int m_ringColours[3][4] = {};
    int m_ringNums[3] = {};
    int m_ringCount = 0;
    QVVector4 m_startCharge;
    bool m_bPlayable = false;  // the record has a first ring of four segments

    bool CreateReflect() override;
    void Init() override;
    void Deinit() override;
    void Update() override;

    void Activate(GameEntity* actor, InteractProp* console, bool watchOnly);
    void ExitGame(bool keepState);
    void RandomizeGame();
    void ResetGame();
    void DoWinGame();
    void BypassGame();
    void ActivateSuccessScreen();
    void ActivateOverrideScreen();
    void CloseMessageScreen();
    // The quadrant to point at now: the charge while unlocked, the target once grabbed.
    int AimSector() const;
    PropertyReflect_ConsoleHack* Record() const { return static_cast<PropertyReflect_ConsoleHack*>(pReflect); }

private:
    void PlayAt(QVSound* sound);
    void RestoreActor(int forceReward, bool keepState);
};
