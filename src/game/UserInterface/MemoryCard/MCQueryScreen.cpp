// The question screen of the save menus (a device problem and the ways out)
// and the start-up check of the save device.
#include <cmath>
#include <cstring>

#include "game/GameInfo/LevelSwitch.h"
#include "game/GameUser/SaveGameData.h"
#include "game/UserInterface/MemoryCard/Autosave.h"
#include "game/UserInterface/MemoryCard/MemoryCard.h"
#include "ui/UIControls.h"
#include "gameplay/TZMemoryCard.h"
#include "qv/hbm/HBMHelper.h"
#include "qv/memcard/QVMemoryCard.h"
#include "qv/system/System.h"

namespace {

const char* const kQueryMessage[8] = {
    nullptr,
    "TEXT_MEMCARD_UNSUPPORTEDCARD",
    "TEXT_MEMCARD_CORRUPTCARD",
    "TEXT_MEMCARD_CORRUPTDATA",
    "TEXT_MEMCARD_NOTFORMATTED",
    "TEXT_MEMCARD_UNKNOWNDEVICE",
    nullptr,  // the no-space text depends on the device
    "TEXT_MEMCARD_NOSAVEGAME",
};

bool ShortOfBlocks(const TZMemoryCard* c) { return c && c->freeBlocks < MemoryCard_GetTotalBlockSize(); }
bool ShortOfFiles(const TZMemoryCard* c) { return c && c->freeFiles < QVMemoryCard_TotalFilesRequired(); }

}  // namespace

const char* MemoryCard_NoSpaceText(const TZMemoryCard* c) {
    if (!ShortOfBlocks(c)) return "TEXT_MEMCARD_NOFREESPACE2";
    const int consoleBlocks = (int)ceilf((float)MemoryCard_GetTotalBlockSize() * 0.125f);
    return consoleBlocks == 1 ? "TEXT_MEMCARD_NOFREESPACE_1BLOCK" : "TEXT_MEMCARD_NOFREESPACE";
}

// ---- the question ----------------------------------------------------------------------

void MCQueryScreen::Init() {
    MemoryCardScreen::Init();
    state = 0;
    pPrompt = nullptr;
    pPromptBg = pDashPrompt = nullptr;
    pMessage = nullptr;
    pButtons = nullptr;
    for (int i = 0; i < 4; i++) {
        pButton[i] = nullptr;
        pButtonText[i] = nullptr;
    }
}

void MCQueryScreen::Resolve() {
    MemoryCardScreen::Resolve();
    pMessage = ui_cast<UIText*>(FindChild("Message"));
    pButtons = ui_cast<UIButtonGroup*>(FindChild("Buttons"));
    for (int i = 0; i < 4 && pButtons; i++) {
        pButton[i] = pButtons->GetChild(i);
        UIContainer* b = ui_cast<UIContainer*>(pButton[i]);
        pButtonText[i] = b ? ui_cast<UIText*>(b->GetChild(0)) : nullptr;
    }
}

int MCQueryScreen::OnEnter() {
    MemoryCardScreen::OnEnter();
    state = 0;
    MemoryCard_SetText(pMessage, query == 6 ? MemoryCard_NoSpaceText(selectedCard)
                                 : (query >= 0 && query < 8 ? kQueryMessage[query] : nullptr));
    MemoryCard_Send(pMessage, UIMSG_Show);
    for (int i = 0; i < 4; i++) {
        MemoryCard_Send(pButton[i], UIMSG_Hide);
        MemoryCard_Send(pButton[i], UIMSG_Disable);
    }
    MemoryCard_Send(pSkipPrompt, bNewGame ? UIMSG_Show : UIMSG_Hide);
    MemoryCard_Send(pButtons, UIMSG_Show);
    MemoryCard_Send(pButtons, UIMSG_Enable);
    if (query == 6) {
        MemoryCard_SetText(pButtonText[0], "TEXT_MEMCARD_MANAGECARD");
        MemoryCard_SetText(pButtonText[1], "TEXT_WII_MEMCARD_WITHOUTSAVING");
        for (int i = 0; i < 2; i++) {
            MemoryCard_Send(pButton[i], UIMSG_Show);
            MemoryCard_Send(pButton[i], UIMSG_Enable);
        }
    } else if ((query >= 1 && query <= 4) || query == 7) {
        MemoryCard_SetText(pButtonText[0], "TEXT_MENU_CANCEL");
        MemoryCard_Send(pButton[0], UIMSG_Show);
        MemoryCard_Send(pButton[0], UIMSG_Enable);
        MemoryCard_Send(pButtons, UIMSG_Reset);
    } else if (query == 5) {
        MemoryCard_Send(pButtons, UIMSG_Reset);
    }
    if (selectedCard && !TZMemoryCard::Update()) selectedCard->SetState(TZMC_IsAttached);
    return 0;
}

