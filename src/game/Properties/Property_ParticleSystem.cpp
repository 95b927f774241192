#include "game/Properties/Property_ParticleSystem.h"

#include "qv/core/Debug.h"

void Property_ParticleSystem::Burst(int, const char*, QVVector3*) { PLACEHOLDER(); }
