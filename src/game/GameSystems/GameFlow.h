#pragma once
// The game flow's face to the script commands: the world, the players, chunk
// streaming and the players' shared record. The global game record, the
// controllers, level loading and music have their own headers.
#include "game/GameSystems/Game.h"
#include "game/GameSystems/GameInput.h"
#include "game/GameSystems/Music.h"
#include "game/GameSystems/Singleton.h"
#include "qv/core/Debug.h"
#include "qv/core/QVHeap.h"
#include "game/LoadLevel/LoadLevel.h"
#include "game/GameUser/PlayerManager.h"
#include "game/LoadLevel/WorldInfo.h"

#include "game/Messages/PropRegistry.h"

class GameEntity;

class World : public QVHeapObject, public Singleton<World> {
public:
    // The broadcast categories of the level's props.
    PropRegistry propRegistry;
    // The level's ground colour, for ground rays that find none.
    QVVector4 defaultGroundColour{1.0f, 1.0f, 1.0f, 1.0f};

    World() { pInstance = this; }
    void Init();
    void Deinit();
    void Update();
    void Draw() { PLACEHOLDER(); }

    // The registry's operations: join, leave, membership and broadcasts.
    void BroadcastListAdd(QVProp* prop, int mask) { propRegistry.Add(mask, prop); }
    bool BroadcastListExists(QVProp* prop, int mask) const { return propRegistry.BroadcastListExists(prop, mask); }
    void BroadcastListRemove(QVProp* prop, int mask) { propRegistry.Remove(mask, prop); }
    void BroadcastMessage(QVMessage* msg, int mask) { propRegistry.SendMessage(mask, msg); }
    // To the props near the sphere (x, y, z the centre, w the radius), except `except`.
    void BroadcastMessage(QVMessage* msg, const QVVector4& sphere, int mask, GameEntity* except);
    // The prop whose unique id is the text read as a decimal number, or null.
    static GameEntity* Find(const char* text);
    static GameEntity* Find(int id);
    void EnableWeather(bool on);
};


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
