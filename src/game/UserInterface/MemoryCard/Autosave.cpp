/*
 * Runs a background save as a small state machine over one shared record. The card and file are
 * set first and LoadResources provides the buffer; Autosave_Activate then moves the state from 0
 * to 1, and Autosave_Update takes it through 2 and 3 to 6, one step at a time, whenever the card
 * layer is not busy. UpdateIcon brings 6 back to 0 once the icon has slid out. Each failure goes
 * through EndWith, which forgets the card and file and opens a message screen. The notice screen
 * at the end is separate and only reports a manual save or load.
 */
#include "game/UserInterface/MemoryCard/Autosave.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "game/GameInfo/GameStateMachine.h"
#include "game/GameUser/SaveGameData.h"
#include "game/GameInfo/LevelSwitch.h"
#include "game/UserInterface/FrontEnd/FrontEnd.h"
#include "game/UserInterface/MemoryCard/MemoryCard.h"
#include "game/UserInterface/PauseMenu/PauseMenu.h"
#include "ui/UIControls.h"
#include "game/UserInterface/UITools.h"
#include "gameplay/TZMemoryCard.h"
#include "qv/core/FrameGlobals.h"
#include "qv/core/QVHeap.h"
#include "qv/render/QVView.h"

bool gbVideoCaptureBuild = false;

namespace {
const float kPi = 3.14159265f;
AutosaveModule sAutosave;

// Guards each index into fileInfo; -1 stands for no file.
bool FileOk(const AutosaveModule&, int file) { return file >= 0 && file < TZMemoryCard::saveFileCount; }
}  // namespace

AutosaveModule& Autosave_State() { return sAutosave; }

void Autosave_InitModule() {
    Autosave_Reset();
    // Set here because Autosave_Reset leaves the state alone.
    sAutosave.autosave_state = 0;
    sAutosave.autosaveIconOffset = 0.0f;
    sAutosave.autosaveIconThrob = 0.0f;
}

void Autosave_LoadResources() {
    AutosaveModule& a = sAutosave;
    a.gameDataSize = SGD_SIZE;
    a.systemDataSize = 0;
    // Buffer and icon are created only when absent, so a second call does not leak them.
    if (!a.pGameDataCopy) a.pGameDataCopy = (char*)QV_ALLOC(a.gameDataSize);
    if (!a.autosaveIcon) {
        a.autosaveIcon = ui_cast<UIImage*>(UIImage::descriptor.CreateInstance());
        if (a.autosaveIcon) {
            Attributes& at = a.autosaveIcon->attributes;
            a.autosaveIcon->SetTextureName("HUD_Autosave");
            at.position = QVVector3(-32.0f, 192.0f, 0.0f);
            at.position.w = 1.0f;
            at.width = at.height = 64.0f;
            at.scale = 0.75f;
            at.alignment = 5;
            at.mask = UIATTR_Position | UIATTR_Scale | UIATTR_Size | UIATTR_Alignment;
            a.autosaveIcon->LoadResources();
        }
    }
    a.autosaveIconOffset = 0.0f;
    a.autosaveIconThrob = 0.0f;
}

void Autosave_FreeResources() {
    AutosaveModule& a = sAutosave;
    if (a.pGameDataCopy) QVH_FREE(a.pGameDataCopy, __FILE__, __LINE__);
    // Nulling lets a later load allocate again, and makes Autosave_ConfirmCard report an error
    // instead of writing from freed memory.
    a.pGameDataCopy = nullptr;
    if (a.autosaveIcon) a.autosaveIcon->Destroy();
    a.autosaveIcon = nullptr;
}

// Forgets the card, the file and the stamps, but keeps autosave_state, systemFile, withoutSaving
// and the loaded resources.
void Autosave_Reset() {
    AutosaveModule& a = sAutosave;
    a.autosaveCard = nullptr;
    a.autosaveFile = -1;
    a.currentFile = -1;
    a.pCurrentTimeStamp = nullptr;
    a.currentSize = 0;
    a.autosaveTimeStamp = TimerInfo{};
    a.systemTimeStamp = TimerInfo{};
    a.autosaveIconOffset = 0.0f;
    a.autosaveIconThrob = 0.0f;
    a.bRemovalCheck = true;
}

void Autosave_SetCard(TZMemoryCard* c) {
    sAutosave.autosaveCard = c;
    if (!c) sAutosave.withoutSaving = true;
}

