/*
 * Builds the lines that entities ride and answers position and nearest-point queries on them. A
 * line is either a polyline in pData, from model reference points or authored points, or a spline
 * with its nodes in pSplineData. Construction registers the line, stores its points, derives
 * lengths and directions, then bounds; moving a model line repeats those last two steps and
 * messages the riders. The sphere queries check flags, filter and bounds before they walk the
 * segments or ask the spline. The counters in gLive tell caches when a line was built, moved or
 * destroyed.
 */
#include "game/Tools/LineList.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "game/Tools/CardinalSpline.h"
#include "gameplay/TZMath.h"
#include "gameplay/Tools.h"
#include "qv/core/Debug.h"
#include "qv/core/FrameGlobals.h"
#include "qv/core/QVString.h"
#include "qv/math/QVFrustum.h"
#include "qv/render/QVModel.h"
#include "qv/scene/QVMessage.h"

namespace {

// Allocates raw memory and constructs each element in place, so member defaults hold and ints
// start at 0. A count of 0 or less gives null, which Release accepts.
template <class T>
T* Block(int n) {
    if (n <= 0) return nullptr;
    T* p = (T*)QV_ALLOC(sizeof(T) * n);
    for (int i = 0; i < n; i++) new (&p[i]) T();
    return p;
}
// Frees the memory without running destructors, so Block suits only element types that have
// nothing to clean up.
void Release(void* p) {
    if (p) QVH_FREE(p, __FILE__, __LINE__);
}

// up x d: the horizontal side normal of a direction.
QVVector3 SideNormal(const QVVector3& d) { return QVVector3(d.z, 0.0f, -d.x); }

float Clamp01(float t, bool* clamped) {
    *clamped = false;
    if (t < 0.0f) {
        *clamped = true;
        return 0.0f;
    }
    if (t > 1.0f) {
        *clamped = true;
        return 1.0f;
    }
    return t;
}

// The nearest segment point found so far (the first one on ties).
struct SegmentHit {
    int seg = -1;
    float d2 = 0.0f, f = 0.0f;
    bool end = false;
    QVVector3 p;
    void Offer(int i, const QVVector3& at, float dist2, float frac, bool isEnd) {
        // The seg test lets the first offer in whatever its distance, since d2 still holds its
        // starting 0 then and no distance could be below that.
        if (seg >= 0 && !(dist2 < d2)) return;
        seg = i;
        d2 = dist2;
        f = frac;
        end = isEnd;
        p = at;
    }
};

// Every line that exists, for LineRef, with its serial. Kept apart from the
// lines' memory, so that a heap released whole can leave nothing behind here
// that is read.
struct LiveLines {
    std::unordered_map<const LineList*, unsigned int> serials;
    unsigned int uNextSerial = 1;
    unsigned int uDestroyed = 0;
    unsigned int uChanges = 0;  // lines built, destroyed or with new bounds
};
LiveLines gLive;

}  // namespace

// ---------------------------------------------------------------------------
// Lifetime

void LineList::Register() {
    // Serials are handed out in order and not reused when a line dies, so a later line at the same
    // address gets a different one.
    uSerial = gLive.uNextSerial++;
    gLive.serials[this] = uSerial;
    gLive.uChanges++;
}

// The pointer serves only as a lookup key and is not read through, so asking about a destroyed
// line is allowed. Suppose a line with serial 5 is destroyed and one with serial 9 is built at its
// address: the pair (address, 5) then fails on the serial.
bool LineList::IsLive(const LineList* line, unsigned int serial) {
    const auto it = gLive.serials.find(line);
    return it != gLive.serials.end() && it->second == serial;
}

unsigned int LineList::DestroyedCount() { return gLive.uDestroyed; }

unsigned int LineList::ChangeCount() { return gLive.uChanges; }

// ---------------------------------------------------------------------------
// Building

void LineList::InitCommon(LineType type, int id, int count) {
    // Registering comes first and already counts as a change, so a new line is noticed even when
    // its bounds end up equal to the zero sphere set below.
    Register();
    iFlags = LLF_Enabled;
    iType = type;
    iID = id;
    iNumPoints = count < 0 ? 0 : count;
    fYoffset = 0.0f;
    fTotalDist = 0.0f;
    vBoundSphere = QVVector4(0, 0, 0, 0);
}

