#pragma once
// A player slot's record: the slot index, the player's actor and the
// player's progress (power-ups among it).
#include "game/Tools/GameEntityHandle.h"

enum PowerUpType {
    PUT_DoubleDamage = 0,
};

class PlayerProgressData {
public:
    // True while the power-up is active.
    bool IsPowerupActive(PowerUpType type);
};

enum UnlockableID {
    UT_None = -1,
    UT_Temp01 = 0,
    UT_Temp02 = 1,
    UT_Temp03 = 2,
    UT_Temp04 = 3,
    UT_Temp05 = 4,
    UT_MaxUnlockableTypes = 5,
};

// The record both players share: collected artefacts and unlockables.
class PlayerCollectiveData {
public:
    // Records the unlockable as collected.
    void CollectUnlockable(UnlockableID id);
};

// The player's saved settings.
struct PlayerSettings {
    float fScreenBright = 0.0f;
    float fMusicVolume = 1.0f;
    float fSFXVolume = 1.0f;
    float fDialogVolume = 1.0f;
};

class PlayerInfo {
public:
    short index = 0;            // the slot, 0 or 1 (also the input device)
    GameActorHandle hEntity;    // the player's actor; empty when the slot has none

    PlayerProgressData* GetPlayerProgressData();
    // The record shared by both players (the same for every player).
    PlayerCollectiveData* GetPlayerCollectiveData();
    // The saved settings (the same for every player).
    static PlayerSettings* GetPlayerSettings();
};
