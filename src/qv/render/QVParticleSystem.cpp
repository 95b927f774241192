#include "qv/render/QVParticleSystem.h"

#include "qv/core/Debug.h"

void QVParticleSystem_InitModule(int) { PLACEHOLDER(); }
void QVParticleSystem_DeinitModule() { PLACEHOLDER(); }
