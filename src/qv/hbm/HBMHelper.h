#pragma once
// The home-button menu glue: links the menu, loads its data files, decides
// each frame whether the menu opens or closes, hands the remotes over to it,
// fades the game's sound out and in, draws it, and shows a small prohibited
// icon when Home is pressed while the menu is not allowed.
#include "platform/HBM.h"
#include "platform/OS.h"

struct QVMaterial;

enum MenuState {
    MenuState_Inactive = 0,
    MenuState_Active = 1,
    MenuState_WaitingToActivate = 2,
    MenuState_MAX = 3,
};

enum IconState {
    IconState_Hidden = 0,
    IconState_FadeIn = 1,
    IconState_Display = 2,
    IconState_FadeOut = 3,
    IconState_Max = 4,
};

enum AudioState {
    AudioState_None = 0,
    AudioState_BeginFadeOut = 1,
    AudioState_FadingOut = 2,
    AudioState_EndFadeOut = 3,
    AudioState_BeginFadeIn = 4,
    AudioState_FadingIn = 5,
    AudioState_EndFadeIn = 6,
    AudioState_MAX = 7,
};

struct HomeButtonData {
    HBMDataInfo info;
    void* soundData;
    void* soundBuffer;
    HBMControllerData control;
    int closingCountdown;
    MenuState menuState;
    IconState iconState;
    u32 iconTime;
    AudioState audioState;
    u32 audioFadeTime;
    bool isWideScreen;
    int prohibitionCounter;
    QVMaterial* prohibitionIconMaterial;
    float prohibitionIconX;
    float prohibitionIconY;
    bool prohibitIconDraw;
    float masterVolumeMusic;
    float masterVolumeDialogue;
    float masterVolumeSfx;
    OSTick prevTSC;
    OSTick currTSC;
    bool enabled;
    bool controllersWereReassigned;
    bool dpadEnabled[4];
};

#define HBM_SOUND_BUFFER_SIZE 100096
#define HBM_WORK_AREA_SIZE 524288
#define HBM_REOPEN_FRAMES 20
#define HBM_AUDIO_FADE_MS 300
#define HBM_ICON_FADE_MS 250
#define HBM_ICON_SHOW_MS 1000
// Engine input index of the remote's Home button.
#define HBM_INPUT_HOME 14

bool HBMHelper_InitRSOModule(bool debug);
void HBMHelper_Init();
void HBMHelper_Deinit();
void HBMHelper_Update();
void HBMHelper_Draw();
bool HBMHelper_IsMenuActive();
void HBMHelper_DrawGameBackground(bool draw);
bool HBMHelper_IsGameBackgroundDrawn();
void HBMHelper_Enable();
void HBMHelper_Prohibit(bool prohibit);
bool HBMHelper_IsProhibited();
void HBMHelper_SetProhibitIconDisplayed(bool displayed);
void HBMHelper_SetWideScreen(bool wide);
void HBMHelper_RegisterActivationCallback(void (*callback)(bool));

// The glue's record, for diagnostics and tests.
const HomeButtonData* HBMHelper_GetData();
// The layout archive and region for a console language.
const char* HBMHelper_LayoutArchive(int language, int* region);
// The alpha the prohibited icon was last drawn with (0 when not drawn).
float HBMHelper_GetIconAlpha();
