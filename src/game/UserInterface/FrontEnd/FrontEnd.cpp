/*
 * Holds the front end's shared state and implements the title screen and the main menu. The title
 * screen polls the input each frame and pushes the main menu when A and B are held together. The
 * main menu enables its Replay and Continue buttons from the save data on entry, and on selection
 * records which player confirmed and whether a new game was asked for. Continue starts the level
 * load directly. FrontEnd_RegisterScreens hands the screen classes to the widget framework.
 */
#include "game/UserInterface/FrontEnd/FrontEnd.h"

#include <cstring>

#include "game/GameInfo/GameStateMachine.h"
#include "game/GameInfo/LevelSwitch.h"
#include "game/GameInfo/Music.h"
#include "game/GameInfo/WorldInfo.h"
#include "game/GameUser/GameInput.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/GameUser/PlayerLevels.h"
#include "game/UserInterface/ErrorMessage.h"
#include "game/UserInterface/FrontEnd/DatabankScreen.h"
#include "game/UserInterface/FrontEnd/LevelSelectScreen.h"
#include "game/UserInterface/FrontEnd/NoticeScreens.h"
#include "game/UserInterface/OptionsScreens/OptionsScreens.h"
#include "game/UserInterface/UIEffects.h"
#include "game/UserInterface/UITools.h"
#include "gameplay/TZSound.h"
#include "platform/OS.h"
#include "qv/core/FrameGlobals.h"
#include "qv/core/QVString.h"
#include "qv/hbm/HBMHelper.h"
#include "qv/input/QVInput.h"
#include "qv/sound/Sound.h"
#include "qv/text/Translation.h"
#include "ui/UIControls.h"
#include "ui/UIWidgets.h"

FrontEndStates frontEndState = FES_FirstTime;
NoisyCameraShakeSystem* pFrontEndSystem = nullptr;
UIScreen* pMainScreen = nullptr;
UIStringTable frontEndStrings;
int hFrontEndPackage = -1;
bool bChangeDisplay = false;
// Seconds spent on the title screen; reset by SplashScreen::OnEnter and advanced by its Update.
float fAttractVideoTimer = 0.0f;
int iCurrSelection = -1;
int iLastSelection = -1;
bool bStartNewGame = false;
const char* pAttractVideos[] = {"GamePlay1Video"};
int iAttractVideoCount = 1;

// The engine inputs of the remote's buttons the menus read.
enum { kInputStart = 8, kInputB = 11, kInputA = 12 };

// Passing FES_PreviousState keeps the stored opening screen, so the front end reopens with
// whatever was set last.
void FrontEnd_Goto(FrontEndStates state) {
    if (state != FES_PreviousState) frontEndState = state;
    if (GameStateMachine* gsm = GameStateMachine::Get()) gsm->SwitchState(2);
}

UIStringTable* FrontEnd_GetStringTable() { return &frontEndStrings; }

// The returned pointer refers into the save data itself, so writes through it change the save
// record. Callers must handle null.
LevelData* FrontEnd_GetLevelRecord(const char* name) {
    SaveGameData* save = PlayerInfo::GetSaveGameData();
    const int id = PlayerLevels_IDFromName(name);
    // A level missing from the list, or one of its leading entries, has no record.
    if (!save || id < 0 || id >= kSaveLevelCount) return nullptr;
    return &save->playerCollectiveData.m_completedLevelData[id];
}

bool FrontEnd_IsLevelUnlocked(const char* name) {
    const LevelData* record = FrontEnd_GetLevelRecord(name);
    return record && record->unlocked != 0;
}

namespace {

// True for as long as the button is down, whereas NewlyPressed reports the press itself. Both
// return false without a usable input.
bool Held(int input, const TZInput* in) {
    return in && !in->bNull && QVInput_GetState(input, in->device, nullptr, nullptr) != 0.0f;
}
bool NewlyPressed(int input, const TZInput* in) { return in && !in->bNull && QVInput_Pressed(input, in->device); }

void SetUIDeviceActive(bool active) {
    if (TZInput* in = UIInput(-1)) GameInput::SetDeviceActive(in->device, active);
}

}  // namespace

