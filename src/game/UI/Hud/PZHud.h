#pragma once
// The in-game HUD: its root with the seven hard points, timed containers,
// 3-D objects, reticles, fade and image pop-up; the two player blocks with
// their meters, prompts and challenge panel; and the entry points of the
// instant challenges and the end of a level as the rest of the game reaches them.
#include "game/GameUser/GameActorHandle.h"
#include "game/Reflection/ReflectTables.h"
#include "game/Tools/Singleton.h"
#include "game/UI/Hud/HudMeters.h"
#include "game/UI/Hud/HudObject.h"
#include "game/UI/Hud/InstantChallengeManager.h"
#include "game/UI/Hud/ItemCollectionWindow.h"
#include "qv/core/Debug.h"
#include "qv/core/QVHeap.h"
#include "qv/math/QVRect.h"
#include "qv/math/QVVector3.h"

class GameEntity;
class HudActor;
class PlayerInfo;
class Reticle;
struct PowerUp;

// The seven prompt images of a block are ConsoleButton (ReflectTables.h).

// A prompt request: up to seven buttons around a centre with optional
// texts, flat on the HUD or floating above an entity, optionally one button
// to mash. Callers fill one on the stack (Reset for the defaults).
struct ButtonInfo {
    float fHeight;
    int buttonToSpam;  // ConsoleButton, CB_None for none
    GameEntity* pAttachedTo;
    const char* pInstructionText[7];
    QVVector3 vPos;
    float fHeightOffset;
    float fScaleFactor;
    bool bDraw3D;
    bool bShowBackground;
    int activeButtons[7];  // -1 not shown
    void Reset();
};

struct ConsoleButtons {
    HudContainer* pConsoleButtonsContainer = nullptr;
    HudImage* pConsoleButtonsBKGND = nullptr;
    HudText* pInstructions[7] = {};
    ButtonInfo buttonInfo{};
    HudActor* pAttachedActor = nullptr;  // what the prompt floats above
    float sinValue = 0.0f;
    int consoleButtonsIndex = -1;  // HUD root slot or 3-D index, -1 hidden
};

struct Shaker {
    float fShakeSpeed = 300.0f;
    float fShakeTimer = 0.0f;
    float fAngle = 0.0f;
    float fShakeDistance = 0.0f;
    QVVector3 vDirNorm{0.0f, 0.0f, 0.0f};
    HudObject* pContainerToShake = nullptr;
};

struct Avatar {
    HudImage* pImage = nullptr;
    int index = -1;
};

enum HudType { HT_Vardan = 0, HT_Vexan = 1 };

// The HUD block of one player.
class PlayerHud {
public:
    static constexpr int kForceTextSize = 64;
    ItemCollectionWindow* m_pItemCollectionWindow = nullptr;
    Shaker m_shaker;
    QVVector3 m_playerHudPosition;
    QVFont* m_pFont = nullptr;
    PlayerHudContainer* m_pPLayerMeter = nullptr;
    HudFence* m_pFence = nullptr;
    HudImage* m_pCollectable[3] = {};
    HudImage* m_pJumpTarget = nullptr;
    bool m_bForceHoldEvent = false;
    QVVector3 m_vForceHoldTarget;
    HudText* m_pAmmoText = nullptr;
    float m_pSinValue = 0.0f;
    char m_pAmmoTextBuffer[5] = {};
    int m_usedType = -1;
    int m_playerIndex = 0;
    GameActorHandle m_hPlayer;
    HudImage* m_pStatusIndicator = nullptr;
    HudImage* m_pStatusIndicatorDying = nullptr;
    PowerupComboIndicator* m_pPowerupStatusIndicator = nullptr;
    PowerUp* m_pActivePowerup = nullptr;
    HudImage* m_pActivePowerupIndicator = nullptr;
    int m_statusIndicatorIndex = -1;
    int m_statusIndicatorDeathIndex = -1;
    int m_SITransitionState = 0;
    float m_SIFadeTimer = 0.0f;
    QVVector4 m_modelColour{1.0f, 1.0f, 1.0f, 1.0f};
    ForceMeter* m_pForceMeter = nullptr;
    ConsoleButtons m_consoleButtons;
    HudImage* m_pButtonPrompt[CB_NumConsoleButtons] = {};
    float m_promptTimer = 0.0f;
    int m_promptButton = -1;
    int m_fadeType = 0;
    float m_fadeTimer = 0.0f;
    ComboMeter* m_pComboMeter = nullptr;
    HudImage* m_pInfoBracket = nullptr;
    HudText* m_pTimer = nullptr;
    HudText* m_pPoints = nullptr;
    HudText* m_pPositionText = nullptr;
    char m_pTimeBuffer[32] = {};
    char m_pPointsBuffer[32] = {};
    float m_joinTimer = 0.0f;
    int m_joinState = 1;
    bool m_bShowingJoinText = false;
    HudText* m_pForcePointsText = nullptr;
    int m_currentForcePoints = 0;
    Avatar m_avatar[3];
    bool m_bAvatarOverride = false;
    bool bInit = false;
    int m_hudType = HT_Vardan;
    float m_flashSpeed = 0.0f, m_forceStartFlash = 0.0f, m_forceSwitchAvatar = 0.0f;
    bool m_bJoinTextShown = false;  // the force-points text reads the join text now

    // Force points shared by both blocks for the position texts.
    static inline int s_otherPoints = 0;

