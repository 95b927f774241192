/*
 * Holds the out-of-line particle methods, whose bodies are PLACEHOLDER alone; parameters stay
 * unnamed because nothing reads them.
 */
#include "game/Properties/Property_ParticleSystem.h"

#include "qv/core/Debug.h"

void Property_ParticleSystem::Burst(int, const char*, QVVector3*) { PLACEHOLDER(); }

void Property_ParticleSystemRef::ResolveRefPoint() { PLACEHOLDER(); }

void Property_ParticleSystemRef::SetGroupScale(const QVVector3&) { PLACEHOLDER(); }
