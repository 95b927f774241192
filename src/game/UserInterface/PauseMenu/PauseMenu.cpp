/*
 * Runs the game's single pause menu: building it from pausemenu.ui, opening and closing it,
 * updating and drawing it, and the behaviour of its main and quit screens. The opening functions
 * silence the game, empty the screen stack, push a screen and set bGamePaused; PauseMenu_Update
 * then runs the stack and closes the menu once no screen is left. PauseMenu_DeActivate undoes the
 * pausing and resets PauseController to 0. Some choices are only noted by the screens, in
 * exitState or quitGame, and carried out by a later Update. The shared state lives in gPause, and
 * most functions do nothing until PauseMenu_Init has created the system.
 */
#include "game/UserInterface/PauseMenu/PauseMenu.h"

#include <cstdio>
#include <cstring>

#include "game/GameInfo/GameStateMachine.h"
#include "game/GameInfo/LevelSwitch.h"
#include "game/GameInfo/MenuFlags.h"
#include "game/GameInfo/Music.h"
#include "game/GameInfo/WorldInfo.h"
#include "game/GameUser/PlayerActor.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/GameUser/PlayerManager.h"
#include "game/Effects/Screen/GameCapture.h"
#include "game/UserInterface/AVButton.h"
#include "game/UserInterface/ErrorMessage.h"
#include "game/UserInterface/FrontEnd/FrontEnd.h"
#include "game/UserInterface/FrontEnd/LevelSelectScreen.h"
#include "game/UserInterface/MemoryCard/Autosave.h"
#include "game/UserInterface/OptionsScreens/OptionsScreens.h"
#include "game/UserInterface/PauseMenu/VardanArchiveScreen.h"
#include "game/UserInterface/UIEffects.h"
#include "game/UserInterface/UITools.h"
#include "gameplay/QVSound.h"
#include "gameplay/TZSound.h"
#include "platform/OS.h"
#include "qv/core/QVHeap.h"
#include "qv/core/QVString.h"
#include "qv/input/QVInput.h"
#include "qv/input/QVRumble.h"
#include "qv/render/QVMaterial.h"
#include "qv/render/QVView.h"
#include "qv/text/Translation.h"
#include "ui/UIControls.h"
#include "ui/UIWidgets.h"

#define PAUSEMENU_STRINGS_SIZE 6144

int PauseController = 0;

