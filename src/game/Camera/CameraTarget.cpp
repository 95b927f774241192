/*
 * Finds the camera-facing side of a prop by dynamic_cast and reads its world position from its
 * matrix.
 */
#include "game/Camera/CameraTarget.h"

#include "qv/scene/QVProp.h"

CameraTarget* CameraTarget::Of(QVProp* prop) { return dynamic_cast<CameraTarget*>(prop); }

QVVector3 CameraTarget::PositionOf(const QVProp* prop) {
    if (!prop || !prop->pLocalToWorld) return QVVector3::zero;
    QVVector3 p = prop->pLocalToWorld->Translation3();
    p.w = 0.0f;
    return p;
}
