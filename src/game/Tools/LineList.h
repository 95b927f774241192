#pragma once
// Authored and model lines that actors follow (walk lines and splines,
// platform paths, edges, the lines of 2D-plane sections): a polyline of
// points, or a cardinal spline through them, with its directions, side
// normals, distances and a bounding sphere; the riders attached to it; the
// result of a line query and the queries the actor code runs on one line.
// The manager over every line of the level is LineManager.h.
#include "game/Tools/GameEntityHandle.h"
#include "game/Tools/LineData.h"
#include "qv/core/QVHeap.h"
#include "qv/math/QVVector3.h"
#include "qv/math/QVVector4.h"

class CardinalSpline;
class LineList;
class QVFrustum;
struct QVModel;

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
    LineList* pLineList = nullptr;
    float fTime = 0.0f;
    LineType iType = LT_WalkLine;
    float fDistSquared = 0.0f;
    bool bEndPoint = false;  // the point is an end of the line or of a segment
    GameEntityHandle hOwner;
};

// Flag bits of LineList::iFlags.
enum {
    LLF_Enabled = 0x1,
    LLF_Closed = 0x2,
    LLF_HardEdgeAtStart = 0x4,
    LLF_HardEdgeAtEnd = 0x8,
};

class LineList : public QVHeapObject {
public:
    static constexpr int kAttachSlots = 4;
    // The message a moved line sends its riders: the game's MSG_LineMove,
    // whose list ranks above the lines (the line prop checks they agree).
    static constexpr int kLineMoveMessage = 33;

    LineList* pNext = nullptr;
    StaticArray<GameEntityHandle, kAttachSlots> attachList;  // the entities riding the line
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
    int iFlags = 0;  // LLF_ bits
    int iID = -1;
    // Which line this is among every line ever built, by which LineRef tells
    // the line it holds from a later one in the same memory.
    unsigned int uSerial = 0;

    // A model line through the model's reference points `refPointIndices`,
    // with the first entry of `properties` whose iLineId is -1 or `id`.
    LineList(LineType type, int id, QVModel* model, const int* refPointIndices, int count,
             LineProperties* properties);
    // An authored line through `points` (a spline for the spline types).
    LineList(LineType type, int id, const QVVector3* points, int count, LineData* data);
    ~LineList();
    LineList(const LineList&) = delete;
    LineList& operator=(const LineList&) = delete;

    bool IsSpline() const { return pSpline != nullptr; }
    bool IsEnabled() const { return (iFlags & LLF_Enabled) != 0; }
    // True when a query mask takes lines of this type.
    bool Accepts(int mask) const { return mask == -1 || ((int)iType & mask) == (int)iType; }

    // Moves a model line's points to its reference points and tells its riders.
    void UpdateRefPtWorldPositions(QVModel* model);
    // A rider takes a free slot; false (and nothing kept) when all four are used.
    bool Attach(HandleTarget* entity);
    void Detach(HandleTarget* entity);
    bool EntityAttached(HandleTarget* entity) const;

    // The point at normalised distance t (0..1) and the line's direction
    // there (unit for straight lines, a chord over one frame for splines).
    void GetPositionAndDirection(float t, QVVector3& pos, QVVector3& dir);
    // The same with the direction flattened and normalised.
    void GetPositionAndDirection2D(float t, QVVector3& pos, QVVector3& dir);
    // The node starting the stretch that holds time t (0 past the last node).
    int GetSegment(float t);
    int GetNodeCount() const { return iNumPoints; }
    int GetLastNodeIndex() const { return iNumPoints - 1; }
    QVVector3 GetNodePos(int i) const;
    float GetNodeTime(int i) const;
    // The node whose authored name matches (any case), or -1.
    int GetNodeIndexFromName(const char* name) const;
    // The authored node of a platform path or walk spline, else null.
    LineNode_Platform* GetPlatformPathNodeData(int i) const;
    LineNode_Line* GetLinePathNodeData(int i) const;

    // The closest point of the line inside the sphere; true when found.
    bool GetClosestLineInSphere(const QVVector4& vSphere, LineFindResult& linePoint, int iFilter);
    // The same for a movement in `vDir`: ends that the movement would leave
    // by (no hard edge) find nothing, and with `a_bIgnoreEnds` an end point
    // on such an end ends the search.
    bool GetClosestLineInSphereDirection(const QVVector4& vSphere, const QVVector3& vDir, LineFindResult& linePoint,
                                         int iFilter, bool a_bIgnoreEnds);
    // Where the probe start-end crosses the line seen from above, when that
    // point lies within `heightTol` of the start's height (fTime: probe fraction).
    bool PlaneToLineIntersect(const QVVector3& start, const QVVector3& end, LineFindResult& linePoint, int iFilter,
                              float heightTol);
    // An end of the line nearer the sphere's centre than linePoint.fDistSquared
    // whose sphere of the query's radius is seen in the frustum.
    bool GetClosestLineEndPtInFrustum(const QVVector4& vSphere, QVFrustum* frustum, LineFindResult& linePoint,
                                      int iFilter);

    // True when `line` still exists and is the line numbered `serial`.
    static bool IsLive(const LineList* line, unsigned int serial);
    // How many lines have been destroyed so far.
    static unsigned int DestroyedCount();
    // Counts every line built or destroyed and every change of a line's
    // bound sphere, so that what is kept of the lines' places knows when to
    // look again.
    static unsigned int ChangeCount();

private:
    void Register();
    void InitCommon(LineType type, int id, int count);
    void AllocPoints(int count);
    void BuildDistancesAndDirections();
    void BuildBounds();
    void SetBounds();
    void ApplyProperties(const LinePropertyData* data);
    bool PassesBounds(const QVVector4& sphere) const;
    QVVector3 SideNormalAt(int segment, float f) const;
    bool SplinePointInSphere(const QVVector3& c, float r2, const QVVector3* dir, LineFindResult& out);
    void WriteSegmentPoint(int seg, const QVVector3& p, float d2, float f, bool end, LineFindResult& out);
};

// A line held from frame to frame (the rail an actor rides, the plane line it
// keeps to): it reads back null once the line has been destroyed, so that a
// line prop or chunk unloaded under its riders leaves nothing dangling. The
// check costs a compare until some line is destroyed.
class LineRef {
public:
    LineRef(LineList* line = nullptr) : pLine(line), uSerial(line ? line->uSerial : 0), uSeen(LineList::DestroyedCount()) {}
    LineRef& operator=(LineList* line) { return *this = LineRef(line); }
    LineList* Get() const {
        if (pLine && uSeen != LineList::DestroyedCount()) {
            if (!LineList::IsLive(pLine, uSerial)) pLine = nullptr;
            uSeen = LineList::DestroyedCount();
        }
        return pLine;
    }
    operator LineList*() const { return Get(); }
    LineList* operator->() const { return Get(); }

private:
    mutable LineList* pLine;
    unsigned int uSerial;
    mutable unsigned int uSeen;  // the destroyed count when last checked
};
