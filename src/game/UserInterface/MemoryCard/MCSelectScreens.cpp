// The device and file selection screens of the save menus, and the widget
// that describes one save file.
#include <cctype>
#include <cstdio>
#include <cstring>

#include "game/GameInfo/LevelSwitch.h"
#include "game/GameInfo/WorldInfo.h"
#include "game/GameUser/SaveGameData.h"
#include "game/UserInterface/MemoryCard/Autosave.h"
#include "game/UserInterface/MemoryCard/MemoryCard.h"
#include "ui/UIControls.h"
#include "gameplay/TZMemoryCard.h"
#include "platform/ByteOrder.h"
#include "qv/text/Translation.h"

// ---- device selection ---------------------------------------------------------------

void MCSelectCardScreen::Init() {
    MemoryCardScreen::Init();
    state = 0;
    pPromptBg = pSelectPrompt = pAcceptPrompt = pSelectText = pNoCardText = nullptr;
    pPrompt = nullptr;
    pButtons = nullptr;
    bAllowQuickPick = true;
}

void MCSelectCardScreen::Resolve() {
    MemoryCardScreen::Resolve();
    pButtons = ui_cast<UIButtonGroup*>(FindChild("Buttons"));
    pSelectText = FindChild("SelectText");
    pNoCardText = FindChild("NoCardText");
}

int MCSelectCardScreen::OnEnter() {
    MemoryCardScreen::OnEnter();
    selectedCard = nullptr;
    selectedFile = -1;
    ClearDisplay();
    state = 0;
    bAllowQuickPick = true;
    return 0;
}

void MCSelectCardScreen::ClearDisplay() {
    MemoryCard_Send(pSkipPrompt, UIMSG_Hide);
    MemoryCard_Send(pNoCardText, UIMSG_Hide);
    MemoryCard_Send(pSelectText, UIMSG_Hide);
    MemoryCard_Send(pButtons, UIMSG_Hide);
    MemoryCard_Send(pButtons, UIMSG_Disable);
}

void MCSelectCardScreen::UpdateDisplay() {
    const bool any = TZMemoryCard::numCardsPresent > 0;
    MemoryCard_Send(pPromptBg, UIMSG_Show);
    MemoryCard_Send(pSelectPrompt, any ? UIMSG_Show : UIMSG_Hide);
    MemoryCard_Send(pAcceptPrompt, any ? UIMSG_Show : UIMSG_Hide);
    MemoryCard_Send(pPrompt, UIMSG_Reset);
    MemoryCard_Send(pNoCardText, any ? UIMSG_Hide : UIMSG_Show);
    MemoryCard_Send(pSelectText, any ? UIMSG_Show : UIMSG_Hide);
    MemoryCard_Send(pButtons, any ? UIMSG_Show : UIMSG_Hide);
    MemoryCard_Send(pButtons, any ? UIMSG_Enable : UIMSG_Disable);
    if (any && pButtons) {
        TZMemoryCard* c0 = TZMemoryCard::GetCard(0);
        UIObject* first = pButtons->GetChild(0);
        MemoryCard_Send(first, c0 && c0->present ? UIMSG_Enable : UIMSG_Disable);
        UIObject* sel = pButtons->GetChild(pButtons->GetSelection());
        if (sel && !sel->IsEnabled()) pButtons->SendScriptMessage(UIMSG_SelectPrevious, 0);
    }
    MemoryCard_Send(pSkipPrompt, bNewGame ? UIMSG_Show : UIMSG_Hide);
}

// The autosave device went away: it is the one to report.
void MCSelectCardScreen::CardRemoved() {
    selectedCard = Autosave_State().autosaveCard;
    Autosave_Reset();
    if (UISystem* sys = UI_GetSystem(this)) sys->PushScreen("AutosaveCardRemoved");
}

