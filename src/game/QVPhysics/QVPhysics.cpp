/*
 * Ray tests go straight to the engine's collision, and its answer goes back to the caller as it
 * is. The actor functions don't look at their handle: the yes/no queries answer false and the
 * island queries 0, so a loop over an actor's islands runs zero times.
 */
#include "game/QVPhysics/QVPhysics.h"

#include "qv/core/Debug.h"

void QVPhysicsActor_Sleep(QVPhysicsActor*) { PLACEHOLDER(); }
bool QVPhysicsActor_IsKinematic(QVPhysicsActor*) {
    PLACEHOLDER();
    return false;
}
bool QVPhysicsActor_IsStraining(QVPhysicsActor*) {
    PLACEHOLDER();
    return false;
}
bool QVPhysicsActor_HasRagdoll(QVPhysicsActor*) {
    PLACEHOLDER();
    return false;
}
bool QVPhysicsActor_IsRagdolling(QVPhysicsActor*) {
    PLACEHOLDER();
    return false;
}
int QVPhysicsActor_GetNumberOfIslands(QVPhysicsActor*) {
    PLACEHOLDER();
    return 0;
}
unsigned int QVPhysicsActor_GetIslandSubObjMask(QVPhysicsActor*, int) {
    PLACEHOLDER();
    return 0;
}
void QVPhysicsActor_BuildMatricesForIsland(QVPhysicsActor*, int) { PLACEHOLDER(); }
void QVPhysics_CutUpRagDoll(QVPhysicsActor*) { PLACEHOLDER(); }

// The physics world has no bodies of its own yet: the engine's collision answers.
int QVPhysics_RayCollide(const QVVector3& start, const QVVector3& end, QVCollisionResult* result, QVCollisionMode mode,
                         int ignoreMaterial) {
    return QVCollision_RayCollide(start, end, result, mode, ignoreMaterial);
}