namespace {

// The module's state: one pause menu for the program.
struct PauseMenuState {
    UIStringTable strings;
    bool stringsInitialised = false;
    PauseMenuSystem* pSystem = nullptr;
    bool bAllowStartToQuit = true;
    bool bIsSaving = false;
    // Written by StoreReverbAndSilence and put back by PauseMenu_DeActivate.
    int iLastReverbID = -1;
    QVSound* pPauseSound = nullptr;
    QVSound* pMenuFailSound = nullptr;
    char errorString[128] = {};
    UIScreen* pReportedScreen = nullptr;  // the screen last named in the run's output
};
PauseMenuState gPause;

// Returns the table that was current before; the caller has to make that one current again when it
// is done.
UIStringTable* UseStrings() { return UIStringTable_SetCurrent(&gPause.strings); }

// The MEM2 heap of the current pair, made current (null: none was current, nothing pushed).
QVHeap* PushMem2() {
    // The result must be handed to PopMem2, which pops only if something was pushed, so the heap
    // stack stays balanced in both cases.
    QVHeap* h = QVHeap::Mem2OfCurrentPair();
    if (h) h->Push();
    return h;
}
void PopMem2(QVHeap* pushed) {
    if (pushed) QVHeap::Pop();
}

void PlayAtListener(QVSound* s) {
    if (!s) return;
    // Stopping first makes a sound that is still playing start again from the beginning.
    s->Stop();
    s->Play(TZSound_GetListenerPosition());
}

// Rumble, music and sound voices stand still while a menu screen is up.
void PauseSoundAndRumble() {
    QVRumble_Pause();
    Music_Pause(true);
    TZSound_PauseAll(true);
}

void StoreReverbAndSilence() {
    // The reverb has to be read before it is set to -1, or there would be no old value to restore.
    gPause.iLastReverbID = TZSound_GetReverb();
    TZSound_SetReverb(-1);
    if (UIEffects* fx = UIEffects::Get()) fx->InitPauseMenu();
}

// Empties the stack (when it holds a screen) and lets the clear take effect.
void ClearScreens() {
    // The caller must have checked that the system exists. The Update here is the full
    // PauseMenuSystem::Update, so a pending exitState would be acted on from inside this call.
    PauseMenuSystem* sys = gPause.pSystem;
    if (!sys->GetCurrentScreen()) return;
    sys->ClearStack(nullptr);
    sys->Update();
}

void Send(UIObject* o, int message) {
    // Ignores null, so the result of a child lookup can be passed on without a check.
    if (o) o->SendScriptMessage(message, 0);
}

UIButtonGroup* ButtonsOf(UIContainer* screen) {
    return screen ? ui_cast<UIButtonGroup*>(screen->FindChild("Buttons")) : nullptr;
}

PauseMenuSystem* RootOf(UIObject* o) { return ui_cast<PauseMenuSystem*>(o->GetRoot()); }

bool IsNamed(UIObject* o, const char* name) { return o && Str_CompareIgnoreCase(o->GetName(), name) == 0; }

// Chunk streaming is busy: a chunk waits in the load queue or a slot is being worked on.
bool ChunkStreaming() { return bChunkStreaming; }

}  // namespace

// ---- the system ------------------------------------------------------------------------------

UI_DEFINE_DESCRIPTOR(PauseMenuSystem, &NoisyCameraShakeSystem::descriptor);

void PauseMenuSystem::Init() {
    NoisyCameraShakeSystem::Init();
    exitState = 0;
    isFMVPlaying = false;
    pScreen = nullptr;
    pLvlScreen = nullptr;
}

void PauseMenuSystem::Resolve() {
    NoisyCameraShakeSystem::Resolve();
    // Kept so that Update can compare it with the top screen each frame. If the layout has no such
    // screen, the level select branch there never runs.
    pLvlScreen = ui_cast<LevelSelectScreen*>(FindChild("PlayerSelectScreen"));
}

int PauseMenuSystem::Message(UIMessage* msg) { return NoisySystem::Message(msg); }

void PauseMenuSystem::Update() {
    // On the level select screen, once a level group is chosen, confirm or circle requests the
    // level change, which is handled a few lines further down in the same call.
    if (pLvlScreen && GetCurrentScreen() == pLvlScreen && pLvlScreen->pCurrentLevelGroup) {
        TZInput* in = UIInput(-1);
        if (in && !in->bNull &&
            (QVInput_Pressed(FC_Confirm, in->device) || QVInput_Pressed(FC_Circle, in->device)))
            exitState = 2;
    }
    if (exitState == 1) {
        // The request is cleared before it is carried out: RestartLevel closes the menu, which
        // calls this Update again through ClearScreens, and that inner call would otherwise
        // restart once more.
        exitState = 0;
        PauseMenuScreen::RestartLevel();
    } else if (exitState == 2) {
        exitState = 0;
        // In this file the value 2 is set only after pLvlScreen was found to exist, so it is used
        // without a test. Code that sets it elsewhere has to ensure the same. The return skips the
        // normal update for this frame.
        pLvlScreen->ChangeLevel();
        return;
    }
    NoisyCameraShakeSystem::Update();
    // A nonzero status of the controller in charge brings up the message that PauseMenu_Activate
    // prepared.
    if (QVInput_GetStatus((QVInputDevices)PauseController) != 0) ErrorMessage_Draw(gPause.errorString);
}

// ---- the API -----------------------------------------------------------------------------------

