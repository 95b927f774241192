#pragma once
// The rail override's two paths (camera rail and target rail) with their
// per-node data, built into four splines sampled at one rail time, and the
// clamp ranges that stop the camera from running back along the rail.
#include "game/Reflection/Reflect.h"
#include "game/Tools/CardinalSpline.h"

enum CameraNodeFlags {
    CNF_None = 0,
    CNF_ClampTime = 1,         // once past this node the camera does not run back before it
    CNF_ClampTimeBetween = 2,  // between this node and the next the camera does not run back
};

// One camera-rail node.
class CameraNode : public EntityReflect {
public:
    QVVector3 vPosition;
    float fOffsetWeight = 0.5f;
    float fTrackingWeight = 0.5f;
    float fFieldOfView = 60.0f;  // degrees as read, radians once the splines are built
    float fMinZoom = 500.0f;
    float fMaxZoom = 500.0f;
    float fRoll = 0.0f;          // degrees as read, radians once the splines are built
    float fTargetHeightOffset = 0.0f;
    int flags = CNF_None;

    int ReflectAll(QVIniLine* line, ReflectMethod method) override;
};

class CameraNodeList : public EntityReflect {
public:
    CameraNode* pWaypoint = nullptr;
    int iWaypointCount = 0;

    int ReflectAll(QVIniLine* line, ReflectMethod method) override;
};

class SplineNode : public EntityReflect {
public:
    QVVector3 vPosition;

    int ReflectAll(QVIniLine* line, ReflectMethod method) override;
};

class WaypointList : public EntityReflect {
public:
    SplineNode* pWaypoint = nullptr;
    int iWaypointCount = 0;

    int ReflectAll(QVIniLine* line, ReflectMethod method) override;
};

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