void MCQueryScreen::Back() {
    if (query == 6 && selectedCard && selectedCard->present) {
        Goto("MCSelectFile");
    } else if (TZMemoryCard::numCardsPresent == 1) {
        Pop();
    } else {
        Goto("MCSelectCard");
    }
}

void MCQueryScreen::Update() {
    if (!TZMemoryCard::Update()) {
        if (MemoryCard_AutosaveCardLost() || !MemoryCard_CardUsable(selectedCard)) {
            Goto("MCSelectCard");
            return;
        }
        if (state == 1) {
            if (selectedCard) selectedCard->SetState(TZMC_CheckCard);
            state = 2;
        } else if (state == 2) {
            TZMemoryCard* c = selectedCard;
            if (c && c->present && (ShortOfBlocks(c) || c->freeFiles < 1)) {
                query = 6;
                Goto("MCQuery");
            } else {
                ExamineCard();
            }
        } else {
            MemoryCard_PollCards();
        }
    }
    if (state != 0) return;
    if (UIControls_AnyPressed(FC_Skip)) {
        MemoryCard_Skip();
        return;
    }
    if (UIControls_AnyPressed(FC_Back)) {
        Back();
        return;
    }
    if (UIControls_AnyPressed(FC_Confirm)) {
        MemoryCard_PlaySelect();
        const int sel = pButtons ? pButtons->GetSelection() : 0;
        const char* id = sel >= 0 && sel < 4 && pButtonText[sel] ? pButtonText[sel]->stringId : nullptr;
        if (!id) return;
        if (strcmp(id, "TEXT_MENU_RETRY") == 0) {
            MemoryCard_Send(pMessage, UIMSG_Hide);
            MemoryCard_Send(pSkipPrompt, UIMSG_Hide);
            MemoryCard_Send(pButtons, UIMSG_Hide);
            MemoryCard_Send(pButtons, UIMSG_Disable);
            state = 1;
        } else if (strcmp(id, "TEXT_MENU_CANCEL") == 0) {
            Back();
        } else if (strcmp(id, "TEXT_MEMCARD_FORMAT") == 0) {
            MCActionScreen::action = 4;
            Goto("MCAction");
        } else if (strcmp(id, "TEXT_MEMCARD_MANAGECARD") == 0) {
            MCActionScreen::action = 1;
            Goto("MCAction");
        } else if (strcmp(id, "TEXT_WII_MEMCARD_WITHOUTSAVING") == 0) {
            g_SaveGameData.settings.bAutoSave = false;
            if (bNewGame) {
                MemoryCard_PlaySelect();
                LoadLevel_Activate(true, false);
            } else {
                Pop();
            }
        }
        return;
    }
    UIScreen::Update();
}

// ---- the start-up check ------------------------------------------------------------------

void MCLoadCheckScreen::Init() {
    MemoryCardScreen::Init();
    state = 0;
    pMessage = nullptr;
    pNoSave = pConfirm = pBG = nullptr;
    pButtons = nullptr;
}

void MCLoadCheckScreen::Resolve() {
    MemoryCardScreen::Resolve();
    pMessage = ui_cast<UIText*>(FindChild("Message"));
    pNoSave = FindChild("NoSave");
    pConfirm = FindChild("Confirm");
    pButtons = ui_cast<UIButtonGroup*>(FindChild("Buttons"));
    pBG = ui_cast<UIReference*>(GetChild(0));
}

