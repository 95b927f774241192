#pragma once
// The memory-card screens' module: the save files handed to the save layer,
// the screens' shared selection, the entry screen of the save and load menus
// and the text widget that expands the menus' placeholders.
#include "gameplay/TZMemoryCard.h"
#include "ui/UIObject.h"

struct QVMaterial;

void MemoryCard_InitModule();
// Sizes in 16 KB blocks: the game's files, the system data (none), and both
// with the banner's room.
int MemoryCard_GetTotalBlockSize();
int MemoryCard_GetSaveGameBlockSize();
int MemoryCard_GetSaveSystemBlockSize();

// Shows (or hides) every child of a container; null is ignored.
void ShowPrompt(UIContainer* pPrompt, bool bShow);

class MemoryCardScreen : public UIScreen {
public:
    UIContainer* pSkipPrompt = nullptr;

    void Init() override;
    void Resolve() override;
    void OnEnter() override;
    void OnExit() override;
    // After the check of the selected device: picks the next screen.
    void ExamineCard();
    // Shows or hides the shared frame, "Border" of the root's "mc_default".
    static void ShowFrame(UIObject* screen, bool show);
    // Changes the screen system's screen to `name`.
    void Goto(const char* name);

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
    void OnEnter() override;
    void Update() override;
};

class MCActionScreen {
public:
    static inline int action = 0;
};
class MCQueryScreen {
public:
    static inline int query = 0;
};

#define MCTEXT_BUFFER_SIZE 320
// Expands the save menus' placeholders of `text` into `out` (MCTEXT_BUFFER_SIZE
// bytes, terminator included; longer expansions stop there). Returns the length.
int MCText_Expand(const char* text, char* out);

class MCText : public UIText {
public:
    QVMaterial* pFontMaterial = nullptr;
    void LoadResources() override;
    void FreeResources() override;
    void Draw(const RenderContext& context) override;
};
