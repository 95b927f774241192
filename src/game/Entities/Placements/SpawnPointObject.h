#pragma once
// The spawn record and the object that runs it. Every place that puts
// characters into play (a spawn point, the player spawn, a boss fight's
// stage, a carrier's crew) owns one SpawnPointObject over a
// SpawnPointObjectData read from its owner's ini lines: where actors appear,
// how many in all and at once, the delay between them, the spawner that
// supplies them and the goals they start with. The object decides when and
// where a spawn may happen, readies the actor, counts spawns and deaths and
// tells its owner by script events ("onSpawn", "onDespawn", "onRecycle",
// "onDeath", "onAllDead", "onAlert").
#include "game/AI/AIData.h"
#include "game/Reflection/ReflectRecord.h"
#include "game/Tools/GameEntityHandle.h"
#include "qv/core/QVHeap.h"
#include "qv/math/Matrix.h"
#include "qv/math/QVVector3.h"

class Actor;
class AIGoal;
class GameEntity;
class Spawner;
struct QVMessage;
template <class T, class W>
class PriorityQueue;

extern const EnumReflect TargetedPriorityTypesTable[];
extern const int TargetedPriorityTypesFlags;

// The blocked state is one 32-bit mask: a record's first 32 points are used.
constexpr int kSpawnMaxPoints = 32;

// One place an actor walks to after spawning: the translation of its frame.
#define MOVETODATA_FIELDS(X) X(MATRIX, localToWorld, (Matrix::identity), _, _)
REFLECT_RECORD_CLASS(MoveToData, MOVETODATA_FIELDS)

// One spawn point: where (world space, or the attachment's space when the
// object has one) and facing how (pitch, yaw, roll), with the targets a
// spawned actor may walk to. pBlockingProp is run-time state, never read.
#define SPAWNPOINTDATA_FIELDS(X)             \
    X(VEC3, pos, (0.0f, 0.0f, 0.0f), _, _)   \
    X(VEC3, rot, (0.0f, 0.0f, 0.0f), _, _)   \
    X(RECORDS, pMoveToPoint, _, MoveToData, targetCount)
class SpawnPointData : public EntityReflect {
public:
    SPAWNPOINTDATA_FIELDS(REFLECT_FIELD)
    GameEntity* pBlockingProp = nullptr;
    int ReflectAll(QVIniLine* line, ReflectMethod m) override;
};

// The spawn record. Its flags (SpawnPointFlags) are settings and live state:
// the object sets and clears SPF_Active, SPF_Enabled, SPF_Paused,
// SPF_AllDeadSent and SPF_StartAlert as it runs. pSpawner is the unique id of
// the spawner entity (0: none).
#define SPAWNPOINTOBJECTDATA_FIELDS(X)                                                       \
    X(FLAGS, flags, SPF_Active | SPF_Enabled | SPF_SnapToGround, SpawnPointFlags, _)         \
    X(ENUM, targetedPriority, TPT_Normal, TargetedPriorityTypes, _)                          \
    X(RECORDS, pPoints, _, SpawnPointData, numPoints)                                        \
    X(INT, maxSpawnItems, 0, _, _)                                                           \
    X(INT, maxActiveItems, 0, _, _)                                                          \
    X(FLOAT, spawnDelay, 0.0f, _, _)                                                         \
    X(INT, pSpawner, 0, _, _)                                                                \
    X(INT, pDriverSpawnpoint, 0, _, _)                                                       \
    X(RECORD, brainData, _, AIBrainData, _)
REFLECT_RECORD_CLASS(SpawnPointObjectData, SPAWNPOINTOBJECTDATA_FIELDS)

// The goals of one spawn slot: the queue the slot's actor runs, the unique id
// text the slot gives its actor (or null), and whether an actor holds it.
struct GoalList {
    PriorityQueue<AIGoal*, float>* pGoals;
    char* pName;
    bool bInUse;
};

