#pragma once
// Asking for the next level. The screens below the level loading states in
// the folder order, the memory card's among them, switch levels through this
// record; the loading states read it and take the switch when they can.
#include "game/GameInfo/LevelSelector.h"

struct LevelSwitch {
    char startLevelName[64] = "none";  // the level the next load starts
    char returnLevelName[64] = "";     // the level to return to; the menus clear it before starting a level
    bool bShouldSwitch = false;        // a switch to it is asked for
    bool bScreenCapture = false;       // the current frame stays on screen while the load begins
    bool bLevelRefused = false;        // the last name asked for could not be taken: a switch to it is refused
    LevelSelector levelSelector;       // the level-availability table, read by the loading states' resources
    int nextChallengeID = 0;           // numbering of the next level's challenge markers (the challenge
                                       // manager's m_NextID names it), restarted when a switch is asked for
};
extern LevelSwitch gLevelSwitch;

// The level the next load starts (the name is copied; null asks the
// level-availability table for the start level).
void LoadLevel_SetLevel(const char* name);
// The level a new game starts in.
const char* LoadLevel_DetermineStartLevel();
// The level set for loading.
const char* LoadLevel_GetLevel();
// Asks for (or withdraws) a switch to the level set; with a screen capture
// the current frame stays on screen while the load begins.
void LoadLevel_Activate(bool activate, bool withScreenCapture);
