/*
 * Reads jump curves from an ini file, keeps them in memory and finds them by name. Construction
 * loads the file; LoadFromIni sizes two parallel arrays, the entries and their curves, LoadLine
 * fills one index of both, and IsUsable decides whether the entry keeps its name. GetSpline
 * searches by that name, so an entry without one stays in the list but cannot be found. Free drops
 * everything at once, which ends the life of each pointer GetSpline has handed out.
 */
#include "game/Entities/Actors/Records/JumpSplineManager.h"

#include <cmath>
#include <cstring>
#include <new>

#include "platform/OS.h"
#include "qv/core/QVString.h"
#include "qv/ini/QVIni.h"
#include "qv/math/QVVector4.h"

const char* const kJumpSplinesFileName = "JumpSplines.ini";

namespace {

void FreeBlock(void* p) {
    if (p) QVH_FREE(p, __FILE__, __LINE__);
}

// Constructors do not run here, so T must be valid with all its bytes zero. A count of 0 gives
// null, just as a failed allocation does.
template <class T>
T* NewZeroed(unsigned int n) {
    if (!n) return nullptr;
    T* p = (T*)QV_ALLOC(sizeof(T) * n);
    if (p) memset((void*)p, 0, sizeof(T) * n);
    return p;
}

bool Is(QVIniLine* l, const char* field) {
    const char* f = l->GetFieldName();
    return f && QVString_CaseCompare(f, field) == 0;
}

}  // namespace

JumpSplineManager::JumpSplineManager() {
    pInstance = this;
    LoadSplines();
}

JumpSplineManager::~JumpSplineManager() { Free(); }

// The names go before the array that holds them, and the counts bound both loops. Pointers and
// counts are reset because LoadFromIni also calls this before it fills the manager again.
void JumpSplineManager::Free() {
    if (pJumpSplineList) {
        for (unsigned int i = 0; i < pJumpSplineList->iJumpSplineCount; i++) {
            JumpSpline& s = pJumpSplineList->pJumpSpline[i];
            FreeBlock(s.pName);
            for (unsigned int k = 0; k < s.iAnimCount; k++) FreeBlock(s.ppAnimName[k]);
            FreeBlock(s.ppAnimName);
            FreeBlock(s.ppAnim);
        }
        FreeBlock(pJumpSplineList->pJumpSpline);
        delete pJumpSplineList;
        pJumpSplineList = nullptr;
    }
    for (unsigned int i = 0; i < iSplineCount; i++) pSplines[i].Deinit();
    FreeBlock(pSplines);
    pSplines = nullptr;
    iSplineCount = 0;
}

void JumpSplineManager::LoadSplines() {
    QVIni ini;
    memset((void*)&ini, 0, sizeof ini);
    // Only opening and closing the ini run under the temporary memory override; it is off during
    // LoadFromIni, whose allocations outlive the ini.
    QVHeap::ActivateTempMemOverride();
    const int loaded = ini.Init(kJumpSplinesFileName, 0, nullptr);
    QVHeap::DeactivateTempMemOverride();
    if (!loaded) {
        OSReport("%s: not found or damaged; no jump splines\n", kJumpSplinesFileName);
        // Still called without an ini, so that an empty list replaces the old one and every lookup
        // gives null.
        LoadFromIni(nullptr);
        return;
    }
    LoadFromIni(&ini);
    QVHeap::ActivateTempMemOverride();
    ini.Deinit();
    QVHeap::DeactivateTempMemOverride();
}

void JumpSplineManager::LoadFromIni(QVIni* ini) {
    Free();
    pJumpSplineList = new JumpSplineList;
    QVIniLine* container = ini ? ini->GetFirstLine() : nullptr;
    const int n = container ? container->GetNmbrOfSubLines() : 0;
    if (n <= 0) return;
    pSplines = NewZeroed<PZSpline>((unsigned int)n);
    JumpSpline* entries = (JumpSpline*)QV_ALLOC(sizeof(JumpSpline) * (size_t)n);
    if (!pSplines || !entries) {
        FreeBlock(entries);
        return;
    }
    // Zeroed memory would not do here: the constructor sets fTime to 1, the duration of a spline
    // that gives none.
    for (int i = 0; i < n; i++) new (&entries[i]) JumpSpline();
    // Must be set before the loop, since LoadLine refuses an index at or above this count.
    iSplineCount = (unsigned int)n;
    pJumpSplineList->pJumpSpline = entries;
    pJumpSplineList->iJumpSplineCount = (unsigned int)n;
    int i = 0;
    for (QVIniLine* l = ini->GetSubLine(container); l && i < n; l = ini->GetNextLine(l), i++) {
        LoadLine(l, i);
        JumpSpline& s = entries[i];
        if (s.pSpline && s.pName && !IsUsable(&s)) {
            // Refused: the name goes, so no template finds it.
            FreeBlock(s.pName);
            s.pName = nullptr;
        }
    }
}

