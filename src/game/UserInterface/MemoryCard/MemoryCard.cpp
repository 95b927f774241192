#include "game/UserInterface/MemoryCard/MemoryCard.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "game/GameInfo/WorldInfo.h"
#include "game/GameInfo/LevelSwitch.h"
#include "game/GameInfo/Music.h"
#include "game/GameUser/SaveGameData.h"
#include "game/UserInterface/MemoryCard/Autosave.h"
#include "game/UserInterface/PauseMenu/PauseMenu.h"
#include "qv/core/QVString.h"
#include "qv/memcard/QVMemoryCard.h"
#include "qv/render/QVMaterial.h"
#include "qv/text/Translation.h"
#include "gameplay/TZSound.h"

void MemoryCard_InitModule() {
    memset(MemoryCardScreen::gameNameBuffer, 0, sizeof MemoryCardScreen::gameNameBuffer);
    int* sizes = MemoryCardScreen::memCardSlotSizes;
    sizes[0] = 3;
    sizes[1] = sizes[2] = sizes[3] = 4520;
    QVMemoryCard_SetAppInfo(Translation_GetString("TEXT_SAVETITLE"), MemoryCardScreen::gameNameBuffer, sizes);
    TZMemoryCard::InitModule(3);
    Autosave_InitModule();
    UIObject_RegisterClass("MCSaveScreen", Constructor<MCSaveScreen>::Construct);
    UIObject_RegisterClass("MCSelectCardScreen", Constructor<MCSelectCardScreen>::Construct);
    UIObject_RegisterClass("MCSelectFileScreen", Constructor<MCSelectFileScreen>::Construct);
    UIObject_RegisterClass("MCActionScreen", Constructor<MCActionScreen>::Construct);
    UIObject_RegisterClass("MCQueryScreen", Constructor<MCQueryScreen>::Construct);
    UIObject_RegisterClass("MCText", Constructor<MCText>::Construct);
    UIObject_RegisterClass("MCFileInfo", Constructor<MCFileInfo>::Construct);
    UIObject_RegisterClass("MCLoadCheckScreen", Constructor<MCLoadCheckScreen>::Construct);
    UIObject_RegisterClass("AutosaveWarningScreen", Constructor<AutosaveWarningScreen>::Construct);
}

int MemoryCard_GetSaveGameBlockSize() {
    return ((QVMemoryCard_CalculateFileSize() + 4520) / QVMC_BLOCK_SIZE + 1) * 3;
}
int MemoryCard_GetSaveSystemBlockSize() { return 0; }
int MemoryCard_GetTotalBlockSize() { return MemoryCard_GetSaveSystemBlockSize() + MemoryCard_GetSaveGameBlockSize() + 3; }

void ShowPrompt(UIContainer* pPrompt, bool bShow) {
    if (!pPrompt) return;
    for (int i = 0; i < pPrompt->GetChildCount(); i++)
        if (UIObject* c = pPrompt->GetChild(i)) c->SendMsg(bShow ? UIMSG_Show : UIMSG_Hide);
}

bool MemoryCard_CardUsable(const TZMemoryCard* c) { return c && c->present && !c->dirtyData; }

bool MemoryCard_AutosaveCardLost() {
    const TZMemoryCard* c = Autosave_State().autosaveCard;
    return c && !MemoryCard_CardUsable(c);
}

void MemoryCard_PollCards() {
    TZMemoryCard* c = TZMemoryCard::GetNextCard();
    if (!c) c = TZMemoryCard::GetCard(0);
    if (c) c->SetState(TZMC_IsAttached);
}

void MemoryCard_PlaySelect() { TZSound_Play(GS_MenuSelect, 0, 1.0f, 0.0f); }

void MemoryCard_Skip() {
    g_SaveGameData.settings.bAutoSave = false;
    if (MemoryCardScreen::bNewGame) {
        MemoryCard_PlaySelect();
        LoadLevel_Activate(true, false);
    }
}

// ---- the screen base --------------------------------------------------------------

void MemoryCardScreen::Init() {
    UIScreen::Init();
    pSkipPrompt = nullptr;
}

void MemoryCardScreen::Resolve() {
    UIScreen::Resolve();
    pSkipPrompt = dynamic_cast<UIContainer*>(FindChild("skipPrompt"));
}

void MemoryCardScreen::ShowFrame(UIObject* screen, bool show) {
    UIObject* root = screen->GetRoot();
    UIContainer* rc = dynamic_cast<UIContainer*>(root);
    UIContainer* frame = rc ? dynamic_cast<UIContainer*>(rc->FindChild("mc_default")) : nullptr;
    if (UIObject* border = frame ? frame->FindChild("Border") : nullptr) border->SendMsg(show ? UIMSG_Show : UIMSG_Hide);
}

void MemoryCardScreen::Goto(const char* name) {
    if (UISystem* sys = UI_GetSystem(this)) sys->ChangeScreen(name);
}

void MemoryCardScreen::Pop() {
    if (UISystem* sys = UI_GetSystem(this)) {
        sys->SendMsg(UIMSG_PopScreen);
        sys->Update();
    }
}

void MemoryCardScreen::OnEnter() {
    UIScreen::OnEnter();
    ShowFrame(this, true);
}

void MemoryCardScreen::OnExit() {
    UIScreen::OnExit();
    UISystem* sys = UI_GetSystem(this);
    if (sys && (sys->transition == 3 || sys->transition == 4)) {
        // Leaving the save menus.
        Autosave_EnableRemovalCheck(true);
        PauseMenu_AllowStartToQuit(true);
    }
}

