#pragma once
// The particle systems.

void QVParticleSystem_InitModule(int particles);
void QVParticleSystem_DeinitModule();

class Matrix;
class QVProp;

// The draw side of a particle system placed as a prop.
struct CQVParticleDrawInstance {
    // Releases the instance and frees it.
    void Deinit();
    // Sets the system's group matrix, resets the draw matrix and runs the
    // system's update with its update instances.
    void UpdateSystem(const Matrix& group);
    // Sets or clears flags on every update instance of the system.
    void SetUpdateFlags(unsigned flags, bool on);
};
// The draw instance of a particle-system prop; null when none can be made.
CQVParticleDrawInstance* QVParticleDrawInstance_CreateForSystem(QVProp* system);
void QVParticleDrawInstance_Draw(CQVParticleDrawInstance* instance);
