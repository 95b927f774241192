#include "game/GameUser/DisplaySettings.h"

#include "game/GameUser/PlayerInfo.h"
#include "qv/system/Display.h"
#include "ui/UIObject.h"

void SetWideScreen(bool wide, UIObject* cycler) {
    System_EnableWideScreenMode(wide);
    // What the display took: a refused switch leaves it as it was.
    const bool on = System_IsWideScreenEnabled();
    if (PlayerSettings* s = PlayerInfo::GetPlayerSettings()) s->bWideScreen = on;
    if (cycler) cycler->SendScriptMessage(UIMSG_SetSelection, on ? 1 : 0);
}

void SetScreenBrightnessContrast() {
    PlayerSettings* s = PlayerInfo::GetPlayerSettings();
    System_SetBrightness(1.0f + (s ? s->fScreenBright : 0.0f));
}