void MCSelectCardScreen::Update() {
    UIScreen::Update();
    if (state == 3) {
        if (UIControls_AnyPressed(FC_Skip)) {
            MemoryCard_Skip();
            return;
        }
        if (UIControls_AnyPressed(FC_Back)) {
            Pop();
            return;
        }
        if (UIControls_AnyPressed(FC_Confirm) && TZMemoryCard::numCardsPresent > 0) {
            MemoryCard_PlaySelect();
            selectedCard = TZMemoryCard::GetCard(pButtons ? pButtons->GetSelection() : 0);
            state = 4;
        }
    }
    if (TZMemoryCard::Update()) return;

    switch (state) {
    case 0:
        if (MemoryCard_AutosaveCardLost()) {
            CardRemoved();
            return;
        }
        if (TZMemoryCard* c0 = TZMemoryCard::GetCard(0)) c0->SetState(TZMC_IsAttached);
        state = 1;
        return;
    case 1:
        if (TZMemoryCard* next = TZMemoryCard::GetNextCard()) {
            next->SetState(TZMC_IsAttached);
            return;
        }
        state = 2;
        [[fallthrough]];
    case 2:
    case 3:
        if (MemoryCard_AutosaveCardLost()) {
            CardRemoved();
            return;
        }
        if (bAllowQuickPick && TZMemoryCard::numCardsPresent == 1) {
            selectedCard = TZMemoryCard::GetFirstAvailable();
            if (selectedCard) selectedCard->SetState(TZMC_CheckCard);
            ClearDisplay();
            state = 5;
        } else {
            state = 3;
            UpdateDisplay();
            MemoryCard_PollCards();
        }
        return;
    case 4:
    case 5:
        if (selectedCard && selectedCard->present && (state == 4 || !selectedCard->dirtyData)) {
            if (state == 4) {
                selectedCard->SetState(TZMC_CheckCard);
                ClearDisplay();
                state = 5;
            } else {
                ExamineCard();
            }
        } else if (selectedCard && selectedCard == Autosave_State().autosaveCard) {
            Autosave_Reset();
            if (UISystem* sys = UI_GetSystem(this)) sys->PushScreen("AutosaveCardRemoved");
        } else {
            selectedCard = nullptr;
            state = 3;
            UpdateDisplay();
        }
        return;
    default:
        return;
    }
}

// ---- file selection -------------------------------------------------------------------

void MCSelectFileScreen::Init() {
    MemoryCardScreen::Init();
    pPrompt = nullptr;
    pSelectPrompt = pAcceptPrompt = pFileInfo = pSelectText = pNoFiles = nullptr;
    pButtons = nullptr;
}

void MCSelectFileScreen::Resolve() {
    MemoryCardScreen::Resolve();
    pButtons = ui_cast<UIButtonGroup*>(FindChild("Buttons"));
    pSelectText = FindChild("SelectText");
    pNoFiles = FindChild("NoFiles");
    UIContainer* root = ui_cast<UIContainer*>(GetRoot());
    pPrompt = root ? ui_cast<UIContainer*>(root->FindChild("common_prompts")) : nullptr;
}

