#pragma once
// The options screens' display settings, applied from the saved settings.
class PZCycler;

// Switches the wide-screen display on or off (the cycler shows the choice when given).
void SetWideScreen(bool wide, PZCycler* cycler);
// Applies the saved screen brightness and contrast.
void SetScreenBrightnessContrast();
