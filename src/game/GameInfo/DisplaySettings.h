#pragma once
// The display settings the saved settings apply. The options screens own
// them (they are defined there); the save data, below the screens in the
// folder order, applies them through this header.
class PZCycler;

// Switches the wide-screen display on or off (the cycler shows the choice when given).
void SetWideScreen(bool wide, PZCycler* cycler);
// Applies the saved screen brightness and contrast.
void SetScreenBrightnessContrast();
