#pragma once
// Keeps an actor on an authored plane line, as in side-scrolling sections:
// each frame the plane line near the actor is found, the actor is pulled
// toward it and the plane's direction is kept pointing the way the actor
// wants to face.
#include "game/Tools/LineList.h"
#include "qv/math/QVVector3.h"

class Actor;

class Actor2DPlaneConstraint {
public:
    LineRef m_pAttachedTo2DPlane;  // null when detached or the line is destroyed
    float m_fTime = 0.0f;                      // the actor's parameter along the line
    QVVector3 m_vPos;                          // the line's point at that parameter
    QVVector3 m_vDir;                          // its direction there, signed to the wanted yaw

    // Per frame, from the actor's transform update.
    void AttachUpdate(Actor* actor);
    void Detach() { m_pAttachedTo2DPlane = nullptr; }
    // The plane's direction, turned to the brain's move direction.
    QVVector3 GetPlaneDirection(Actor* actor);
    // The plane's horizontal normal, on the side the brain's move direction turns to.
    QVVector3 GetPlaneNormal(Actor* actor);
    bool IsMovingInPlaneDirection(Actor* actor);
    // Whether a plane line runs along the plane within 20 units of p.
    bool IsTargetPosOnPlane(const QVVector3& p);
};
