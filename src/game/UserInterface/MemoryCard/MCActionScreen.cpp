// The action screen of the save menus: asks to confirm a device operation,
// runs it on the selected device, shows the result and moves on. The game's
// own save and load (action 7) happen here.
#include <cstdlib>
#include <cstring>

#include "game/GameInfo/GameStateMachine.h"
#include "game/GameInfo/LevelSwitch.h"
#include "game/GameUser/PlayerLevels.h"
#include "game/GameUser/SaveGameData.h"
#include "game/UserInterface/MemoryCard/Autosave.h"
#include "game/UserInterface/MemoryCard/MemoryCard.h"
#include "ui/UIControls.h"
#include "gameplay/TZMemoryCard.h"
#include "platform/OS.h"
#include "qv/core/FrameGlobals.h"
#include "qv/system/System.h"

namespace {

const char* const kMessage[9] = {
    nullptr,
    "TEXT_MEMCARD_RESETWARN",
    "TEXT_MEMCARD_NODATA",
    "TEXT_MEMCARD_REPAIRCARD",
    "TEXT_MEMCARD_FORMATCARD",
    "TEXT_MEMCARD_DELETECORRUPTEDQ",
    "TEXT_MEMCARD_CORRUPTDATA",
    "TEXT_MEMCARD_OVERWRITE",
    "TEXT_MEMCARD_REPAIRCARD",
};
const char* const kErrorMessage[9] = {
    nullptr,
    nullptr,
    "TEXT_MEMCARD_WRITEFAIL",
    "TEXT_MEMCARD_FORMATFAIL",
    "TEXT_MEMCARD_FORMATFAIL",
    "TEXT_MEMCARD_DELETEFAIL",
    "TEXT_MEMCARD_DELETEFAIL",
    "TEXT_MEMCARD_READFAIL",
    "TEXT_MEMCARD_WRITEFAIL",
};

const char* Entry(const char* const* table, int action) { return action >= 0 && action < 9 ? table[action] : nullptr; }

}  // namespace

void MCActionScreen::Init() {
    MemoryCardScreen::Init();
    pPromptBg = nullptr;
    pPrompt = nullptr;
    pSelectPrompt = pAcceptPrompt = nullptr;
    pMessage = nullptr;
    pButtons = nullptr;
    pButton0Text = pButton1Text = nullptr;
}

void MCActionScreen::LoadResources() {
    MemoryCardScreen::LoadResources();
    gameDataSize = SGD_SIZE;
    if (!pGameDataCopy) pGameDataCopy = (char*)calloc(1, (size_t)gameDataSize);
}

void MCActionScreen::FreeResources() {
    free(pGameDataCopy);
    pGameDataCopy = nullptr;
    MemoryCardScreen::FreeResources();
}

void MCActionScreen::Resolve() {
    MemoryCardScreen::Resolve();
    UIContainer* root = ui_cast<UIContainer*>(GetRoot());
    pPrompt = root ? ui_cast<UIContainer*>(root->FindChild("common_prompts")) : nullptr;
    pMessage = ui_cast<UIText*>(FindChild("Message"));
    MemoryCard_SetText(pMessage, nullptr);
    pButtons = ui_cast<UIButtonGroup*>(FindChild("Buttons"));
    for (int i = 0; i < 2 && pButtons; i++) {
        UIContainer* b = ui_cast<UIContainer*>(pButtons->GetChild(i));
        UIText* t = b ? ui_cast<UIText*>(b->GetChild(0)) : nullptr;
        (i == 0 ? pButton0Text : pButton1Text) = t;
    }
}

