#pragma once
// Paths: segments of waypoints (plain polylines, splines through their
// waypoints, and transform splines whose waypoints also carry a rotation and
// a speed factor) with a node at each end. Segments of one path type whose
// ends lie within 100 units are joined at junctions (rings of nodes), so that
// an iterator walking one segment can carry on into another. Segments are
// placed as props of their own (joining the path manager's network) or as
// components inside a prop (private to it).
#include "gameplay/TZProperty.h"
#include "gameplay/TZSpline.h"
#include "platform/Types.h"
#include "qv/math/QVVector3.h"
#include "qv/scene/QVProp.h"

class TZPathSegment;

// Ends closer than this (squared) are joined, or close a spline.
#define TZPATH_JOIN_DIST_SQ 10000.0f
// Single "waypoint" lines of the segment being loaded are collected here.
#define TZPATH_MAX_SINGLE_WAYPOINTS 64

class TZPathNode {
public:
    TZPathSegment* pSegment;  // segment of the next node of the ring
    bool bReferencesHead;     // the next node is that segment's head
    s8 numBranches;           // other nodes in the ring
    s8 numForwardBranches;    // at a tail the heads of the ring, at a head the tails
    u8 pad0;

    void Init(TZPathSegment* owner, bool head);
    // Joins this node's ring with other's (nothing when they share one).
    void Link(TZPathNode* other);
    // Leaves the ring; the node is alone again.
    void Unlink();
    // Recomputes both counts of every node of this node's ring.
    void CountBranches();
    TZPathNode* Next() const;
};

class TZPathSegment {
public:
    TZPathNode head;
    TZPathNode tail;
    int pathId = -1;
    int stride = 16;
    int nPoints = 0;
    char* pPointData = nullptr;
    TZPathSegment* pNext = nullptr;
    TZPathSegment* pPrev = nullptr;
    // The nested "waypoints" block given, read at LoadDone (ini lines live until then).
    QVIniLine* pWaypointBlock = nullptr;

    virtual ~TZPathSegment() {}
    virtual void Init();
    virtual void Deinit();
    // "type" and the waypoint lines.
    virtual bool LoadLine(QVIniLine* line);
    // A `key` block of nested "waypoint" lines, or one "waypoint" line.
    virtual bool LoadWaypoints(QVIniLine* line, const char* key);
    virtual void LoadDone();
    void Resolve() {}

    QVVector3* GetPoint(int i) const { return (QVVector3*)(pPointData + (size_t)i * (size_t)stride); }
    const QVVector3* GetLastPoint() const { return nPoints > 0 ? GetPoint(nPoints - 1) : nullptr; }
    float GetTotalLength() const { return nPoints > 0 ? GetPoint(0)->w : 0.0f; }
    void GetPositionAlongPath(float fraction, QVVector3& out);

protected:
    // The waypoint positions given (the block's, or the single lines'); count
    // is 0 when none are valid. Positions are copied into `out` (room for max).
    int CollectWaypoints(QVVector3* out, int max);
    int CountWaypoints() const;
    // Leg lengths into the w of the point records.
    void ComputeLegLengths();
};

enum : unsigned int {
    TZSPF_ForceLoop = 0x1,
    TZSPF_Closed = 0x2,
    TZSPF_Transform = 0x4,
};

class TZSplinePathSegment : public TZPathSegment {
public:
    TZUniformSpline spline;
    unsigned int typeFlags = 0;

    void Init() override;
    void Deinit() override;
    bool LoadLine(QVIniLine* line) override;
    bool LoadWaypoints(QVIniLine* line, const char* key) override;
    void LoadDone() override;

protected:
    void BuildSpline(const QVVector3* positions, int n);
};

// One waypoint of a transform path (32 bytes): position with the leg length
// in w, Euler rotation, speed factor.
struct TZTransformWaypoint {
    float x, y, z, w;
    float rx, ry, rz;
    float speed;
};

class TZTransformPathSegment : public TZSplinePathSegment {
public:
    TZTransformWaypoint* pWaypoints = nullptr;
    int nWaypoints = 0;

