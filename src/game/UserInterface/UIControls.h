#pragma once
// The user interface's controls: the remotes' pointer and the controlling device.
#include "qv/input/QVInput.h"

void UIControls_EnablePointer(int controller);
void UIControls_DisablePointer(int controller);
void UIControls_SetDevice(QVInputDevices device);
