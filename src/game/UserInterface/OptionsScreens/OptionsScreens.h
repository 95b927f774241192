#pragma once
// The options screens of the front end and the pause menu: the hub, the
// controls (the remote layout and its animated legend), the screen settings
// (brightness and subtitles) and the sound settings (three volumes with
// audible samples). Every change is written into the player settings of the
// save data at once.
#include "ui/UIScreen.h"
#include "ui/UIWidgets.h"

class PZSlider;
class PZCycler;
class GameInput;

class OptionsScreen : public TransitionScreen {
public:
    UI_DESCRIPTOR();
    int OnEnter() override;
};

class ScreenOptionsScreen : public TransitionScreen {
public:
    UI_DESCRIPTOR();
    PZSlider* pBrightBar = nullptr;
    float brightness = 0.0f;
    PZSlider* pContrastBar = nullptr;
    UIButtonGroup* pOptions = nullptr;
    PZCycler* pSubtitles = nullptr;
    PZCycler* pWideScreen = nullptr;
    PZCycler* pProgressiveScan = nullptr;
    UIText* pCancel = nullptr;
    UIText* pChange = nullptr;

    void Init() override;
    void Resolve() override;
    int OnEnter() override;
    int OnExit() override;
    void Update() override;
    int OnLeft() override;
    int OnRight() override;

private:
    void Step(float delta);
    void ToggleSubtitles();
    UIObject* SelectedRow() const;
};

class ControlOptionsScreen : public TransitionScreen {
public:
    UI_DESCRIPTOR();
    static constexpr int kLegendRows = 8;
    static constexpr int kActions = 25;
    // The engine input of each legend row, and the text of each action (empty: never listed).
    static const int pControlButtons[kLegendRows];
    static const char* const pControlTranslations[kActions];
    static const char* const pConfigHeaderTranslations[2];

    UIButtonGroup* pOptions = nullptr;
    PZCycler* pVibrationOption = nullptr;
    PZCycler* pWiiBlasterOption = nullptr;
    UIStringTable* pStrings = nullptr;
    UIStringTable* pOldStrings = nullptr;
    UIContainer* pControls = nullptr;
    UIText* pConfigHeader = nullptr;
    UIImage* pNunchuckDown = nullptr;
    UIImage* pAimButton = nullptr;
    int currentMapping = 0;
    int mappingOffset = 0;
    float fTimeToFade = 0.0f;
    int iFadeOut = 0;

    void Init() override;
    void Resolve() override;
    int OnEnter() override;
    int OnExit() override;
    int OnSelect() override;
    void Update() override;

    // The legend row's text for that input in that mapping: the actions bound
    // to the input alone, " / " between them (bounded by `size`).
    static void LegendText(int mapping, int input, char* out, int size);

private:
    void UpdateLegend();
    GameInput* PlayerInput() const;
};

class SoundOptionsScreen : public TransitionScreen {
public:
    UI_DESCRIPTOR();
    PZSlider* pBars[3] = {};
    UIButtonGroup* pOptions = nullptr;
    UIButton* pResetButton = nullptr;
    UIText* pChange = nullptr;
    int lastSelection = -1;
    int sfxChangeSound = 0;
    int dlgChangeSound = 0;
    int changeSound = -1;
    bool bInScreen = false;

    // Each sets the master volume, reads back what the sound system kept,
    // stores it in the settings and shows it on the bar (when given).
    static void setMusicVol(float v, PZSlider* bar);
    static void setSFXVol(float v, PZSlider* bar);
    static void setDialogVol(float v, PZSlider* bar);

    void Init() override;
    void Resolve() override;
    int OnEnter() override;
    int OnExit() override;
    int OnSelect() override;
    void Update() override;
    int OnLeft() override;
    int OnRight() override;

private:
    void Step(float delta);
    void StopSample();
    void PlayDialogueSample();
    int Selection() const;
};

// The three settings screens and the hub take the pause menu's controller and
// move the pointer to controller 1 when that is it.
void OptionsScreens_TakeController(UIScreen* screen);