void LineList::AllocPoints(int count) { pData = Block<LineDataInternal>(count); }

LineList::LineList(LineType type, int id, QVModel* model, const int* refPointIndices, int count,
                   LineProperties* properties) {
    InitCommon(type, id, count);
    // The line keeps its own copy of the indices, because UpdateRefPtWorldPositions needs them
    // again each time the model moves.
    pRefPtIDS = Block<int>(iNumPoints);
    if (iNumPoints) memcpy(pRefPtIDS, refPointIndices, sizeof(int) * iNumPoints);
    AllocPoints(iNumPoints);
    UpdateRefPtWorldPositions(model);
    if (!properties) return;
    for (int i = 0; i < properties->iLinePropertyDataCount; i++) {
        const LinePropertyData& p = properties->pLinePropertyData[i];
        // The first match wins. An entry with id -1 that stands ahead of one for this very id
        // therefore hides it, so the order of the entries matters.
        if (p.iLineId == -1 || p.iLineId == id) {
            ApplyProperties(&p);
            break;
        }
    }
}

LineList::LineList(LineType type, int id, const QVVector3* points, int count, LineData* data) {
    InitCommon(type, id, count);
    pReflectData = data;
    const int n = iNumPoints;
    if (type == LT_WalkSpline || type == LT_PlatformSplinePath) {
        int nodes = n;
        // Ends within 0.1 units of each other (0.01 squared) make a loop. Five points whose last
        // repeats the first become four nodes, and the spline itself closes the gap.
        const bool closed = n >= 3 && (points[n - 1] - points[0]).MagSquared() <= 0.01f;
        if (closed) {
            nodes = n - 1;  // the repeated point goes
            iFlags |= LLF_Closed;
        }
        // From here on iNumPoints counts the kept nodes, and the later loops over pSplineData rely
        // on that.
        iNumPoints = nodes;
        pSpline = CardinalSpline_Create(nodes);
        pSpline->bOpen = !closed;
        for (int i = 0; i < nodes; i++) pSpline->AddNode(points[i]);
        // The nodes must all be added and the spline finalized before the loop below, which reads
        // each node's time off the finished curve.
        pSpline->Finalize();
        pSplineData = Block<SplineDataInternal>(nodes);
        for (int i = 0; i < nodes; i++) {
            pSplineData[i].vPoint = points[i];
            pSplineData[i].fTime = pSpline->GetClosestTime(points[i]);
        }
    } else {
        AllocPoints(n);
        for (int i = 0; i < n; i++) pData[i].vPoint = points[i];
        // A polyline keeps its repeated last point, unlike a spline, because its closing segment
        // is stored like the others. The limit of 0.1 is on the squared distance, so the ends may
        // lie about 0.32 units apart.
        if (n >= 3 && (points[n - 1] - points[0]).MagSquared() < 0.1f) iFlags |= LLF_Closed;
    }
    BuildDistancesAndDirections();
    BuildBounds();
    ApplyProperties(data ? &data->propertyData : nullptr);
}

LineList::~LineList() {
    // Leaving the table ends the validity of stored references, and raising uChanges makes
    // LineIndex::Refresh rebuild before a query can reach this line through the old grid.
    gLive.serials.erase(this);
    gLive.uDestroyed++;
    gLive.uChanges++;
    CardinalSpline_Destroy(pSpline);
    Release(pData);
    Release(pSplineData);
    Release(pRefPtIDS);
}

// Flags are only added here, not cleared. The height offset is kept apart from the points, so
// stored points and bounds are without it, and a method that wants it adds it to its result.
void LineList::ApplyProperties(const LinePropertyData* data) {
    if (!data) return;
    if (data->bHasHardEdgeAtStart) iFlags |= LLF_HardEdgeAtStart;
    if (data->bHasHardEdgeAtEnd) iFlags |= LLF_HardEdgeAtEnd;
    fYoffset = data->fYoffset;
}