// ---- the title screen --------------------------------------------------------------------

UI_DEFINE_DESCRIPTOR(SplashScreen, &TransitionScreen::descriptor);

void SplashScreen::Init() {
    TransitionScreen::Init();
    transitionStyle = 1;
}

void SplashScreen::Resolve() {
    // The screen's own events stay unresolved: the title reacts only through Update.
    if (UIImage* bg = ui_cast<UIImage*>(FindChild("SplashBackground"))) {
        // The background exists once per language; the language code completes the texture name,
        // which must be set before the resources are loaded.
        bg->SetTextureName(Str_Printf("StartScreenBG_%s", Translation_GetLanguageCode(Translation_GetLanguage())));
        bg->LoadResources();
    }
}

int SplashScreen::OnEnter() {
    TransitionScreen::OnEnter();
    if (UIObject* start = FindChild("StartButton")) {
        start->bSelected = true;
        start->SendScriptMessage(UIMSG_Reset, 0);
    }
    HBMHelper_Enable();
    // The title screen has no pointer. OnExit enables the same four cursors again, so the two
    // loops must cover the same range.
    for (int i = 0; i < 4; i++) gReticleCursor.Disable(i);
    fAttractVideoTimer = 0.0f;
    return 0;
}

int SplashScreen::OnExit() {
    UIScreen::OnExit();
    for (int i = 0; i < 4; i++) gReticleCursor.Enable(i);
    return 0;
}

// Does nothing beyond the base update while a transition runs, so the button combination cannot
// open the menu in the middle of one.
void SplashScreen::Update() {
    TransitionScreen::Update();
    if (transition != 0) return;
    if (!Sound_MusicIsPlaying(0)) Music_Play("menu", true);
    TZInput* in = UIInput(-1);
    // The device is switched off on frames where Start is neither pressed nor held.
    // SetUIDeviceActive turns it on again just before the main menu opens.
    if (!NewlyPressed(kInputStart, in) && !Held(kInputStart, in) && in) GameInput::SetDeviceActive(in->device, false);
    if (QVInput_GetStatus((QVInputDevices)0) != 0) {
        // The translation is data: it places the values, and no other conversion in it is read.
        char message[256];
        const StrArg args[] = {StrArg("\n\n"), StrArg(1)};
        Str_FormatText(message, sizeof message, Translation_GetString("TEXT_MENU_CONTROLLERREMOVED"), args, 2);
        ErrorMessage_Draw(message);
    }
    const bool both = Held(kInputA, in) && Held(kInputB, in);
    // Both buttons must be down and at least one newly pressed. Holding A and then pressing B
    // opens the menu; two buttons already held from before the screen accepted input do not.
    if (both && (NewlyPressed(kInputA, in) || NewlyPressed(kInputB, in))) {
        // After 30 seconds or more on the title screen the menu track is started again, even if
        // music is playing.
        if (fAttractVideoTimer >= 30.0f) Music_Play("menu", true);
        TZSound_Play(GS_MenuStart, 0, 1.0f, 0.0f);
        if (pMainScreen) pMainScreen->SendScriptMessage(UIMSG_Reset, 0);
        SetUIDeviceActive(true);
        if (UISystem* sys = UI_GetSystem(this)) sys->PushScreen("MainMenuScreen");
        // Leaves before the logo state and the timer are updated, as the menu has been pushed by
        // now.
        return;
    }
    UIEffects::SetFrontEndLogoState(3);
    fAttractVideoTimer += gUpdateTimeDelta;
}

// ---- the main menu ------------------------------------------------------------------------

UI_DEFINE_DESCRIPTOR(MainMenuScreen, &TransitionScreen::descriptor);

void MainMenuScreen::Init() {
    TransitionScreen::Init();
    transitionStyle = 1;
}

