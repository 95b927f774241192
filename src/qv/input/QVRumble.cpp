/*
 * Zeroes the four remotes' lasting vibration amounts through QVInput_Vibrate on reset, push and
 * pause, and keeps a paused flag; its calls do nothing while QVRumble_bEnabled is false.
 */
#include "qv/input/QVRumble.h"

#include "qv/input/QVInput.h"

bool vibrationPaused = false;
bool QVRumble_bEnabled = true;

namespace {

void StopAll() {
    for (int i = 0; i < 4; i++) QVInput_Vibrate((QVInputDevices)i, 0.0f, 0.0f);
}

}  // namespace

void QVRumble_Reset() {
    if (!QVRumble_bEnabled) return;
    vibrationPaused = false;
    StopAll();
}

void QVRumble_Pause() {
    if (!QVRumble_bEnabled) return;
    vibrationPaused = true;
    StopAll();
}

void QVRumble_Resume() {
    if (!QVRumble_bEnabled) return;
    vibrationPaused = false;
}

void QVRumble_Push() { QVRumble_Reset(); }
