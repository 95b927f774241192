/*
 * Runs the options hub and the three settings pages behind it. Resolve looks up the widgets, and
 * OnEnter copies the player's settings into them. From then on a left, right or confirm press
 * changes PlayerSettings at once and updates the widget to match, so there is no step that accepts
 * or cancels. PauseController selects whose input drives the pages and, for the remote layout,
 * whose setting is changed. The controls page also cycles a timed legend in Update, and the sound
 * page uses Update to switch music and samples as the selected row changes.
 */
#include "game/UserInterface/OptionsScreens/OptionsScreens.h"

#include <algorithm>
#include <cstring>

#include "game/GameUser/DisplaySettings.h"
#include "game/GameUser/GameInput.h"
#include "game/GameUser/PlayerManager.h"
#include "game/GameUser/VibrationManager.h"
#include "game/GameUser/PlayerActor.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/GameUser/SaveGameData.h"
#include "game/UserInterface/FrontEnd/FrontEnd.h"
#include "game/UserInterface/PZButton.h"
#include "game/UserInterface/PauseMenu/PauseMenu.h"
#include "gameplay/TZMusic.h"
#include "gameplay/TZSound.h"
#include "gameplay/TZSoundGlobalData.h"
#include "platform/OS.h"
#include "qv/core/FrameGlobals.h"
#include "qv/input/QVRumble.h"
#include "qv/sound/Sound.h"
#include "qv/text/Translation.h"
#include "ui/UIControls.h"

UI_DEFINE_DESCRIPTOR(OptionsScreen, &TransitionScreen::descriptor);
UI_DEFINE_DESCRIPTOR(ScreenOptionsScreen, &TransitionScreen::descriptor);
UI_DEFINE_DESCRIPTOR(ControlOptionsScreen, &TransitionScreen::descriptor);
UI_DEFINE_DESCRIPTOR(SoundOptionsScreen, &TransitionScreen::descriptor);

namespace {
// Pushed rather than returned to by a pop: a fresh visit starts on the first row.
bool WasPushed(UIObject* screen) {
    UISystem* sys = UI_GetSystem(screen);
    return sys && sys->transition == 2;
}
}  // namespace

void OptionsScreens_TakeController(UIScreen* screen) {
    screen->SetActiveController(PauseController);
    // Controller 1 takes the pointer over from controller 0; with any other value the pointers
    // stay as they are.
    if (PauseController == 1) {
        UIControls_DisablePointer(0);
        UIControls_EnablePointer(1);
    }
}

// ---- the hub -------------------------------------------------------------------------------

int OptionsScreen::OnEnter() {
    transitionTime = 0.125f;
    transitionStyle = 1;
    // The row is reset on a push alone, so coming back from a page by a pop keeps the row the
    // player opened it from.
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
    // Option 0 stands for on and 1 for off, the reverse of the remote-layout cycler on the
    // controls page.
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
    // The test of row matters: with no selected row and no subtitles widget both pointers are null
    // and would compare equal.
    if (UIControls_Pressed(FC_Confirm, -1) && row && row == pSubtitles) ToggleSubtitles();
}

