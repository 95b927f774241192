#pragma once
// The display settings the saved settings apply and the options screens
// change: the wide-screen switch and the screen's brightness and contrast.
class PZCycler;

// Switches the wide-screen display on or off (the cycler shows the choice when given).
void SetWideScreen(bool wide, PZCycler* cycler);
// Applies the saved screen brightness and contrast.
void SetScreenBrightnessContrast();
