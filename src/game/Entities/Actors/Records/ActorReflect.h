#pragma once
// The instance record of a placed actor: its spawn data and AI brain beside
// the entity instance keys.
#include "game/AI/AIData.h"
#include "game/Entities/Core/GameEntity.h"

#define ACTORREFLECT_FIELDS(X)                \
    X(RECORD, spawnData, _, SpawnData, _)     \
    X(RECORD, brainData, _, AIBrainData, _)
class ActorReflect : public GameEntityReflect {
public:
    ACTORREFLECT_FIELDS(REFLECT_FIELD)
    // No key reads it; the template's key of this name is the one read.
    float fForcePenaltyOnDeath = 0.0f;

    // "spawnData", "brainData", then the entity instance keys.
    int ReflectAll(QVIniLine* line, ReflectMethod method) override;
};