class SpawnPointObject : public QVHeapObject {
public:
    // Room for one slot's unique id as decimal text, sign and end included.
    static constexpr int kIdTextSize = 12;
    // Characters of one slot's move-goal script text.
    static constexpr int g_stringSize = 46;
    static int iterations;  // attempts of the current spawn request
    static const char* const g_pStartGoalCondition;
    static const char* const g_pMoveStartGoalName;

    Matrix* m_pAttach = nullptr;  // points follow this frame when set
    GameEntityHandle spawner;
    int totalSpawned = 0;
    int numCurrentlySpawned = 0;
    int numCurrentlyAlive = 0;
    int deathMessagesSent = 0;
    unsigned int blockedFlag = 0;
    float delayTimer = 0.0f;
    SpawnPointObjectData* pData = nullptr;  // not owned
    Actor** pSpawnedList = nullptr;         // maxActiveItems slots; the block also holds pGoalList
    GameEntity* pOwner = nullptr;
    char* m_pNamePool = nullptr;             // kIdTextSize characters per slot; null without ids
    AIGoalData* m_pMoveGoalData = nullptr;   // one move goal per slot, inside m_pMoveGoal
    char* m_pMoveGoal = nullptr;             // the slots' goal texts, then their move goals
    GoalList* pGoalList = nullptr;
    SpawnPointObject* pNext = nullptr;
    SpawnPointObject* pPrev = nullptr;

    // A new object of the owner over the record (which the owner keeps);
    // with createNames the slots' unique ids come from the owner's
    // "pInstanceName".
    static SpawnPointObject* Create(GameEntity* owner, SpawnPointObjectData* data, bool createNames);
    void Destroy();
    // Finds and joins the spawner, builds the goal tables. Once, from the owner's Resolve.
    void Resolve();
    // Counts the delay down by the frame time.
    void Update();
    void Reset();
    // Runs on another record from now on, keeping what the tables were built
    // for; returns the previous record.
    SpawnPointObjectData* SwapData(SpawnPointObjectData* newData);
    // Places the actor at a chosen point that is not in excludeMask.
    bool Spawn(Actor* actor, unsigned int excludeMask);
    // Spawns the actor, or one from the spawner's pool when null; the actor
    // in play or null.
    Actor* SpawnActor(Actor* actor);
    bool IsFinished() const;
    bool IsBlocked() const;
    bool IsActive() const;
    bool CanSpawn() const;
    bool IsAlert() const;
    // An actor of this point leaves play as spent (Despawn) or to be used again (Recycle).
    void Despawn(Actor* actor);
    void Recycle(Actor* actor);
    // A spawned actor died.
    void Dead(Actor* actor);
    // A spawned actor is torn down (no spawner takes it back): it leaves the
    // point's lists, with no event.
    void Forget(Actor* actor) { CleanupData(actor); }
    void DisableAllActors();
    void Disable();
    void Alert();
    // Passes the message to every spawned actor.
    void Message(QVMessage* msg);
    // Passes the message to the owner's property block, so the spawn point's
    // properties hear what its actors hear; nothing without owner or block.
    void PropertyMessage(QVMessage* msg);
    // Frees points whose blockers have gone; once a frame after the spawns.
    void UpdateBlockages();
    QVVector3 GetPos() const;
    void RecyclePlayerVehicle(Actor* player);
    // The spawner is going away: forget it.
    void SpawnerDeinit();
    // The slots give no ids from now on.
    void ClearNames();
    // The points' frame (a carrier's world matrix).
    void AttachToMatrix(Matrix* m) { m_pAttach = m; }
    // The points this object uses: the record's, at most kSpawnMaxPoints.
    int PointCount() const;
    // The spawner while its handle is valid.
    Spawner* GetSpawner() const;

private:
    void CleanupData(Actor* actor);
    void CreateGoalData();
    void CreateMoveGoalData();
    void CreateNameString();
    // Index of the actor in the spawned list, or -1.
    int FindSpawned(const Actor* actor) const;
    void Event(const char* name);
};
