#pragma once
// The engine's capsule geom class for swept tests: a capsule whose axis is the
// path of a sphere of the capsule's radius. Marked swept, collision answers
// where the moving sphere first touches the other shape (sphere, box or
// capsule) instead of testing overlap. Unmarked, it collides as a plain
// capsule. Registered with ODE as a geom class of its own when ODE starts.
#include <ode/ode.h>

// The flags of a swept capsule.
enum : unsigned int {
    QVGF_Swept = 0x80000,        // the capsule is a swept sphere
    QVGF_EdgeNormals = 0x100000,  // box edge and corner contacts point to the sweep start
};

// Registers the class (after ODE starts; ODE forgets it when it closes).
void QVODE_RegisterSweptCapsuleClass();
void QVODE_ForgetSweptCapsuleClass();
int QVODE_SweptCapsuleClass();

// A capsule of the class; null when the class is not registered.
dGeomID dCreateSweptCapsule(dSpaceID space, dReal radius, dReal length);
void dGeomSweptCapsuleSetParams(dGeomID geom, dReal radius, dReal length);
void dGeomSweptCapsuleGetParams(dGeomID geom, dReal* radius, dReal* length);
bool dGeomIsSweptCapsule(dGeomID geom);
void dGeomCapsuleSetSwept(dGeomID geom, int on);
void dGeomCapsuleSetWantsEdgeNormals(dGeomID geom, int on);

// Perpendicular distance of p from the line a-b; t = the distance of its foot
// along the line from a (0 for a line shorter than 0.001).
dReal dCalcPerpDist(const dReal* a, const dReal* b, const dReal* p, dReal* t);

// The sweep of a sphere of the capsule's radius from S along the unit d
// against a sphere of radius rs at C; F is the foot of C on the sweep line.
// One contact (depth 0) where the moving sphere first touches, or none.
int dCollideSweptSphereSphere(const dReal* C, dReal rs, const dReal* F, dGeomID capsule, const dReal* S,
                              const dReal* E, const dReal* d, dContactGeom* contact);

// Closest points of the segment p0-p1 and a box (centre, rotation, side
// lengths): c on the segment, b on or in the box (world), bLocal in box axes.
void QVODE_SegmentBoxClosest(const dReal* p0, const dReal* p1, const dReal* centre, const dReal* R,
                             const dReal* sides, dVector3 c, dVector3 b, dVector3 bLocal);
