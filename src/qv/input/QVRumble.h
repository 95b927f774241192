#pragma once
// Stops the four remotes' vibration around pauses and screens.

extern bool vibrationPaused;
extern bool QVRumble_bEnabled;

void QVRumble_Reset();
void QVRumble_Pause();
void QVRumble_Resume();
void QVRumble_Push();
