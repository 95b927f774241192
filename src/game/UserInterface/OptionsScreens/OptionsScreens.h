#pragma once
// The options screens of the front end and the pause menu: the hub, and the
// screen settings (brightness and subtitles). Every change is written into the
// player settings of the save data at once.
#include "ui/UIScreen.h"
#include "ui/UIWidgets.h"

class PZSlider;
class PZCycler;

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

// The three settings screens and the hub take the pause menu's controller and
// move the pointer to controller 1 when that is it.
void OptionsScreens_TakeController(UIScreen* screen);