    void Init(int slot);
    void Reinit(int slot);
    void Deinit();
    void Update();
    void DrawTargets(const Matrix& m);
    void OverrideAvatar(int i);
    void ResetAvatarOverride();
    void AddCollectable(int kind);
    void RemoveCollectable();
    // Shows the text as the collectable's count (cut to four characters).
    void SetCollectableText(const char* text);
    void ShowButtonPrompt(int button);
    void ClosePrompt();
    void DisplayInstantChallengeInfo(bool show, bool showTimer);
    void SetTime(float seconds);
    void SetPoints(int points);
    void DisplayItemCollectedWindow(ItemCollectedWindowInfo* info, bool alreadyCollected);
    // Shows the prompt described (returns its index, -1 when refused), or
    // hides the shown one (show false, null info).
    int ShowConsoleButtons(bool show, ButtonInfo* info);
    // Shows or hides the force-hold prompt and the marker at the target.
    void SetForceHoldStatus(bool on, const QVVector3* target);
    // The block's player slot record and actor answers (null when none).
    PlayerInfo* Player() const;
    HudActor* Actor() const;

private:
    void HideAvatars();
    void ShowAvatar(int i);
    void UpdateStatusIndicators(HudActor* actor, PlayerInfo* info);
    void UpdateForcePointsText(HudActor* actor, PlayerInfo* info);
    void UpdateShake();
    void UpdateConsoleButtons();
    void BuildAvatars(const char* name);
    void DeleteAvatars();
};

// An anchor of the HUD: its children form a ring and are stacked by the
// anchor's alignment.
class PZHardPoint : public HudObject {
public:
    static constexpr float SPACING_Dist = 5.0f;
    bool m_bAdjustPosition = true;
    HudObject* m_pChild = nullptr;
    void Add(HudObject* o);
    void Remove(HudObject* o);
    bool Holds(const HudObject* o) const;
    void Update() override;
    void Draw();
    void RePositionChildren(bool upwards);
};

struct ContainerData {
    bool bEmpty = true;
    HudContainer* pContainer = nullptr;
    int index = -1;
    int disablePlayerHudIndex = -1;
    float fTimer = -1.0f;
};

class PopupMessage : public QVHeapObject {
public:
    QVFont* m_pFont = nullptr;
    HudContainer* m_pImageContainer = nullptr;
    struct {
        float fImageTimer = -1.0f;
        int imageIndex = -1;
    } m_popupImageData;
    void Init(const char* fontName);
    void Deinit();
    void Update();
    int ShowImage(HudImage* image, float seconds);
    bool RemoveImage(int index);
};

class PZHud : public QVHeapObject, public Singleton<PZHud> {
public:
    static constexpr int kContainers = 10;
    static constexpr int k3DObjects = 10;
    static constexpr int kHardPoints = 7;
    static constexpr int kReticles = 2;
    ContainerData m_containers[kContainers];
    int m_numContainers = 0;
    int m_fadeType = 0;  // 0 none, 1 in, 2 out
    float m_fadeTimer = 0.0f;
    float m_fadeValue = 0.0f;
    int m_bossMeterIndex = -1;
    HudContainer* m_pBossMeterContainer = nullptr;
    BossHealthMeter* m_pBossHealthMeter = nullptr;
    HudObject* m_hud3DObjects[k3DObjects] = {};
    int m_numHud3DObjects = 0;
    PZHardPoint* m_pHardPoint = nullptr;  // kHardPoints anchors
    QVRect m_rect = {0.0f, 0.0f, 640.0f, 512.0f};
    PlayerHud m_player[2];
    Reticle* reticles[kReticles] = {};  // front first
    int numReticles = 0;
    const char* pMessage = nullptr;
    bool m_enabled = true;
    PopupMessage* m_popup = nullptr;

    PZHud() { pInstance = this; }
    void Init();
    void Deinit();
    void Update();
    void Draw();
    void SetWideScreenMode(bool wide);
    void AddObject(HudObject* o, unsigned hardPoint);
    void RemoveObject(HudObject* o, unsigned hardPoint);
    static void DisplayPropMessage(const char* text);
    void AddPlayerHud(int slot);
    void RemovePlayerHud(int) {}
    void PlayerHudDeinit();
    // Shows or hides the meter of the player slot's HUD block.
    void ShowPlayerHud(int slot, bool show);
    int AddContainer(HudContainer* c, float seconds, int disablePlayerHudIndex);
    void RemoveContainer(int slot);
    int AddObject3D(HudObject* o);
    bool RemoveObject3D(HudObject* o);
    bool RemoveObject3D(int& index);
    void AddReticle(Reticle* r);
    void RemoveReticle(Reticle* r);
    int ShowImage(HudImage* image, float seconds);
    bool RemoveImage(int index);
    void CreateBossHealthMeter();
    void ActivateBossHealthMeter(HudActor* boss);
    void DeActivateBossHealthMeter();
    void DestroyBossHealthMeter();
};

#include "game/GameInfo/GlobalData.h"  // displayRatingsScreen
void EndLevelAndDisplayRatingsScreen();

// The HUD's string table, made current with the in-game globals.
class UIStringTable;
// Makes the HUD's table current (made on first use); returns the previous one.
UIStringTable* SetHudStringTable();
void DeinitHudStringTable();
// The in-game pop-up screens.
void InitInGameUIScreens();
void UpdateInGameUIScreens(bool confirm);
void DrawInGameUIScreens();
void DeinitInGameUIScreens();

