#pragma once
// Autosave: writes the save data back to the file the player last loaded or
// saved, without a menu, with a small pulsing icon while it works. Between
// saves it watches the device; a device that vanished or was exchanged, or a
// file written by someone else since, turns autosave off with a message.
#include "qv/core/Timer.h"
#include "ui/UIWidgets.h"

class TZMemoryCard;

void Autosave_InitModule();
void Autosave_LoadResources();
void Autosave_FreeResources();
void Autosave_Reset();
void Autosave_SetCard(TZMemoryCard* card);
void Autosave_SetFile(int file, const TimerInfo& stamp, bool bSystem);
void Autosave_EnableRemovalCheck(bool on);
bool Autosave_IsWithoutSaving();
bool Autosave_IsActive();
bool Autosave_CanSave();
// Starts a save of the game data unless one runs.
void Autosave_Activate(bool bSystem);
// Once a frame, from the in-game frame and the front end.
void Autosave_Update();
void Autosave_Draw();
void Autosave_Error();
void Autosave_Abort();
void Autosave_ConfirmCard();

// Set in builds made to capture video: no autosave icon.
extern bool gbVideoCaptureBuild;

// Autosave's state, one record (read by tests and the screens).
struct AutosaveModule {
    TZMemoryCard* autosaveCard = nullptr;
    int autosaveFile = -1;
    TimerInfo autosaveTimeStamp{};
    int systemFile = -1;
    TimerInfo systemTimeStamp{};
    int autosave_state = 0;  // 0 idle, 1 started, 2 confirm, 3 writing, 6 done
    bool bRemovalCheck = true;
    bool withoutSaving = false;
    int currentFile = -1;
    TimerInfo* pCurrentTimeStamp = nullptr;
    int currentDataType = 0;
    int currentSize = 0;
    char* pGameDataCopy = nullptr;
    int gameDataSize = 0;
    int systemDataSize = 0;
    UIImage* autosaveIcon = nullptr;
    float autosaveIconOffset = 0.0f;  // 0 hidden, 1 slid in
    float autosaveIconThrob = 0.0f;   // pulse phase, 0 to pi
};
AutosaveModule& Autosave_State();

// Notice shown after a successful manual save or load.
class AutosaveWarningScreen : public UIScreen {
public:
    UI_DESCRIPTOR();
    int OnEnter() override;
    void Update() override;
};
