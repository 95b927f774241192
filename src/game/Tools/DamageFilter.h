#pragma once
// Remembers which entities an attack has already hit, so that a blade
// sweeping through a target over several frames (or an actor charging past
// it) damages it once; one entity (the owner's mount, say) counts as hit at
// all times. Every record lives in one block taken at construction: adding,
// testing, expiring and clearing only move pointers inside it.
#include "qv/core/QVPtrList.h"

class GameEntity;

// One hit: the entity and how long ago it was hit, in seconds.
struct DamageFilterRecord {
    GameEntity* pEntity = nullptr;
    float age = 0.0f;
};

class DamageFilter {
public:
    // The hit records: free below the list pointer, active from it on. The
    // owner clears the filter with m_damagedList.DestroyAll().
    QVPtrListDL<DamageFilterRecord> m_damagedList;
    GameEntity* m_pIgnore = nullptr;  // always counts as hit; null for none
    float m_time = 0.0f;              // hold time in seconds; 0 or less keeps records until cleared

    // A pool of `capacity` records from the current heap (the system
    // allocator when none is current); capacity 0 allocates nothing.
    DamageFilter(int capacity, float holdTime);
    ~DamageFilter();
    DamageFilter(const DamageFilter&) = delete;
    DamageFilter& operator=(const DamageFilter&) = delete;

    // Records the entity as hit just now; false (nothing recorded) when no record is free.
    bool AddEntity(GameEntity* entity);
    // True for the ignored entity, a recorded one, and any entity once no record is free.
    bool HasEntityBeenHit(GameEntity* entity) const;
    // Once a frame: ages every record by the frame time and frees those older
    // than the hold time (nothing when the hold time is 0 or less).
    void Update();
};