// Entry i - 1 holds the data of the segment from point i - 1 to point i, so the last point gets no
// direction of its own. Distances run along the line: points at x = 0, 2 and 10 get 0, 2 and 10,
// and on a polyline the times 0, 0.2 and 1.
void LineList::BuildDistancesAndDirections() {
    fTotalDist = 0.0f;
    if (pSplineData) {
        for (int i = 1; i < iNumPoints; i++) {
            QVVector3 d = pSplineData[i].vPoint - pSplineData[i - 1].vPoint;
            const float len = d.Magnitude();
            // Two points in the same place have no direction; skipping the division keeps NaN out
            // of the normals, and the segment adds no length.
            if (len > FLT_MIN) d = d / len;
            pSplineData[i - 1].vNormal = SideNormal(d);
            fTotalDist += len;
            pSplineData[i].fDist = fTotalDist;
        }
        return;
    }
    if (!pData) return;
    for (int i = 1; i < iNumPoints; i++) {
        QVVector3 d = pData[i].vPoint - pData[i - 1].vPoint;
        const float len = d.Magnitude();
        if (len > FLT_MIN) d = d / len;
        pData[i - 1].vDir = d;
        pData[i - 1].vNormal = SideNormal(d);
        fTotalDist += len;
        pData[i].fDist = fTotalDist;
    }
    // A line of no length has every point at time 0.
    for (int i = 0; i < iNumPoints; i++) pData[i].fTime = fTotalDist > 0.0f ? pData[i].fDist / fTotalDist : 0.0f;
}

// The bound sphere again; a line that stays where it was counts no change,
// so that the manager's grid of still model lines is not built again.
void LineList::BuildBounds() {
    const QVVector4 was = vBoundSphere;
    SetBounds();
    // Written as a negated equality so that a NaN in either sphere counts as a change.
    if (!(vBoundSphere.x == was.x && vBoundSphere.y == was.y && vBoundSphere.z == was.z &&
          vBoundSphere.w == was.w))
        gLive.uChanges++;
}

// Centre at the mean of the points, radius 1.2 times the farthest point; for
// spline lines the nodes stand for the curve.
void LineList::SetBounds() {
    if (iNumPoints <= 0) {
        vBoundSphere = QVVector4(0, 0, 0, 0);
        return;
    }
    QVVector3 sum;
    for (int i = 0; i < iNumPoints; i++) sum += GetNodePos(i);
    const QVVector3 c = sum / (float)iNumPoints;
    float far2 = 0.0f;
    for (int i = 0; i < iNumPoints; i++) {
        const float d2 = (GetNodePos(i) - c).MagSquared();
        if (d2 > far2) far2 = d2;
    }
    // The square root is taken once, on the largest squared distance. Points at x = 0 and x = 10
    // give a centre of 5 and a radius of 6.
    vBoundSphere = QVVector4(c.x, c.y, c.z, 1.2f * std::sqrt(far2));
}

void LineList::UpdateRefPtWorldPositions(QVModel* model) {
    // Spline lines have no pData and are left alone here, as are lines without points.
    if (!pData) return;
    const int refs = model ? QVModel_GetNmbrOfRefPoints(model) : 0;
    for (int i = 0; i < iNumPoints; i++) {
        LineDataInternal& d = pData[i];
        // A point whose index the model does not have keeps its former position. Without a model
        // refs is 0, so that holds for the whole line.
        if (pRefPtIDS && pRefPtIDS[i] >= 0 && pRefPtIDS[i] < refs) {
            Matrix m;
            QVModel_CalculateRefPointWorldMatrix(model, pRefPtIDS[i], &m);
            d.vPoint = m.Translation3();
            d.vPoint.w = 0.0f;
        }
        // The rebuild below does not write the first point's distance or the last point's
        // direction and normal, so they are cleared here.
        d.vDir = d.vNormal = QVVector3::zero;
        d.fDist = 0.0f;
    }
    BuildDistancesAndDirections();
    BuildBounds();
    // Riders are told last, when points, distances and bounds all describe the new place, so a
    // handler may query the line. Handles whose entity is gone are skipped.
    for (int i = 0; i < kAttachSlots; i++) {
        const GameEntityHandle& h = attachList[i];
        if (!h.pEntity || !h.IsValid()) continue;
        QVMessage msg;
        msg.eType = kLineMoveMessage;
        msg.pSender = nullptr;
        h.Message(&msg);
    }
}

