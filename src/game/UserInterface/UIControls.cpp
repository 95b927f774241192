/*
 * Answers the front end's pointer, device and button calls; the two queries return fixed values,
 * QVIDEV_Joy0 and false.
 */
#include "game/UserInterface/UIControls.h"

#include "qv/core/Debug.h"

void UIControls_EnablePointer(int) { PLACEHOLDER(); }
void UIControls_DisablePointer(int) { PLACEHOLDER(); }
void UIControls_SetDevice(QVInputDevices) { PLACEHOLDER(); }
QVInputDevices UIInput(int) {
    PLACEHOLDER();
    return QVIDEV_Joy0;
}
bool UIControls_AnyPressed(FrontEndControl) {
    PLACEHOLDER();
    return false;
}