PauseMenuSystem* GetPauseMenu() { return gPause.pSystem; }
UIStringTable* GetPauseMenuStringTable() { return &gPause.strings; }

void PauseMenu_Init() {
    // A repeated call has to release the old table before setting it up again.
    if (gPause.stringsInitialised) gPause.strings.Deinit();
    gPause.strings.Init(PAUSEMENU_STRINGS_SIZE);
    gPause.stringsInitialised = true;
    // Strings added while the layout loads should land in the pause menu's own table, so it stays
    // current until loading is over.
    UIStringTable* previous = UseStrings();
    QVHeap* heap = PushMem2();
    // The screen classes are registered ahead of the load, so that objects of these types can be
    // created from the file.
    for (UIObjectDescriptor* d :
         {&LevelSelectScreen::descriptor, &LevelSelectScreen2::descriptor, &PauseMenuScreen::descriptor,
          &TransitionScreen::descriptor, &ScreenOptionsScreen::descriptor, &ControlOptionsScreen::descriptor,
          &SoundOptionsScreen::descriptor, &OptionsScreen::descriptor, &VardanArchiveScreen::descriptor,
          &ExitScreen::descriptor})
        d->Register();
    gPause.pSystem = ui_cast<PauseMenuSystem*>(PauseMenuSystem::descriptor.CreateInstance());
    if (gPause.pSystem) {
        gPause.pSystem->attributes.mask |= 2;
        // Resolve looks children up by name and so needs the loaded tree. If loading fails the
        // system object stays in place without its screens, which means later calls still get past
        // their null checks.
        if (gPause.pSystem->Load("pausemenu.ui", nullptr)) {
            gPause.pSystem->Resolve();
            gPause.pSystem->LoadResources();
            gPause.pSystem->SendScriptMessage(UIMSG_Reset, 0);
        } else {
            OSReport("PauseMenu: \"pausemenu.ui\" is missing or damaged; the pause menu is empty\n");
        }
    }
    UIStringTable_SetCurrent(previous);
    if (gPause.pSystem) {
        UIButtonGroup* group = ButtonsOf(ui_cast<UIContainer*>(gPause.pSystem->FindChild("PauseMainMenuScreen")));
        // These three entries start out disabled and hidden on the main pause screen. A missing
        // group or button is passed on as null and ignored by Send.
        for (const char* hidden : {"RestartLevelButton", "WarpButton", "SaveGameButton"}) {
            UIObject* b = group ? group->FindChild(hidden) : nullptr;
            Send(b, UIMSG_Disable);
            Send(b, UIMSG_Hide);
        }
    }
    PopMem2(heap);
}

void PauseMenu_InitSounds() {
    // Creates only what is not there yet, so repeated calls add nothing. Before the first call
    // PlayAtListener finds null and stays silent.
    if (!gPause.pPauseSound) gPause.pPauseSound = QVSound_Create("GuiPause");
    if (!gPause.pMenuFailSound) gPause.pMenuFailSound = QVSound_Create("MenuFail");
}

void PauseMenu_Deinit() {
    QVSound_Destroy(&gPause.pPauseSound);
    QVSound_Destroy(&gPause.pMenuFailSound);
    if (!gPause.pSystem) return;
    QVHeap* heap = PushMem2();
    // An open menu is closed while its screens still exist, because closing searches them and also
    // gives sound, vibration and bGamePaused back to the game.
    if (bGamePaused) PauseMenu_DeActivate();
    UIStringTable* previous = UseStrings();
    ClearScreens();
    gPause.pSystem->FreeResources();
    gPause.pSystem->Destroy();
    UIStringTable_SetCurrent(previous);
    // The table goes after the system, since objects in the system, such as the video screen with
    // its movie name, point into it.
    gPause.strings.Deinit();
    gPause.stringsInitialised = false;
    gPause.pSystem = nullptr;
    PopMem2(heap);
}

