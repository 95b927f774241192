#pragma once
// The row-based quick-step solver: everything one constraint row needs (its
// Jacobian, the mass-weighted copy, bounds, right-hand side, friction link and
// the two bodies' accumulators) in one record, solved by successive
// over-relaxation with a warm start and an early stop once the multipliers
// settle. Working memory comes from the temporary-memory arena.
#include "qv/physics/QVODE.h"

// One constraint row. The spare fourth word of each vector carries a scalar.
struct Row {
    float J1l[4];    // w: lower bound
    float J1a[4];    // w: upper bound
    float J2l[4];    // w: unused
    float J2a[4];    // w: the multiplier
    float iMJ1l[4];  // w: the constraint error the joint asks to correct
    float iMJ1a[4];  // w: right-hand side
    float iMJ2l[4];  // w: constraint force mixing
    float iMJ2a[4];  // w: Ad x cfm
    int body1;
    float* acc1;
    int body2;  // -1: the world
    float* acc2;
    int findex;  // the row whose multiplier bounds this one (friction), or -1

    float& lo() { return J1l[3]; }
    float& hi() { return J1a[3]; }
    float& lambda() { return J2a[3]; }
    float& c() { return iMJ1l[3]; }
    float& rhs() { return iMJ1a[3]; }
    float& cfm() { return iMJ2l[3]; }
    float& adcfm() { return iMJ2a[3]; }
    // All parts zero, no link, bounds open, error 0.
    void Clear(float cfm, float warmLambda, int b1, float* a1, int b2, float* a2);
};

// A body's inverse inertia in world axes (three rows of four) and inverse mass.
struct InvMassData {
    float invI[12];
    float invMass;
};

// The solver's settings.
struct RowSolverParams {
    int iterations = 20;
    float w = 1.3f;
    float tolerance = 0.01f;
};
extern float g_ODE_SORErrorTolerance;

// Solves m rows over nb bodies: on return each row's multiplier and each
// body's accumulator (M^-1 J^T lambda) hold the result. Returns the
// iterations run, or -1 when the arena could not supply the working memory.
int SOR_LCP_PI(int m, int nb, Row* rows, InvMassData* invMass, const RowSolverParams& params);

// A body's step as ODE takes it: position by its linear velocity, rotation by
// its angular velocity (quaternion derivative, normalised).
void QVODE_StepBody(dBodyID body, float h);
