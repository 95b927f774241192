#pragma once
// The two player slots and what the rest of the game asks of them.
#include "game/Tools/Singleton.h"
#include "qv/core/Debug.h"

class GameEntity;
class PlayerInfo;

class PlayerManager : public Singleton<PlayerManager> {
public:
    // Player slots in use (0 to 2).
    int totalPlayers = 0;

    PlayerManager() { pInstance = this; }
    void Init() { PLACEHOLDER(); }
    void Deinit() { PLACEHOLDER(); }
    void Update() { PLACEHOLDER(); }
    void Draw() { PLACEHOLDER(); }

    bool IsMultiplayer();
    // The record of slot 0 or 1 (null for an empty slot).
    PlayerInfo* GetPlayerBySlot(int slot);
    // The actor of player slot 0 or 1 (null for an empty slot).
    GameEntity* GetPlayerEntity(int slot);
    // Whether the slot holds a player record.
    bool HasPlayerRecord(int slot);
    // Whether slot 0 or 1 holds an entity whose player brain is active.
    bool IsPlayerActive(int slot);
    // The number of slots whose entity has an active player brain (0 to 2).
    int GetNmbrOfHumanPlayers();
};
