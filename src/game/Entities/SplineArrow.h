#pragma once
// The guide arrow of a throw: a ribbon along the arc from the thrower to the
// landing point, with a target square there on request; it fades in while
// m_dir is 1 and out while it is -1. Made by name ("SplineArrow") through the
// scene manager by the secondary weapon's aim.
#include "game/Entities/GameEntity.h"
#include "qv/core/Debug.h"
#include "qv/math/QVVector3.h"

class SplineArrow : public GameEntity {
public:
    float m_dir = -1.0f;        // fade direction: 1 in, -1 out
    bool m_bDrawTarget = false;  // the square at the landing point is drawn
    // The fade and the pulse of the target arrows, one frame.
    void Update() override { PLACEHOLDER(); }
    // Lays the arc: from, two points lifted by the height, to.
    virtual void Start(const QVVector3& from, const QVVector3& to, float height) {
        PLACEHOLDER();
        (void)from;
        (void)to;
        (void)height;
    }
};
