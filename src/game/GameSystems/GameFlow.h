#pragma once
// The game flow's face to the script commands: the world, the players, chunk
// streaming and the players' shared record. The global game record, the
// controllers, level loading and music have their own headers.
#include "game/Entities/World.h"
#include "game/GameSystems/Game.h"
#include "game/GameSystems/GameInput.h"
#include "game/GameSystems/Music.h"
#include "game/GameInfo/WorldInfo.h"
#include "game/GameUser/PlayerManager.h"
#include "game/LoadLevel/LoadLevel.h"
#include "qv/core/Debug.h"

// The players' shared record (PlayerInfo::GetPlayerCollectiveData) records the
// unlockable as collected (PlayerCollectiveData::CollectUnlockable).
void PlayerCollectiveData_CollectUnlockable(int unlockableID);

class ChunkManager {
public:
    void Init() { PLACEHOLDER(); }
    void Deinit() { PLACEHOLDER(); }
    void Update() { PLACEHOLDER(); }
    void Draw() { PLACEHOLDER(); }
    static void StaticInit();
    static void StaticDeinit();
    static void UnloadChunk(const char* name);
    static void QueueChunk(const char* name);
};