void PauseMenu_SetController(int controller) {
    if (gPause.pSystem) PauseController = controller;
}
int PauseMenu_GetController() { return PauseController; }

void PauseMenu_Activate() {
    if (!gPause.pSystem) return;
    // The running voices are paused before the pause sound starts, otherwise that sound would be
    // halted along with them.
    PauseSoundAndRumble();
    PlayAtListener(gPause.pPauseSound);
    StoreReverbAndSilence();
    bShowMap = false;
    gPause.bAllowStartToQuit = true;
    ClearScreens();
    gPause.pSystem->PushScreen("PauseMainMenuScreen");
    // From here on PauseMenu_Update takes an empty screen stack as the signal to close the menu.
    bGamePaused = true;
    QVInput_PauseVibration();
    // The translated message places the line breaks and the controller's
    // number; any other conversion in it prints as text.
    const StrArg args[] = {StrArg("\n\n"), StrArg(PauseController + 1)};
    // The text is built once, for the controller that is set at this moment, so
    // PauseMenu_SetController has to be called before opening. Controllers count from 0 in the
    // code and from 1 in the message: controller 0 is shown as 1.
    Str_FormatText(gPause.errorString, sizeof gPause.errorString, Translation_GetString("TEXT_MENU_CONTROLLERREMOVED"),
                   args, 2);
    OSReport("PauseMenu: opened by controller %d\n", PauseController);
}

void PauseMenu_DeActivate() {
    // Rumble resumes even when there is no pause menu; everything after the check needs one.
    QVRumble_Resume();
    if (!gPause.pSystem) return;
    if (UIEffects* fx = UIEffects::Get()) fx->DeinitPauseMenu();
    TZSound_SetReverb(gPause.iLastReverbID);
    Music_Resume();
    // The voices are released before the closing sound is played, the mirror image of the order
    // used when opening.
    TZSound_PauseAll(false);
    PlayAtListener(gPause.pMenuFailSound);
    // The Sound entry of the options hub is enabled again on every close, so the next opening does
    // not inherit a disabled one.
    UIButtonGroup* options = ButtonsOf(ui_cast<UIContainer*>(gPause.pSystem->FindChild("OptionsScreen")));
    if (AVButton* sound = options ? ui_cast<AVButton*>(options->FindChild("Sound")) : nullptr)
        Send(sound, UIMSG_Enable);
    const bool wasPaused = bGamePaused;
    bGamePaused = false;
    gPause.bIsSaving = false;
    ClearScreens();
    gPause.pSystem->isFMVPlaying = false;
    bDisableDisplayRGB8 = true;
    // Callers that still need to know who opened the menu must copy this value before closing, as
    // the drop-out branch of PauseMenuScreen::OnSelect does.
    PauseController = 0;
    gReticleCursor.Reset();
    QVInput_UnpauseVibration();
    if (wasPaused) OSReport("PauseMenu: closed\n");
}

void PauseMenu_Update() {
    if (!gPause.pSystem) return;
    if (CreditsLayer* credits = CreditsLayer::Get()) credits->Update();
    gPause.pSystem->Update();
    // One line each time another screen comes on top.
    UIScreen* top = gPause.pSystem->GetCurrentScreen();
    if (top && top != gPause.pReportedScreen) OSReport("PauseMenu: screen \"%s\"\n", top->GetName());
    // Null is remembered too, so a screen that opens again after the menu was closed gets a new
    // line.
    gPause.pReportedScreen = top;
    // Popping the last screen is therefore enough to leave the menu. The bGamePaused test keeps
    // the closing code from running in every frame of normal play.
    if (!top && bGamePaused) PauseMenu_DeActivate();
    if (UIEffects* fx = UIEffects::Get()) fx->Update(true);
}