int MCActionScreen::OnEnter() {
    MemoryCardScreen::OnEnter();
    state = 0;
    ShowFrame(this, false);
    MemoryCard_SetText(pMessage, Entry(kMessage, action));
    MemoryCard_Send(pMessage, UIMSG_Show);
    for (int i = 0; i < 2 && pButtons; i++) {
        MemoryCard_Send(pButtons->GetChild(i), UIMSG_Show);
        MemoryCard_Send(pButtons->GetChild(i), UIMSG_Enable);
    }
    MemoryCard_Send(pPrompt, UIMSG_Reset);
    ShowPrompt(pPrompt, true);
    MemoryCard_Send(pSkipPrompt, bNewGame ? UIMSG_Show : UIMSG_Hide);
    MemoryCard_Send(pButtons, UIMSG_Show);
    MemoryCard_Send(pButtons, UIMSG_Enable);

    const char* yes = nullptr;
    const char* no = nullptr;
    switch (action) {
    case 1:
        if (operation == 1 && !bNewGame) yes = "TEXT_MENU_YES", no = "TEXT_MENU_NO";
        break;
    case 2:
    case 3:
    case 4:
    case 8:
        yes = "TEXT_MENU_YES", no = "TEXT_MENU_NO";
        break;
    case 6:
        yes = "TEXT_WII_DELETE_GAME", no = "TEXT_CONTINUE_SAVELOAD";
        MemoryCard_Send(pSkipPrompt, UIMSG_Hide);
        break;
    case 7: {
        TZMemoryCard* c = selectedCard;
        const bool exists = c && c->fileInfo && selectedFile >= 0 && selectedFile < TZMemoryCard::saveFileCount &&
                            c->fileInfo[selectedFile].exists;
        if (operation == 1 && exists) yes = "TEXT_MENU_YES", no = "TEXT_MENU_NO";
        break;
    }
    default:
        break;
    }
    if (yes) {
        MemoryCard_SetText(pButton0Text, yes);
        MemoryCard_SetText(pButton1Text, no);
        if (pButtons) pButtons->SetSelection(1);
    } else {
        // Nothing to ask: straight to the operation.
        MemoryCard_Send(pMessage, UIMSG_Hide);
        ShowPrompt(pPrompt, false);
        MemoryCard_Send(pSkipPrompt, UIMSG_Hide);
        MemoryCard_Send(pButtons, UIMSG_Hide);
        MemoryCard_Send(pButtons, UIMSG_Disable);
        state = 1;
    }
    if (state == 0 && !TZMemoryCard::Update() && selectedCard) selectedCard->SetState(TZMC_IsAttached);
    return 0;
}

void MCActionScreen::Abort() {
    if (MemoryCard_CardUsable(selectedCard)) {
        if (action == 7) {
            selectedFile = -1;
            Goto("MCSelectFile");
            return;
        }
        if (action == 1) {
            MCQueryScreen::query = 6;
            Goto("MCQuery");
            return;
        }
        UISystem* sys = UI_GetSystem(this);
        UIScreen* prev = sys ? sys->lastScreen : nullptr;
        if (action == 5 && prev && ui_cast<MCSelectFileScreen*>(prev)) {
            Goto("MCSelectFile");
            return;
        }
        if (TZMemoryCard::numCardsPresent == 1)
            Pop();
        else
            Goto("MCSelectCard");
        return;
    }
    selectedCard = nullptr;
    Goto("MCSelectCard");
}

// The game's own save or load finished: hand the device and file to autosave
// and leave the menus. A loaded image that is refused is reported and changes nothing.
static bool FinishGameData(MCActionScreen* screen) {
    TZMemoryCard* c = MemoryCardScreen::selectedCard;
    const int file = MemoryCardScreen::selectedFile;
    if (MemoryCardScreen::operation == 0) {
        if (!g_SaveGameData.LoadState(MCActionScreen::pGameDataCopy)) {
            OSReport("MCActionScreen: the save in slot %d was refused\n", file);
            return false;
        }
        LevelInfo* latest = g_SaveGameData.playerCollectiveData.GetLatestLevel();
        const int id = latest ? PlayerLevels_IDFromName(PlayerLevels_Name(latest)) : -1;
        const bool done =
            id >= 0 && id < kSaveLevelCount && g_SaveGameData.playerCollectiveData.m_completedLevelData[id].unlocked;
        LoadLevel_SetLevel(!latest || done ? "none" : PlayerLevels_Name(latest));
    }
    Autosave_SetCard(c);
    TimerInfo stamp{};
    if (c && c->fileInfo && file >= 0 && file < TZMemoryCard::saveFileCount) stamp = c->fileInfo[file].time;
    Autosave_SetFile(file, stamp, false);
    Autosave_EnableRemovalCheck(true);
    if (screen->pMessage) screen->pMessage->SetStringIndex(nullptr);
    UISystem* sys = UI_GetSystem(screen);
    GameStateMachine* gsm = GameStateMachine::Get();
    if (sys && ui_cast<UIScreen*>(sys->FindChild("AutosaveWarning")))
        screen->Goto("AutosaveWarning");
    else if (gsm && gsm->GetCurrentStateIndex() == 3)
        LoadLevel_Activate(true, false);
    else
        screen->Pop();
    return true;
}

