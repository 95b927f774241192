#pragma once
// The rail override's two paths (camera rail and target rail) with their
// per-node data, built into four splines sampled at one rail time, and the
// clamp ranges that stop the camera from running back along the rail.
#include "game/Reflection/ReflectRecord.h"
#include "game/Tools/CardinalSpline.h"

enum CameraNodeFlags {
    CNF_None = 0,
    CNF_ClampTime = 1,         // once past this node the camera does not run back before it
    CNF_ClampTimeBetween = 2,  // between this node and the next the camera does not run back
};

// One camera-rail node. fFieldOfView and fRoll are degrees as read, radians
// once the splines are built.
#define CAMERANODE_FIELDS(X)                          \
    X(VEC3, vPosition, (QVVector3::zero), _, _)       \
    X(FLOAT, fOffsetWeight, 0.5f, _, _, 0.5f)         \
    X(FLOAT, fTrackingWeight, 0.5f, _, _, 0.5f)       \
    X(FLOAT, fFieldOfView, 60.0f, _, _, 60.0f)        \
    X(FLOAT, fMinZoom, 500.0f, _, _, 500.0f)          \
    X(FLOAT, fMaxZoom, 500.0f, _, _, 500.0f)          \
    X(FLOAT, fRoll, 0.0f, _, _)                       \
    X(FLOAT, fTargetHeightOffset, 0.0f, _, _)         \
    X(ENUM, flags, CNF_None, CameraNodeFlags, _)
REFLECT_RECORD_CLASS(CameraNode, CAMERANODE_FIELDS)

#define CAMERANODELIST_FIELDS(X) X(RECORDS, pWaypoint, _, CameraNode, iWaypointCount)
REFLECT_RECORD_CLASS(CameraNodeList, CAMERANODELIST_FIELDS)

#define SPLINENODE_FIELDS(X) X(VEC3, vPosition, (QVVector3::zero), _, _)
REFLECT_RECORD_CLASS(SplineNode, SPLINENODE_FIELDS)

#define WAYPOINTLIST_FIELDS(X) X(RECORDS, pWaypoint, _, SplineNode, iWaypointCount)
REFLECT_RECORD_CLASS(WaypointList, WAYPOINTLIST_FIELDS)

struct CameraClampTimeRange {
    float fMinTime;
    float fMaxTime;
};

class CameraOverrideRailReflect;

class CameraRailSplines {
public:
    CameraOverrideRailReflect* pReflect = nullptr;
    CardinalSpline* pCamera = nullptr;
    CardinalSpline* pTarget = nullptr;
    CardinalSpline* pData = nullptr;  // offset weight, tracking weight, field of view
    CardinalSpline* pZoom = nullptr;  // minimum zoom, maximum zoom, roll
    float fPrevRailTime = 0.0f;
    CameraClampTimeRange* pClampTimes = nullptr;
    int iClampTimeCount = 0;

    // Null text: the rail can be built; otherwise what is wrong with it.
    static const char* Check(const CameraOverrideRailReflect* r);
    // False (nothing built) when Check refuses the record.
    bool Init(CameraOverrideRailReflect* r);
    void Deinit();
    float GetTargetPosHeightOffset() const;
    float GetMinTime(float t);
};
