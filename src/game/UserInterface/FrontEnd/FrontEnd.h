#pragma once
// The front end as the rest of the game reaches it: the screen its next visit
// opens with, its menu tree and string table, the title screen and the main
// menu, and the credits layer. The front-end game state itself (its init,
// update, draw and deinit) sits with the game states (GameSystems/FrontEndState.h).
#include "game/UserInterface/FrontEnd/CreditsLayer.h"
#include "qv/core/Debug.h"
#include "ui/UIScreen.h"

class NoisyCameraShakeSystem;
struct LevelData;

// The screen the front end opens with.
enum FrontEndStates {
    FES_PreviousState = 0,
    FES_FirstTime = 1,
    FES_TitleScreen = 2,
    FES_LevelSelectScreen = 3,
    FES_MainMenuScreen = 4,
    FES_CopyRightScreen = 5,
    FES_DuelModeScreen = 6,
    FES_ReplayScreen = 7,
    FES_Max = 8,
};

#define FRONTEND_STRINGS_SIZE 9216

// One set for the whole program.
extern FrontEndStates frontEndState;
extern NoisyCameraShakeSystem* pFrontEndSystem;
extern UIScreen* pMainScreen;
extern UIStringTable frontEndStrings;
extern int hFrontEndPackage;
extern bool bChangeDisplay;
extern float fAttractVideoTimer;
extern int iCurrSelection;
extern int iLastSelection;
// The front end asked for a new game (rather than a load or a continue).
extern bool bStartNewGame;
extern const char* pAttractVideos[];
extern int iAttractVideoCount;

// Stores the opening (unless FES_PreviousState) and reloads the front end.
void FrontEnd_Goto(FrontEndStates state);
UIStringTable* FrontEnd_GetStringTable();
// Registers the front end's screen classes with the widget framework.
void FrontEnd_RegisterScreens();
// The save data's record of the level of that name, or null when the level
// is not in the level list or is one of its leading entries, which have no record.
LevelData* FrontEnd_GetLevelRecord(const char* name);
// The level's record says unlocked (false without a record).
bool FrontEnd_IsLevelUnlocked(const char* name);

// The title screen: A and B together open the main menu.
class SplashScreen : public TransitionScreen {
public:
    UI_DESCRIPTOR();
    void Init() override;
    void Resolve() override;
    int OnEnter() override;
    int OnExit() override;
    void Update() override;
};

class MainMenuScreen : public TransitionScreen {
public:
    UI_DESCRIPTOR();
    void Init() override;
    int OnEnter() override;
    int OnExit() override;
    int OnSelect() override;
    int OnCancel() override;
    int OnRight() override;
};