int MCSelectFileScreen::OnEnter() {
    MemoryCardScreen::OnEnter();
    UISystem* sys = UI_GetSystem(this);
    UIScreen* prev = sys ? sys->lastScreen : nullptr;
    if (prev && ui_cast<MCSelectCardScreen*>(prev)) selectedFile = -1;
    TZMemoryCard* c = selectedCard;
    const int count = pButtons ? pButtons->GetChildCount() : 0;
    auto exists = [&](int i) {
        return c && c->fileInfo && i >= 0 && i < TZMemoryCard::saveFileCount && c->fileInfo[i].exists;
    };
    if (operation == 1) {
        MemoryCard_Send(pSkipPrompt, bNewGame ? UIMSG_Show : UIMSG_Hide);
        // Every slot may be saved into, each described as it is (an empty
        // one says so): a reset makes its file description refresh.
        for (int i = 0; i < count; i++) {
            MemoryCard_Send(pButtons->GetChild(i), UIMSG_Enable);
            MemoryCard_Send(pButtons->GetChild(i), UIMSG_Reset);
        }
        MemoryCard_Send(pButtons, UIMSG_Enable);
        MemoryCard_Send(pButtons, UIMSG_Show);
        if (pButtons) pButtons->SetSelection(selectedFile >= 0 ? selectedFile : 0);
        MemoryCard_Send(pSelectText, UIMSG_Show);
        MemoryCard_Send(pNoFiles, UIMSG_Hide);
    } else {
        int firstEnabled = -1;
        for (int i = 0; i < count; i++) {
            const bool on = bNewGame || exists(i);
            MemoryCard_Send(pButtons->GetChild(i), on ? UIMSG_Enable : UIMSG_Disable);
            if (on && firstEnabled < 0) firstEnabled = i;
        }
        if (firstEnabled >= 0) pButtons->SetSelection(firstEnabled);
        for (int i = 0; i < count; i++) MemoryCard_Send(pButtons->GetChild(i), UIMSG_Reset);
        if (selectedFile >= 0 && exists(selectedFile)) pButtons->SetSelection(selectedFile);
        const bool any = firstEnabled >= 0;
        MemoryCard_Send(pButtons, any ? UIMSG_Enable : UIMSG_Disable);
        MemoryCard_Send(pButtons, any ? UIMSG_Show : UIMSG_Hide);
        MemoryCard_Send(pSelectText, any ? UIMSG_Show : UIMSG_Hide);
        MemoryCard_Send(pNoFiles, any ? UIMSG_Hide : UIMSG_Show);
        MemoryCard_Send(pSkipPrompt, UIMSG_Hide);
    }
    selectedFile = -1;
    // The control hints under the list (the action screen hides them while it works).
    MemoryCard_Send(pPrompt, UIMSG_Reset);
    ShowPrompt(pPrompt, true);
    if (!TZMemoryCard::Update() && c) c->SetState(TZMC_IsAttached);
    ShowFrame(this, false);
    return 0;
}

void MCSelectFileScreen::Update() {
    UIScreen::Update();
    if (!TZMemoryCard::Update()) {
        if (MemoryCard_AutosaveCardLost()) {
            Goto("MCSelectCard");
            return;
        }
        if (!MemoryCard_CardUsable(selectedCard)) {
            selectedCard = nullptr;
            selectedFile = -1;
            Goto("MCSelectCard");
            return;
        }
        MemoryCard_PollCards();
    }
    if (UIControls_AnyPressed(FC_Skip)) {
        MemoryCard_Skip();
        return;
    }
    if (pButtons && pButtons->IsEnabled() && UIControls_AnyPressed(FC_Confirm)) {
        MemoryCard_PlaySelect();
        selectedFile = pButtons->GetSelection();
        TZMemoryCard* c = selectedCard;
        const bool corrupt = c && c->fileInfo && selectedFile >= 0 && selectedFile < TZMemoryCard::saveFileCount &&
                             c->fileInfo[selectedFile].corrupt;
        if (corrupt && operation != 1) {
            MCActionScreen::action = 6;
            Goto("MCAction");
            return;
        }
        if (bNewGame) {
            // A new game starts from fresh progress in the chosen file.
            memset(&g_SaveGameData.header, 0, sizeof g_SaveGameData.header);
            g_SaveGameData.levelPlayerID = LP_Unknown;
            g_SaveGameData.playerProgressData[0].Reset();
            g_SaveGameData.playerProgressData[1].Reset();
            g_SaveGameData.playerCollectiveData.Reset();
            memset(&g_SaveGameData.boughtData, 0, sizeof g_SaveGameData.boughtData);
            g_SaveGameData.settings.bAutoSave = true;
        }
        MCActionScreen::action = 7;
        Goto("MCAction");
        return;
    }
    if (UIControls_AnyPressed(FC_Back)) {
        if (TZMemoryCard::numCardsPresent == 1) {
            if (bNewGame) {
                WorldInfo* w = WorldInfo::Get();
                const bool known = w && iOldLevel >= 1 && iOldLevel < w->levelInfoCount;
                LoadLevel_SetLevel(known ? w->pLevelInfo[iOldLevel].pName : "none");
            }
            Pop();
        } else {
            Goto("MCSelectCard");
        }
    }
}

