#pragma once
// Loading the front end and the levels while a loading screen is shown, the
// pending level-switch request, and the loading screen's animation values.
#include "game/GameInfo/LevelSwitch.h"

struct QVMaterial;
struct QVFont;
class LevelSelector;

// The sub-states of a level load.
enum LOADING_States {
    LS_TranslationGlobals = 0,
    LS_LevelGlobals = 1,
    LS_CorvanthGlobals = 2,
    LS_Level = 3,
};
extern LOADING_States loadStates;
extern QVMaterial* pCaptureMat;

// Values the loading updates advance and the loading screens read.
extern float fade;
extern float progress;
extern float progress2;
extern float progress3;
extern int loadingTextIdx;
extern int nextLoadingTextIdx;
extern float fGrummelTipTimer;
extern float fadeTimer;
// The tip text's alpha during a tip change; advanced while drawing.
extern float textFade;
extern QVMaterial* pLoadingMat[3];
extern QVFont* pLoadingFont;

// Front-end loading (state 2).
void LoadFrontEnd_Init();
void LoadFrontEnd_Update();
void LoadFrontEnd_Draw();
void LoadFrontEnd_Deinit();
// Level loading (states 4, 5 and 6).
void LoadLevel_Init();
void LoadLevel_Update();
void LoadLevel_IntroUpdate();
void LoadLevel_PreDrawScreen();
void LoadLevel_Deinit();
// The loading screens.
void LoadLevel_Draw();
void LoadLevel_ScreenCaptureDraw();
void LoadLevel_IntroScreenDraw();
void LoadLevel_DrawSwirls(float unused = 0.0f);
void LoadLevel_DrawLoadingIcon();
void LoadFrontEnd_DrawLoadingIcon();

// The level to load and the switch request.
// A name of 64 characters or more is not taken, and a switch to it is refused.
// (LoadLevel_SetLevel, LoadLevel_DetermineStartLevel, LoadLevel_GetLevel and
// LoadLevel_Activate are declared in game/GameInfo/LevelSwitch.h.)
bool LoadLevel_ShouldSwitch();
bool LoadLevel_WithScreenCapture();

// The steps of a level load: the in-game globals are in, the level globals
// are in, the level's chunks are in.
void LoadLevel_LoadInGameGlobals();
void LoadLevel_InitLevel();
void LoadLevel_LoadComplete();

// The tip timer's step; confirm after it ran out asks for another tip.
void LoadLevel_UpdateTips(float dt);

void LoadLevel_LoadResources();
void LoadLevel_AllocateCaptureData();
void LoadLevel_FreeResources();
// The level-availability table read by LoadLevel_LoadResources.
LevelSelector* LoadLevel_GetLevelSelector();
