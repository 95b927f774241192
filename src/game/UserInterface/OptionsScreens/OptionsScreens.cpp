#include "game/UserInterface/OptionsScreens/OptionsScreens.h"

#include <algorithm>

#include "game/GameUser/DisplaySettings.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/GameUser/SaveGameData.h"
#include "game/UserInterface/PZButton.h"
#include "game/UserInterface/PauseMenu/PauseMenu.h"
#include "ui/UIControls.h"

UI_DEFINE_DESCRIPTOR(OptionsScreen, &TransitionScreen::descriptor);
UI_DEFINE_DESCRIPTOR(ScreenOptionsScreen, &TransitionScreen::descriptor);

namespace {
// Pushed rather than returned to by a pop: a fresh visit starts on the first row.
bool WasPushed(UIObject* screen) {
    UISystem* sys = UI_GetSystem(screen);
    return sys && sys->transition == 2;
}
}  // namespace

void OptionsScreens_TakeController(UIScreen* screen) {
    screen->SetActiveController(PauseController);
    if (PauseController == 1) {
        UIControls_DisablePointer(0);
        UIControls_EnablePointer(1);
    }
}

// ---- the hub -------------------------------------------------------------------------------

int OptionsScreen::OnEnter() {
    transitionTime = 0.125f;
    transitionStyle = 1;
    if (WasPushed(this))
        if (UIObject* buttons = FindChild("buttons")) buttons->SendScriptMessage(UIMSG_Reset, 0);
    const int r = TransitionScreen::OnEnter();
    OptionsScreens_TakeController(this);
    return r;
}

// ---- screen settings -----------------------------------------------------------------------

void ScreenOptionsScreen::Init() {
    TransitionScreen::Init();
    transitionStyle = 1;
    pBrightBar = pContrastBar = nullptr;
    pOptions = nullptr;
    pSubtitles = pWideScreen = pProgressiveScan = nullptr;
    pCancel = pChange = nullptr;
}

void ScreenOptionsScreen::Resolve() {
    UIScreen::Resolve();
    pOptions = ui_cast<UIButtonGroup*>(FindChild("Options"));
    if (pOptions) {
        pBrightBar = ui_cast<PZSlider*>(pOptions->FindChild("Brightness"));
        pContrastBar = ui_cast<PZSlider*>(pOptions->FindChild("Contrast"));
        pSubtitles = ui_cast<PZCycler*>(pOptions->FindChild("STButton"));
        pWideScreen = ui_cast<PZCycler*>(pOptions->FindChild("WSButton"));
        pProgressiveScan = ui_cast<PZCycler*>(pOptions->FindChild("ProgressiveScan"));
    }
    pCancel = ui_cast<UIText*>(FindChild("Cancel"));
    pChange = ui_cast<UIText*>(FindChild("Change"));
    // This console offers brightness and subtitles only.
    for (UIObject* off : {(UIObject*)pWideScreen, (UIObject*)pProgressiveScan, (UIObject*)pContrastBar})
        if (off) {
            off->bEnabled = false;
            off->SendScriptMessage(UIMSG_Hide, 0);
        }
    if (pOptions) pOptions->SetSelection(1);
    if (pBrightBar) {
        brightness = PlayerInfo::GetPlayerSettings()->fScreenBright;
        pBrightBar->SetProgress(brightness);
    }
}

int ScreenOptionsScreen::OnEnter() {
    const int r = TransitionScreen::OnEnter();
    OptionsScreens_TakeController(this);
    if (pChange) pChange->SetStringIndex("TEXT_TOGGLE_BUTTON");
    if (pOptions && WasPushed(this)) pOptions->SendScriptMessage(UIMSG_Reset, 0);
    const PlayerSettings* s = PlayerInfo::GetPlayerSettings();
    if (pSubtitles) pSubtitles->SelectOption(s->bSubtitles ? 0 : 1);
    brightness = s->fScreenBright;
    if (pBrightBar) pBrightBar->SetProgress(brightness);
    return r;
}

int ScreenOptionsScreen::OnExit() { return UIScreen::OnExit(); }

UIObject* ScreenOptionsScreen::SelectedRow() const { return pOptions ? pOptions->GetChild(pOptions->selection) : nullptr; }

void ScreenOptionsScreen::ToggleSubtitles() {
    PlayerSettings* s = PlayerInfo::GetPlayerSettings();
    s->bSubtitles = !s->bSubtitles;
    if (pSubtitles) pSubtitles->SelectOption(s->bSubtitles ? 0 : 1);
}

void ScreenOptionsScreen::Update() {
    TransitionScreen::Update();
    UIObject* row = SelectedRow();
    const bool bar = row && (row == pBrightBar || row == pContrastBar);
    if (pChange) pChange->SetStringIndex(bar ? "TEXT_CHANGE_BUTTON" : "TEXT_TOGGLE_BUTTON");
    if (UIControls_Pressed(FC_Confirm, -1) && row && row == pSubtitles) ToggleSubtitles();
}

void ScreenOptionsScreen::Step(float delta) {
    UIObject* row = SelectedRow();
    if (row && row == pBrightBar) {
        brightness = std::clamp(brightness + delta, 0.0f, 1.0f);
        PlayerInfo::GetPlayerSettings()->fScreenBright = brightness;
        pBrightBar->SetProgress(brightness);
        SetScreenBrightnessContrast();
    } else if (row && row == pSubtitles) {
        ToggleSubtitles();
    }
}

int ScreenOptionsScreen::OnLeft() {
    UIScreen::OnLeft();
    Step(-0.1f);
    return 0;
}

int ScreenOptionsScreen::OnRight() {
    UIScreen::OnRight();
    Step(0.1f);
    return 0;
}
