#pragma once
// The display settings the saved settings apply and the options screens
// change: the wide-screen switch and the screen's brightness and contrast.
// They live with the settings record they read and write.
class UIObject;

// Switches the wide-screen display on or off; a cycler, when given, is sent
// SetSelection with the option to show (1 wide, 0 not).
void SetWideScreen(bool wide, UIObject* cycler);
// Applies the saved screen brightness and contrast.
void SetScreenBrightnessContrast();
