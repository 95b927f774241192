#pragma once
// The axis-aligned box of the collision queries, kept with the maths so that
// the modules below collision (the cloth bounds, the debug shapes) share it.
#include "qv/math/QVVector3.h"

// Axis-aligned box. Two boxes overlap only when, on every axis, each one's
// max is strictly above the other's min (touching boxes do not overlap).
struct QVCollisionAABB {
    QVVector3 min;
    QVVector3 max;

    bool Overlaps(const QVCollisionAABB& o) const {
        return o.max.x > min.x && o.min.x < max.x && o.max.y > min.y && o.min.y < max.y && o.max.z > min.z &&
               o.min.z < max.z;
    }
};
