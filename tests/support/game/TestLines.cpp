// The line module's test seam (TestLines.h).
// Stands in for: src/game/Tools/LineList.cpp, src/game/Tools/LineManager.cpp
#include "support/game/TestLines.h"

#include <cfloat>
#include <cmath>

#include "game/Tools/LineManager.h"
#include "qv/math/QVFrustum.h"

namespace {

std::vector<TestLine*>& SeamLines() {
    static std::vector<TestLine*> lines;
    return lines;
}

// Each bit of the line's type must be in the filter: type 6 passes filter 7 but not filter 2. A
// filter of -1 accepts all types.
bool SeamLineAccepts(int filter, LineType type) { return filter == -1 || (type & filter) == type; }

}  // namespace

// Each point stores its distance from the start and the unit direction to the next. Points
// (0,0,0), (3,0,0), (3,0,4) get distances 0, 3, 7 and then times 0, 3/7, 1.
TestLine::TestLine(LineType type, const std::vector<QVVector3>& pts) {
    float dist = 0.0f;
    for (size_t i = 0; i < pts.size(); i++) {
        LineDataInternal d;
        d.vPoint = pts[i];
        d.fDist = dist;
        if (i + 1 < pts.size()) {
            const QVVector3 seg = pts[i + 1] - pts[i];
            const float len = seg.Magnitude();
            // Two equal points in a row get a zero direction instead of a division by zero.
            d.vDir = len > 0.0f ? seg * (1.0f / len) : QVVector3();
            // The direction turned a quarter turn about y: (1,0,0) gives (0,0,-1).
            d.vNormal = QVVector3(d.vDir.z, 0.0f, -d.vDir.x);
            dist += len;
        }
        points.push_back(d);
    }
    // Times need the total length, so they take a second pass.
    for (LineDataInternal& d : points) d.fTime = dist > 0.0f ? d.fDist / dist : 0.0f;
    // The list borrows the vector's storage, so points must not be resized after this.
    list.pData = points.data();
    list.iNumPoints = (int)points.size();
    list.fTotalDist = dist;
    list.iType = type;
    // The probe and end-point queries below skip a line without this bit.
    list.iFlags = 0x1;
}

namespace {
// The line manager the entities ask while lines are added; its query looks
// through the lines added here.
LineManager& SeamManager() {
    static LineManager manager;
    return manager;
}
}  // namespace

void TestLines_Add(TestLine* line) {
    SeamLines().push_back(line);
    LineManager::pInstance = &SeamManager();
}

void TestLines_Clear() {
    SeamLines().clear();
    // An instance that is not the seam's own stays in place.
    if (LineManager::pInstance == &SeamManager()) LineManager::pInstance = nullptr;
}

// Projects the centre on each segment, clamped to its ends. For a segment from the origin to
// (10,0,0) and centre (12,0,1), along drops from 12 to 10 and the squared distance is 5: radius 3
// finds it, radius 2 does not.
bool LineList::GetClosestLineInSphereDirection(const QVVector4& s, const QVVector3&, LineFindResult& out, int filter,
                                               bool) {
    if (!SeamLineAccepts(filter, iType) || iNumPoints < 2) return false;
    const QVVector3 c(s.x, s.y, s.z);
    bool found = false;
    float best = s.w * s.w;
    for (int i = 0; i + 1 < iNumPoints; i++) {
        const LineDataInternal& a = pData[i];
        const float len = pData[i + 1].fDist - a.fDist;
        float along = (c - a.vPoint).Dot(a.vDir);
        along = along < 0.0f ? 0.0f : (along > len ? len : along);
        const QVVector3 p = a.vPoint + a.vDir * along;
        const float d2 = (c - p).MagSquared();
        // best starts at the squared radius, so a point exactly on the sphere counts. Of equally
        // near segments the later one wins.
        if (d2 > best) continue;
        best = d2;
        found = true;
        out.vPoint = p;
        out.vNormal = a.vDir;
        out.vSideNormal = a.vNormal;
        out.pLineList = this;
        out.fTime = fTotalDist > 0.0f ? (a.fDist + along) / fTotalDist : 0.0f;
        out.iType = iType;
        out.fDistSquared = d2;
        // The clamp assigns exactly 0 or len, so exact comparison works. A corner inside the line
        // counts as an end too.
        out.bEndPoint = along == 0.0f || along == len;
    }
    return found;
}

bool LineList::GetClosestLineInSphere(const QVVector4& s, LineFindResult& out, int filter) {
    return GetClosestLineInSphereDirection(s, QVVector3(), out, filter, false);
}

void LineList::GetPositionAndDirection2D(float t, QVVector3& pos, QVVector3& dir) {
    pos = dir = QVVector3();
    if (iNumPoints < 1) return;
    const float at = t * fTotalDist;
    // The search stops at the last segment, so t above 1 runs on past the end in that segment's
    // direction.
    int i = 0;
    while (i + 2 < iNumPoints && pData[i + 1].fDist < at) i++;
    const LineDataInternal& a = pData[i];
    pos = a.vPoint + a.vDir * (at - a.fDist);
    pos.y += fYoffset;
    const QVVector3 flat(a.vDir.x, 0.0f, a.vDir.z);
    const float len = flat.Magnitude();
    // A vertical segment has no direction seen from above and gives zero.
    dir = len > 0.0f ? flat * (1.0f / len) : QVVector3();
}

