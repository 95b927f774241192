#pragma once
// A level entity that owns a fixed pool of props of one type, made at load
// and held out of the scene, and puts one of them at one of its spawn points
// each time it is switched on (MSG_On), or on a timer, when the spot is free.
// Every so many spawns it fires the event "Spawn" on itself.
#include "game/Entities/Core/GameEntity.h"

// One spawn point of a prop spawner: a place and a turn (pitch, yaw, roll).
#define PROPSPAWNPOINT_FIELDS(X)           \
    X(VEC3, pos, (0.0f, 0.0f, 0.0f), _, _) \
    X(VEC3, rot, (0.0f, 0.0f, 0.0f), _, _)
REFLECT_RECORD_CLASS(PropSpawnPoint, PROPSPAWNPOINT_FIELDS)

// The prop spawner's instance record; its spawn points are "PropSpawnPoint"
// (or "pPoints") blocks.
#define PROPSPAWNERREFLECT_FIELDS(X)                  \
    X(STR, pPropName, _, _, _)                        \
    X(INT, sendMessageCount, 0, _, _)                 \
    X(INT, poolSize, 0, _, _)                         \
    X(BOOLTYPE, bSpawnOnStartup, 1, _, _, 1)          \
    X(BOOLTYPE, bSendFunctionOn, 0, _, _)             \
    X(BOOLTYPE, bCheckForRespawn, 0, _, _)            \
    X(BOOLTYPE, bEnabled, 1, _, _, 1)                 \
    X(FLOAT, respawnTime, 0.0f, _, _)                 \
    X(RECORDS, pPoints, _, PropSpawnPoint, pointCount)
REFLECT_RECORD_CLASS_BASE(PropSpawnerReflect, PROPSPAWNERREFLECT_FIELDS, GameEntityReflect)

class PropSpawner : public GameEntity {
public:
    GameEntity** m_pProp = nullptr;  // the pool, "poolSize" entries; the props belong to the scene
    int m_poolCount = 0;             // entries made
    GameEntityHandle m_hLastSpawned;  // the prop placed last
    int m_spawnCount = 0;
    float m_spawnTimer = 0.0f;

    ~PropSpawner() override {}
    void LoadDone() override;
    void Deinit() override;
    void Resolve() override;
    void Update() override;
    void Message(QVMessage* msg) override;
    bool CreateReflect() override;
    int ReflectAll(QVIniLine* line, ReflectMethod method) override;

    PropSpawnerReflect* Record() const { return static_cast<PropSpawnerReflect*>(pReflect); }
    // Places at most one free pool prop at its point, once the respawn time has passed.
    void Spawn();

private:
    Matrix TargetFrame(int entry) const;
    bool SpotIsFree(GameEntity* prop, const Matrix& at) const;
};
