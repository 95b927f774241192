#pragma once
// The side of a game entity that the cameras read when they follow it. The
// entity classes rank above the cameras and derive from this; a camera finds
// it from the prop its target handle holds.
#include "qv/math/QVFrustum.h"

class QVProp;

class CameraTarget {
public:
    // The entity a prop is; null for null and for props that are no entity.
    static CameraTarget* Of(QVProp* prop);
    // A prop's world position: its matrix's translation (zero for null and
    // without a matrix).
    static QVVector3 PositionOf(const QVProp* prop);

    // The entity's model volume: its centre with the radius as the fourth
    // word, and its half extents.
    virtual BoundingVolume GetVolume() = 0;

protected:
    ~CameraTarget() = default;
};
