#include "qv/physics/QVODE.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "qv/core/QVPtrMap.h"
#include "qv/math/Matrix.h"
#include "qv/physics/QVSweptCapsule.h"

namespace {

// The module's one record: the bytes ODE holds, the engine's auto-disable
// bookkeeping of every body it registered, and the geoms that want internal
// collisions.
struct AdisState {
    bool enabled = true;
    int steps = 0;
    float time = 0.0f;
    float linear = -1.0f;  // the body's own thresholds; below 0 the world's
    float angular = -1.0f;
    bool ready = false;  // idle long enough, waiting for the rest of its island
    unsigned visit = 0;  // the island walk that last reached it
};
struct ODEState {
    size_t bytesInUse = 0;
    bool started = false;
    float linearThreshold = 20.0f;
    float angularThreshold = 0.8f;
    int adisSteps = 10;  // ODE's defaults
    float adisTime = 0.0f;
    QVPtrMap<AdisState> adis;
    unsigned visit = 0;
    std::vector<dBodyID> island, stack;  // the island walk's scratch, kept between steps
    std::vector<int> ready;              // the step's ready bodies (their places in adis)
    std::unordered_map<dGeomID, bool> internalCollisions;
};
ODEState sODE;

}  // namespace

// ODE's memory comes from the C library for the life of the module; the hooks
// count what it holds.
void* QVODE_Alloc(size_t size) {
    sODE.bytesInUse += size;
    return malloc(size ? size : 1);
}
void* QVODE_ReAlloc(void* ptr, size_t oldSize, size_t newSize) {
    sODE.bytesInUse += newSize - oldSize;
    return realloc(ptr, newSize ? newSize : 1);
}
void QVODE_Free(void* ptr, size_t size) {
    sODE.bytesInUse -= size;
    free(ptr);
}

void QVODE_Start() {
    if (sODE.started) return;
    dSetAllocHandler(QVODE_Alloc);
    dSetReallocHandler(QVODE_ReAlloc);
    dSetFreeHandler(QVODE_Free);
    dInitODE2(0);
    dAllocateODEDataForThread(dAllocateMaskAll);
    QVODE_RegisterSweptCapsuleClass();
    sODE.started = true;
}

void QVODE_Stop() {
    if (!sODE.started) return;
    dCloseODE();
    QVODE_ForgetSweptCapsuleClass();
    dSetAllocHandler(nullptr);
    dSetReallocHandler(nullptr);
    dSetFreeHandler(nullptr);
    QVODE_AdisForgetAll();
    sODE.internalCollisions.clear();
    sODE.started = false;
}

size_t QVODE_BytesInUse() { return sODE.bytesInUse; }

// ---------------------------------------------------------------------------
// Temporary memory.

dxTempMemory gQVODETempMemory;

dxTempMemory::dxTempMemory() : data((unsigned char*)malloc(kSize)) {}

dxTempMemory::~dxTempMemory() {
    free(data);
    mark = highWater = 0;
}

void* dxTempMemory::allocTempMem(int size) {
    if (size < 1) return nullptr;
    const int rounded = (size + 15) & ~15;
    if (rounded > kSize - mark) return nullptr;
    void* p = data + mark;
    mark += rounded;
    if (mark > highWater) highWater = mark;
    return p;
}

namespace {

int Rounded(dsizeint size) { return (int)((size + 15) & ~(dsizeint)15); }
int Offset(void* p) { return (int)((unsigned char*)p - gQVODETempMemory.buffer()); }

void* StepAlloc(dsizeint size) { return gQVODETempMemory.allocTempMem((int)size); }
// A block gives back its tail, or is given back, only when it is the newest:
// ODE may hold several blocks at once, and one freed below another is
// reclaimed when the arena is reset after the step.
void* StepShrink(void* p, dsizeint current, dsizeint smaller) {
    if (Offset(p) + Rounded(current) == gQVODETempMemory.getTempMemCurrentMark())
        gQVODETempMemory.freeTempMemToMark(Offset(p) + Rounded(smaller));
    return p;
}
void StepFree(void* p, dsizeint size) {
    if (Offset(p) + Rounded(size) == gQVODETempMemory.getTempMemCurrentMark())
        gQVODETempMemory.freeTempMemToMark(Offset(p));
}

}  // namespace

void QVODE_UseTempMemoryForSteps(dWorldID world) {
    static dWorldStepMemoryFunctionsInfo info = {sizeof(dWorldStepMemoryFunctionsInfo), StepAlloc, StepShrink,
                                                 StepFree};
    dWorldSetStepMemoryManager(world, &info);
}

