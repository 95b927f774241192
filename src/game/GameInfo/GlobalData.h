#pragma once
// The game's run-wide gameplay switches, one record `gb`.
#include "qv/math/QVVector3.h"

enum TheGameMode {
    TGM_Normal = 0,
    TGM_Hard = 1,
};

// Run-wide gameplay switches.
class GlobalData {
public:
    unsigned int m_cheatMask = 0;
    bool bBossFight;
    bool bIncreaseLockAngle;
    TheGameMode gameMode;
    QVVector3 vGlydScrollFwdDirection;
    QVVector3 vGlydScrollUpDirection;
    float fGravity;
    bool bPauseGame;
    bool bPauseNoPauseMenu;
    bool bPauseScreen;
    int iPausedPlayer;
    bool bIsLowGravityEnabled;
    bool bDoubleJumpEnabled = false;
    int uniqueID;
    // The level's script ended the level: set until the ratings screen goes
    // with the in-game state.
    bool bLevelEnded = false;

    GlobalData();
    void Reset();
};

extern GlobalData gb;

// Set while the game is paused (scripts and rumble stand still).
extern bool bGamePaused;

// Set while the end-of-level ratings screen shows.
extern bool displayRatingsScreen;

// Set while chunk streaming is busy (a chunk waits in the load queue or a
// slot is being worked on); the chunk manager keeps it every update.
extern bool bChunkStreaming;
