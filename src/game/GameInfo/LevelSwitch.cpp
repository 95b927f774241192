/*
 * Holds the pending level request in one global record: LoadLevel_SetLevel checks and copies the
 * name, and LoadLevel_Activate separately raises or withdraws the switch.
 */
#include "game/GameInfo/LevelSwitch.h"

#include <cstring>

#include "platform/OS.h"

LevelSwitch gLevelSwitch;

void LoadLevel_SetLevel(const char* name) {
    // A null name asks the level-availability table for the start level.
    if (!name) name = gLevelSwitch.levelSelector.GetStartLevel();
    // The terminator needs a place too, so 63 characters fit and 64 are refused; a refused name
    // leaves the earlier one in place.
    if (strlen(name) >= sizeof gLevelSwitch.startLevelName) {
        OSReport("LoadLevel: level name \"%.32s...\" is longer than %d characters; not taken\n", name,
                 (int)sizeof gLevelSwitch.startLevelName - 1);
        gLevelSwitch.bLevelRefused = true;
        return;
    }
    gLevelSwitch.bLevelRefused = false;
    memcpy(gLevelSwitch.startLevelName, name, strlen(name) + 1);
}

const char* LoadLevel_GetLevel() { return gLevelSwitch.startLevelName; }
const char* LoadLevel_DetermineStartLevel() { return gLevelSwitch.levelSelector.GetStartLevel(); }

void LoadLevel_Activate(bool activate, bool withScreenCapture) {
    gLevelSwitch.nextChallengeID = 0;
    gLevelSwitch.bShouldSwitch = activate;
    // Withdrawing a switch leaves the capture flag as it was.
    if (activate) gLevelSwitch.bScreenCapture = withScreenCapture;
}
