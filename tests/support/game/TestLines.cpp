// The line module's test seam (TestLines.h).
// Stands in for: src/game/Tools/LineList.cpp, src/game/Tools/LineManager.cpp
#include "support/game/TestLines.h"

#include <cmath>

#include "game/Tools/LineManager.h"

namespace {

std::vector<TestLine*>& SeamLines() {
    static std::vector<TestLine*> lines;
    return lines;
}

bool SeamLineAccepts(int filter, LineType type) { return filter == -1 || (type & filter) == type; }

}  // namespace

TestLine::TestLine(LineType type, const std::vector<QVVector3>& pts) {
    float dist = 0.0f;
    for (size_t i = 0; i < pts.size(); i++) {
        LineDataInternal d;
        d.vPoint = pts[i];
        d.fDist = dist;
        if (i + 1 < pts.size()) {
            const QVVector3 seg = pts[i + 1] - pts[i];
            const float len = seg.Magnitude();
            d.vDir = len > 0.0f ? seg * (1.0f / len) : QVVector3();
            d.vNormal = QVVector3(d.vDir.z, 0.0f, -d.vDir.x);
            dist += len;
        }
        points.push_back(d);
    }
    for (LineDataInternal& d : points) d.fTime = dist > 0.0f ? d.fDist / dist : 0.0f;
    list.pData = points.data();
    list.iNumPoints = (int)points.size();
    list.fTotalDist = dist;
    list.iType = type;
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
    if (LineManager::pInstance == &SeamManager()) LineManager::pInstance = nullptr;
}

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
        out.bEndPoint = along == 0.0f || along == len;
    }
    return found;
}

void LineList::GetPositionAndDirection2D(float t, QVVector3& pos, QVVector3& dir) {
    pos = dir = QVVector3();
    if (iNumPoints < 1) return;
    const float at = t * fTotalDist;
    int i = 0;
    while (i + 2 < iNumPoints && pData[i + 1].fDist < at) i++;
    const LineDataInternal& a = pData[i];
    pos = a.vPoint + a.vDir * (at - a.fDist);
    pos.y += fYoffset;
    const QVVector3 flat(a.vDir.x, 0.0f, a.vDir.z);
    const float len = flat.Magnitude();
    dir = len > 0.0f ? flat * (1.0f / len) : QVVector3();
}

namespace {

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
