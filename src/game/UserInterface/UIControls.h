#pragma once
// The user interface's controls: the remotes' pointer and the controlling device.
#include "qv/input/QVInput.h"

void UIControls_EnablePointer(int controller);
void UIControls_DisablePointer(int controller);
void UIControls_SetDevice(QVInputDevices device);

// The front end's controls (indices of the input module's controls).
enum FrontEndControl {
    FC_Start = 8,
    FC_Back = 11,
    FC_Confirm = 12,
    FC_Skip = 16,
};
// True when a front-end control was pressed on any controller this frame.
bool UIControls_AnyPressed(FrontEndControl control);
// The input device of a controller; -1: the controller now in charge.
QVInputDevices UIInput(int controller);
