#include "gameplay/TZParticleEffects.h"

#include "qv/core/Debug.h"

void TZParticleEffects_RegisterAll(TZPropertyClassRegistry*) { PLACEHOLDER(); }
