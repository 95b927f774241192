#pragma once
// What the cameras ask of the camera-override entities and of game entities
// in general. The cameras rank below the entities, so these are declared here
// and defined with the camera-override entities
// (Entities/Regions/CameraOverrides).
#include "game/Camera/Camera.h"
#include "qv/math/QVFrustum.h"

class GameEntity;

// ---- camera overrides
CameraStateType CameraOverride_GetState(CameraOverride* ov);
bool CameraOverride_IsTargetWithin(CameraOverride* ov, const QVVector3& pos);
int CameraOverride_GetPriority(CameraOverride* ov);
float CameraOverride_GetNearPlaneOffset(CameraOverride* ov);
int CameraOverride_GetPushPlanes(CameraOverride* ov);
int CameraOverride_GetKillPlanes(CameraOverride* ov);
// The transition entry of `from` towards `to` (null when either is null).
CameraTransitionData* CameraOverride_GetTransitionData(CameraOverride* from, CameraOverride* to);
// The override's enter and exit scripts.
void CameraOverride_OnEnter(CameraOverride* ov);
void CameraOverride_OnExit(CameraOverride* ov);
// Creates the player camera's Rail, SphereVolume, BoxVolume and Feature
// states in their slots.
void CameraOverride_CreateStates(CameraState** states);

// ---- game entities
QVVector3 CameraEntity_GetPosition(GameEntity* e);  // zero without a matrix
BoundingVolume CameraEntity_GetVolume(GameEntity* e);
void CameraEntity_Message(GameEntity* e, QVMessage* msg);