namespace {

// Each line answers into its own r, so a farther line cannot overwrite out. On equal distances the
// line added first stays.
bool SeamFindLine(const QVVector4& s, const QVVector3& dir, LineFindResult& out, int filter, LineList* ignore,
                 bool ignoreEnds) {
    bool found = false;
    float best = 0.0f;
    for (TestLine* l : SeamLines()) {
        LineFindResult r;
        if (&l->list == ignore || !l->list.GetClosestLineInSphereDirection(s, dir, r, filter, ignoreEnds)) continue;
        if (found && r.fDistSquared >= best) continue;
        out = r;
        best = r.fDistSquared;
        found = true;
    }
    return found;
}

}  // namespace

bool LineManager::GetClosestLineInSphereDir(const QVVector4& s, const QVVector3& dir, LineFindResult& out, int filter,
                                            LineList* ignore, bool ignoreEnds) {
    return SeamFindLine(s, dir, out, filter, ignore, ignoreEnds);
}

bool LineManager::GetClosestLineInSphere(const QVVector4& s, LineFindResult& out, int filter, LineList* ignore) {
    return SeamFindLine(s, QVVector3(), out, filter, ignore, false);
}

// Each segment crossed by the probe seen from above (x and z); the crossing
// nearest the start wins among those at least minDist along the probe, and is
// found when within heightTol of the start's height.
bool LineManager::PlaneToLineIntersect(const QVVector3& start, const QVVector3& end, float minDist, float heightTol,
                                       LineFindResult& out, int filter) {
    const QVVector3 d = end - start;
    const float len = d.Magnitude();
    if (len <= 0.0f) return false;
    // Just above 1, so that a crossing exactly at the probe's end still passes the t >= best test.
    float best = 1.00001f;
    bool found = false;
    for (TestLine* l : SeamLines()) {
        LineList& line = l->list;
        if (!(line.iFlags & 1) || !SeamLineAccepts(filter, line.iType)) continue;
        for (int i = 0; i + 1 < line.iNumPoints; i++) {
            const QVVector3 a = line.pData[i].vPoint, e = line.pData[i + 1].vPoint - a;
            const float den = d.x * e.z - d.z * e.x;
            // Zero means the segment is parallel to the probe seen from above, or has no length
            // there.
            if (den == 0.0f) continue;
            // t is the fraction along the probe, u along the segment. A probe from (0,0,0) to
            // (10,0,0) against a segment from (4,0,-5) to (4,0,5) has den 100, t 0.4 and u 0.5.
            const float t = ((a.x - start.x) * e.z - (a.z - start.z) * e.x) / den;
            const float u = ((a.x - start.x) * d.z - (a.z - start.z) * d.x) / den;
            if (t < 0.0f || t > 1.0f || u < 0.0f || u > 1.0f || t >= best || t < minDist / len) continue;
            const QVVector3 p = a + e * u;
            // Tested before best changes, so a nearer crossing at the wrong height does not hide a
            // farther one at the right height.
            if (std::fabs(start.y - p.y) >= heightTol) continue;
            best = t;
            found = true;
            out.vPoint = p;
            out.vNormal = out.vSideNormal = line.pData[i].vNormal;
            out.pLineList = &line;
            out.iType = line.iType;
            // Here the time is the fraction along the probe, not along the line.
            out.fTime = t;
        }
    }
    return found;
}

// The first and last points of every line, nearest the centre first, when
// visible in the frustum.
bool LineManager::GetClosestLineEndPtInFrustum(const QVVector4& s, QVFrustum* frustum, LineFindResult& out,
                                               int filter) {
    // Reset even when nothing is found. The distance has no limit: s.w is only the radius of the
    // sphere tested for visibility at each end.
    out.fDistSquared = FLT_MAX;
    bool found = false;
    const QVVector3 c(s.x, s.y, s.z);
    for (TestLine* l : SeamLines()) {
        LineList& line = l->list;
        if (!(line.iFlags & 1) || !SeamLineAccepts(filter, line.iType) || line.iNumPoints < 1) continue;
        for (int end = 0; end < 2; end++) {
            const LineDataInternal& p = line.pData[end ? line.iNumPoints - 1 : 0];
            const float d2 = (p.vPoint - c).MagSquared();
            if (d2 >= out.fDistSquared ||
                !QVFrustum_IsSphereVisible(*frustum, QVVector4(p.vPoint.x, p.vPoint.y, p.vPoint.z, s.w),
                                           Matrix::identity))
                continue;
            out.vPoint = p.vPoint;
            out.vNormal = out.vSideNormal = p.vNormal;
            out.pLineList = &line;
            out.iType = line.iType;
            out.bEndPoint = true;
            // 0 for the line's first point, 1 for its last.
            out.fTime = (float)end;
            out.fDistSquared = d2;
            found = true;
        }
    }
    return found;
}
