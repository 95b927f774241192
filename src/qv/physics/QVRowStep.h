#pragma once
// The row-based world step: the bodies given are split into islands by the
// joints given, each island's constraint rows are solved by the row solver
// and its bodies integrated. Contacts carry their ODE contact record, the
// universal joints are read through ODE's getters; each joint keeps the
// multipliers of its rows (3 for a contact, 6 for a universal joint) for the
// warm start of the next step.
#include <ode/ode.h>

struct QVRowJoint {
    dBodyID body[2];
    const dContact* contact;  // a contact, or
    dJointID universal;       // a universal joint
    float* lambda;
    int m;      // rows, filled by the step
    int first;  // its first row, filled by the step
};

struct QVRowStepStats {
    long steps, islands, solves, iterations, rows;
};
extern QVRowStepStats g_RowStepStats;

// One step of h seconds. Bodies that are disabled stay where they are
// unless a joint to an awake body wakes them. Islands are stepped in the
// order of the body list.
void QVRowStep(dWorldID world, dBodyID* bodies, int n, QVRowJoint* joints, int nj, float h);
