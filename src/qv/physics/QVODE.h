#pragma once
// What the engine adds around the ODE library: its start and stop, the
// allocation hooks, the temporary-memory arena that serves ODE's step memory,
// the auto-disable state the engine counts itself, masses that ODE accepts,
// and the converters between engine matrices and ODE rotations. ODE works in
// double precision here; floats are converted at every call.
#include <ode/ode.h>

#include <cstddef>

class Matrix;
class QVVector3;

// Starts ODE (allocation hooks first) and stops it (hooks cleared after).
void QVODE_Start();
void QVODE_Stop();
// Bytes ODE holds through the hooks.
size_t QVODE_BytesInUse();

// The hooks ODE allocates through: the C library, for the life of the module.
void* QVODE_Alloc(size_t size);
void* QVODE_ReAlloc(void* ptr, size_t oldSize, size_t newSize);
void QVODE_Free(void* ptr, size_t size);

// The temporary-memory arena: one fixed buffer handed out by marks. It serves
// the memory ODE asks for while it steps a world.
class dxTempMemory {
public:
    // Measured on a floor of 200 bodies with 96 contacts: 128 KiB does not
    // hold one double-precision quick step.
    static constexpr int kSize = 1 << 20;

    dxTempMemory();
    ~dxTempMemory();
    void resetTempMem() { mark = 0; }
    // Null for a size below 1 or one that does not fit; sizes are rounded up to 16.
    void* allocTempMem(int size);
    int getTempMemCurrentMark() const { return mark; }
    void freeTempMemToMark(int m) {
        if (m >= 0 && m <= mark) mark = m;
    }
    int highWaterMark() const { return highWater; }
    unsigned char* buffer() { return data; }

private:
    unsigned char* data;
    int mark = 0;
    int highWater = 0;
};
extern dxTempMemory gQVODETempMemory;
// Makes the world take its step memory from the arena.
void QVODE_UseTempMemoryForSteps(dWorldID world);
// One quick step whose memory comes from the arena and is all given back
// after it, so that the arena is empty between steps.
void QVODE_QuickStep(dWorldID world, float dt);

// The auto-disable state the engine counts for each body it steps: a body
// idle (speeds within the thresholds) for its steps and time is disabled.
void QVODE_AdisRegister(dBodyID body);
void QVODE_AdisForgetAll();
void QVODE_AdisSetEnabled(dBodyID body, bool on);
void QVODE_AdisSetDefaults(float linearThreshold, float angularThreshold, int steps, float time);
void QVODE_AdisGetDefaults(float* steps, float* time);
// A body's own idle thresholds (below 0: the world's again).
void QVODE_AdisSetThresholds(dBodyID body, float linear, float angular);
// One step of dt seconds: counts idle bodies down and disables the ones
// that ran out.
void QVODE_AdisStep(dWorldID world, float dt);
void dBodyGetAdisState(dBodyID body, float* steps, float* time);
void dBodySetAdisState(dBodyID body, float steps, float time);
// Enables a body and, as enabling does in ODE, gives it the world's idle steps
// and time again: a body woken from rest is not put back to sleep by its first
// slow step.
void QVODE_BodyEnable(dBodyID body);
// The engine's collision flag of a geom (swept capsules that want contacts
// with geoms of their own body).
void dGeomSetWantsInternalCollisions(dGeomID geom, bool on);
bool dGeomWantsInternalCollisions(dGeomID geom);

// Sets a body's mass with its centre moved to the body's origin (ODE refuses
// any other centre); a total of 0 or less gives unit mass.
void QVODE_SetBodyMass(dBodyID body, const dMass* mass);
// A body as new: unit mass, identity rotation, at the origin, no velocity,
// force or torque, no geoms or joints, disabled.
void QVODE_ResetBody(dBodyID body);

// Transform geoms (a geom holding another with its own offset): ODE marks
// them as old; the engine's shapes are built on them, through these.
dGeomID QVODE_CreateTransform(dSpaceID space);
dGeomID QVODE_TransformGetGeom(dGeomID transform);
void QVODE_TransformSetGeom(dGeomID transform, dGeomID geom);

// An ODE rotation is three rows of four floats; the fourth of each row lies
// outside the rotation and carries the matrix's translation.
void QV2_2_QVPhysics_Rot(const Matrix* m, float* R);
void QVPhysics_2_QV2_Rot(Matrix* m, const float* R);
// Between float rotations and ODE's.
void QVODE_ToODE(const float* R, dMatrix3 out);
void QVODE_FromODE(const dReal* R, float* out);
// A matrix's 3 x 3 rotation as ODE's, and the other way (translation zero).
void QVODE_MatrixToR(const Matrix& m, dMatrix3 out);
void QVODE_RToMatrix(const dReal* R, Matrix* out);
