/*
 * Defines the gameplay record and the loose flags; the constructor sets mode and pause fields
 * once, while Reset can be repeated and leaves those, the cheat mask, double jump and bLevelEnded
 * alone.
 */
#include "game/GameInfo/GlobalData.h"
#include "game/GameInfo/MenuFlags.h"

GlobalData gb;
bool displayRatingsScreen = false;
bool bGamePaused = false;
bool bChunkStreaming = false;
bool bShowMap = false;
bool bDisableDisplayRGB8 = false;

GlobalData::GlobalData() {
    gameMode = TGM_Normal;
    bPauseGame = bPauseNoPauseMenu = bPauseScreen = false;
    iPausedPlayer = 0;
    Reset();
}

void GlobalData::Reset() {
    uniqueID = 10000;
    bIncreaseLockAngle = false;
    bBossFight = false;
    bIsLowGravityEnabled = false;
    vGlydScrollFwdDirection = QVVector3(0.0f, 0.0f, 0.0f);
    vGlydScrollUpDirection = QVVector3::up;
    fGravity = 1979.9998779296875f;
}
