#pragma once
// The particle component classes ("TZParticleSystem" and its emitters).
class TZPropertyClassRegistry;

// Registers the particle component classes in the registry.
void TZParticleEffects_RegisterAll(TZPropertyClassRegistry* registry);
