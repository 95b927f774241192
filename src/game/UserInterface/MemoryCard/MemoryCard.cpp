/*
 * Sets up the save layer and drives the opening steps of the save, new-game and load menus. The
 * entry screen waits until TZMemoryCard::Update returns zero, reads its own name to learn what is
 * wanted, and moves on to device selection. ExamineCard later routes by the device's state to a
 * question, an action or the file list. The screens pass their choices on through static members,
 * which are stored before each screen change so that the next screen finds them. MCText expands
 * its placeholders from the same shared state when it draws.
 */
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

UI_DEFINE_DESCRIPTOR(MemoryCardScreen, &UIScreen::descriptor);
UI_DEFINE_DESCRIPTOR(MCSaveScreen, &MemoryCardScreen::descriptor);
UI_DEFINE_DESCRIPTOR(MCActionScreen, &MemoryCardScreen::descriptor);
UI_DEFINE_DESCRIPTOR(MCSelectCardScreen, &MemoryCardScreen::descriptor);
UI_DEFINE_DESCRIPTOR(MCSelectFileScreen, &MemoryCardScreen::descriptor);
UI_DEFINE_DESCRIPTOR(MCQueryScreen, &MemoryCardScreen::descriptor);
UI_DEFINE_DESCRIPTOR(MCLoadCheckScreen, &MemoryCardScreen::descriptor);
UI_DEFINE_DESCRIPTOR(MCFileInfo, &UIContainer::descriptor);
UI_DEFINE_DESCRIPTOR(MCText, &UIText::descriptor);
UI_DEFINE_DESCRIPTOR(AutosaveWarningScreen, &UIScreen::descriptor);

void MemoryCard_InitModule() {
    memset(MemoryCardScreen::gameNameBuffer, 0, sizeof MemoryCardScreen::gameNameBuffer);
    int* sizes = MemoryCardScreen::memCardSlotSizes;
    sizes[0] = 3;
    // The figure 4520 is also in the static initialiser of memCardSlotSizes, in
    // MCActionScreen::gameDataSize and in the block count below; a change has to reach all of
    // them.
    sizes[1] = sizes[2] = sizes[3] = 4520;
    QVMemoryCard_SetAppInfo(Translation_GetString("TEXT_SAVETITLE"), MemoryCardScreen::gameNameBuffer, sizes);
    TZMemoryCard::InitModule(3);
    Autosave_InitModule();
    MemoryCard_RegisterScreens();
}

void MemoryCard_RegisterScreens() {
    MCSaveScreen::descriptor.Register();
    MCSelectCardScreen::descriptor.Register();
    MCSelectFileScreen::descriptor.Register();
    MCActionScreen::descriptor.Register();
    MCQueryScreen::descriptor.Register();
    MCText::descriptor.Register();
    MCFileInfo::descriptor.Register();
    MCLoadCheckScreen::descriptor.Register();
    AutosaveWarningScreen::descriptor.Register();
}

int MemoryCard_GetSaveGameBlockSize() {
    // The division drops the remainder and the added one covers it, so an exact multiple of the
    // block size also gets a spare block. If the sum fills one and a half blocks, this is (1 + 1)
    // * 3 = 6, and the total with the 3 blocks added below is 9.
    return ((QVMemoryCard_CalculateFileSize() + 4520) / QVMC_BLOCK_SIZE + 1) * 3;
}
int MemoryCard_GetSaveSystemBlockSize() { return 0; }
int MemoryCard_GetTotalBlockSize() { return MemoryCard_GetSaveSystemBlockSize() + MemoryCard_GetSaveGameBlockSize() + 3; }

void ShowPrompt(UIContainer* pPrompt, bool bShow) {
    if (!pPrompt) return;
    for (int i = 0; i < pPrompt->GetChildCount(); i++)
        if (UIObject* c = pPrompt->GetChild(i)) c->SendScriptMessage(bShow ? UIMSG_Show : UIMSG_Hide, 0);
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
    // Autosave goes off in each case, but the level starts only for a new game.
    // MCSaveScreen::Update has by then passed the start level to LoadLevel_SetLevel, which is why
    // none is named here.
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
    pSkipPrompt = ui_cast<UIContainer*>(FindChild("skipPrompt"));
}

void MemoryCardScreen::ShowFrame(UIObject* screen, bool show) {
    UIObject* root = screen->GetRoot();
    UIContainer* rc = ui_cast<UIContainer*>(root);
    UIContainer* frame = rc ? ui_cast<UIContainer*>(rc->FindChild("mc_default")) : nullptr;
    if (UIObject* border = frame ? frame->FindChild("Border") : nullptr) border->SendScriptMessage(show ? UIMSG_Show : UIMSG_Hide, 0);
}

void MemoryCardScreen::Goto(const char* name) {
    if (UISystem* sys = UI_GetSystem(this)) sys->ChangeScreen(name);
}

// The pop runs at once: the system's update follows the message. A pop the
// system refuses (nothing below this screen) or one already under way runs
// no update: the same screen would see the same press again in this frame
// and pop again, without end.
void MemoryCardScreen::Pop() {
    if (UISystem* sys = UI_GetSystem(this)) {
        // Read before the message is sent: afterwards a pop that was already running could not be
        // told from one this call started.
        const bool underWay = sys->transition == UITRANS_Pop;
        sys->SendScriptMessage(UIMSG_PopScreen, 0);
        if (!underWay && sys->transition == UITRANS_Pop) sys->Update();
    }
}

