#pragma once
// The particle systems of the gameplay layer as the game places them. The
// engine's particle pool and the particle-system prop base are in
// qv/scene/QVBaseParticleSystem.h.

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