// ---------------------------------------------------------------------------
// Riders

bool LineList::Attach(HandleTarget* entity) {
    if (!entity) return false;
    // The search for the same entity covers all slots before a free one is taken; otherwise a
    // rider behind an emptied slot would be entered twice. With no match and no free slot the
    // result is false.
    for (int i = 0; i < kAttachSlots; i++)
        if (attachList[i].pEntity == entity->HandleEntity()) {
            attachList[i] = entity;  // the same rider again: its present life
            return true;
        }
    for (int i = 0; i < kAttachSlots; i++)
        if (!attachList[i].pEntity) {
            attachList[i] = entity;
            return true;
        }
    return false;
}

void LineList::Detach(HandleTarget* entity) {
    if (!entity) return;
    // Only the entity pointer is compared, not the handle's validity, so a slot whose handle has
    // gone stale can be cleared too.
    for (int i = 0; i < kAttachSlots; i++)
        if (attachList[i].pEntity == entity->HandleEntity()) attachList[i] = GameEntityHandle();
}

bool LineList::EntityAttached(HandleTarget* entity) const {
    if (!entity) return false;
    for (int i = 0; i < kAttachSlots; i++)
        if (attachList[i].pEntity == entity->HandleEntity()) return true;
    return false;
}

// ---------------------------------------------------------------------------
// Positions and nodes

QVVector3 LineList::GetNodePos(int i) const {
    QV_ASSERT(i >= 0 && i < iNumPoints, "line node %d of %d", i, iNumPoints);
    // The stored point, without fYoffset; the bounds are built from these values.
    return pSplineData ? pSplineData[i].vPoint : pData[i].vPoint;
}

float LineList::GetNodeTime(int i) const {
    QV_ASSERT(i >= 0 && i < iNumPoints, "line node %d of %d", i, iNumPoints);
    return pSplineData ? pSplineData[i].fTime : pData[i].fTime;
}

void LineList::GetPositionAndDirection(float t, QVVector3& pos, QVVector3& dir) {
    pos = dir = QVVector3::zero;
    if (iNumPoints <= 0) return;
    if (pSpline) {
        bool clamped;
        const float tc = Clamp01(t, &clamped);
        pos = pSpline->GetPoint(tc);
        const float dt = gUpdateTimeDelta;
        // The direction is the step the curve makes over one frame's time delta, so it is not of
        // unit length. The window is pushed forward at the start: with a delta of 0.02, tc = 0.5
        // samples 0.48 and 0.5, while tc = 0.01 samples 0 and 0.02.
        const float tA = tc - dt > 0.0f ? tc - dt : 0.0f;
        dir = pSpline->GetPoint(tA + dt) - pSpline->GetPoint(tA);
    } else if (iNumPoints == 1 || t <= 0.0f) {
        pos = pData[0].vPoint;
        dir = pData[0].vDir;
    } else if (t >= 1.0f) {
        pos = pData[iNumPoints - 1].vPoint;
        // Directions belong to segments, so the last one sits at the last point but one. The
        // branch above has already taken lines of a single point, which keeps this index from
        // going negative.
        dir = pData[iNumPoints - 2].vDir;
    } else {
        // On a line of no length every time is 0 and t lies past them all.
        pos = pData[iNumPoints - 1].vPoint;
        dir = pData[iNumPoints - 2].vDir;
        for (int i = 1; i < iNumPoints; i++) {
            if (t > pData[i].fTime) continue;
            const LineDataInternal& a = pData[i - 1];
            const LineDataInternal& b = pData[i];
            // The points passed over have times below t and this one does not, so the divisor is
            // above 0 even where points coincide. With times 0, 0.2 and 1, t = 0.6 stops at i = 2
            // with f = 0.4 / 0.8 = 0.5, halfway along the second segment.
            const float f = (t - a.fTime) / (b.fTime - a.fTime);
            pos = a.vPoint + (b.vPoint - a.vPoint) * f;
            dir = a.vDir;
            break;
        }
    }
    pos.w = dir.w = 0.0f;
    pos.y += fYoffset;
}

void LineList::GetPositionAndDirection2D(float t, QVVector3& pos, QVVector3& dir) {
    GetPositionAndDirection(t, pos, dir);
    dir.y = 0.0f;
    dir = QVMath_Normalize(dir);
}