void PauseMenu_Draw() {
    if (!gPause.pSystem) return;
    // The previous fog setting is kept and restored at the end, so drawing the menu does not
    // change how the world is rendered.
    const bool fog = QVMaterial_EnableFog(false);
    // The glow pass lies beneath the menu and is left out while the map or a movie is showing.
    if (!bShowMap && !gPause.pSystem->isFMVPlaying)
        if (UIEffects* fx = UIEffects::Get()) fx->DrawGlowPass();
    QVView_Push();
    UITools_SetOrtho();
    RenderContext context;
    gPause.pSystem->Draw(context);
    QVView_Pop();
    // The autosave display and the cursors are drawn after the menu's view is popped, which puts
    // them on top of it.
    Autosave_Draw();
    gReticleCursor.DrawAll();
    QVMaterial_EnableFog(fog);
}

namespace {
// The autosave messages open above the pause main screen, so that backing
// out of them leaves the player in the pause menu.
void ShowAutosaveScreen(const char* name) {
    if (!gPause.pSystem) return;
    PauseSoundAndRumble();
    ClearScreens();
    gPause.pSystem->PushScreen("PauseMainMenuScreen");
    gPause.pSystem->PushScreen(name);
    bGamePaused = true;
    QVInput_PauseVibration();
}
}  // namespace

void PauseMenu_ShowAutosaveErrorScreen() { ShowAutosaveScreen("AutosaveError"); }
void PauseMenu_ShowAutosaveCardRemovedScreen() { ShowAutosaveScreen("AutosaveCardRemoved"); }

void PauseMenu_ShowSaveGameScreen() {
    if (!gPause.pSystem) return;
    PauseSoundAndRumble();
    ClearScreens();
    // This is the only screen on the stack, so backing out of it empties the stack and ends the
    // pause, unlike the autosave messages, which have the main screen below them.
    gPause.pSystem->PushScreen("SaveGameScreen");
    gPause.pSystem->Update();
    bGamePaused = true;
    // Stays set until PauseMenu_DeActivate clears it.
    gPause.bIsSaving = true;
    QVInput_PauseVibration();
}

bool PauseMenu_IsSaving() { return gPause.bIsSaving; }

void PauseMenu_AllowStartToQuit(bool allow) { gPause.bAllowStartToQuit = allow; }
bool PauseMenu_CanStartToQuit() { return gPause.bAllowStartToQuit; }

void PauseMenu_ShowFMVScreen(const char* movieName) {
    PauseMenuSystem* sys = gPause.pSystem;
    WorldInfo* world = WorldInfo::Get();
    // The movie is also skipped when the world overrides the level's characters; having no world
    // counts as no override.
    if (!sys || (world && world->bOverrideLevelChars)) return;
    UIVideoScreen* video = ui_cast<UIVideoScreen*>(sys->FindChild("SubtitledVideo"));
    if (!video) {
        // Without its screen the movie cannot show: the game goes on unpaused.
        OSReport("PauseMenu: no \"SubtitledVideo\" screen; movie \"%s\" skipped\n", movieName ? movieName : "");
        return;
    }
    PauseSoundAndRumble();
    StoreReverbAndSilence();
    ClearScreens();
    // Removing and adding names both work on the current table, so the menu's own must be current
    // for the two calls.
    UIStringTable* previous = UseStrings();
    // The last movie's name is dropped first, as the table would otherwise fill up a little with
    // each movie shown.
    if (video->pVideoName) UIStringTable_Remove(video->pVideoName);
    video->pVideoName = const_cast<char*>(UIStringTable_Add(movieName ? movieName : ""));
    UIStringTable_SetCurrent(previous);
    // The screen has already been found, so it is pushed by pointer through a message instead of
    // by name.
    UIMessage msg;
    msg.message = UIMSG_PushScreen;
    msg.arg.h = video;
    sys->Message(&msg);
    sys->isFMVPlaying = true;
    bGamePaused = true;
    QVInput_PauseVibration();
}

bool PauseMenu_IsFMVPlaying() { return gPause.pSystem && gPause.pSystem->isFMVPlaying; }