// The stamp is the time the file is expected to carry; Autosave_ConfirmCard compares the game file
// against it before writing.
void Autosave_SetFile(int file, const TimerInfo& stamp, bool bSystem) {
    if (bSystem) {
        sAutosave.systemFile = file;
        sAutosave.systemTimeStamp = stamp;
    } else {
        sAutosave.autosaveFile = file;
        sAutosave.autosaveTimeStamp = stamp;
    }
}

void Autosave_EnableRemovalCheck(bool on) { sAutosave.bRemovalCheck = on; }
bool Autosave_IsWithoutSaving() { return sAutosave.withoutSaving; }
bool Autosave_IsActive() { return sAutosave.autosave_state > 0; }
bool Autosave_CanSave() {
    return sAutosave.bRemovalCheck && sAutosave.autosaveCard && sAutosave.autosaveFile >= 0;
}

void Autosave_Activate(bool bSystem) {
    AutosaveModule& a = sAutosave;
    // State 6 refuses as well: a request made while the icon still slides out is dropped, not
    // queued.
    if (a.autosave_state != 0) return;
    // Only the game data is ever saved; the system file is remembered, not written.
    a.autosave_state = 1;
    a.currentFile = a.autosaveFile;
    // A pointer, not a copy, so Autosave_Update can store the new file time straight into
    // autosaveTimeStamp.
    a.pCurrentTimeStamp = &a.autosaveTimeStamp;
    a.currentDataType = 2;
    a.currentSize = a.gameDataSize;
}

namespace {
void EndWith(bool removed) {
    // Must precede the reset, which nulls autosaveCard. With the card gone, the idle check in
    // Autosave_Update no longer fires, so the message appears once and not every frame.
    MemoryCardScreen::selectedCard = sAutosave.autosaveCard;
    Autosave_Reset();
    sAutosave.autosave_state = 0;
    if (removed)
        PauseMenu_ShowAutosaveCardRemovedScreen();
    else
        PauseMenu_ShowAutosaveErrorScreen();
}

void UpdateIcon(AutosaveModule& a, float dt) {
    if (a.autosave_state == 6) {
        // Waits for the running pulse to end before sliding out, which takes about a third of a
        // second. If the save ends before the icon is fully in, no pulse has begun and it turns
        // back at once.
        if (a.autosaveIconThrob <= 0.0f) {
            a.autosaveIconOffset -= 3.0f * dt;
            if (a.autosaveIconOffset <= 0.0f) {
                a.autosaveIconOffset = 0.0f;
                a.autosave_state = 0;
            }
        }
    } else if (a.autosave_state >= 1 && a.autosave_state <= 5) {
        a.autosaveIconOffset += 6.0f * dt;
        if (a.autosaveIconOffset > 1.0f) a.autosaveIconOffset = 1.0f;
    } else if (a.autosave_state == 0) {
        a.autosaveIconOffset = 0.0f;
        a.autosaveIconThrob = 0.0f;
    }
    // Pulses only when fully in. The phase covers 0 to pi in half a second and then restarts.
    if (a.autosaveIconOffset >= 1.0f) {
        a.autosaveIconThrob += 2.0f * kPi * dt;
        if (a.autosaveIconThrob > kPi) a.autosaveIconThrob = 0.0f;
    }
}
}  // namespace

// Shows the error screen, for a card that is there but unusable or a failed write; Autosave_Abort
// shows the card-removed screen. Both switch autosave off until a card and file are set again.
void Autosave_Error() { EndWith(false); }
void Autosave_Abort() { EndWith(true); }

void Autosave_ConfirmCard() {
    AutosaveModule& a = sAutosave;
    TZMemoryCard* c = a.autosaveCard;
    if (!c || !c->present) {
        Autosave_Abort();
        return;
    }
    if (c->corrupt || !c->formatted || !c->prepared) {
        Autosave_Error();
        return;
    }
    // The range test comes first, as it protects the array access after it.
    if (!FileOk(a, a.currentFile) || !c->fileInfo[a.currentFile].exists) {
        Autosave_Abort();
        return;
    }
    // The two times must match exactly: a file written two seconds later leaves a nonzero field in
    // the difference and ends autosave without overwriting it.
    TimerInfo d;
    Timer_GetDifference(&d, a.pCurrentTimeStamp, &c->fileInfo[a.currentFile].time);
    if (d.year || d.month || d.day || d.hours || d.minutes || d.seconds || d.milliseconds) {
        // Written by someone else since this game last loaded or saved it.
        Autosave_Abort();
        return;
    }
    if (!a.pGameDataCopy) {
        Autosave_Error();
        return;
    }
    // The state is captured into the module's own buffer, which has to stay allocated until state
    // 3 sees the write finished.
    g_SaveGameData.SaveState(a.pGameDataCopy);
    c->SaveData(a.currentFile, a.pGameDataCopy, a.currentSize, "Save game description");
    a.autosave_state = 3;
}