// Finds the first node later than t and steps back one: with times 0, 0.2 and 1, t = 0.5 gives
// segment 1. When no node is later than t, as at t = 1, the result is 0.
int LineList::GetSegment(float t) {
    for (int i = 0; i < iNumPoints; i++)
        if (GetNodeTime(i) > t) return i - 1 > 0 ? i - 1 : 0;
    return 0;
}

// Searches the authored nodes, so a line without an authored record gives -1. Null nodes and nodes
// without a name are passed over, and the first match counts.
int LineList::GetNodeIndexFromName(const char* name) const {
    if (!name || !pReflectData) return -1;
    const int n = pReflectData->iLineNodeCount;
    for (int i = 0; i < n; i++) {
        const LineNode* node = pReflectData->ppLineNode[i];
        if (node && node->pName && Str_CompareIgnoreCase(node->pName, name) == 0) return i;
    }
    return -1;
}

LineNode_Platform* LineList::GetPlatformPathNodeData(int i) const {
    if (iType != LT_PlatformLinePath && iType != LT_PlatformSplinePath) return nullptr;
    if (!pReflectData || i < 0 || i >= pReflectData->iLineNodeCount) return nullptr;
    // The cast gives null when the authored node is of another class, so callers must check the
    // result even for an index in range.
    return dynamic_cast<LineNode_Platform*>(pReflectData->ppLineNode[i]);
}

LineNode_Line* LineList::GetLinePathNodeData(int i) const {
    if (iType != LT_WalkSpline) return nullptr;
    if (!pReflectData || i < 0 || i >= pReflectData->iLineNodeCount) return nullptr;
    return dynamic_cast<LineNode_Line*>(pReflectData->ppLineNode[i]);
}

// ---------------------------------------------------------------------------
// Queries

bool LineList::PassesBounds(const QVVector4& s) const {
    const QVVector3 d(s.x - vBoundSphere.x, s.y - vBoundSphere.y, s.z - vBoundSphere.z);
    // The spheres must truly overlap; touching is not enough. Comparing squares avoids a root.
    const float r = vBoundSphere.w + s.w;
    return d.MagSquared() < r * r;
}

// The side normal at an end of segment `segment` (f 0: its start, else its
// end): the average with the neighbouring segment's normal, when there is one.
QVVector3 LineList::SideNormalAt(int segment, float f) const {
    const QVVector3 n = pData[segment].vNormal;
    const int lastSeg = iNumPoints - 2;
    int other = -1;
    // An end takes the segment after it and a start the one before it, so a corner gets one shared
    // normal from either side. Normals (1,0,0) and (0,0,1) average to about (0.71,0,0.71).
    if (f != 0.0f) {
        if (segment + 1 <= lastSeg) other = segment + 1;
    } else if (segment > 0) {
        other = segment - 1;
    } else if (iFlags & LLF_Closed) {
        other = lastSeg;  // a loop's first segment follows its last
    }
    if (other < 0 || other == segment) return n;
    const QVVector3 avg = QVMath_Normalize(n + pData[other].vNormal);
    // Where the line doubles back the two normals cancel and there is no average to use, so the
    // segment's own normal is returned.
    return avg.MagSquared() > 0.0f ? avg : n;
}

bool LineList::GetClosestLineInSphere(const QVVector4& s, LineFindResult& out, int filter) {
    if (!IsEnabled() || !Accepts(filter) || !PassesBounds(s)) return false;
    const QVVector3 c(s.x, s.y, s.z);
    const float r2 = s.w * s.w;
    if (pSpline) return SplinePointInSphere(c, r2, nullptr, out);
    SegmentHit hit;
    for (int i = 0; i + 1 < iNumPoints; i++) {
        bool end;
        float f;
        const QVVector3 p = TZMath_ClosestPointOnLineSegment(pData[i].vPoint, pData[i + 1].vPoint, c, &end, &f);
        const float d2 = (p - c).MagSquared();
        // Points on or outside the sphere are not offered, so seg stays -1 when nothing lies
        // inside. At a corner shared by two equally near segments the earlier one is kept.
        if (d2 < r2) hit.Offer(i, p, d2, f, end);
    }
    if (hit.seg < 0) return false;
    WriteSegmentPoint(hit.seg, hit.p, hit.d2, hit.f, hit.end, out);
    // The offset goes on the result only; fDistSquared was measured to the line without it.
    out.vPoint.y += fYoffset;
    out.vSideNormal = hit.end ? SideNormalAt(hit.seg, hit.f) : pData[hit.seg].vNormal;
    return true;
}

