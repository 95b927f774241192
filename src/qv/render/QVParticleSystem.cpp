/*
 * Gives the particle draw instance its entry points: each runs only PLACEHOLDER, and creation
 * returns null, so callers must cope without an instance.
 */
#include "qv/render/QVParticleSystem.h"

#include "qv/core/Debug.h"

void CQVParticleDrawInstance::Deinit() { PLACEHOLDER(); }
void CQVParticleDrawInstance::UpdateSystem(const Matrix&) { PLACEHOLDER(); }
void CQVParticleDrawInstance::SetUpdateFlags(unsigned, bool) { PLACEHOLDER(); }
CQVParticleDrawInstance* QVParticleDrawInstance_CreateForSystem(QVProp*) {
    PLACEHOLDER();
    return nullptr;
}
void QVParticleDrawInstance_Draw(CQVParticleDrawInstance*) { PLACEHOLDER(); }