void JumpSplineManager::LoadLine(QVIniLine* line, int index) {
    if (!Is(line, "pJumpSpline") || index < 0 || (unsigned int)index >= iSplineCount) return;
    QVIni* ini = line->GetIni();
    JumpSpline& s = pJumpSplineList->pJumpSpline[index];
    PZSpline* curve = &pSplines[index];
    s.pSpline = curve;
    unsigned int points = 0, names = 0;
    // The first pass only counts, so that curve and name arrays can be sized before the second
    // fills them: three "pPoint" and two "ppAnimName" lines give room for three nodes and two
    // names.
    for (QVIniLine* l = ini->GetSubLine(line); l; l = ini->GetNextLine(l)) {
        if (Is(l, "pPoint")) points++;
        else if (Is(l, "ppAnimName")) names++;
    }
    s.iPointCount = points;
    curve->Init((int)points, false);
    s.iAnimCount = names;
    s.ppAnimName = NewZeroed<char*>(names);
    s.ppAnim = NewZeroed<int>(names);
    if (names && (!s.ppAnimName || !s.ppAnim)) s.iAnimCount = 0;
    unsigned int anim = 0;
    for (QVIniLine* l = ini->GetSubLine(line); l; l = ini->GetNextLine(l)) {
        const char* text = nullptr;
        if (Is(l, "pPoint")) {
            QVIniLine* p = ini->GetSubLine(l);
            QVVector3 v;
            if (p && Is(p, "vPos") && p->AsVector3(0, &v)) curve->AddNode(QVVector3(v.x, v.y, v.z));
        } else if (Is(l, "pName")) {
            if (l->AsString(0, &text) && text) {
                // When "pName" is repeated the last one wins, and the earlier copy is freed.
                FreeBlock(s.pName);
                s.pName = QVString_Dup(text);
            }
        } else if (Is(l, "ppAnimName")) {
            if (anim < s.iAnimCount && l->AsString(0, &text) && text) s.ppAnimName[anim] = QVString_Dup(text);
            // Counts unreadable names too, so a bad line leaves its own slot null and later names
            // keep their place in file order.
            anim++;
        } else if (Is(l, "fTime")) {
            l->AsFloat(0, &s.fTime);
        }
    }
}

bool JumpSplineManager::IsUsable(const JumpSpline* s) {
    const char* why = nullptr;
    if (!s->pSpline || s->pSpline->nodeIndex < 2) why = "fewer than two points";
    else if (s->pSpline->list[s->pSpline->nodeIndex - 1].pos.z == 0.0f) why = "its last point lies at z 0";
    else if (!(s->fTime > 0.0f)) why = "its time (\"fTime\") is not above 0";
    if (!why) return true;
    OSReport("%s: jump spline \"%s\" refused: %s\n", kJumpSplinesFileName, s->pName ? s->pName : "", why);
    return false;
}

JumpSpline* JumpSplineManager::GetSpline(const char* name) const {
    if (!name || !pJumpSplineList) return nullptr;
    for (unsigned int i = 0; i < pJumpSplineList->iJumpSplineCount; i++) {
        JumpSpline* s = &pJumpSplineList->pJumpSpline[i];
        if (s->pName && QVString_CaseCompare(s->pName, name) == 0) return s;
    }
    return nullptr;
}

// Measured at the last point, not at the furthest one on the way. The jump runs along -z, so an
// end at z -400 gives 400.
float JumpSplineManager::GetMaxHorizontalDistance(const JumpSpline* s) {
    const PZSpline* c = s->pSpline;
    return c && c->nodeIndex > 0 ? std::fabs(c->list[c->nodeIndex - 1].pos.z) : 0.0f;
}

// The sign is lost: ends at y 150 and y -150 both give 150.
float JumpSplineManager::GetHeightAtSplineEnd(const JumpSpline* s) {
    const PZSpline* c = s->pSpline;
    return c && c->nodeIndex > 0 ? std::fabs(c->list[c->nodeIndex - 1].pos.y) : 0.0f;
}

void JumpSplineManager::DrawSpline(JumpSpline* s, const Matrix& m, const QVVector3& scale, float yOffset,
                                   float invLength) {
    if (!s || !s->pSpline) return;
    // Evaluates the path as a jump follows it; nothing is drawn in this build.
    for (int i = 0; i <= 100; i++) {
        QVVector3 p = s->pSpline->GetMeasure((float)i * 0.01f, &PZSpline_PositionMixer);
        // Raises the path in proportion to the distance covered: with yOffset 50 and invLength
        // 1/400, a point at z -200 rises by 25 and one at z -400 by the full 50.
        p.y += yOffset * invLength * std::fabs(p.z);
        (void)ApplyMatrix(p * scale, &m);
    }
}
