#pragma once
// Authored and model lines that actors follow (walk lines and splines,
// platform paths, edges, the lines of 2D-plane sections): the line record,
// the result of a line query and the queries the actor code runs. The line
// manager that owns every line of the level ranks above the entities, so the
// one manager-wide query the entities need is declared here and defined with
// the manager (Managers/LineManager.cpp).
#include "game/Tools/GameEntityHandle.h"
#include "qv/core/QVPtrList.h"
#include "qv/math/QVVector3.h"
#include "qv/math/QVVector4.h"

class CardinalSpline;
class QVFrustum;
class LineList;
struct LineData;

// Bit values: a line's type, and in query masks the types accepted (-1 any;
// another mask accepts a line only when all bits of its type are in it).
enum LineType {
    LT_WalkLine = 0x1,
    LT_WalkSpline = 0x2,
    LT_PlatformLinePath = 0x4,
    LT_PlatformSplinePath = 0x8,
    LT_Edge = 0x10,
    LT_PlaneLine = 0x20,
};

// One point of a straight line.
struct LineDataInternal {
    QVVector3 vPoint;
    QVVector3 vDir;     // unit direction of the segment that starts here (zero at the last point)
    QVVector3 vNormal;  // horizontal side normal of that segment: (dir.z, 0, -dir.x)
    float fDist = 0.0f;  // distance from the first point along the line
    float fTime = 0.0f;  // fDist / the line's total length
};

// One node of a spline line.
struct SplineDataInternal {
    QVVector3 vPoint;
    QVVector3 vNormal;
    float fDist = 0.0f;
    float fTime = 0.0f;  // the spline parameter closest to the node
};

// What a line query found.
struct LineFindResult {
    QVVector3 vPoint;
    QVVector3 vNormal;
    QVVector3 vSideNormal;
    LineList* pLineList;
    float fTime;
    LineType iType;
    float fDistSquared;
    bool bEndPoint;  // the point is an end of the line or of a segment
    GameEntityHandle hOwner;

    LineFindResult() {}
};

class LineList {
public:
    LineList* pNext = nullptr;
    QVPtrList<GameEntity> attachList;
    CardinalSpline* pSpline = nullptr;
    LineDataInternal* pData = nullptr;
    SplineDataInternal* pSplineData = nullptr;
    LineData* pReflectData = nullptr;
    int* pRefPtIDS = nullptr;
    QVVector4 vBoundSphere;
    LineType iType = LT_WalkLine;
    int iNumPoints = 0;
    float fTotalDist = 0.0f;
    float fYoffset = 0.0f;
    int iFlags = 0;  // 0x1 enabled, 0x2 closed loop, 0x4 hard edge at start, 0x8 hard edge at end
    int iID = -1;

    // The closest point of a line of the filtered types inside the sphere,
    // for a movement in `vDir`; true when one was found.
    bool GetClosestLineInSphereDirection(const QVVector4& vSphere, const QVVector3& vDir, LineFindResult& linePoint,
                                         int iFilter, bool a_bIgnoreEnds);
    // The closest point of the line inside the sphere, when the line is of
    // the filtered types; true when one was found.
    bool GetClosestLineInSphere(const QVVector4& vSphere, LineFindResult& linePoint, int iFilter);
    // The point and the horizontal direction of the line at parameter t.
    void GetPositionAndDirection2D(float t, QVVector3& pos, QVVector3& dir);
};