// The spline's point nearest `c` when it lies inside the radius (squared
// r2) and, given a direction, the direction does not leave the line over an
// open end there.
bool LineList::SplinePointInSphere(const QVVector3& c, float r2, const QVVector3* dir, LineFindResult& out) {
    bool end;
    // The end flag is set only when the closest time fell outside 0 to 1 and was clamped, not for
    // a point merely near an end.
    const float t = Clamp01(pSpline->GetClosestTime(c), &end);
    const QVVector3 p = pSpline->GetPoint(t);
    const float d2 = (p - c).MagSquared();
    if (!(d2 < r2)) return false;
    if (dir && t > 0.99f && !(iFlags & LLF_HardEdgeAtEnd)) {
        // Near the end: moving away from the line's inside leaves it.
        const QVVector3 in = QVMath_Normalize(pSpline->GetPoint(t - 0.02f) - p);
        // The vector in points back along the curve, so a negative dot product means the movement
        // heads out past the end. At the start below, the vector points outward and the sign is
        // reversed.
        if (in.Dot(*dir) < 0.0f) return false;
    } else if (dir && t < 0.01f && !(iFlags & LLF_HardEdgeAtStart)) {
        const QVVector3 outward = p - pSpline->GetPoint(t + 0.02f);
        if (outward.Dot(*dir) > 0.0f) return false;
    }
    out.vPoint = p;
    out.iType = iType;
    out.fDistSquared = d2;
    out.pLineList = this;
    out.bEndPoint = end;
    out.fTime = t;
    return true;
}

void LineList::WriteSegmentPoint(int seg, const QVVector3& p, float d2, float f, bool end, LineFindResult& out) {
    out.vPoint = p;
    out.vNormal = pData[seg].vNormal;
    out.iType = iType;
    out.fDistSquared = d2;
    out.pLineList = this;
    out.bEndPoint = end;
    // Blends the times of the segment's two points: with times 0.2 and 1 and f = 0.5, the line
    // time is 0.6.
    out.fTime = pData[seg].fTime + (pData[seg + 1].fTime - pData[seg].fTime) * f;
}

bool LineList::GetClosestLineInSphereDirection(const QVVector4& s, const QVVector3& dir, LineFindResult& out,
                                               int filter, bool ignoreEnds) {
    if (!IsEnabled() || !Accepts(filter) || !PassesBounds(s)) return false;
    const QVVector3 c(s.x, s.y, s.z);
    const float r2 = s.w * s.w;
    const bool hardStart = (iFlags & LLF_HardEdgeAtStart) != 0;
    const bool hardEnd = (iFlags & LLF_HardEdgeAtEnd) != 0;
    if (pSpline) return SplinePointInSphere(c, r2, &dir, out);
    // A filter of -1 has this bit set too, so a query for any type is also flattened. Each segment
    // is then raised or lowered to the sphere's height, which makes the distances horizontal and
    // gives the point found the sphere's y. The bounds test above still uses the real heights.
    const bool flatten = (filter & LT_PlaneLine) != 0;
    const int lastSeg = iNumPoints - 2;
    SegmentHit hit;
    for (int i = 0; i <= lastSeg; i++) {
        QVVector3 a = pData[i].vPoint, b = pData[i + 1].vPoint;
        if (flatten) a.y = b.y = c.y;
        float f;
        const QVVector3 p = TZMath_ClosestPointOnLineSegment(a, b, c, nullptr, &f);
        const float d2 = (p - c).MagSquared();
        if (!(d2 < r2)) continue;
        // The last hundredth of the final segment and the first hundredth of the first one count
        // as an end. On a line of one segment, f decides which end it is.
        const bool end = (f > 0.99f && i == lastSeg) || (f < 0.01f && i == 0);
        if (end) {
            // Only a point exactly on an open end is refused here, whatever the direction.
            // Returning false drops the whole line, even if another segment had already given a
            // hit.
            if (ignoreEnds && ((f == 0.0f && !hardStart) || (f == 1.0f && !hardEnd))) return false;
            // Height plays no part in the direction. On a segment along +x, moving along +x gives
            // a positive value, which leaves over the far end; moving along -x gives a negative
            // one, which leaves over the start.
            const float dot2 = pData[i].vDir.x * dir.x + pData[i].vDir.z * dir.z;
            // Moving out over an open end finds nothing.
            if (f > 0.99f) {
                if (!hardEnd && dot2 > 0.0f) return false;
            } else if (!hardStart && dot2 < 0.0f) {
                return false;
            }
        }
        hit.Offer(i, p, d2, f, end);
    }
    if (hit.seg < 0) return false;
    WriteSegmentPoint(hit.seg, hit.p, hit.d2, hit.f, hit.end, out);
    return true;
}