void ScreenOptionsScreen::Step(float delta) {
    UIObject* row = SelectedRow();
    if (row && row == pBrightBar) {
        // Held to 0..1, so a step up from 0.95 stops at 1.0 instead of 1.05.
        brightness = std::clamp(brightness + delta, 0.0f, 1.0f);
        PlayerInfo::GetPlayerSettings()->fScreenBright = brightness;
        pBrightBar->SetProgress(brightness);
        SetScreenBrightnessContrast();
    } else if (row && row == pSubtitles) {
        // The sign of delta is ignored here: left and right both flip the setting.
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

// ---- controls ------------------------------------------------------------------------------

const int ControlOptionsScreen::pControlButtons[kLegendRows] = {8, 12, 11, 16, 15, 18, 2, 1};
// Indexed by action number in step with the button array of a GameInput mapping; inserting or
// removing an entry would shift the texts of the actions after it.
const char* const ControlOptionsScreen::pControlTranslations[kActions] = {
    "none", "TEXT_CONFIG_PAUSE", "", "TEXT_CONFIG_MELEE", "TEXT_CONFIG_JUMP", "TEXT_CONFIG_MOVE",
    "TEXT_CONFIG_MOVE", "TEXT_CONFIG_FORCE", "Slide", "TEXT_CONFIG_INTERACT", "", "TEXT_CONFIG_PRIMARY_FIRE",
    "TEXT_CONFIG_SECONDARY_FIRE", "TEXT_CONFIG_AIM", "", "", "", "TEXT_CONFIG_HOVER", "TEXT_CONFIG_CROUCH",
    "TEXT_CONFIG_DIVEROLL", "Block", "", "", "", "AcceptChallenge"};
const char* const ControlOptionsScreen::pConfigHeaderTranslations[2] = {"TEXT_CONFIG_VARDAN", "TEXT_CONFIG_VEXAN"};

namespace {
constexpr float kLegendShown = 5.0f;
// UpdateLegend uses the remaining seconds directly as the alpha, which works because this length
// is exactly 1. Another length would need a division there.
constexpr float kLegendFade = 1.0f;

void SetAlpha(UIObject* o, float a) {
    if (!o) return;
    o->attributes.mask |= UIATTR_Colour;
    o->attributes.colour.w = a;
}
}  // namespace

// Goes backwards from an input to the actions bound to it: each action of the mapping whose mask
// equals the input's bit adds its translated name. Input 8 gives the mask 256; if actions named A
// and B both hold 256, the row reads "A / B". A bad mapping or input leaves an empty string.
void ControlOptionsScreen::LegendText(int mapping, int input, char* out, int size) {
    if (size <= 0) return;
    out[0] = 0;
    if (!GameInput::mappings || mapping < 0 || mapping >= GameInput::numMappings || input < 0 || input > 31) return;
    // A whole-value comparison follows, so an action bound to several bits at once matches none of
    // them.
    const int bit = (int)(1u << input);
    int used = 0;
    for (int j = 0; j < kActions; j++) {
        if (GameInput::mappings[mapping].button[j] != bit || !pControlTranslations[j][0]) continue;
        const char* text = Translation_GetString(pControlTranslations[j]);
        const int n = snprintf(out + used, (size_t)(size - used), "%s%s", used ? " / " : "", text ? text : "");
        // snprintf returns the length it wanted to write, so a sum that reaches size means the
        // text was cut. What fitted is kept and the remaining actions are dropped. With size 256,
        // used 250 and n 6 the sum is 256, one more than fits beside the terminator.
        if (n < 0 || used + n >= size) {
            out[size - 1] = 0;
            return;
        }
        used += n;
    }
}

void ControlOptionsScreen::Init() {
    TransitionScreen::Init();
    transitionStyle = 1;
    pOptions = nullptr;
    pVibrationOption = pWiiBlasterOption = nullptr;
    pStrings = pOldStrings = nullptr;
    pControls = nullptr;
    pConfigHeader = nullptr;
    pNunchuckDown = pAimButton = nullptr;
}

void ControlOptionsScreen::Resolve() {
    UIScreen::Resolve();
    pOptions = ui_cast<UIButtonGroup*>(FindChild("Options"));
    if (pOptions) {
        pVibrationOption = ui_cast<PZCycler*>(pOptions->FindChild("VibrationButton"));
        pWiiBlasterOption = ui_cast<PZCycler*>(pOptions->FindChild("WiiBlasterButton"));
    }
    pControls = ui_cast<UIContainer*>(FindChild("WiiControlText"));
    pConfigHeader = ui_cast<UIText*>(FindChild("ConfigHeader"));
    if (UIContainer* images = ui_cast<UIContainer*>(FindChild("WiiButtonImages"))) {
        pNunchuckDown = ui_cast<UIImage*>(images->FindChild("NunchuckDownButtonImage"));
        pAimButton = ui_cast<UIImage*>(images->FindChild("AimButtonImage"));
    }
    // This console has no vibration choice: only the remote layout is offered.
    if (pVibrationOption) {
        pVibrationOption->bEnabled = false;
        pVibrationOption->SendScriptMessage(UIMSG_Hide, 0);
    }
    if (pOptions) pOptions->SetSelection(1);
    if (pNunchuckDown) pNunchuckDown->attributes.mask |= UIATTR_Colour;
    if (pAimButton) pAimButton->attributes.mask |= UIATTR_Colour;
    if (pControls) pControls->SendScriptMessage(UIMSG_Show, 0);
}

// Follows manager, player, actor and input, and gives null as soon as one is missing; OnSelect
// then changes the stored setting alone.
GameInput* ControlOptionsScreen::PlayerInput() const {
    PlayerManager* pm = PlayerManager::Get();
    PlayerInfo* info = pm ? pm->GetPlayerBySlot(PauseController == 1 ? 1 : 0) : nullptr;
    PlayerActor* actor = info ? info->GetPlayerActor() : nullptr;
    return actor ? actor->ActiveInput() : nullptr;
}

int ControlOptionsScreen::OnEnter() {
    const int r = TransitionScreen::OnEnter();
    OptionsScreens_TakeController(this);
    PlayerSettings* s = PlayerInfo::GetPlayerSettings();
    if (pVibrationOption) pVibrationOption->SelectOption(s->bRumble ? 0 : 1);
    const int c = PauseController == 1 ? 1 : 0;
    // Mappings come in pairs: 0 and 1 are the two standard layouts, 2 and 3 their blaster
    // versions. The offset picks the pair and currentMapping the member.
    mappingOffset = s->bWiiBlaster[c] ? 2 : 0;
    if (pWiiBlasterOption) pWiiBlasterOption->SelectOption(s->bWiiBlaster[c] ? 1 : 0);
    QVRumble_Push();
    // The pause menu keeps no string table of its own yet: the legend's texts go to the front end's.
    pStrings = FrontEnd_GetStringTable();
    pOldStrings = UIStringTable_SetCurrent(pStrings);
    fTimeToFade = kLegendShown;
    iFadeOut = 0;
    currentMapping = 0;
    if (pConfigHeader) pConfigHeader->SetStringIndex(pConfigHeaderTranslations[0]);
    return r;
}

int ControlOptionsScreen::OnExit() {
    const int r = UIScreen::OnExit();
    if (VibrationManager* v = VibrationManager::Get()) v->VibrationStop();
    if (pStrings) UIStringTable_SetCurrent(pOldStrings);
    pStrings = nullptr;
    return r;
}

int ControlOptionsScreen::OnSelect() {
    const int r = UIScreen::OnSelect();
    UIObject* row = pOptions ? pOptions->GetChild(pOptions->selection) : nullptr;
    // Past this line row is not null, so comparing it with a missing widget cannot match by
    // accident.
    if (!row) return r;
    PlayerSettings* s = PlayerInfo::GetPlayerSettings();
    VibrationManager* v = VibrationManager::Get();
    const int c = PauseController == 1 ? 1 : 0;
    if (row == pVibrationOption) {
        s->bRumble = !s->bRumble;
        pVibrationOption->SelectOption(s->bRumble ? 0 : 1);
        if (v && s->bRumble) {
            // Resumed before the sample buzz is played, as an earlier switch-off will have paused
            // the manager.
            v->VibrationResume();
            v->VibrationPlay(c, GIVE_Buzz, 1.0f, 1.0f);
        } else if (v) {
            v->VibrationPause();
        }
    } else if (row == pWiiBlasterOption) {
        s->bWiiBlaster[c] = !s->bWiiBlaster[c];
        const bool on = s->bWiiBlaster[c];
        pWiiBlasterOption->SelectOption(on ? 1 : 0);
        mappingOffset = on ? 2 : 0;
        // Moves the live mapping by one pair and keeps its place within it: 1 becomes 3 when the
        // blaster layout goes on, and 3 returns to 1 when it goes off.
        if (GameInput* input = PlayerInput()) input->SetMapping(input->currMappingIdx + (on ? 2 : -2));
        OSReport("Options: remote layout %s\n", on ? "blaster" : "standard");
    }
    return r;
}

void ControlOptionsScreen::Update() {
    TransitionScreen::Update();
    if (VibrationManager* v = VibrationManager::Get()) v->Update();
    UpdateLegend();
}

// Steps through three states: 0 shows a layout for 5 s, 1 fades it out over 1 s, and -1 fades the
// other one in over 1 s. The first swap therefore comes after about 6 s and later ones about 7 s
// apart.
void ControlOptionsScreen::UpdateLegend() {
    fTimeToFade = std::max(0.0f, fTimeToFade - gUpdateTimeDelta);
    if (fTimeToFade <= 0.0f) {
        if (iFadeOut == 0) {
            iFadeOut = 1;
        } else if (iFadeOut == 1) {
            iFadeOut = -1;
            currentMapping = 1 - currentMapping;
            if (pConfigHeader) pConfigHeader->SetStringIndex(pConfigHeaderTranslations[currentMapping]);
        } else {
            iFadeOut = 0;
        }
        fTimeToFade = iFadeOut == 0 ? kLegendShown : kLegendFade;
    }
    const bool fading = iFadeOut != 0;
    // Meaningful during a fade only: in state 0 the timer starts at 5 and this gives -4, which is
    // why the uses below depend on fading.
    const float a = iFadeOut == 1 ? fTimeToFade : 1.0f - fTimeToFade;
    if (fading) SetAlpha(pConfigHeader, a);
    // The two images belong to the second layout only.
    const float imageAlpha = currentMapping == 1 ? (fading ? a : 1.0f) : 0.0f;
    // While the first layout is up the images are forced to alpha 0 each frame; the second layout,
    // once fully shown, leaves them as the fade set them.
    if (fading || currentMapping == 0) {
        SetAlpha(pNunchuckDown, imageAlpha);
        SetAlpha(pAimButton, imageAlpha);
    }
    if (!pControls) return;
    char text[256];
    for (int i = 0; i < kLegendRows; i++) {
        // Child order matters: row i shows the input in pControlButtons[i].
        UIText* row = ui_cast<UIText*>(pControls->GetChild(i));
        if (!row) continue;
        LegendText(currentMapping + mappingOffset, pControlButtons[i], text, (int)sizeof text);
        const char* shown = row->GetShownText();
        // Text is set just when it differs, or when the row still shows a string by id, which
        // spares the widget a needless change each frame.
        if (row->stringId || !shown || strcmp(shown, text) != 0) row->SetText(text);
        if (fading) SetAlpha(row, a);
    }
}

// ---- sound settings ------------------------------------------------------------------------

void SoundOptionsScreen::setMusicVol(float v, PZSlider* bar) {
    TZMusic_SetMasterVolume(v);
    // Nothing here limits v, so the value is read back from the sound layer and that one is stored
    // and shown. A step up from 1.0 asks for 1.1, and the setting takes whatever the layer kept.
    const float kept = TZMusic_GetMasterVolume();
    PlayerInfo::GetPlayerSettings()->fMusicVolume = kept;
    if (bar) bar->SetProgress(kept);
}

void SoundOptionsScreen::setSFXVol(float v, PZSlider* bar) {
    TZSound_SetMasterSFXVolume(v);
    const float kept = TZSound_GetMasterSFXVolume();
    PlayerInfo::GetPlayerSettings()->fSFXVolume = kept;
    if (bar) bar->SetProgress(kept);
}

void SoundOptionsScreen::setDialogVol(float v, PZSlider* bar) {
    TZSound_SetMasterDialogueVolume(v);
    const float kept = TZSound_GetMasterDialogueVolume();
    PlayerInfo::GetPlayerSettings()->fDialogVolume = kept;
    if (bar) bar->SetProgress(kept);
}

void SoundOptionsScreen::Init() {
    TransitionScreen::Init();
    transitionStyle = 1;
    pChange = nullptr;
}

void SoundOptionsScreen::Resolve() {
    UIScreen::Resolve();
    pOptions = ui_cast<UIButtonGroup*>(FindChild("Options"));
    // This order is shared with pBars, with the row numbers 0 to 2 in Step and with kNames; row 3
    // is taken to be the reset button.
    const char* bars[3] = {"MusicVolSlider", "SFXVolSlider", "DialogueVolSlider"};
    for (int i = 0; i < 3; i++) {
        pBars[i] = pOptions ? ui_cast<PZSlider*>(pOptions->FindChild(bars[i])) : nullptr;
        if (pBars[i]) pBars[i]->SetProgress(1.0f);
    }
    pResetButton = pOptions ? ui_cast<UIButton*>(pOptions->FindChild("ResetButton")) : nullptr;
    pChange = ui_cast<UIText*>(FindChild("Change"));
}

int SoundOptionsScreen::Selection() const { return pOptions ? pOptions->selection : -1; }

void SoundOptionsScreen::StopSample() {
    if (changeSound != -1 && TZSound_IsPlaying(changeSound)) TZSound_Stop(changeSound);
    // Reset even if the sound had ended by itself, as -1 is what marks that no sample is held.
    changeSound = -1;
}

void SoundOptionsScreen::PlayDialogueSample() {
    if (dlgChangeSound > 0) changeSound = Sound_DialoguePlay2D(dlgChangeSound, nullptr, nullptr, true);
}

int SoundOptionsScreen::OnEnter() {
    const int r = TransitionScreen::OnEnter();
    dlgChangeSound = 0;
    OptionsScreens_TakeController(this);
    if (pOptions && WasPushed(this)) pOptions->SendScriptMessage(UIMSG_Reset, 0);
    bInScreen = true;
    // The dialogue sample is the first line of its sound event; without the event there is none.
    const int event = TZSound_ResolveSound("GuiDialogueVolume", nullptr);
    // Each level is checked before it is read: a failed lookup, an event without materials or a
    // material without variations leaves the sample at 0.
    if (TZSoundEvent* e = event > 0 ? gsData.GetSoundEvent(event) : nullptr)
        if (e->numMaterials && e->pMaterials[0].numVariations) dlgChangeSound = e->pMaterials[0].pVariations[0].soundID;
    sfxChangeSound = TZSound_ResolveSound("GuiSoundVolume", nullptr);
    changeSound = -1;
    // No former row: the first Update after entry then starts no sample.
    lastSelection = -1;
    const PlayerSettings* s = PlayerInfo::GetPlayerSettings();
    setMusicVol(s->fMusicVolume, pBars[0]);
    setSFXVol(s->fSFXVolume, pBars[1]);
    setDialogVol(s->fDialogVolume, pBars[2]);
    if (pOptions) pOptions->SetSelection(0);
    return r;
}

int SoundOptionsScreen::OnSelect() {
    const int r = UIScreen::OnSelect();
    if (pResetButton && pOptions && pOptions->GetChild(pOptions->selection) == pResetButton) {
        setMusicVol(1.0f, pBars[0]);
        setSFXVol(1.0f, pBars[1]);
        setDialogVol(1.0f, pBars[2]);
        OSReport("Options: volumes reset\n");
    }
    return r;
}

void SoundOptionsScreen::Step(float delta) {
    const PlayerSettings* s = PlayerInfo::GetPlayerSettings();
    switch (Selection()) {
    case 0:
        setMusicVol(s->fMusicVolume + delta, pBars[0]);
        break;
    case 1:
        setSFXVol(s->fSFXVolume + delta, pBars[1]);
        // An effect sample still playing is left to finish, while the dialogue sample below is cut
        // and restarted at each step.
        if (changeSound == -1 || !TZSound_IsPlaying(changeSound)) changeSound = TZSound_Play(sfxChangeSound, 0, 1.0f, 0.0f);
        break;
    case 2:
        setDialogVol(s->fDialogVolume + delta, pBars[2]);
        StopSample();
        PlayDialogueSample();
        break;
    default:
        // Also taken for the reset row and for -1, which keeps the two array lookups below in
        // range.
        return;
    }
    static const char* const kNames[3] = {"music", "effects", "dialogue"};
    const float kept[3] = {s->fMusicVolume, s->fSFXVolume, s->fDialogVolume};
    OSReport("Options: %s volume %.1f\n", kNames[Selection()], kept[Selection()]);
}

int SoundOptionsScreen::OnLeft() {
    UIScreen::OnLeft();
    Step(-0.1f);
    return 0;
}

int SoundOptionsScreen::OnRight() {
    UIScreen::OnRight();
    Step(0.1f);
    return 0;
}

void SoundOptionsScreen::Update() {
    TransitionScreen::Update();
    if (!bInScreen) return;
    const int sel = Selection(), last = lastSelection;
    // The music plays on its own row and the reset row only.
    if (sel != 0 && sel != 3) TZMusic_SetPaused(true, true);
    if (sel == 0) {
        if (last == 1 || last == 2) StopSample();
        TZMusic_SetPaused(false, true);
    } else if (sel == 1 && (last == 0 || last == 2)) {
        // Samples start on arrival from another volume row. Coming from the reset row, or with
        // last at -1, no sample starts.
        StopSample();
        if (!TZSound_IsPlaying(-1)) changeSound = TZSound_Play(sfxChangeSound, 0, 1.0f, 0.0f);
    } else if (sel == 2 && (last == 0 || last == 1)) {
        StopSample();
        PlayDialogueSample();
    }
    if (pChange) pChange->SetStringIndex(sel == 3 ? "TEXT_TOGGLE_BUTTON" : "TEXT_CHANGE_BUTTON");
    // Stored after the comparisons above, which need the row of the previous frame.
    lastSelection = sel;
}

int SoundOptionsScreen::OnExit() {
    const int r = UIScreen::OnExit();
    bInScreen = false;
    const int sel = Selection();
    // On row 0 the music has been playing, so a paused game has to silence it; the other rows may
    // have paused it, so a running game has to resume it.
    if (sel == 0 && bGamePaused) TZMusic_SetPaused(true, true);
    else if (sel != 0 && !bGamePaused) TZMusic_SetPaused(false, true);
    StopSample();
    return r;
}