// Brings the buttons in line with the save data. The latest level is stored through
// LoadLevel_SetLevel before the Continue button is judged, because that test reads the level name
// back.
int MainMenuScreen::OnEnter() {
    TransitionScreen::OnEnter();
    UIButtonGroup* group = ui_cast<UIButtonGroup*>(FindChild("Buttons"));
    if (!group) return 0;
    if (UIObject* replay = group->FindChild("ReplayButton"))
        replay->SendScriptMessage(FrontEnd_IsLevelUnlocked("QM0_01") ? UIMSG_Enable : UIMSG_Disable, 0);
    SaveGameData* save = PlayerInfo::GetSaveGameData();
    LevelInfo* latest = save ? save->playerCollectiveData.GetLatestLevel() : nullptr;
    // A current level of "none" is left as it is, even when the save data has a latest level.
    if (latest && Str_CompareIgnoreCase(LoadLevel_GetLevel(), "none") != 0) LoadLevel_SetLevel(latest->pName);
    UIObject* cont = group->FindChild("ContinueGameSelectButton");
    if (cont) {
        const char* level = LoadLevel_GetLevel();
        // Continue needs a level name of exactly six characters: "QM0_01" enables it, while "none"
        // with four disables it.
        cont->SendScriptMessage(level && strlen(level) == 6 ? UIMSG_Enable : UIMSG_Disable, 0);
        // Applies only when nothing is selected yet, so coming back to the menu keeps the earlier
        // choice.
        if (group->selection == -1) group->SetSelection(1);
    }
    return 0;
}

int MainMenuScreen::OnExit() { return UIScreen::OnExit(); }

// The base class handles the selection first. New, Continue and Load share the player setup below;
// for other buttons only bStartNewGame is cleared.
int MainMenuScreen::OnSelect() {
    UIScreen::OnSelect();
    UIButtonGroup* group = ui_cast<UIButtonGroup*>(FindChild("Buttons"));
    UIObject* fresh = group ? group->FindChild("NewGameSelectButton") : nullptr;
    UIObject* cont = group ? group->FindChild("ContinueGameSelectButton") : nullptr;
    UIObject* load = group ? group->FindChild("LoadGameSelectButton") : nullptr;
    const bool any = (fresh && fresh->bSelected) || (cont && cont->bSelected) || (load && load->bSelected);
    if (!any) {
        bStartNewGame = false;
        return 0;
    }
    WorldInfo* world = WorldInfo::Get();
    // If the second input pressed A on this frame, player 1 is marked as controlled, otherwise
    // player 0. The other player's flag is not changed.
    const bool second = NewlyPressed(kInputA, UIInput(1));
    if (world) world->bIsPlayerControlled[second ? 1 : 0] = true;
    // Set on each of the three choices, so a Continue or Load after an abandoned new game does not
    // keep the old value.
    bStartNewGame = fresh && fresh->bSelected;
    if (cont && cont->bSelected) {
        // Cleared before the load is activated, so a continued game does not start in replay mode.
        if (world) world->bReplayMode = false;
        LoadLevel_Activate(true, false);
    }
    return 0;
}

int MainMenuScreen::OnCancel() {
    // In the front end the main menu is the bottom of the menus: Back stays.
    UIContainer* root = ui_cast<UISystem*>(GetRoot());
    if (root && ui_cast<UIScreen*>(root->FindChild("MainMenuScreen"))) return 0;
    return UIScreen::OnCancel();
}

int MainMenuScreen::OnRight() { return 0; }

// A screen class of the front end that is added later needs its descriptor in one of these two
// lists.
void FrontEnd_RegisterScreens() {
    for (UIObjectDescriptor* d : {&CopyrightScreen::descriptor, &SplashScreen::descriptor,
                                  &LevelSelectScreen::descriptor, &LevelSelectScreen2::descriptor,
                                  &PlayerSelectScreen::descriptor, &WiiStrapReminderScreen::descriptor,
                                  &WiiExtensionControllerScreen::descriptor, &CheckingScreen::descriptor})
        d->Register();
    // Two controllers match the two players the main menu tells apart, inputs 0 and 1.
    QVInput_SetMaxControllers(2);
    for (UIObjectDescriptor* d : {&MainMenuScreen::descriptor, &TransitionScreen::descriptor,
                                  &ScreenOptionsScreen::descriptor, &OptionsScreen::descriptor,
                                  &DatabankScreen::descriptor,
                                  &ControlOptionsScreen::descriptor, &SoundOptionsScreen::descriptor})
        d->Register();
}
