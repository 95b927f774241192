#pragma once
// The pause menu: one menu tree built from "pausemenu.ui" per level, idle
// while the game runs, in charge while a player pauses, while a save or
// autosave screen shows and while a cutscene movie plays. The in-game frame
// drives it through the PauseMenu_ functions below.

// The game's pause flag, bGamePaused, is in the global record.
#include "game/GameInfo/GlobalData.h"
#include "game/UserInterface/NoisySystem.h"

class LevelSelectScreen;
class UIButton;
class UIButtonGroup;
class UIStringTable;

// The pause menu's root: carries out the level changes its screens ask for.
class PauseMenuSystem : public NoisyCameraShakeSystem {
public:
    UI_DESCRIPTOR();
    LevelSelectScreen* pLvlScreen = nullptr;  // "PlayerSelectScreen" when it is a level selector
    int exitState = 0;                        // 0 none, 1 restart the level, 2 change to the chosen level
    bool isFMVPlaying = false;
    UIScreen* pScreen = nullptr;

    void Init() override;
    void Update() override;
    void Resolve() override;
    int Message(UIMessage* msg) override;
    // Chunk streaming calls this when the world chunk goes; the menu keeps no map.
    void FreeMap() {}
};

// The main pause screens ("PauseMainMenuScreen", "PauseMPScreen", "DuelPauseMenuScreen").
class PauseMenuScreen : public TransitionScreen {
public:
    UI_DESCRIPTOR();
    UIButtonGroup* pButtonGroup = nullptr;
    UIButton* pRestartLevelButton = nullptr;
    UIButton* pExitGameButton = nullptr;
    UIButton* pDropOutButton = nullptr;

    void Init() override;
    void Update() override;
    void Resolve() override;
    int OnEnter() override;
    int OnExit() override;
    int OnSelect() override;
    int OnCancel() override;
    // Closes the menu and reloads the level the last load started.
    static void RestartLevel();
};

// The quit confirmation: Yes slides the screen out and then goes to the front end.
class ExitScreen : public TransitionScreen {
public:
    UI_DESCRIPTOR();
    UIButtonGroup* pButtons = nullptr;
    UIButton* pYesButton = nullptr;
    bool quitGame = false;

    void Update() override;
    void Resolve() override;
    int OnEnter() override;
    int OnSelect() override;
};

// Pauses the game, sound, music and rumble and shows the subtitled movie
// screen with that movie.
void PauseMenu_ShowFMVScreen(const char* movieName);
// True while that movie screen plays.
bool PauseMenu_IsFMVPlaying();
void PauseMenu_AllowStartToQuit(bool allow);
bool PauseMenu_CanStartToQuit();
// Autosave's messages: a failed save, a device or file that changed under it.
// Either shows above the pause main screen.
void PauseMenu_ShowAutosaveErrorScreen();
void PauseMenu_ShowAutosaveCardRemovedScreen();
// Opens the manual save screen (the ratings screen's way to save).
void PauseMenu_ShowSaveGameScreen();
bool PauseMenu_IsSaving();

// The controller that drives the menu, 0 or 1.
extern int PauseController;
void PauseMenu_SetController(int controller);
int PauseMenu_GetController();

void PauseMenu_Init();
void PauseMenu_InitSounds();
void PauseMenu_Deinit();
void PauseMenu_Update();
void PauseMenu_Draw();
void PauseMenu_Activate();
void PauseMenu_DeActivate();

// The menu's root (null outside a level) and its string table.
PauseMenuSystem* GetPauseMenu();
UIStringTable* GetPauseMenuStringTable();
