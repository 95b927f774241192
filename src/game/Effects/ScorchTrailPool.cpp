#include "game/Effects/ScorchTrailPool.h"

void ScorchTrail::AddNode(const QVVector3&, const QVVector3&, float, float) { PLACEHOLDER(); }

ScorchTrail* ScorchTrailPool::AllocTrail() {
    PLACEHOLDER();
    return nullptr;
}

void ScorchTrailPool::FreeTrail(ScorchTrail*) { PLACEHOLDER(); }
