#pragma once
// The game flow's face to the script commands: the global game record, the
// world, the players, level loading, chunk streaming and music.
#include "qv/math/QVVector3.h"

class GameEntity;
class GameInput;

struct GlobalData {
    bool bPauseGame = false;
    bool bBossFight = false;
    QVVector3 vGlydScrollFwdDirection;
    QVVector3 vGlydScrollUpDirection;
    bool bIsLowGravityEnabled = false;
};
extern GlobalData gb;

class World {
public:
    static World* Get();
    // The prop whose unique id is the text read as a decimal number, or null.
    static GameEntity* Find(const char* text);
    static GameEntity* Find(int id);
    void EnableWeather(bool on);
};

class WorldInfo {
public:
    bool bReplayMode = false;
    static WorldInfo* Get();
    // The level record of that name (ignoring case), or null.
    const void* GetLevel(const char* name) const;
};

class PlayerManager {
public:
    static PlayerManager* Get();
    bool IsMultiplayer();
    // The actor of player slot 0 or 1 (null for an empty slot).
    GameEntity* GetPlayerEntity(int slot);
    // Whether the slot holds a player record.
    bool HasPlayerRecord(int slot);
};

// The players' shared record (PlayerInfo::GetPlayerCollectiveData) records the
// unlockable as collected (PlayerCollectiveData::CollectUnlockable).
void PlayerCollectiveData_CollectUnlockable(int unlockableID);

class GameInput {
public:
    float GetButtonState(const char* action);
};

void LoadLevel_SetLevel(const char* name);
void LoadLevel_Activate(bool bSwitch, bool bScreenCapture);

class ChunkManager {
public:
    static void UnloadChunk(const char* name);
    static void QueueChunk(const char* name);
};

void Music_AddToStack(const char* name, bool flag);
void Music_Play(const char* name, bool flag);
void Music_Stop(float fadeTime);
