#pragma once
// The physics layer's bodies as entities drive them, and its ray test.
#include "qv/collision/QVCollision.h"

struct QVPhysicsActor;

void QVPhysicsActor_Sleep(QVPhysicsActor* actor);
bool QVPhysicsActor_IsKinematic(QVPhysicsActor* actor);
bool QVPhysicsActor_IsStraining(QVPhysicsActor* actor);
bool QVPhysicsActor_HasRagdoll(QVPhysicsActor* actor);
bool QVPhysicsActor_IsRagdolling(QVPhysicsActor* actor);
int QVPhysicsActor_GetNumberOfIslands(QVPhysicsActor* actor);
// A bit per model sub-object index driven by the island.
unsigned int QVPhysicsActor_GetIslandSubObjMask(QVPhysicsActor* actor, int island);
void QVPhysicsActor_BuildMatricesForIsland(QVPhysicsActor* actor, int island);
void QVPhysics_CutUpRagDoll(QVPhysicsActor* actor);
// A ray against the world's collision: non-zero on a hit, with the hit's
// colour and collision item in the result.
int QVPhysics_RayCollide(const QVVector3& start, const QVVector3& end, QVCollisionResult* result, QVCollisionMode mode,
                         int ignoreMaterial);
