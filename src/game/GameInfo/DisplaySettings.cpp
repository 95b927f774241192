#include "game/GameInfo/DisplaySettings.h"

#include "qv/core/Debug.h"

void SetWideScreen(bool, PZCycler*) { PLACEHOLDER(); }
void SetScreenBrightnessContrast() { PLACEHOLDER(); }
