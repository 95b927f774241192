#pragma once
// The message a prop receives when a physics body of another prop touches one
// of its own.
#include "game/Messages/GameMessages.h"
#include "qv/collision/QVCollisionTypes.h"

struct ODECollisionMessage : QVMessage {
    QVProp* pCollidedProp;
    QVVector3 impactVel;
    QVCollisionResult cr;

    // Any of the vectors may be null: zero velocity, the result's defaults.
    void Init(QVProp* other, QVVector3* vel, QVVector3* pos, QVVector3* normal) {
        eType = MSG_ODECollision;
        pSender = nullptr;
        pCollidedProp = other;
        impactVel = vel ? *vel : QVVector3();
        cr.Init();
        if (pos) cr.pos = *pos;
        if (normal) cr.normal = *normal;
    }
};

// A breakable joint of the receiver's body broke.
struct ODEJointBreakMessage : QVMessage {
    void* pOtherPhysicsActor;  // the actor on the other side, or null
    QVVector3 jointPos;
    void* jointPtr;
};

// The joint that held a child prop to the receiver broke.
struct ODEChildJointBreakMessage : QVMessage {
    QVProp* pChildPhysicsProp;
};