void QVODE_QuickStep(dWorldID world, float dt) {
    gQVODETempMemory.resetTempMem();
    dWorldQuickStep(world, dt);
    dWorldCleanupWorkingMemory(world);
    gQVODETempMemory.resetTempMem();
}

// ---------------------------------------------------------------------------
// Auto-disable.

void QVODE_AdisRegister(dBodyID body) {
    AdisState& s = sODE.adis.Get(body);
    s.steps = sODE.adisSteps;
    s.time = sODE.adisTime;
    s.linear = s.angular = -1.0f;
}

void QVODE_AdisSetThresholds(dBodyID body, float linear, float angular) {
    AdisState* s = sODE.adis.Find(body);
    if (!s) return;
    s->linear = linear;
    s->angular = angular;
}

void QVODE_AdisForgetAll() { sODE.adis.Clear(); }

void QVODE_AdisSetEnabled(dBodyID body, bool on) {
    if (AdisState* s = sODE.adis.Find(body)) s->enabled = on;
}

void QVODE_AdisSetDefaults(float linearThreshold, float angularThreshold, int steps, float time) {
    sODE.linearThreshold = linearThreshold;
    sODE.angularThreshold = angularThreshold;
    sODE.adisSteps = steps;
    sODE.adisTime = time;
}

void QVODE_AdisGetDefaults(float* steps, float* time) {
    *steps = (float)sODE.adisSteps;
    *time = sODE.adisTime;
}

void QVODE_AdisStep(dWorldID world, float dt) {
    // Each awake body counts its idle steps and time down.
    sODE.ready.clear();
    for (int i = 0; i < sODE.adis.Count(); i++) {
        dBodyID body = (dBodyID)sODE.adis.KeyAt(i);
        AdisState& s = sODE.adis.ValueAt(i);
        s.ready = false;
        if (!s.enabled || !dBodyIsEnabled(body) || dBodyGetWorld(body) != world) continue;
        const double lin = s.linear >= 0 ? s.linear : sODE.linearThreshold;
        const double ang = s.angular >= 0 ? s.angular : sODE.angularThreshold;
        const double lin2 = lin * lin, ang2 = ang * ang;
        const dReal* v = dBodyGetLinearVel(body);
        const dReal* w = dBodyGetAngularVel(body);
        const bool idle =
            v[0] * v[0] + v[1] * v[1] + v[2] * v[2] <= lin2 && w[0] * w[0] + w[1] * w[1] + w[2] * w[2] <= ang2;
        if (!idle) {
            s.steps = sODE.adisSteps;
            s.time = sODE.adisTime;
            continue;
        }
        if (s.steps > 0) s.steps--;
        if (s.time > 0.0f) s.time -= dt;
        s.ready = s.steps <= 0 && s.time <= 0.0f;
        if (s.ready) sODE.ready.push_back(i);
    }
    // Bodies joined to one another fall asleep together, when every awake body
    // of their island is ready: a body put to sleep under an awake neighbour
    // would be woken by it at once, without the contacts that held it.
    const unsigned walked = sODE.visit;  // walks of this step are numbered above it
    for (int i : sODE.ready) {
        dBodyID body = (dBodyID)sODE.adis.KeyAt(i);
        AdisState& s = sODE.adis.ValueAt(i);
        if (!s.ready || s.visit > walked) continue;
        sODE.visit++;
        bool allReady = true;
        sODE.island.clear();
        sODE.stack.assign(1, body);
        s.visit = sODE.visit;
        while (!sODE.stack.empty()) {
            dBodyID b = sODE.stack.back();
            sODE.stack.pop_back();
            sODE.island.push_back(b);
            for (int k = dBodyGetNumJoints(b) - 1; k >= 0; k--) {
                dJointID j = dBodyGetJoint(b, k);
                dBodyID other = dJointGetBody(j, 0) == b ? dJointGetBody(j, 1) : dJointGetBody(j, 0);
                if (!other || other == b || !dBodyIsEnabled(other)) continue;
                AdisState* o = sODE.adis.Find(other);
                if (!o || !o->ready) allReady = false;
                if (!o || o->visit == sODE.visit) continue;
                o->visit = sODE.visit;
                sODE.stack.push_back(other);
            }
        }
        if (!allReady) continue;
        for (dBodyID b : sODE.island) {
            AdisState& t = sODE.adis.Get(b);
            dBodySetLinearVel(b, 0, 0, 0);
            dBodySetAngularVel(b, 0, 0, 0);
            dBodyDisable(b);
            t.steps = sODE.adisSteps;
            t.time = sODE.adisTime;
            t.ready = false;
        }
    }
}

