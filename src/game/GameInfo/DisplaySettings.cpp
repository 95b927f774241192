#include "game/GameInfo/DisplaySettings.h"

#include "game/GameUser/PlayerInfo.h"
#include "game/UserInterface/PZButton.h"
#include "qv/system/Display.h"

void SetWideScreen(bool wide, PZCycler* cycler) {
    System_EnableWideScreenMode(wide);
    // What the display took: a refused switch leaves it as it was.
    const bool on = System_IsWideScreenEnabled();
    if (PlayerSettings* s = PlayerInfo::GetPlayerSettings()) s->bWideScreen = on;
    if (cycler) cycler->SelectOption(on ? 1 : 0);
}

void SetScreenBrightnessContrast() {
    PlayerSettings* s = PlayerInfo::GetPlayerSettings();
    System_SetBrightness(1.0f + (s ? s->fScreenBright : 0.0f));
}