    void Init() override;
    void Deinit() override;
    bool LoadLine(QVIniLine* line) override;
    bool LoadWaypoints(QVIniLine* line, const char* key) override { return LoadWaypoints(line); }
    bool LoadWaypoints(QVIniLine* line);
    void LoadDone() override;

    TZTransformWaypoint* GetWaypoint(int i) const { return (TZTransformWaypoint*)GetPoint(i); }
};

class TZPathIterator {
public:
    bool bUseAllBranches = true;
    bool bPingPong = true;
    bool bReverse = false;
    bool bLoop = false;
    TZPathSegment* pSegment = nullptr;
    int index = 0;

    void Init();
    void SetTo(TZPathSegment* segment, int i) {
        pSegment = segment;
        index = i;
    }
    TZPathSegment* Next();
    TZPathSegment* Previous();
    TZPathSegment* TrueNextSegment();
    TZPathSegment* TruePreviousSegment();
    const QVVector3* GetCurrentPoint() const;
    QVVector3 GetCurrentPos() const;
    const QVVector3* GetNextPoint() const;
    const QVVector3* GetPreviousPoint() const;
    bool IsPastPoint(const QVVector3& p) const;

private:
    const QVVector3* Record(int i) const;
};

class TZPathManager {
public:
    static int numTypes;
    static TZPathSegment** pPathLists;

    static void Init(int numTypes);
    static void Deinit();
    static void AddPath(TZPathSegment* s);
    static void RemovePath(TZPathSegment* s);
    static TZPathIterator NearestNode(int type, const QVVector3& pos);
};

// Path segments placed as props of their own; they join the path manager.
template <class Segment>
class TZPathSegmentPropT : public QVProp {
public:
    Segment segment;

    void Init() override {
        QVProp::Init();
        segment.Init();
    }
    int LoadLine(QVIniLine* line) override {
        if (QVProp::LoadLine(line)) return 1;
        return segment.LoadLine(line) ? 1 : 0;
    }
    void LoadDone() override {
        QVProp::LoadDone();
        segment.LoadDone();
        TZPathManager::AddPath(&segment);
    }
    void Deinit() override {
        QVProp::Deinit();
        TZPathManager::RemovePath(&segment);
        segment.Deinit();
    }
    void Resolve() override { QVProp::Resolve(); }

    // The creation table's prop creator.
    static QVProp* Create(QVPropDescriptor*) { return QV_NEW TZPathSegmentPropT; }
};
typedef TZPathSegmentPropT<TZPathSegment> TZPathSegmentProp;
typedef TZPathSegmentPropT<TZSplinePathSegment> TZSplinePathSegmentProp;
typedef TZPathSegmentPropT<TZTransformPathSegment> TZTransformPathSegmentProp;

// Path components: a segment in the prop's instance data, private to it.
class TZPathProperty : public TZProperty {
    TZPROPERTY_DECLARE_CLASS()
public:
    unsigned int GetInstanceDataSize() const override { return sizeof(TZPathSegment); }
    unsigned int GetInstanceDataAlignment() const override { return alignof(TZPathSegment); }
    void InitInstance() override;
    void DeinitInstance() override;
    bool LoadLineInstance(QVIniLine* line) override;
    void LoadDoneInstance() override;
    void ResolveInstance() override;
    TZPathSegment* GetSegment() const { return Data<TZPathSegment>(); }

protected:
    virtual void Construct(void* where);
};

class TZSplinePathProperty : public TZPathProperty {
    TZPROPERTY_DECLARE_CLASS()
public:
    unsigned int GetInstanceDataSize() const override { return sizeof(TZSplinePathSegment); }
    unsigned int GetInstanceDataAlignment() const override { return alignof(TZSplinePathSegment); }

protected:
    void Construct(void* where) override;
};

class TZTransformPathProperty : public TZPathProperty {
    TZPROPERTY_DECLARE_CLASS()
public:
    unsigned int GetInstanceDataSize() const override { return sizeof(TZTransformPathSegment); }
    unsigned int GetInstanceDataAlignment() const override { return alignof(TZTransformPathSegment); }
    bool LoadLineInstance(QVIniLine* line) override;

protected:
    void Construct(void* where) override;
};