// ---- the main pause screens ------------------------------------------------------------------

UI_DEFINE_DESCRIPTOR(PauseMenuScreen, &TransitionScreen::descriptor);

void PauseMenuScreen::Init() {
    TransitionScreen::Init();
    pButtonGroup = nullptr;
    pRestartLevelButton = pExitGameButton = pDropOutButton = nullptr;
    transitionStyle = 1;
}

void PauseMenuScreen::Resolve() {
    UIScreen::Resolve();
    pButtonGroup = ButtonsOf(this);
    if (!pButtonGroup) return;
    pExitGameButton = ui_cast<UIButton*>(pButtonGroup->FindChild("ExitGameButton"));
    // This class serves several screens, told apart by name. The duel version looks up only the
    // exit button; the other two pointers stay null there, and the code that uses them tests for
    // that.
    if (IsNamed(this, "DuelPauseMenuScreen")) return;
    pRestartLevelButton = ui_cast<UIButton*>(pButtonGroup->FindChild("RestartLevelButton"));
    pDropOutButton = ui_cast<UIButton*>(pButtonGroup->FindChild("DropOutButton"));
}

int PauseMenuScreen::OnEnter() {
    TransitionScreen::OnEnter();
    SetActiveController(PauseController);
    UIControls_SetDevice((QVInputDevices)PauseController);
    // The pointer is handed over only when controller 1 opened the menu; for controller 0 it is
    // left as it is.
    if (PauseController == 1) {
        UIControls_DisablePointer(0);
        UIControls_EnablePointer(1);
    }
    UISystem* sys = UI_GetSystem(this);
    // The selection returns to its starting entry only when the screen is pushed. Coming back from
    // a screen above keeps the player's place.
    if (sys && sys->transition == UITRANS_Push) Send(pButtonGroup, UIMSG_Reset);
    if (Autosave_IsWithoutSaving() && pButtonGroup) Send(pButtonGroup->FindChild("SaveGameButton"), UIMSG_Disable);
    if (pDropOutButton) {
        PlayerManager* players = PlayerManager::Get();
        // Dropping out needs two human players and a controller other than 0. With two humans,
        // controller 1 gets the entry enabled and controller 0 gets it disabled.
        const bool twoHumans = players && players->GetNmbrOfHumanPlayers() == 2;
        Send(pDropOutButton, twoHumans && PauseController != 0 ? UIMSG_Enable : UIMSG_Disable);
    }
    return 0;
}

int PauseMenuScreen::OnExit() { return UIScreen::OnExit(); }

void PauseMenuScreen::Update() {
    // Leaving the game is blocked while chunks stream. The selection first moves up one entry, for
    // example from 4 to 3, so that it does not rest on a disabled button. This is evaluated each
    // frame, so the entry comes back once streaming ends.
    if (ChunkStreaming()) {
        if (pButtonGroup && pExitGameButton && pExitGameButton->bSelected) {
            // The first button has nothing above it: the selection stays.
            const int selection = pButtonGroup->GetSelection();
            if (selection > 0) pButtonGroup->SetSelection(selection - 1);
        }
        Send(pExitGameButton, UIMSG_Disable);
    } else {
        Send(pExitGameButton, UIMSG_Enable);
    }
    TransitionScreen::Update();
}

