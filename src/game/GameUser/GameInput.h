#pragma once
// The game's view of one controller: the values of the 56 game actions
// ("jump", "melee", ...) read through a button mapping, and, as module
// state, the mappings read from "controls.ini", the masks of active, broken
// and correctly equipped devices, and the button-icon font codes with which
// texts show the button to press ("<btn=jump>" tags).
#include "qv/input/QVInput.h"

struct QVFont;
struct QVIniLine;
class NunChuck;
class WiiMote;

enum GameInputAction {
    GIA_None = 0,
    GIA_Pause,
    GIA_SkipCutscene,
    GIA_Melee,
    GIA_Jump,
    GIA_MoveVert,
    GIA_MoveHoriz,
    GIA_Force,
    GIA_Sprint,
    GIA_Interact,
    GIA_ReloadAttackDataFile,
    GIA_FirePrimary,
    GIA_FireSecondary,
    GIA_RightXDir,
    GIA_RightYDir,
    GIA_LeftXDir,
    GIA_LeftYDir,
    GIA_Hover,
    GIA_Crouch,
    GIA_DiveRoll,
    GIA_JumpLock,
    GIA_Dance,
    GIA_ForceBlast,
    GIA_ForceThrow,
    GIA_AcceptChallenge,
    GIA_WiiMoteSwingLeft = 51,
    GIA_WiiMoteSwingRight,
    GIA_WiiMoteSwingUp,
    GIA_WiiMoteSwingDown,
    GIA_NunChukSwingDown,
    GIA_Max = 56,
};

constexpr int kGameInputButtons = 37;     // button names; bits 0 to 31 can be mapped
constexpr int kGameInputIconButtons = 21;  // buttons 0 to 20 have an icon code
constexpr int kParsedTextSize = 2048;

struct ActionState {
    float m_fPrevState;
    float m_fCurrState;
    float m_fPressedTimer;  // above 0 for 0.3 s after a press
    bool m_IsQueued;
};

struct Mapping {
    int button[GIA_Max];  // per action: bit n set means button n drives it
};

extern const char* const pControlStrings[GIA_Max];
extern const char* const pButtonStrings[kGameInputButtons];

// The icon character for a command that has no icon code of its own.
char TranslateCommandToIcon(int command);

class GameInput {
public:
    bool bBanterJumpFix;
    WiiMote* pWiiMoteController;
    NunChuck* pNunChuckController;
    QVInputDevices device;
    const Mapping* pCurrMapping;
    int currMappingIdx;
    ActionState m_pActionStates[GIA_Max];
    bool m_bEnabled;

    static inline Mapping* mappings = nullptr;
    static inline int numMappings = 0;
    static inline unsigned int activeDevices = 0;
    static inline unsigned int brokenDevices = 0;
    static inline unsigned int validAttachments = 0;
    static inline unsigned int lastActiveDevices = 0;
    static inline unsigned int lastBrokenDevices = 0;
    static inline unsigned int lastValidAttachments = 0;
    static inline QVFont* pButtonFont = nullptr;
    static inline const char* pButtonFontName = "button_icons";
    static inline char buttonIconFont[kGameInputIconButtons] = {};
    static const Mapping defaultMapping;

    static void InitModule();
    static void DeinitModule();
    // Recomputes the device masks; once a frame.
    static void UpdateActiveDevices();
    static void SetDeviceActive(int device, bool active);
    // The lowest device 0..6 both active and broken, or 7 when none is.
    static int GetFirstBrokenDevice();
    // Fills the mapping from the section line's lines; false without lines.
    static bool LoadMapping(QVIniLine* pParent, Mapping* pMapping);
    // The text with its button tags replaced, for player 1's controller.
    static const char* INPUT_GetParsedString(const char* pString);

    void Init(QVInputDevices device);
    void SetMapping(int index);
    void Update();
    void Clear();
    void ClearQueue();
    float ControlGetState(int command) const;
    const char* GetButtonIconFont(int command, int command2) const;
    const char* ParseTextForIcons(const char* pText) const;
    // How far the action's control is pressed (0 released, 1 full): always 0.
    float GetButtonState(const char* action);
};