int MemoryCardScreen::OnEnter() {
    UIScreen::OnEnter();
    ShowFrame(this, true);
    return 0;
}

int MemoryCardScreen::OnExit() {
    UIScreen::OnExit();
    UISystem* sys = UI_GetSystem(this);
    // Undoes the two switches MCSaveScreen::OnEnter turned off. With other transition values both
    // are left as they are.
    if (sys && (sys->transition == 3 || sys->transition == 4)) {
        // Leaving the save menus.
        Autosave_EnableRemovalCheck(true);
        PauseMenu_AllowStartToQuit(true);
    }
    return 0;
}

// The tests are ordered: no device, corrupt, unformatted, prepared, and last formatted but not
// prepared. The later branches rely on the earlier states being ruled out. Any operation other
// than 1 is handled as a load.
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
        // Space is checked just for a save with numFilesPresent at 0. If 9 blocks are needed, 8
        // free ones lead to question 6, while 9 pass provided enough file entries are free as
        // well.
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

int MCSaveScreen::OnEnter() {
    MemoryCardScreen::OnEnter();
    Autosave_EnableRemovalCheck(false);
    PauseMenu_AllowStartToQuit(false);
    // Has to come after the base OnEnter, which shows the frame.
    ShowFrame(this, false);
    return 0;
}

namespace {
void SetHeading(UIObject* screen, const char* id) {
    UIContainer* root = ui_cast<UIContainer*>(screen->GetRoot());
    UIContainer* frame = root ? ui_cast<UIContainer*>(root->FindChild("mc_default")) : nullptr;
    if (UIText* t = frame ? ui_cast<UIText*>(frame->FindChild("HeadingText")) : nullptr) t->SetStringIndex(id);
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
        // Read before the next line replaces the level, or the index of the level being left would
        // be gone.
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
    // One byte is held back for the terminator. The loop tests n against this limit before each
    // single-character write, and put tests it for each character it copies.
    const int cap = MCTEXT_BUFFER_SIZE - 1;
    int n = 0;
    auto put = [&](const char* s) {
        while (s && *s && n < cap) out[n++] = *s++;
    };
    char tmp[32];
    for (const char* p = text ? text : ""; *p && n < cap; p++) {
        // The test of p[1] lets a lone backslash at the end of the text fall through to the plain
        // copy; the percent sign is treated alike. Without it the pointer would step onto the
        // terminator and the loop would run past it.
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
                // Looks one character further: "%t2" gives the insert title and swallows the 2,
                // while "%t" before anything else gives the save title.
                if (p[1] == '2') {
                    p++;
                    put(Translation_GetString("TEXT_TITLE_INSERT"));
                } else {
                    put(Translation_GetString("TEXT_SAVETITLE"));
                }
            } else if (*p == 's') {
                if (TZMemoryCard* c = MemoryCardScreen::selectedCard) {
                    // Ports count from 0 and the text names from 1: port 0 asks for
                    // TEXT_MEMCARD_SLOT1. With no device selected the placeholder vanishes.
                    snprintf(tmp, sizeof tmp, "TEXT_MEMCARD_SLOT%d", c->port + 1);
                    put(Translation_GetString(tmp));
                }
            } else if (*p == 'x') {
                // An eighth of the total, rounded up so that the figure shown is not below the
                // need: 9 blocks give 1.125 and print 2.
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

void MCText::LoadResources() {
    UIText::LoadResources();
    if (!pFontMaterial) pFontMaterial = QVMaterial_Create("UIFont");
}

void MCText::FreeResources() {
    if (pFontMaterial) QVMaterial_Destroy(pFontMaterial);
    pFontMaterial = nullptr;
    UIText::FreeResources();
}

void MCText::Draw(const RenderContext& context) {
    if (!stringId || !pFont || attributes.width <= 0.0f || attributes.height <= 0.0f) return;
    char buffer[MCTEXT_BUFFER_SIZE];
    MCText_Expand(Translation_GetString(stringId), buffer);
    if (dropShadowXOffset != 0.0f || dropShadowYOffset != 0.0f)
        DrawText(context, buffer, 0x80000000u, dropShadowXOffset, dropShadowYOffset);
    if (pFontMaterial && QVMaterial_GetParameter(pFontMaterial, QVMP_BlendMode) == 1) {
        // Extra white pass under the coloured one. The mode is put back to 1 afterwards, since the
        // pass below and the test at the next draw both depend on it.
        QVMaterial_SetParameter(pFontMaterial, QVMP_BlendMode, 2);
        DrawText(context, buffer, UI_PackColour(QVVector4(1.0f, 1.0f, 1.0f, 1.0f)));
        QVMaterial_SetParameter(pFontMaterial, QVMP_BlendMode, 1);
    }
    const QVVector4& c = attributes.colour;
    // Text whose red, green and blue are all zero gets no coloured pass, leaving just the shadow
    // and the white pass where those apply.
    if (c.x + c.y + c.z > 0.0f) {
        RenderContext ctx(context, attributes);
        DrawText(context, buffer, UI_PackColour(ctx.colour));
    }
}

void MemoryCard_Send(UIObject* o, int id) {
    if (o) o->SendScriptMessage(id, 0);
}

void MemoryCard_SetText(UIText* t, const char* id) {
    if (t) t->SetStringIndex(id);
}
