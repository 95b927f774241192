/*
 * Turns a rail override's record into four splines over the same rail time: camera path, target
 * path and two that carry per-node settings packed into vectors. Init relies on Check to refuse
 * records it could not index, converts the nodes, builds and finalizes the splines, and only then
 * derives the clamp ranges, because these are looked up on the finished camera spline. GetMinTime
 * applies those ranges and remembers its last answer in fPrevRailTime, so its result depends on
 * earlier calls. Deinit releases what Init built and drops the record.
 */
#include "game/Entities/Regions/CameraOverrides/CameraRailSplines.h"
#include <initializer_list>

#include "game/Entities/Regions/CameraOverrides/CameraOverride.h"

namespace {
// The entry with the null name ends the table, so a new flag goes above it.
const EnumReflect CameraNodeFlagsTable[] = {
    {"CNF_None", CNF_None}, {"CNF_ClampTime", CNF_ClampTime}, {"CNF_ClampTimeBetween", CNF_ClampTimeBetween},
    {nullptr, 0},
};
const int CameraNodeFlagsFlags = 0;
const float kDegToRad = 0.0174532924f;

float Clamp01(float v) { return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v; }
float NonNegative(float v) { return v < 0.0f ? 0.0f : v; }

// Asks for at least three nodes because Init pads rails of one or two camera nodes to three.
CardinalSpline* NewSpline(int n) {
    CardinalSpline* s = CardinalSpline_Create(n < 3 ? 3 : n);
    s->bOpen = true;
    return s;
}
}  // namespace

REFLECT_RECORD_REFLECTALL(CameraNode, CAMERANODE_FIELDS)
REFLECT_RECORD_REFLECTALL(CameraNodeList, CAMERANODELIST_FIELDS)
REFLECT_RECORD_REFLECTALL(SplineNode, SPLINENODE_FIELDS)
REFLECT_RECORD_REFLECTALL(WaypointList, WAYPOINTLIST_FIELDS)

const char* CameraRailSplines::Check(const CameraOverrideRailReflect* r) {
    // The tests mirror how Init indexes the target rail: one camera node reads target 0, two read
    // targets 0 and 1, and longer rails take the whole target list, whatever its length.
    if (!r) return "no record";
    const int n = r->camera.iWaypointCount, m = r->target.iWaypointCount;
    if (n < 1) return "an empty camera rail (\"camera\")";
    if (n == 1 && m < 1) return "a camera rail of one node with an empty target rail (\"target\")";
    if (n == 2 && m < 2) return "a camera rail of two nodes with fewer than two target nodes (\"target\")";
    if (n > 2 && m < 1) return "an empty target rail (\"target\")";
    // Indexing n - 1 depends on the empty rail having been refused above.
    if (r->camera.pWaypoint[n - 1].flags & CNF_ClampTimeBetween)
        return "CNF_ClampTimeBetween on the last camera node, which has no next node";
    return nullptr;
}