int MCLoadCheckScreen::OnEnter() {
    MemoryCardScreen::OnEnter();
    state = 0;
    MemoryCard_Send(pMessage, UIMSG_Hide);
    MemoryCard_Send(pNoSave, UIMSG_Hide);
    MemoryCard_Send(pConfirm, UIMSG_Hide);
    if (pButtons) pButtons->SetSelection(1);
    MemoryCard_Send(pButtons, UIMSG_Hide);
    MemoryCard_Send(pButtons, UIMSG_Disable);
    MemoryCard_Send(pBG, UIMSG_Hide);
    HBMHelper_Enable();
    UIControls_DisablePointer(0);
    UIControls_DisablePointer(1);
    return 0;
}

void MCLoadCheckScreen::Update() {
    UIScreen::Update();
    if (TZMemoryCard::Update()) return;
    MemoryCard_Send(pBG, state == 3 ? UIMSG_Show : UIMSG_Hide);
    TZMemoryCard* c0 = TZMemoryCard::GetCard(0);
    switch (state) {
    case 0:
        if (c0) c0->SetState(TZMC_IsAttached);
        MemoryCard_Send(pNoSave, UIMSG_Hide);
        MemoryCard_Send(pConfirm, UIMSG_Hide);
        MemoryCard_Send(pMessage, UIMSG_Hide);
        MemoryCard_Send(pButtons, UIMSG_Hide);
        MemoryCard_Send(pButtons, UIMSG_Disable);
        state = 1;
        return;
    case 1:
        if (TZMemoryCard* next = TZMemoryCard::GetNextCard()) {
            next->SetState(TZMC_IsAttached);
            return;
        }
        if (TZMemoryCard::numCardsPresent == 0) {
            state = 8;
            return;
        }
        state = 2;
        [[fallthrough]];
    case 2: {
        if (TZMemoryCard::numCardsPresent == 0 || !c0) {
            state = 0;
            return;
        }
        if (c0->present && c0->dirtyData) {
            c0->SetState(TZMC_CheckCard);
            return;
        }
        if (c0->present && (!c0->formatted || c0->prepared)) {
            selectedCard = c0;
            state = 6;
            return;
        }
        TZMemoryCard* first = TZMemoryCard::GetFirstAvailable();
        const bool lacksRoom = c0->present && (ShortOfBlocks(c0) || ShortOfFiles(c0));
        selectedCard = first;
        if (lacksRoom) {
            state = 3;
            MemoryCard_SetText(pMessage, MemoryCard_NoSpaceText(first));
            MemoryCard_Send(pMessage, UIMSG_Show);
            if (pButtons) {
                pButtons->SetSelection(1);
                UIContainer* b0 = ui_cast<UIContainer*>(pButtons->GetChild(0));
                UIContainer* b1 = ui_cast<UIContainer*>(pButtons->GetChild(1));
                MemoryCard_SetText(b0 ? ui_cast<UIText*>(b0->GetChild(0)) : nullptr, "TEXT_MEMCARD_MANAGECARD");
                MemoryCard_SetText(b1 ? ui_cast<UIText*>(b1->GetChild(0)) : nullptr, "TEXT_CONTINUE_SAVELOAD");
            }
            MemoryCard_Send(pButtons, UIMSG_Show);
            MemoryCard_Send(pButtons, UIMSG_Enable);
            UIControls_EnablePointer(0);
            UIControls_EnablePointer(1);
            if (first) first->SetState(TZMC_CheckCard);
        } else {
            MemoryCard_Send(pMessage, UIMSG_Hide);
            state = 8;
        }
        return;
    }
    case 3:
        MemoryCard_Send(pConfirm, UIMSG_Show);
        if (TZMemoryCard::numCardsPresent == 0 || (c0 && c0->present && c0->dirtyData) || !selectedCard ||
            !selectedCard->present) {
            state = 0;
            return;
        }
        if (UIControls_AnyPressed(FC_Confirm)) {
            if (pButtons && pButtons->GetSelection() == 0) System_DoReset(false, true, true);
            Autosave_SetCard(nullptr);
            g_SaveGameData.settings.bAutoSave = false;
            state = 8;
            return;
        }
        MemoryCard_PollCards();
        return;
    case 6:
        state = 5;
        return;
    case 5:
        state = 8;
        return;
    case 8:
        Pop();
        return;
    default:
        return;
    }
}
