/*
 * Passes the cameras' questions about overrides and entities on to the one registered answerer.
 * Each function looks up CameraOverrideQueries::Current() afresh and hands its arguments over
 * unchanged, so an answerer may register or go away between calls. With none registered, a
 * question gets a neutral value and a command does nothing.
 */
#include "game/Camera/CameraOverrideLink.h"

CameraStateType CameraOverride_GetState(CameraOverride* ov) {
    // Fetched per call because the answerer's destructor clears the pointer; a stored copy could
    // outlive the object.
    CameraOverrideQueries* q = CameraOverrideQueries::Current();
    return q ? q->OverrideGetState(ov) : CST_None;
}

bool CameraOverride_IsTargetWithin(CameraOverride* ov, const QVVector3& pos) {
    CameraOverrideQueries* q = CameraOverrideQueries::Current();
    return q ? q->OverrideIsTargetWithin(ov, pos) : false;
}

int CameraOverride_GetPriority(CameraOverride* ov) {
    CameraOverrideQueries* q = CameraOverrideQueries::Current();
    return q ? q->OverrideGetPriority(ov) : 0;
}

float CameraOverride_GetNearPlaneOffset(CameraOverride* ov) {
    CameraOverrideQueries* q = CameraOverrideQueries::Current();
    return q ? q->OverrideGetNearPlaneOffset(ov) : 0.0f;
}

int CameraOverride_GetPushPlanes(CameraOverride* ov) {
    CameraOverrideQueries* q = CameraOverrideQueries::Current();
    return q ? q->OverrideGetPushPlanes(ov) : 0;
}

int CameraOverride_GetKillPlanes(CameraOverride* ov) {
    CameraOverrideQueries* q = CameraOverrideQueries::Current();
    return q ? q->OverrideGetKillPlanes(ov) : 0;
}

// Null can mean no answerer as well as a null argument, so a caller cannot tell the two apart.
CameraTransitionData* CameraOverride_GetTransitionData(CameraOverride* from, CameraOverride* to) {
    CameraOverrideQueries* q = CameraOverrideQueries::Current();
    return q ? q->OverrideGetTransitionData(from, to) : nullptr;
}

void CameraOverride_OnEnter(CameraOverride* ov) {
    if (CameraOverrideQueries* q = CameraOverrideQueries::Current()) q->OverrideOnEnter(ov);
}

void CameraOverride_OnExit(CameraOverride* ov) {
    if (CameraOverrideQueries* q = CameraOverrideQueries::Current()) q->OverrideOnExit(ov);
}

// Without an answerer the slots are left untouched, so a caller that tests them needs them null
// beforehand.
void CameraOverride_CreateStates(CameraState** states) {
    if (CameraOverrideQueries* q = CameraOverrideQueries::Current()) q->OverrideCreateStates(states);
}

QVVector3 CameraEntity_GetPosition(GameEntity* e) {
    CameraOverrideQueries* q = CameraOverrideQueries::Current();
    // The fallback is the world origin, which an entity could really occupy, so it does not prove
    // that an answer came.
    return q ? q->EntityGetPosition(e) : QVVector3::zero;
}

BoundingVolume CameraEntity_GetVolume(GameEntity* e) {
    CameraOverrideQueries* q = CameraOverrideQueries::Current();
    return q ? q->EntityGetVolume(e) : BoundingVolume{QVVector3::zero, QVVector3::zero};
}

void CameraEntity_Message(GameEntity* e, QVMessage* msg) {
    if (CameraOverrideQueries* q = CameraOverrideQueries::Current()) q->EntityMessage(e, msg);
}