void Autosave_Update() {
    AutosaveModule& a = sAutosave;
    // Comes before the early return so the icon keeps moving while the card layer is busy.
    UpdateIcon(a, gUpdateTimeDelta);
    // A true result holds the state machine, so each case below runs only after the previous card
    // operation is over.
    if (TZMemoryCard::Update()) return;
    switch (a.autosave_state) {
    case 0:
    case 6:
        // Between saves this asks again and again whether the device is attached, and a later pass
        // sees the outcome in present. Clearing bRemovalCheck pauses the watch.
        if (a.autosaveCard && a.bRemovalCheck) {
            if (a.autosaveCard->present && !a.autosaveCard->dirtyData)
                a.autosaveCard->SetState(TZMC_IsAttached);
            else
                Autosave_Abort();
        }
        break;
    case 1:
        // No card means nothing to report, so the request ends without a message.
        if (!a.autosaveCard) {
            a.autosave_state = 0;
        } else if (!a.autosaveCard->present) {
            Autosave_Abort();
        } else {
            // The check runs first; its results are read by Autosave_ConfirmCard in state 2.
            a.autosaveCard->SetState(TZMC_CheckCard);
            a.autosave_state = 2;
        }
        break;
    case 2:
        Autosave_ConfirmCard();
        break;
    case 3:
        if (TZMemoryCard::WasErrorDuringLast()) {
            Autosave_Error();
        } else {
            // Takes over the time of the file just written. Without this the next autosave would
            // take its own write for a foreign one and abort.
            if (a.pCurrentTimeStamp && FileOk(a, a.currentFile))
                *a.pCurrentTimeStamp = a.autosaveCard->fileInfo[a.currentFile].time;
            a.bRemovalCheck = true;
            a.autosave_state = 6;
        }
        break;
    default:
        break;
    }
}

void Autosave_Draw() {
    AutosaveModule& a = sAutosave;
    if (gbVideoCaptureBuild || a.autosaveIconOffset <= 0.0f || !a.autosaveIcon) return;
    QVView_Push();
    UITools_SetOrtho();
    const QVRect* r = QVView_GetOrthoRect();
    // Slides in from the right edge: on a 640 wide rectangle starting at 0, x goes from 616 at
    // offset 0 to 552 at offset 1.
    a.autosaveIcon->attributes.position.x = r->x + r->width - 64.0f * a.autosaveIconOffset - 24.0f;
    // The phase stays within 0 to pi, so the scale swings between 0.75 and 1.
    a.autosaveIcon->attributes.scale = 0.75f + 0.25f * sinf(a.autosaveIconThrob);
    RenderContext context;
    context.colour = QVVector4(1.0f, 1.0f, 1.0f, 1.0f);
    a.autosaveIcon->Draw(context);
    QVView_Pop();
}

// ---- the notice after a manual save or load ------------------------------------

int AutosaveWarningScreen::OnEnter() {
    UIScreen::OnEnter();
    if (UIText* success = ui_cast<UIText*>(FindChild("Success")))
        success->SetStringIndex(MemoryCardScreen::operation == 0 ? "TEXT_MEMCARD_LOADSUCCESSFUL"
                                                            : "TEXT_MEMCARD_SAVESUCCESSFUL");
    MemoryCardScreen::ShowFrame(this, true);
    return 0;
}

void AutosaveWarningScreen::Update() {
    UIScreen::Update();
    if (!UIControls_AnyPressed(FC_Confirm)) return;
    PauseMenu_AllowStartToQuit(true);
    GameStateMachine* gsm = GameStateMachine::Get();
    // In game state 3 with a new game pending, confirming loads the level; otherwise it just
    // closes this screen.
    if (gsm && gsm->GetCurrentStateIndex() == 3 && bStartNewGame) {
        LoadLevel_Activate(true, false);
    } else if (UISystem* sys = UI_GetSystem(this)) {
        sys->SendScriptMessage(UIMSG_PopScreen, 0);
    }
}
