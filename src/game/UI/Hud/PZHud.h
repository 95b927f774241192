#pragma once
// The two-player HUD, the instant challenges and the end of a level as the
// rest of the game reaches them.
#include "game/Tools/Singleton.h"
#include "qv/core/Debug.h"
#include "qv/core/QVHeap.h"
#include "qv/math/QVRect.h"
#include "qv/math/QVVector3.h"
class GameEntity;
class Matrix;
struct QVVector3;

// A shaking HUD element's timer (seconds left of the shake).
struct HudShaker {
    float fShakeTimer = 0.0f;
};

// A button prompt over an entity: the button to press repeatedly (CB_None
// -1 for none), the texts beside the buttons, where it shows (the point, an
// extra height and a scale), drawn in 3-D or flat, with or without its
// background, and which buttons show (by ConsoleButton).
struct ButtonInfo {
    float fHeight;
    int buttonToSpam;
    GameEntity* pAttachedTo;
    const char* pInstructionText[7];
    QVVector3 vPos;
    float fHeightOffset;
    float fScaleFactor;
    bool bDraw3D;
    bool bShowBackground;
    int activeButtons[7];
};

// The player's combo meter: full when every segment is lit.
class ComboMeter {
public:
    int m_numSegments = 5;
    int m_currentNumSegments = 0;
};

// The HUD block of one player.
class PlayerHud {
public:
    ComboMeter* m_pComboMeter = nullptr;  // null until the HUD builds it
    HudShaker m_shaker;  // the force meter's shake
    // Shows the force-hold indicator at the world position, or hides it.
    void SetForceHoldStatus(bool show, const QVVector3* pos);
    // Removes the collectable icon and its count, when one shows.
    void RemoveCollectable();
    // Shows the collectable of that icon (0 mini-gun, 1 rocket, 2 grenade).
    void AddCollectable(int icon);
    // The count shown beside the collectable.
    void SetCollectableText(const char* text);
    // Shows the button prompt of that kind (0: the interact prompt).
    void ShowButtonPrompt(int prompt);
    // Closes the button prompt shown.
    void ClosePrompt();
    // Shows or hides the button prompt described (which may be null when hiding).
    void ShowConsoleButtons(bool show, ButtonInfo* info);
};

class PZHud : public QVHeapObject, public Singleton<PZHud> {
    public:
    PZHud() { pInstance = this; }
    void Init() { PLACEHOLDER(); }
    void Deinit() { PLACEHOLDER(); }
    void Update() { PLACEHOLDER(); }
    void Draw() { PLACEHOLDER(); }
    int m_fadeType = 0;  // 1 fade in, 2 fade out
    float m_fadeTimer = 0.0f;
    PlayerHud m_player[2];  // by player slot
    // Builds (or re-initialises) the HUD block of the player slot; called
    // when a player's actor registers.
    void AddPlayerHud(int slot) { PLACEHOLDER(); }
    QVRect m_rect = {};  // the HUD's screen rectangle
    // Shows the text on the prop-message line (null clears the line).
    static void DisplayPropMessage(const char* text);
    // Called when a player's actor deregisters: the block stays until the
    // player's spawn tears it down.
    void RemovePlayerHud(int) {}
};

// A flat HUD picture of one material: size, turn about its z axis, scale
// and position on the HUD's rectangle.
class HudImage : public QVHeapObject {
public:
    explicit HudImage(const char* materialName);
    ~HudImage();
    float fWidth = 64.0f, fHeight = 64.0f;
    float fRotationZ = 0.0f;  // radians
    float fScale = 1.0f;
    QVVector3 vPos;
    void SetWidth(float w) { fWidth = w; }
    void SetHeight(float h) { fHeight = h; }
    void SetScale(float s) { fScale = s; }
    void SetPosition(const QVVector3& p) { vPos = p; }
    void RotateZ(float a) { fRotationZ += a; }
    // Draws the picture under the matrix.
    void Draw(const Matrix& m);
};

enum ChallengeState {
    CS_InActive = 0,
    CS_PromptActive = 2,
    CS_AttemptingTimedChallenge = 6,
};

class InstantChallengeManager {
    public:
    void Init() { PLACEHOLDER(); }
    void Deinit() { PLACEHOLDER(); }
    void Update() { PLACEHOLDER(); }
    void Draw() { PLACEHOLDER(); }
    static InstantChallengeManager* Get();
    // The id the next instant challenge takes; reset by every level switch.
    static inline int m_NextID = 0;
    void Activate(GameEntity* entity);
    void DeActivatePrompt();
    void SetStateWinDelay();
    // A kill, or a challenge checkpoint reached, counts towards the running
    // challenge's goal; true when a challenge runs and took it.
    bool IncrementGoalCount(GameEntity* entity) {
        (void)entity;
        PLACEHOLDER();
        return false;
    }
    // CS_PromptActive while a challenge prompt is shown.
    int m_challengeState = 0;
};

// Set while the end-of-level ratings screen shows.
extern bool displayRatingsScreen;
void EndLevelAndDisplayRatingsScreen();

// The HUD's string table, loaded with the in-game globals.
void SetHudStringTable();
void DeinitHudStringTable();
// The in-game pop-up screens (challenge prompts and the like).
void InitInGameUIScreens();
void UpdateInGameUIScreens(bool confirm);
void DrawInGameUIScreens();
void DeinitInGameUIScreens();

// The level map's markers.
class Map {
public:
    static void InitMapMarkerContainer();
    static void DeinitMapMarkerContainer();
};
