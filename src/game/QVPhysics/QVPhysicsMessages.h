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

// Sent to a prop whose body's joint broke: the other side and the anchor.
struct ODEJointBreakMessage : QVMessage {
    void* pOtherPhysicsActor;
    QVVector3 jointPos;
    void* jointPtr;

    void Init(QVVector3* position, void* joint, void* other) {
        eType = MSG_ODEJointBreak;
        pSender = nullptr;
        pOtherPhysicsActor = other;
        jointPos = position ? *position : QVVector3();
        jointPtr = joint;
    }
};

// Sent to the prop a broken joint hung from.
struct ODEChildJointBreakMessage : QVMessage {
    QVProp* pChildPhysicsProp;

    void Init(QVProp* child) {
        eType = MSG_ODEChildJointBreak;
        pSender = nullptr;
        pChildPhysicsProp = child;
    }
};
