/*
 * Keeps per-entity records packed at the front of an array, each owning two chains of heap lines,
 * and answers nearest-line and crossing questions over them. Creation takes the next record,
 * builds the lines and pushes them onto a chain; destruction frees the chains and slides later
 * records down, so a record pointer does not stay good across DestroyLineLists. Creating or
 * destroying records raises uRecordChanges, which is handed to the spatial index before the sphere
 * and probe queries use its entries. The line end query walks every line instead. Records have no
 * destructor: overwriting one frees nothing, and Clear is what deletes its lines.
 */
#include "game/Tools/LineManager.h"

#include <cctype>
#include <cfloat>
#include <vector>

#include "platform/OS.h"
#include "qv/render/QVModel.h"

namespace {

// The next pointer is read before the delete. Since head is a reference, the owner's chain pointer
// ends up null.
void DestroyChain(LineList*& head) {
    while (head) {
        LineList* next = head->pNext;
        delete head;
        head = next;
    }
}

// The line kind, line number and point number of a model line's reference
// point name ("..LSnn_pp" or "..LEnn_pp"); false for any other name and for
// numbers out of range.
bool ParseModelLinePoint(const char* name, LineType* type, int* line, int* point) {
    if (!name) return false;
    int len = 0;
    while (len < 8 && name[len]) len++;
    if (len < 8 || name[2] != 'L' || (name[3] != 'E' && name[3] != 'S') || name[6] != '_') return false;
    if (!isdigit((unsigned char)name[4]) || !isdigit((unsigned char)name[5])) return false;
    const int l = (name[4] - '0') * 10 + (name[5] - '0');
    int p = 0, digits = 0;
    for (const char* c = name + 7; isdigit((unsigned char)*c); c++) {
        p = p * 10 + (*c - '0');
        // Three digits are refused even when the value is small, so "abLS01_007" fails. Text after
        // one or two digits is ignored.
        if (++digits > 2) return false;
    }
    // These ranges let the caller index its tables with line - 1 and point unchecked. The outputs
    // are written only after every test has passed.
    if (digits == 0 || l < 1 || l > LineManager::kMaxModelLines || p >= LineManager::kMaxModelLinePoints) return false;
    *type = name[3] == 'E' ? LT_Edge : LT_WalkLine;
    *line = l;
    *point = p;
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// LineDataLists

void LineDataLists::Enable(bool on) {
    for (LineList* chain : {pLinesDynamic, pLinesStatic})
        for (LineList* l = chain; l; l = l->pNext) l->iFlags = on ? l->iFlags | LLF_Enabled : l->iFlags & ~LLF_Enabled;
}

// CreateLineLists passes -1 as the id of each authored line, while model lines get their number
// from 1 up.
void LineDataLists::Enable(int id, bool on) {
    for (LineList* chain : {pLinesDynamic, pLinesStatic})
        for (LineList* l = chain; l; l = l->pNext)
            if (l->iID == id) {
                l->iFlags = on ? l->iFlags | LLF_Enabled : l->iFlags & ~LLF_Enabled;
                return;
            }
}

void LineDataLists::Update() {
    if (!pLinesDynamic || !pModel || !hOwner.IsValid()) return;
    for (LineList* l = pLinesDynamic; l; l = l->pNext) l->UpdateRefPtWorldPositions(pModel);
}

// Only model lines are searched, and id keeps its old value when the result is false.
bool LineDataLists::EntityAttached(HandleTarget* entity, int& id) {
    for (LineList* l = pLinesDynamic; l; l = l->pNext)
        if (l->EntityAttached(entity)) {
            id = l->iID;
            return true;
        }
    return false;
}

void LineDataLists::Clear() {
    DestroyChain(pLinesDynamic);
    DestroyChain(pLinesStatic);
    pModel = nullptr;
    hOwner = GameEntityHandle();
}

// ---------------------------------------------------------------------------
// The records

void LineManager::Init() {
    // Plain overwriting, which frees no lines: records that still hold chains have to go through
    // Deinit first.
    for (LineDataLists& r : pLines) r = LineDataLists();
    iNumLines = 0;
    uRecordChanges++;
}

void LineManager::Deinit() {
    for (int i = 0; i < iNumLines; i++) pLines[i].Clear();
    iNumLines = 0;
    uRecordChanges++;
    index.Release();
}

void LineManager::Update() {
    for (int i = 0; i < iNumLines; i++) pLines[i].Update();
}

LineDataLists* LineManager::TakeRecord(HandleTarget* owner) {
    if (iNumLines >= kMaxRecords) return nullptr;
    LineDataLists* r = &pLines[iNumLines++];
    *r = LineDataLists();
    r->hOwner = owner;
    uRecordChanges++;
    return r;
}

void LineManager::GiveBackLast() {
    pLines[--iNumLines] = LineDataLists();
    uRecordChanges++;
}

LineDataLists* LineManager::CreateLineLists(HandleTarget* owner, LineData* data) {
    // Bad input is turned away before TakeRecord, so a refused line never uses up a record.
    if (!data || data->iLineNodeCount <= 0 || !data->ppLineNode) return nullptr;
    if (!LineData_IsLineType(data->iLineType)) {
        OSReport("Lines: \"iLineType\" %d is no line type; the line is not built\n", data->iLineType);
        return nullptr;
    }
    LineDataLists* r = TakeRecord(owner);
    if (!r) return nullptr;
    // Every node's position, however many the record holds.
    std::vector<QVVector3> points;
    points.reserve(data->iLineNodeCount);
    // A null node still takes its place, as a point at the origin, so that point i keeps matching
    // node i of the data.
    for (int i = 0; i < data->iLineNodeCount; i++)
        points.push_back(data->ppLineNode[i] ? data->ppLineNode[i]->vPos : QVVector3::zero);
    LineList* l = QV_NEW LineList((LineType)data->iLineType, -1, points.data(), (int)points.size(), data);
    l->pNext = r->pLinesStatic;
    r->pLinesStatic = l;
    uRecordChanges++;
    return r;
}

LineDataLists* LineManager::CreateModelLineLists(HandleTarget* owner, QVModel* model, LineProperties* properties) {
    if (!owner || !model) return nullptr;
    struct Slot {
        int points[kMaxModelLinePoints];
        LineType type = LT_WalkLine;
        bool any = false;
    };
    std::vector<Slot> slots(kMaxModelLines);
    // -1 marks a missing point, because 0 is a valid reference point index.
    for (Slot& s : slots)
        for (int& p : s.points) p = -1;
    int highest = 0;
    const int refs = QVModel_GetNmbrOfRefPoints(model);
    for (int i = 0; i < refs; i++) {
        LineType type;
        int line, point;
        if (!ParseModelLinePoint(QVModel_GetRefPointName(model, i), &type, &line, &point)) continue;
        Slot& s = slots[line - 1];
        // If two reference points carry the same line and point number, the later one wins. The
        // type also comes from the last point read, so one number used with both LS and LE still
        // makes a single line.
        s.points[point] = i;
        s.type = type;
        s.any = true;
        if (line > highest) highest = line;
    }
    if (!highest) return nullptr;
    LineDataLists* r = TakeRecord(owner);
    if (!r) return nullptr;
    r->pModel = model;
    for (int line = 1; line <= highest; line++) {
        const Slot& s = slots[line - 1];
        if (!s.any) continue;
        // The points in number order; a missing number closes up.
        int indices[kMaxModelLinePoints];
        // Points numbered 0, 2 and 5 fill indices[0] to indices[2] and give a count of 3.
        int count = 0;
        for (int p : s.points)
            if (p >= 0) indices[count++] = p;
        LineList* l = QV_NEW LineList(s.type, line, model, indices, count, properties);
        l->pNext = r->pLinesDynamic;
        r->pLinesDynamic = l;
    }
    uRecordChanges++;
    return r;
}

LineDataLists* LineManager::Find(HandleTarget* owner) {
    for (int i = 0; owner && i < iNumLines; i++)
        if (pLines[i].hOwner.pEntity == owner->HandleEntity()) return &pLines[i];
    return nullptr;
}

// Goes through all records, since an entity may hold one for authored lines and another for model
// lines. With owners A, B, A, C, destroying A leaves B and C in places 0 and 1 and blanks 2 and 3.
void LineManager::DestroyLineLists(HandleTarget* owner) {
    if (!owner) return;
    int kept = 0;
    for (int i = 0; i < iNumLines; i++) {
        if (pLines[i].hOwner.pEntity == owner->HandleEntity()) {
            pLines[i].Clear();
            continue;
        }
        // Copying the struct hands over the chain pointers, so for the moment two records point at
        // the same lines.
        if (kept != i) pLines[kept] = pLines[i];
        kept++;
    }
    // The tail is blanked and not cleared: Clear would delete lines that now belong to the records
    // moved down.
    for (int i = kept; i < iNumLines; i++) pLines[i] = LineDataLists();
    iNumLines = kept;
    uRecordChanges++;
}

// ---------------------------------------------------------------------------
// Queries

template <class F>
void LineManager::ForEachLine(F visit) {
    for (int i = 0; i < iNumLines; i++) {
        LineDataLists& r = pLines[i];
        for (LineList* chain : {r.pLinesDynamic, r.pLinesStatic})
            for (LineList* l = chain; l; l = l->pNext) visit(l, r);
    }
}

template <class F>
void LineManager::ForEachLineNear(float x, float z, float r, F visit) {
    // Index entries hold a line pointer and a record number, and both go stale when records
    // change, so the refresh has to come before the visit.
    index.Refresh(pLines, iNumLines, uRecordChanges);
    index.Visit(x, z, r, [&](const LineIndex::Entry& e) { visit(e.line, pLines[e.record]); });
}

bool LineManager::GetClosestLineInSphere(const QVVector4& sphere, LineFindResult& out, int filter, LineList* ignore) {
    out.fDistSquared = -1.0f;
    bool found = false;
    ForEachLineNear(sphere.x, sphere.z, sphere.w, [&](LineList* l, LineDataLists& r) {
        LineFindResult got;
        if (l == ignore || !l->GetClosestLineInSphere(sphere, got, filter)) return;
        // The found flag is needed because the distance starts at -1, which no squared distance is
        // below. On a tie the line visited first stays.
        if (found && !(got.fDistSquared < out.fDistSquared)) return;
        // A line does not store its owner, so the handle is filled in from the record.
        got.hOwner = r.hOwner;
        out = got;
        found = true;
    });
    return found;
}

bool LineManager::GetClosestLineInSphereDir(const QVVector4& sphere, const QVVector3& dir, LineFindResult& out,
                                            int filter, LineList* ignore, bool ignoreEnds) {
    out.fDistSquared = -1.0f;
    out.hOwner = GameEntityHandle();
    bool found = false;
    ForEachLineNear(sphere.x, sphere.z, sphere.w, [&](LineList* l, LineDataLists& r) {
        LineFindResult got;
        if (l == ignore || !l->GetClosestLineInSphereDirection(sphere, dir, got, filter, ignoreEnds)) return;
        if (found && !(got.fDistSquared < out.fDistSquared)) return;
        got.hOwner = r.hOwner;
        out = got;
        found = true;
    });
    return found;
}

bool LineManager::PlaneToLineIntersect(const QVVector3& start, const QVVector3& end, float minDist, float heightTol,
                                       LineFindResult& out, int filter) {
    // Slightly above 1, so that a crossing exactly at the probe's end (fTime 1) still passes the
    // strict comparison below.
    out.fTime = 1.00001f;
    const float len = (end - start).Magnitude();
    if (!(len > 0.0f)) return false;
    // Crossing times are fractions of the probe, so the distance is converted too: a minDist of
    // 0.5 on a probe 2 long refuses times below 0.25.
    const float minFraction = minDist / len;
    // A line's probe test takes the sphere round the probe's middle.
    const QVVector3 mid = (start + end) * 0.5f;
    bool found = false;
    // The probe reaches len / 2 to either side of mid, so a radius of len covers it with room to
    // spare.
    ForEachLineNear(mid.x, mid.z, len, [&](LineList* l, LineDataLists& r) {
        LineFindResult got;
        if (!l->PlaneToLineIntersect(start, end, got, filter, heightTol)) return;
        if (got.fTime < minFraction || !(got.fTime < out.fTime)) return;
        got.hOwner = r.hOwner;
        out = got;
        found = true;
    });
    return found;
}

bool LineManager::GetClosestLineEndPtInFrustum(const QVVector4& sphere, QVFrustum* frustum, LineFindResult& out,
                                               int filter) {
    // Here out goes straight into each line's query, which compares against its fDistSquared. The
    // largest float lets the first end through, and each hit then tightens the limit for the lines
    // after it.
    out.fDistSquared = FLT_MAX;
    bool found = false;
    ForEachLine([&](LineList* l, LineDataLists& r) {
        if (!l->GetClosestLineEndPtInFrustum(sphere, frustum, out, filter)) return;
        out.hOwner = r.hOwner;
        found = true;
    });
    return found;
}