bool CameraRailSplines::Init(CameraOverrideRailReflect* r) {
    if (Check(r)) return false;
    pReflect = r;
    fPrevRailTime = 0.0f;
    const int n = r->camera.iWaypointCount, m = r->target.iWaypointCount;
    CameraNode* nodes = r->camera.pWaypoint;
    iClampTimeCount = 0;
    for (int i = 0; i < n; i++)
        if (nodes[i].flags & (CNF_ClampTime | CNF_ClampTimeBetween)) iClampTimeCount++;
    // The conversion overwrites the record's own nodes, so a record must pass through here only
    // once per load: 60 degrees becomes about 1.047, and a second pass would shrink that to about
    // 0.018.
    for (int i = 0; i < n; i++) {
        nodes[i].fFieldOfView *= kDegToRad;
        nodes[i].fRoll *= kDegToRad;
    }
    auto data = [&](int i) {
        return QVVector3(Clamp01(nodes[i].fOffsetWeight), Clamp01(nodes[i].fTrackingWeight), nodes[i].fFieldOfView);
    };
    auto zoom = [&](int i) {
        return QVVector3(NonNegative(nodes[i].fMinZoom), NonNegative(nodes[i].fMaxZoom), nodes[i].fRoll);
    };
    auto target = [&](int i) { return r->target.pWaypoint[i].vPosition; };
    auto camera = [&](int i) { return nodes[i].vPosition; };
    pCamera = NewSpline(n);
    pTarget = NewSpline(m);
    pData = NewSpline(n);
    pZoom = NewSpline(n);
    // Short rails get a midpoint as their third node. Fields of view of 40 and 60 degrees, for
    // example, give 50 in the middle (held in radians), and a single node simply repeats three
    // times.
    auto three = [](CardinalSpline* s, const QVVector3& a, const QVVector3& b) {
        s->AddNode(a);
        s->AddNode((a + b) * 0.5f);
        s->AddNode(b);
    };
    if (n == 1) {
        three(pCamera, camera(0), camera(0));
        three(pTarget, target(0), target(0));
        three(pData, data(0), data(0));
        three(pZoom, zoom(0), zoom(0));
    } else if (n == 2) {
        three(pCamera, camera(0), camera(1));
        three(pTarget, target(0), target(1));
        three(pData, data(0), data(1));
        three(pZoom, zoom(0), zoom(1));
    } else {
        for (int i = 0; i < n; i++) {
            pCamera->AddNode(camera(i));
            pData->AddNode(data(i));
            pZoom->AddNode(zoom(i));
        }
        for (int i = 0; i < m; i++) pTarget->AddNode(target(i));
    }
    for (CardinalSpline* s : {pCamera, pTarget, pData, pZoom}) {
        s->bOpen = true;
        s->Finalize();
    }
    pClampTimes = iClampTimeCount > 0
                      ? (CameraClampTimeRange*)QV_ALLOC(sizeof(CameraClampTimeRange) * iClampTimeCount)
                      : nullptr;
    int k = 0;
    for (int i = 0; i < n && k < iClampTimeCount; i++) {
        if (!(nodes[i].flags & (CNF_ClampTime | CNF_ClampTimeBetween))) continue;
        // The range is expressed in rail time, so the node's position is mapped back through the
        // camera spline. A plain CNF_ClampTime node yields a range of zero length; a node with
        // both flags takes one entry and uses the longer range.
        const float lo = pCamera->GetClosestTime(nodes[i].vPosition);
        const bool between = (nodes[i].flags & CNF_ClampTimeBetween) && i + 1 < n;
        pClampTimes[k].fMinTime = lo;
        pClampTimes[k].fMaxTime = between ? pCamera->GetClosestTime(nodes[i + 1].vPosition) : lo;
        k++;
    }
    return true;
}

void CameraRailSplines::Deinit() {
    if (pClampTimes) QVH_FREE(pClampTimes, __FILE__, __LINE__);
    pClampTimes = nullptr;
    iClampTimeCount = 0;
    for (CardinalSpline** s : {&pCamera, &pTarget, &pData, &pZoom}) {
        CardinalSpline_Destroy(*s);
        *s = nullptr;
    }
    pReflect = nullptr;
}

float CameraRailSplines::GetTargetPosHeightOffset() const { return pReflect ? pReflect->fTargetHeightOffset : 0.0f; }

// Limits backward movement only; a time at or past the previous one is stored and returned as it
// is. With a range of 0.4 to 0.6, going from 0.5 to 0.3 stays at 0.5, going from 0.8 to 0.5 stops
// at 0.6, and going from 0.8 to 0.7 is let through because it does not reach the range.
float CameraRailSplines::GetMinTime(float t) {
    if (iClampTimeCount > 0 && t < fPrevRailTime) {
        // Searches from the last range down, so when one step back crosses several ranges, the one
        // latest in node order stops it.
        for (int i = iClampTimeCount - 1; i >= 0; i--) {
            const CameraClampTimeRange& r = pClampTimes[i];
            if (fPrevRailTime >= r.fMinTime && t <= r.fMaxTime) {
                t = fPrevRailTime < r.fMaxTime ? fPrevRailTime : r.fMaxTime;
                break;
            }
        }
    }
    fPrevRailTime = t;
    return t;
}
