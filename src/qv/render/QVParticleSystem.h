#pragma once
// The particle systems.

void QVParticleSystem_InitModule(int particles);
void QVParticleSystem_DeinitModule();