int PauseMenuScreen::OnSelect() {
    UIScreen::OnSelect();
    PauseMenuSystem* sys = RootOf(this);
    UIScreen* current = sys ? sys->GetCurrentScreen() : nullptr;
    if (!pButtonGroup || !current) return 0;
    // The screen on top decides what a button means, so the name test uses it and not this object.
    if (IsNamed(current, "PauseMainMenuScreen")) {
        if (pRestartLevelButton && pRestartLevelButton->bSelected) {
            // Only leaves a request; PauseMenuSystem::Update closes the menu and reloads the
            // level.
            sys->exitState = 1;
        } else if (pDropOutButton && pDropOutButton->bSelected && pDropOutButton->IsEnabled()) {
            PlayerManager* players = PlayerManager::Get();
            PlayerInfo* player = players ? players->GetPlayerBySlot(PauseController) : nullptr;
            if (PlayerActor* actor = player ? player->GetPlayerActor() : nullptr) actor->SetAIPlayer();
            // Worked out before closing, which sets PauseController to 0. If controller 1 drops
            // out, 1 - 1 = 0 leaves the remaining player in charge.
            const int other = 1 - PauseController;
            PauseMenu_DeActivate();
            PauseController = other;
        }
    } else if (IsNamed(current, "PauseMPScreen")) {
        if (pExitGameButton && pExitGameButton->bSelected) {
            FrontEnd_Goto(FES_TitleScreen);
            PauseMenu_DeActivate();
        }
    }
    return 0;
}

int PauseMenuScreen::OnCancel() {
    // Closes the whole menu, however many screens are stacked.
    PauseMenu_DeActivate();
    return 0;
}

void PauseMenuScreen::RestartLevel() {
    PauseMenu_DeActivate();
    char level[sizeof gLevelSwitch.startLevelName];
    // The name is copied so that LoadLevel_SetLevel is not handed a pointer into gLevelSwitch
    // itself. The buffer has the size of the source field, so a terminated name fits whole.
    snprintf(level, sizeof level, "%s", gLevelSwitch.startLevelName);
    LoadLevel_SetLevel(level);
    LoadLevel_Activate(true, false);
}

// ---- the quit confirmation -------------------------------------------------------------------

UI_DEFINE_DESCRIPTOR(ExitScreen, &TransitionScreen::descriptor);

void ExitScreen::Resolve() {
    UIScreen::Resolve();
    pButtons = ButtonsOf(this);
    pYesButton = pButtons ? ui_cast<UIButton*>(pButtons->FindChild("YesButton")) : nullptr;
    quitGame = false;
}

int ExitScreen::OnEnter() {
    TransitionScreen::OnEnter();
    SetActiveController(PauseController);
    Send(pButtons, UIMSG_Reset);
    UIControls_SetDevice((QVInputDevices)PauseController);
    UISystem* sys = UI_GetSystem(this);
    if (sys && sys->transition == UITRANS_Push) Send(pButtons, UIMSG_Reset);
    // An earlier answer must not carry over, or the next time this screen slides away it could
    // quit the game.
    quitGame = false;
    return 0;
}

int ExitScreen::OnSelect() {
    UIScreen::OnSelect();
    // Only the Yes button is handled here; any other selection leaves quitGame false.
    if (!pYesButton || !pYesButton->bSelected) return 0;
    quitGame = true;
    transitionStyle = 1;
    transitionTime = 0.25f;
    // The pop starts a quarter-second transition, and the actual quitting waits in Update until
    // the screen has moved out.
    if (UISystem* sys = UI_GetSystem(this)) sys->SendScriptMessage(UIMSG_PopScreen, 0);
    if (GameCapture* capture = GameCapture::Get()) capture->DisablePS2PersistentTexture();
    return 0;
}

void ExitScreen::Update() {
    // All three conditions are needed: the screen is in its leaving transition, has travelled its
    // full distance, and the player chose Yes.
    if (transition == 7 && displacement <= -1.0f && quitGame) {
        GameStateMachine* gsm = GameStateMachine::Get();
        // While another state change is already pending the quit is put off. Returning without the
        // base Update holds the screen where it is, so the same test runs again next frame.
        if (gsm && gsm->pNextState && gsm->pNextState->id != -1) return;
        PauseMenu_SetController(0);
        OSReport("PauseMenu: quit to the front end\n");
        FrontEnd_Goto(FES_MainMenuScreen);
        return;
    }
    TransitionScreen::Update();
}
