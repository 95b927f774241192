#pragma once
// The options screens' display settings, applied from the saved settings
// (the save data reaches them through game/GameInfo/DisplaySettings.h).
class PZCycler;

// Switches the wide-screen display on or off (the cycler shows the choice when given).
void SetWideScreen(bool wide, PZCycler* cycler);
// Applies the saved screen brightness and contrast.
void SetScreenBrightnessContrast();