void dBodyGetAdisState(dBodyID body, float* steps, float* time) {
    const AdisState* s = sODE.adis.Find(body);
    *steps = s ? (float)s->steps : 0.0f;
    *time = s ? s->time : 0.0f;
}

void QVODE_BodyEnable(dBodyID body) {
    dBodyEnable(body);
    AdisState* s = sODE.adis.Find(body);
    if (!s) return;
    s->steps = sODE.adisSteps;
    s->time = sODE.adisTime;
}

void dBodySetAdisState(dBodyID body, float steps, float time) {
    AdisState* s = sODE.adis.Find(body);
    if (!s) return;
    s->steps = (int)steps;
    s->time = time;
}

void dGeomSetWantsInternalCollisions(dGeomID geom, bool on) {
    if (on)
        sODE.internalCollisions[geom] = true;
    else
        sODE.internalCollisions.erase(geom);
}

bool dGeomWantsInternalCollisions(dGeomID geom) { return sODE.internalCollisions.count(geom) != 0; }

// ---------------------------------------------------------------------------
// Bodies.

void QVODE_SetBodyMass(dBodyID body, const dMass* mass) {
    dMass m = *mass;
    if (!(m.mass > 0) || !std::isfinite(m.mass)) {
        dMassSetParameters(&m, 1, 0, 0, 0, 1, 1, 1, 0, 0, 0);
    } else {
        m.c[0] = m.c[1] = m.c[2] = 0;
        // ODE checks the inertia too: a degenerate one becomes a sphere's.
        if (!dMassCheck(&m)) dMassSetSphereTotal(&m, m.mass, 1);
    }
    dBodySetMass(body, &m);
}

void QVODE_ResetBody(dBodyID body) {
    while (dGeomID g = dBodyGetFirstGeom(body)) dGeomSetBody(g, nullptr);
    while (dBodyGetNumJoints(body) > 0) {
        dJointID j = dBodyGetJoint(body, 0);
        dJointAttach(j, nullptr, nullptr);
    }
    dMass m;
    dMassSetParameters(&m, 1, 0, 0, 0, 1, 1, 1, 0, 0, 0);
    dBodySetMass(body, &m);
    dBodySetPosition(body, 0, 0, 0);
    dMatrix3 R;
    dRSetIdentity(R);
    dBodySetRotation(body, R);
    dBodySetLinearVel(body, 0, 0, 0);
    dBodySetAngularVel(body, 0, 0, 0);
    dBodySetForce(body, 0, 0, 0);
    dBodySetTorque(body, 0, 0, 0);
    dBodySetData(body, nullptr);
    dBodyDisable(body);
    QVODE_AdisRegister(body);
    QVODE_AdisSetEnabled(body, true);
}

// ---------------------------------------------------------------------------
// Transform geoms.

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
dGeomID QVODE_CreateTransform(dSpaceID space) {
    dGeomID t = dCreateGeomTransform(space);
    // The held geom belongs to its pool, not to the transform.
    dGeomTransformSetCleanup(t, 0);
    return t;
}
dGeomID QVODE_TransformGetGeom(dGeomID transform) { return dGeomTransformGetGeom(transform); }
void QVODE_TransformSetGeom(dGeomID transform, dGeomID geom) { dGeomTransformSetGeom(transform, geom); }
#pragma GCC diagnostic pop

// ---------------------------------------------------------------------------
// Rotations.

void QV2_2_QVPhysics_Rot(const Matrix* m, float* R) {
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 4; j++) R[4 * i + j] = m->m[j][i];
}

void QVPhysics_2_QV2_Rot(Matrix* m, const float* R) {
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 4; j++) m->m[j][i] = R[4 * i + j];
    m->m[0][3] = m->m[1][3] = m->m[2][3] = 0.0f;
    m->m[3][3] = 1.0f;
}

void QVODE_ToODE(const float* R, dMatrix3 out) {
    for (int i = 0; i < 12; i++) out[i] = R[i];
}

void QVODE_FromODE(const dReal* R, float* out) {
    for (int i = 0; i < 12; i++) out[i] = (float)R[i];
}

void QVODE_MatrixToR(const Matrix& m, dMatrix3 out) {
    float R[12];
    QV2_2_QVPhysics_Rot(&m, R);
    R[3] = R[7] = R[11] = 0.0f;
    QVODE_ToODE(R, out);
}

void QVODE_RToMatrix(const dReal* R, Matrix* out) {
    float f[12];
    QVODE_FromODE(R, f);
    f[3] = f[7] = f[11] = 0.0f;
    QVPhysics_2_QV2_Rot(out, f);
}