void MCActionScreen::Update() {
    UIScreen::Update();
    if (state == 0 || state == 4) {
        if (UIControls_AnyPressed(FC_Skip) && pSkipPrompt && pSkipPrompt->IsVisible()) {
            MemoryCard_Skip();
            return;
        }
        if (UIControls_AnyPressed(FC_Back)) {
            MemoryCard_PlaySelect();
            Abort();
            return;
        }
    }
    if (state == 0 && UIControls_AnyPressed(FC_Confirm)) {
        MemoryCard_PlaySelect();
        if (pButtons && pButtons->GetSelection() == 1) {
            if (action == 6) {
                Autosave_SetCard(nullptr);
                Pop();
            } else if (action >= 3 && action <= 5) {
                if (selectedCard) selectedCard->SetState(TZMC_CheckCard);
                state = 5;
            } else {
                Abort();
            }
            return;
        }
        ShowPrompt(pPrompt, false);
        MemoryCard_Send(pSkipPrompt, UIMSG_Hide);
        MemoryCard_Send(pButtons, UIMSG_Hide);
        MemoryCard_Send(pButtons, UIMSG_Disable);
        state = 1;
    }
    if (state == 2 || state == 3) messageTime += gUpdateTimeDelta;
    if (TZMemoryCard::Update()) return;

    switch (state) {
    case 0:
    case 1:
        if (MemoryCard_AutosaveCardLost() || !MemoryCard_CardUsable(selectedCard)) {
            Goto("MCSelectCard");
            return;
        }
        if (state == 0) {
            MemoryCard_PollCards();
            return;
        }
        switch (action) {
        case 1:
            System_DoReset(false, true, true);
            break;
        case 2:
        case 8:
            MemoryCard_Send(pMessage, UIMSG_Hide);
            selectedCard->SetState(TZMC_Prepare);
            break;
        case 3:
        case 4:
            MemoryCard_SetText(pMessage, "TEXT_MEMCARD_FORMATTING");
            selectedCard->SetState(TZMC_Format);
            break;
        case 5:
        case 6:
            MemoryCard_Send(pMessage, UIMSG_Hide);
            selectedCard->SetState(TZMC_DeleteCorrupted);
            break;
        case 7:
            if (operation == 0) {
                selectedCard->LoadData(selectedFile, pGameDataCopy, gameDataSize);
            } else {
                g_SaveGameData.SaveState(pGameDataCopy);
                selectedCard->SaveData(selectedFile, pGameDataCopy, gameDataSize, "Save game description");
            }
            MemoryCard_Send(pMessage, UIMSG_Hide);
            break;
        default:
            break;
        }
        state = 2;
        messageTime = 0.0f;
        break;
    case 2:
        if (TZMemoryCard::WasErrorDuringLast()) {
            MemoryCard_SetText(pMessage,
                               action == 7 && operation == 1 ? "TEXT_MEMCARD_WRITEFAIL" : Entry(kErrorMessage, action));
            MemoryCard_Send(pMessage, UIMSG_Show);
            MemoryCard_Send(pPrompt, UIMSG_Reset);
            ShowPrompt(pPrompt, true);
            MemoryCard_Send(pSkipPrompt, bNewGame ? UIMSG_Show : UIMSG_Hide);
            state = 4;
        } else if (action == 5) {
            MemoryCard_SetText(pMessage, "TEXT_MEMCARD_DELETESUCCESSFUL");
            if (selectedCard) selectedCard->SetState(TZMC_CheckCard);
            state = 3;
            messageTime = 1.5f;
        } else {
            state = 3;
        }
        break;
    case 3:
        if (pMessage && pMessage->IsVisible() && messageTime < 3.0f) return;
        if (action == 7) {
            if (!FinishGameData(this)) {
                // A refused image: the read failed as far as the player is concerned.
                MemoryCard_SetText(pMessage, Entry(kErrorMessage, 7));
                MemoryCard_Send(pMessage, UIMSG_Show);
                MemoryCard_Send(pPrompt, UIMSG_Reset);
                ShowPrompt(pPrompt, true);
                MemoryCard_Send(pSkipPrompt, bNewGame ? UIMSG_Show : UIMSG_Hide);
                state = 4;
            }
        } else if (action == 4) {
            action = 2;
            MemoryCard_SetText(pMessage, "TEXT_MEMCARD_WRITING");
            if (selectedCard) selectedCard->SetState(TZMC_Prepare);
            state = 2;
        } else {
            Goto("MCSelectFile");
        }
        break;
    case 4:
        MemoryCard_PollCards();
        break;
    case 5:
        ExamineCard();
        break;
    default:
        break;
    }
}
