#pragma once
// The level entities that carry a spawn-point object: SpawnPoint, driven by
// the spawner its record names and switched by the level's messages, and
// PlayerSpawn, which makes the players' characters at load and places them
// when it resolves and on MSG_Spawn.
#include "game/Entities/Core/GameEntity.h"
#include "game/Entities/Placements/SpawnPointObject.h"

class Actor;

// The spawn point's instance record: the embedded spawn record ("data"
// block) and the base unique id of its actors.
#define SPAWNPOINTREFLECT_FIELDS(X)       \
    X(RECORD, data, _, SpawnPointObjectData, _) \
    X(STR, pInstanceName, _, _, _)
REFLECT_RECORD_CLASS_BASE(SpawnPointReflect, SPAWNPOINTREFLECT_FIELDS, GameEntityReflect)

enum PlayerSpawnType : unsigned int {
    PST_Vardan = 0,
    PST_Vexan = 1,
};
extern const EnumReflect PlayerSpawnTypeTable[];
extern const int PlayerSpawnTypeFlags;

#define PLAYERSPAWNREFLECT_FIELDS(X) X(FLAGS, type, PST_Vardan, PlayerSpawnType, _)
REFLECT_RECORD_CLASS_BASE(PlayerSpawnReflect, PLAYERSPAWNREFLECT_FIELDS, SpawnPointReflect)

// A player spawn places at most the two players.
constexpr int kPlayerSpawnMaxPlayers = 2;

class SpawnPoint : public GameEntity {
public:
    SpawnPointObject* pObj = nullptr;  // owned

    void Init() override;
    void LoadDone() override;
    void Deinit() override;
    void Resolve() override;
    void Message(QVMessage* msg) override;
    void Enable() override;
    void Disable() override;
    bool CreateReflect() override;
    int ReflectAll(QVIniLine* line, ReflectMethod method) override;
    // One actor from the spawner's pool, placed at once when the point allows it.
    virtual Actor* Spawn();

    SpawnPointReflect* Record() const { return static_cast<SpawnPointReflect*>(pReflect); }
    void MessageHandler_On();
};

class PlayerSpawn : public SpawnPoint {
public:
    Actor* m_pPlayer[kPlayerSpawnMaxPlayers] = {};

    void Init() override;
    void LoadDone() override;
    void Deinit() override;
    void Resolve() override;
    void Message(QVMessage* msg) override;
    bool CreateReflect() override;
    int ReflectAll(QVIniLine* line, ReflectMethod method) override;
    Actor* Spawn() override;

    PlayerSpawnReflect* Record() const { return static_cast<PlayerSpawnReflect*>(pReflect); }
    void MessageHandler_Spawn();
    // Makes the players' actors of the named types, out of play.
    void CreateActorProps(const char** names);
    // The players this spawn makes: its record's maxActiveItems, at most two.
    int PlayerCount() const;
};