// ---- one save file's description -------------------------------------------------------

void MCFileInfo::Init() {
    UIContainer::Init();
    file = 0;
    percent[0] = 0;
    gameTime[0] = 0;
    pLevelNameTranslation[0] = 0;
    pPercentText = pTimeText = pLevelText = pMsgText = nullptr;
}

void MCFileInfo::Resolve() {
    UIContainer::Resolve();
    // The slot is the number in the widget's name, counted from 1.
    int n = 0;
    for (const char* p = GetName(); p && *p; p++)
        if (isdigit((unsigned char)*p) && n < 100000) n = n * 10 + (*p - '0');
    file = n - 1;
    pPercentText = ui_cast<UIText*>(FindChild("Percent"));
    pTimeText = ui_cast<UIText*>(FindChild("Time"));
    pLevelText = ui_cast<UIText*>(FindChild("Level"));
    pMsgText = ui_cast<UIText*>(FindChild("Message"));
    if (pPercentText) pPercentText->SetTextBuffer(percent);
    if (pTimeText) pTimeText->SetTextBuffer(gameTime);
}

void MCFileInfo::Deinit() {
    if (pPercentText) pPercentText->SetTextBuffer(nullptr);
    if (pTimeText) pTimeText->SetTextBuffer(nullptr);
    UIContainer::Deinit();
}

int MCFileInfo::Message(UIMessage* msg) {
    if (msg && msg->message == UIMSG_Reset) Reset();
    return UIContainer::Message(msg);
}

void MCFileInfo::Reset() {
    TZMemoryCard* c = MemoryCardScreen::selectedCard;
    if (!MemoryCard_CardUsable(c) || !c->fileInfo || file < 0 || file >= TZMemoryCard::saveFileCount) return;
    const QVMemoryCardFileInfo& info = c->fileInfo[file];
    const int count = GetChildCount();
    if (info.exists && !info.corrupt) {
        // The header at the start of the file: name, play time, completion.
        const unsigned char* h = info.header;
        char name[SGD_HDR_LEVELNAME_SIZE + 1] = {};
        memcpy(name, h + SGD_HDR_LEVELNAME, SGD_HDR_LEVELNAME_SIZE);
        float seconds = ReadBEF32(h + SGD_HDR_GAMETIME);
        if (!(seconds >= 0.0f) || seconds > 359999.0f) seconds = seconds > 0.0f ? 359999.0f : 0.0f;
        const unsigned hours = (unsigned)(seconds / 3600.0f);
        const unsigned rest = (unsigned)seconds - hours * 3600u;
        snprintf(gameTime, sizeof gameTime, "%02u:%02u:%02u", hours % 100u, (rest / 60u) % 60u, rest % 60u);
        // A file that New Game made holds no level yet: it is labelled by the menu's own text.
        char id[32];
        snprintf(id, sizeof id, name[0] ? "MISSION_%s" : "TEXT_MENU_NEW_GAME", name);
        snprintf(pLevelNameTranslation, sizeof pLevelNameTranslation, "%s%s", Translation_GetString(id),
                 ReadBE32(h + SGD_HDR_GAMECOMPLETE) ? "*" : "");
        if (pLevelText) pLevelText->SetTextBuffer(pLevelNameTranslation);
        for (int i = 0; i < count; i++) {
            UIObject* child = GetChild(i);
            MemoryCard_Send(child, child == pMsgText ? UIMSG_Hide : UIMSG_Show);
        }
    } else {
        if (pMsgText) pMsgText->SetStringIndex(info.exists ? "TEXT_MEMCARD_CORRUPT" : "TEXT_MEMCARD_EMPTY");
        for (int i = 0; i < count; i++) {
            UIObject* child = GetChild(i);
            MemoryCard_Send(child, child == pMsgText ? UIMSG_Show : UIMSG_Hide);
        }
    }
}