void MemoryCardScreen::ExamineCard() {
    TZMemoryCard* c = selectedCard;
    if (!c) {
        Goto("MCSelectCard");
        return;
    }
    bool save = operation == 1;
    if (c->corrupt) {
        MCQueryScreen::query = 3;
        Goto("MCQuery");
    } else if (!c->formatted) {
        if (save) {
            MCActionScreen::action = 4;
            Goto("MCAction");
        } else {
            MCQueryScreen::query = 4;
            Goto("MCQuery");
        }
    } else if (c->prepared) {
        if (save && c->numFilesPresent == 0 &&
            (c->freeBlocks < MemoryCard_GetTotalBlockSize() || c->freeFiles < QVMemoryCard_TotalFilesRequired())) {
            MCQueryScreen::query = 6;
            Goto("MCQuery");
        } else {
            Goto("MCSelectFile");
        }
    } else if (save) {
        MCActionScreen::action = 2;
        Goto("MCAction");
    } else {
        MCQueryScreen::query = 7;
        Goto("MCQuery");
    }
}

// ---- the entry screen ----------------------------------------------------------------

void MCSaveScreen::OnEnter() {
    MemoryCardScreen::OnEnter();
    Autosave_EnableRemovalCheck(false);
    PauseMenu_AllowStartToQuit(false);
    ShowFrame(this, false);
}

namespace {
void SetHeading(UIObject* screen, const char* id) {
    UIContainer* root = dynamic_cast<UIContainer*>(screen->GetRoot());
    UIContainer* frame = root ? dynamic_cast<UIContainer*>(root->FindChild("mc_default")) : nullptr;
    if (UIText* t = frame ? dynamic_cast<UIText*>(frame->FindChild("HeadingText")) : nullptr) t->SetTextID(id);
}

int LevelIndex(const char* name) {
    WorldInfo* w = WorldInfo::Get();
    if (!name || !w) return -1;
    for (int i = 0; i < w->levelInfoCount; i++)
        if (strcasecmp(w->pLevelInfo[i].pName, name) == 0) return i;
    return -1;
}
}  // namespace

void MCSaveScreen::Update() {
    UIScreen::Update();
    if (TZMemoryCard::Update()) return;
    operation = -1;
    bNewGame = false;
    const char* name = GetName();
    if (strncasecmp(name, "Save", 4) == 0) {
        operation = 1;
        SetHeading(this, "TEXT_MENU_SAVE_GAME");
    } else if (strncasecmp(name, "New", 3) == 0) {
        iOldLevel = LevelIndex(LoadLevel_GetLevel());
        LoadLevel_SetLevel(LoadLevel_DetermineStartLevel());
        operation = 1;
        bNewGame = true;
        SetHeading(this, "TEXT_MENU_NEW_GAME");
        if (Autosave_IsWithoutSaving()) LoadLevel_Activate(true, false);
    } else if (strncasecmp(name, "Load", 4) == 0) {
        operation = 0;
        SetHeading(this, "TEXT_MENU_LOAD_GAME");
    }
    Goto("MCSelectCard");
}

// ---- text with placeholders ------------------------------------------------------------

int MCText_Expand(const char* text, char* out) {
    const int cap = MCTEXT_BUFFER_SIZE - 1;
    int n = 0;
    auto put = [&](const char* s) {
        while (s && *s && n < cap) out[n++] = *s++;
    };
    char tmp[32];
    for (const char* p = text ? text : ""; *p && n < cap; p++) {
        if (*p == '\\' && p[1]) {
            p++;
            if (*p == 'n')
                out[n++] = '\n';
            else if (*p == 'r')
                out[n++] = '\r';
            else
                out[n++] = *p;  // "\\", and any other character as it stands
        } else if (*p == '%' && p[1]) {
            p++;
            if (*p == 't') {
                if (p[1] == '2') {
                    p++;
                    put(Translation_GetString("TEXT_TITLE_INSERT"));
                } else {
                    put(Translation_GetString("TEXT_SAVETITLE"));
                }
            } else if (*p == 's') {
                if (TZMemoryCard* c = MemoryCardScreen::selectedCard) {
                    snprintf(tmp, sizeof tmp, "TEXT_MEMCARD_SLOT%d", c->port + 1);
                    put(Translation_GetString(tmp));
                }
            } else if (*p == 'x') {
                snprintf(tmp, sizeof tmp, "%d", (int)ceilf((float)MemoryCard_GetTotalBlockSize() * 0.125f));
                put(tmp);
            } else if (*p == 'y') {
                put("1");
            } else {
                out[n++] = *p;  // "%%", and any other character as it stands
            }
        } else {
            out[n++] = *p;
        }
    }
    out[n] = 0;
    return n;
}

void MCText::LoadResources() { pFontMaterial = QVMaterial_Create("UIFont"); }

void MCText::FreeResources() {
    if (pFontMaterial) QVMaterial_Destroy(pFontMaterial);
    pFontMaterial = nullptr;
}

void MCText::Draw(const RenderContext& context) {
    const char* id = GetTextID();
    if (!id || !pFontMaterial || width <= 0.0f || height <= 0.0f) return;
    char buffer[MCTEXT_BUFFER_SIZE];
    MCText_Expand(Translation_GetString(id), buffer);
    // The framework draws the expanded text in the widget's font, size and alignment.
    SetTextBuffer(buffer);
    UIText::Draw(context);
    SetTextBuffer(nullptr);
}

void MemoryCard_Send(UIObject* o, int id) {
    if (o) o->SendMsg(id);
}

void MemoryCard_SetText(UIText* t, const char* id) {
    if (t) t->SetTextID(id);
}