bool LineList::PlaneToLineIntersect(const QVVector3& start, const QVVector3& end, LineFindResult& out, int filter,
                                    float heightTol) {
    if (!IsEnabled() || !Accepts(filter) || pSpline || !pData) return false;
    const QVVector3 mid = (start + end) * 0.5f;
    const float len = (end - start).Magnitude();
    // The sphere around the middle has the full length of the probe as its radius, twice what is
    // needed to cover it, so the test errs towards letting lines through.
    if (!PassesBounds(QVVector4(mid.x, mid.y, mid.z, len))) return false;
    bool crossed = false;
    float bestProbe = 0.0f;
    QVVector3 p;
    for (int i = 0; i + 1 < iNumPoints; i++) {
        float ta, tb;
        if (!Tools_LineToLineIntersect2D(start, end, pData[i].vPoint, pData[i + 1].vPoint, &ta, &tb)) continue;
        // Of several crossings the one nearest to start is kept, the earlier segment on a tie.
        if (crossed && !(ta < bestProbe)) continue;
        crossed = true;
        bestProbe = ta;
        p = pData[i].vPoint + (pData[i + 1].vPoint - pData[i].vPoint) * tb;
    }
    if (!crossed) return false;
    out.pLineList = this;
    // Crossings are found in 2D, so the height is checked separately, against the y of start and
    // not the probe's height at the crossing. Only the nearest crossing is checked; a farther one
    // is not tried in its place.
    if (!(std::fabs(start.y - p.y) < heightTol)) return false;
    out.vPoint = p;
    out.iType = iType;
    // This is the fraction along the probe from start to end, not a time on the line as in the
    // sphere queries.
    out.fTime = bestProbe;
    return true;
}

bool LineList::GetClosestLineEndPtInFrustum(const QVVector4& s, QVFrustum* frustum, LineFindResult& out, int filter) {
    if (!IsEnabled() || !Accepts(filter) || iNumPoints <= 0 || !frustum) return false;
    const QVVector3 c(s.x, s.y, s.z);
    bool found = false;
    for (int e = 0; e < 2; e++) {
        const int node = e ? iNumPoints - 1 : 0;
        const QVVector3 p = pSpline ? pSpline->GetPoint(e ? 1.0f : 0.0f) : pData[node].vPoint;
        const float d2 = (p - c).MagSquared();
        // The caller must set out.fDistSquared beforehand, as it is the limit to beat. Passing the
        // same result through several lines leaves the nearest visible end of them all. On a line
        // of one point the second pass fails here, its distance being equal.
        if (!(d2 < out.fDistSquared)) continue;
        // Here s.w is the size of the sphere placed at the end point for the visibility test; it
        // does not limit how far away the end may be.
        if (!QVFrustum_IsSphereVisible(*frustum, QVVector4(p.x, p.y, p.z, s.w), Matrix::identity)) continue;
        out.vPoint = p;
        out.vPoint.y += fYoffset;
        out.vNormal = out.vSideNormal = pSpline ? pSplineData[node].vNormal : pData[node].vNormal;
        out.iType = iType;
        out.pLineList = this;
        out.bEndPoint = true;
        out.fTime = e ? 1.0f : 0.0f;
        out.fDistSquared = d2;
        found = true;
    }
    return found;
}
