#pragma once
// The table of collision data that entities take theirs from: 400 records
// (kMaxCollisionData) packed at the front, each knowing its index. It starts and stops the
// physics module and drives collision and physics once per in-game frame.
#include "game/Tools/Singleton.h"
#include "qv/core/Debug.h"

class CollisionData;

// The game's table holds 400. A benchmark build may give it room for a crowd
// larger than a level holds (QV_BENCH_COLLISION_DATA), so that what a crowd
// costs per actor can be measured with every actor of it in play.
#ifdef QV_BENCH_COLLISION_DATA
constexpr int kMaxCollisionData = QV_BENCH_COLLISION_DATA;
#else
constexpr int kMaxCollisionData = 400;
#endif

class CollisionManager : public Singleton<CollisionManager> {
public:
    CollisionData* pCollisionDataList[kMaxCollisionData] = {};
    int numCollisionData = 0;

    CollisionManager() { pInstance = this; }
    // Starts the physics module.
    void Init();
    // Stops the physics module (the records go with their heaps).
    void Deinit();
    // The frame: clear every record's contacts, the physics collision pass,
    // every record's update, the world step.
    void Update();

    // A new record at the end of the table; null, after the usage dump, when
    // every record is in use.
    CollisionData* Add();
    // Frees the record; the last record takes its place.
    void Remove(CollisionData* data);
    // Writes "CollisionDataUsedOutput.txt".
    void DumpCollisionDataUsage();
    // The text of the last usage dump (also kept when the file cannot be written).
    static const char* GetLastDump();
    // One line into the open dump (a record's details).
    static void WriteDumpLine(int file, const char* text);

private:
    // Runs `fn` on every record once, also when records are removed or added
    // while it runs.
    template <class Fn>
    void Pass(Fn fn);

    unsigned int passStamp = 0;
    int passLowWater = 0;  // the lowest index a removal refilled during a pass
};
