#pragma once
// What the cameras ask of the camera-override entities and of game entities
// in general. The cameras rank below the entities, so the camera-override
// module answers these (CameraOverrideQueries, which it registers: one
// answerer per program); the cameras call the functions below, which ask the
// answerer and answer the least (zero, null, nothing done) without one.
#include "game/Camera/Camera.h"
#include "qv/math/QVFrustum.h"

class GameEntity;

class CameraOverrideQueries {
public:
    static CameraOverrideQueries* Current() { return pCurrent; }

    virtual CameraStateType OverrideGetState(CameraOverride* ov) = 0;
    virtual bool OverrideIsTargetWithin(CameraOverride* ov, const QVVector3& pos) = 0;
    virtual int OverrideGetPriority(CameraOverride* ov) = 0;
    virtual float OverrideGetNearPlaneOffset(CameraOverride* ov) = 0;
    virtual int OverrideGetPushPlanes(CameraOverride* ov) = 0;
    virtual int OverrideGetKillPlanes(CameraOverride* ov) = 0;
    virtual CameraTransitionData* OverrideGetTransitionData(CameraOverride* from, CameraOverride* to) = 0;
    virtual void OverrideOnEnter(CameraOverride* ov) = 0;
    virtual void OverrideOnExit(CameraOverride* ov) = 0;
    virtual void OverrideCreateStates(CameraState** states) = 0;
    virtual QVVector3 EntityGetPosition(GameEntity* e) = 0;
    virtual BoundingVolume EntityGetVolume(GameEntity* e) = 0;
    virtual void EntityMessage(GameEntity* e, QVMessage* msg) = 0;

protected:
    CameraOverrideQueries() { pCurrent = this; }
    ~CameraOverrideQueries() {
        if (pCurrent == this) pCurrent = nullptr;
    }
    static inline CameraOverrideQueries* pCurrent = nullptr;
};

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
