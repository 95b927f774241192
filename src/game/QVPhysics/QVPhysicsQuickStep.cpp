// The world step after the first: the bodies and joints in use in the
// module's pools handed to the row-based step.
#include "game/QVPhysics/QVPhysicsInternal.h"
#include "qv/physics/QVRowStep.h"

void QVPhysics_RowQuickStep(float h) {
    QVPhysics_Internal_odeGlobal& g = QVPhysics_Internal::globalPhysics;
    if (!g.world || !(h > 0)) return;
    gQVODETempMemory.resetTempMem();
    const int nAll = g.usedBodyList.Count();
    const int maxJoints = g.contactUsedCount + kPhysUniversalJoints;
    dBodyID* all = (dBodyID*)gQVODETempMemory.allocTempMem((int)sizeof(dBodyID) * nAll);
    QVRowJoint* joints = (QVRowJoint*)gQVODETempMemory.allocTempMem((int)sizeof(QVRowJoint) * maxJoints);
    if ((nAll && !all) || !joints) {
        gQVODETempMemory.resetTempMem();
        return;
    }
    int n = 0;
    for (void* p : g.usedBodyList) all[n++] = (dBodyID)p;
    int nj = 0;
    for (int i = 0; i < g.contactUsedCount; i++) {
        QVContactJoint* c = g.contactUsedList[i];
        if (!c->joint || (!c->body[0] && !c->body[1])) continue;
        joints[nj++] = QVRowJoint{{c->body[0], c->body[1]}, &c->contact, nullptr, c->lambda, 0, 0};
    }
    // Only joints handed out are attached: none handed out, none to look at.
    for (int i = 0; i < kPhysUniversalJoints && g.usedUniversalJointList.Count() > 0; i++) {
        dJointID u = g.universalJointMemory[i];
        if (!u) continue;
        dBodyID b0 = dJointGetBody(u, 0), b1 = dJointGetBody(u, 1);
        if (!b0 && !b1) continue;
        joints[nj++] = QVRowJoint{{b0, b1}, nullptr, u, g.universalLambda[i], 0, 0};
    }
    QVRowStep(g.world, all, n, joints, nj, h);
    gQVODETempMemory.resetTempMem();
}
