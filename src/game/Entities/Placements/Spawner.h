#pragma once
// A level entity that owns a fixed pool of pre-made actors of one type and
// hands them out to the spawn points that name it by unique id. The pool is
// made once at load; spawning and returning an actor only move a mark and
// swap two entries. Each frame the spawner keeps its points in two lists,
// active (within reach of the player camera, nearest first) and inactive,
// lets every active point spawn as long as it may and, when the pool runs
// dry, takes an actor back from a point out of reach.
#include "game/Entities/Core/GameEntity.h"

class Actor;
class SpawnPointObject;

// At most this many of one spawner's points are in reach at once; the rest
// wait in the inactive list.
constexpr int kSpawnerMaxActivePoints = 256;

// The spawner's instance record.
#define SPAWNERREFLECT_FIELDS(X)      \
    X(STR, pInstanceName, _, _, _)    \
    X(STR, pActorName, _, _, _)       \
    X(INT, poolSize, 1, _, _, 1)
REFLECT_RECORD_CLASS_BASE(SpawnerReflect, SPAWNERREFLECT_FIELDS, GameEntityReflect)

// The pool: `count` actors, the entries before `mark` free, from `mark` on in
// use. Taking moves the mark back and returns the entry there; giving one
// back swaps it with the entry at the mark and moves the mark on, so the
// actor given back last is taken next. With ids, the id texts move with
// their own mark in step.
class SpawnPoolObject : public QVHeapObject {
public:
    const char* pActorType = nullptr;  // the spawner's "pActorName"; not owned
    Actor** m_ppActors = nullptr;
    char** m_ppNames = nullptr;        // one id text per entry; null without ids
    int m_count = 0;
    int m_mark = 0;
    GameEntity* m_pOwner = nullptr;
    char* m_pNamePool = nullptr;       // the id texts, kIdTextSize apart
    const char* m_pActorName = nullptr;  // "pInstanceName" when it gives ids, else null

    static SpawnPoolObject* Create(const char* actorType, int poolSize, GameEntity* owner);
    void Destroy();
    // A free actor (with its id when the pool gives ids), or null.
    Actor* Spawn();
    // Gives an in-use actor back; an actor not in use is ignored.
    void Despawn(Actor* actor);
    bool HasFree() const { return m_mark > 0; }
    // In-use entry i (0 .. InUseCount-1).
    int InUseCount() const { return m_count - m_mark; }
    Actor* InUse(int i) const { return m_ppActors[m_mark + i]; }

private:
    void CreateNameString();
    void CreateActorPool();
};

class Spawner : public GameEntity {
public:
    // How far from the player camera a spawn point is in reach.
    static float m_maxUpdateDist;

    SpawnPoolObject* m_pPool = nullptr;
    SpawnPointObject* m_pActiveList = nullptr;
    SpawnPointObject* m_pInActiveList = nullptr;

    void Init() override;
    void LoadDone() override;
    void Deinit() override;
    void Update() override;
    void Draw() override;
    bool CreateReflect() override;
    int ReflectAll(QVIniLine* line, ReflectMethod method) override;

    SpawnerReflect* Record() const { return static_cast<SpawnerReflect*>(pReflect); }
    void AddSpawnPoint(SpawnPointObject* point);
    void RemoveSpawnPoint(SpawnPointObject* point);
    // An actor from the pool, or null when none is free (or there is no pool).
    Actor* Spawn();
    // Takes the actor back into the pool and tells the spawn point it is gone.
    void DespawnActor(Actor* actor, SpawnPointObject* spawnPoint);
    // Takes the actor back into the pool and lets the spawn point use it again.
    void RecycleActor(Actor* actor, SpawnPointObject* spawnPoint);
    // Frees one pool actor for the requester: one of a point out of reach,
    // else the farthest beyond reach (with force, at any distance).
    bool RecycleActor(SpawnPointObject* requester, bool force);
    void RecyclePlayerVehicle(Actor* player);
    void UpdateActiveList();
    void SortActiveList(float* distances);

private:
    // Unlinks the point from whichever list holds it; false when neither does.
    bool Unlink(SpawnPointObject* point);
    bool m_bWarnedReach = false;
};

// Set while a spawner or a spawn-point object is torn down: the pool then
// leaves returned actors their ids.
extern bool bLevelEnding;
