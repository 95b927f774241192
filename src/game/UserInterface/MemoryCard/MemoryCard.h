#pragma once
// The memory-card screens' module: the save files handed to the save layer,
// the screens' shared selection, the entry screen of the save and load menus
// and the text widget that expands the menus' placeholders.
#include "gameplay/TZMemoryCard.h"
#include "ui/UIWidgets.h"

struct QVMaterial;

void MemoryCard_InitModule();
// Registers the nine classes of the save menus with the widget framework.
void MemoryCard_RegisterScreens();
// Sizes in 16 KB blocks: the game's files, the system data (none), and both
// with the banner's room.
int MemoryCard_GetTotalBlockSize();
int MemoryCard_GetSaveGameBlockSize();
int MemoryCard_GetSaveSystemBlockSize();

// Shows (or hides) every child of a container; null is ignored.
void ShowPrompt(UIContainer* pPrompt, bool bShow);

class MemoryCardScreen : public UIScreen {
public:
    UI_DESCRIPTOR();
    UIContainer* pSkipPrompt = nullptr;

    void Init() override;
    void Resolve() override;
    int OnEnter() override;
    int OnExit() override;
    // After the check of the selected device: picks the next screen.
    void ExamineCard();
    // Shows or hides the shared frame, "Border" of the root's "mc_default".
    static void ShowFrame(UIObject* screen, bool show);
    // Changes the screen system's screen to `name`.
    void Goto(const char* name);
    // Pops this screen off the screen system's stack.
    void Pop();

    static inline TZMemoryCard* selectedCard = nullptr;
    static inline int selectedFile = -1;
    static inline int operation = -1;  // -1 none, 0 load, 1 save
    static inline bool bNewGame = false;
    static inline int iOldLevel = 0;
    static inline int memCardSlotSizes[4] = {3, 4520, 4520, 4520};
    static inline char gameNameBuffer[32] = {};
};

// The entry of the save and load menus: its name says what to do.
class MCSaveScreen : public MemoryCardScreen {
public:
    UI_DESCRIPTOR();
    int OnEnter() override;
    void Update() override;
};

// Helpers the screens share.
// The autosave device is set but absent or its data out of date.
bool MemoryCard_AutosaveCardLost();
// A device that is present with up-to-date data.
bool MemoryCard_CardUsable(const TZMemoryCard* c);
// Starts the attach check on the next device (device 0 when none follows).
void MemoryCard_PollCards();
// The skip button: play without saving, and start a new game's level.
void MemoryCard_Skip();
// Plays the menu's selection sound.
void MemoryCard_PlaySelect();

// Confirms and runs one device operation (format, prepare, delete, save, load).
class MCActionScreen : public MemoryCardScreen {
public:
    UI_DESCRIPTOR();
    UIObject* pPromptBg = nullptr;
    UIContainer* pPrompt = nullptr;
    UIObject* pSelectPrompt = nullptr;
    UIObject* pAcceptPrompt = nullptr;
    UIText* pMessage = nullptr;
    UIButtonGroup* pButtons = nullptr;
    UIText* pButton0Text = nullptr;
    UIText* pButton1Text = nullptr;
    float messageTime = 0.0f;
    int state = 0;  // 0 asking, 1 confirmed, 2 running, 3 done, 4 error shown, 5 device check

    void Init() override;
    void LoadResources() override;
    void FreeResources() override;
    void Resolve() override;
    int OnEnter() override;
    void Update() override;
    void Abort();

    static inline int action = 0;
    static inline char* pGameDataCopy = nullptr;
    static inline int gameDataSize = 4520;
};

// Picks the device: the only one present without asking.
class MCSelectCardScreen : public MemoryCardScreen {
public:
    UI_DESCRIPTOR();
    int state = 0;
    UIObject* pPromptBg = nullptr;
    UIContainer* pPrompt = nullptr;
    UIObject* pSelectPrompt = nullptr;
    UIObject* pAcceptPrompt = nullptr;
    UIButtonGroup* pButtons = nullptr;
    UIObject* pSelectText = nullptr;
    UIObject* pNoCardText = nullptr;
    bool bAllowQuickPick = true;

    void Init() override;
    void Resolve() override;
    int OnEnter() override;
    void Update() override;
    void UpdateDisplay();
    void ClearDisplay();

private:
    void CardRemoved();
};

// Shows the save-file slots of the chosen device and hands one to the action screen.
class MCSelectFileScreen : public MemoryCardScreen {
public:
    UI_DESCRIPTOR();
    UIContainer* pPrompt = nullptr;
    UIObject* pSelectPrompt = nullptr;
    UIObject* pAcceptPrompt = nullptr;
    UIButtonGroup* pButtons = nullptr;
    UIObject* pFileInfo = nullptr;
    UIObject* pSelectText = nullptr;
    UIObject* pNoFiles = nullptr;

    void Init() override;
    void Resolve() override;
    int OnEnter() override;
    void Update() override;
};

// One save file's description inside a file button.
class MCFileInfo : public UIContainer {
public:
    UI_DESCRIPTOR();
    UIText* pPercentText = nullptr;
    UIText* pTimeText = nullptr;
    UIText* pLevelText = nullptr;
    UIText* pMsgText = nullptr;
    char percent[8] = {};
    char gameTime[9] = {};
    char pLevelNameTranslation[32] = {};
    int file = 0;

    void Init() override;
    void Deinit() override;
    void Resolve() override;
    void Reset();
    int Message(UIMessage* msg) override;
};

// Reports a device problem and offers the ways out.
class MCQueryScreen : public MemoryCardScreen {
public:
    UI_DESCRIPTOR();
    int state = 0;  // 0 waiting, 1 re-check requested, 2 re-check running
    UIContainer* pPrompt = nullptr;
    UIObject* pPromptBg = nullptr;
    UIObject* pDashPrompt = nullptr;
    UIText* pMessage = nullptr;
    UIButtonGroup* pButtons = nullptr;
    UIObject* pButton[4] = {};
    UIText* pButtonText[4] = {};

    void Init() override;
    void Resolve() override;
    int OnEnter() override;
    void Update() override;

    static inline int query = 0;

private:
    void Back();
};

// The no-space text of the device's question.
const char* MemoryCard_NoSpaceText(const TZMemoryCard* c);
// The save screens' children may be missing from their ini: these send a
// message to `o`, or give `t` the text `id`, only when there is one.
void MemoryCard_Send(UIObject* o, int id);
void MemoryCard_SetText(UIText* t, const char* id);

// The start-up check of the save device.
class MCLoadCheckScreen : public MemoryCardScreen {
public:
    UI_DESCRIPTOR();
    int state = 0;
    UIText* pMessage = nullptr;
    UIObject* pNoSave = nullptr;
    UIObject* pConfirm = nullptr;
    UIButtonGroup* pButtons = nullptr;
    UIObject* pBG = nullptr;

    void Init() override;
    void Resolve() override;
    int OnEnter() override;
    void Update() override;
};

#define MCTEXT_BUFFER_SIZE 320
// Expands the save menus' placeholders of `text` into `out` (MCTEXT_BUFFER_SIZE
// bytes, terminator included; longer expansions stop there). Returns the length.
int MCText_Expand(const char* text, char* out);

class MCText : public UIText {
public:
    UI_DESCRIPTOR();
    QVMaterial* pFontMaterial = nullptr;
    void LoadResources() override;
    void FreeResources() override;
    void Draw(const RenderContext& context) override;
};
