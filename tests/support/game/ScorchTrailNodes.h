#pragma once
// Reads the real scorch-trail pool: the nodes laid on all its trails in use.
#include "game/Effects/ScorchTrailPool.h"

inline int ScorchTrailNodes() {
    ScorchTrailPool* pool = ScorchTrailPool::Get();
    int n = 0;
    for (ScorchTrail** t = pool && pool->trailPool.list ? pool->trailPool.Begin() : nullptr; t && *t; t++)
        n += (*t)->trailNodes.Count();
    return n;
}

// Trails of the pool in use.
inline int ScorchTrailsInUse() {
    ScorchTrailPool* pool = ScorchTrailPool::Get();
    int n = 0;
    for (ScorchTrail** t = pool && pool->trailPool.list ? pool->trailPool.Begin() : nullptr; t && *t; t++) n++;
    return n;
}
