/*
 * Builds waypoint segments from ini lines, joins their ends into junctions and walks iterators
 * over the resulting network. A segment goes through Init, its lines, then LoadDone, which turns
 * the waypoints into point records whose w holds leg lengths. TZPathManager::AddPath then compares
 * the end points with those of listed segments of the same type and links close ones into rings.
 * TZPathIterator steps through point indices and consults those rings when it runs off an end.
 * Loading shares one static buffer for single waypoint lines, so the lines of two segments must
 * not interleave.
 */
#include "gameplay/TZPath.h"

#include <cstring>
#include <new>

#include "platform/OS.h"
#include "qv/core/QVHeap.h"
#include "qv/ini/QVIni.h"
#include "qv/math/QVMath.h"
#include "qv/math/QVRand.h"

int TZPathManager::numTypes = 0;
// One list head per path type, indexed by pathId. It is null until Init is given a positive number
// of types, and AddPath refuses segments while it is null.
TZPathSegment** TZPathManager::pPathLists = nullptr;

namespace {

// Single "waypoint" lines of the segment being loaded.
struct SingleWaypoints {
    QVVector3 points[TZPATH_MAX_SINGLE_WAYPOINTS];
    int count;
};
// One buffer serves every segment. TZPathSegment::Init and CollectWaypoints both empty it, so
// initialising another segment between this one's lines and its LoadDone drops the points gathered
// so far.
SingleWaypoints sSingle = {};

// One node of a ring as its neighbour's link names it.
struct NodeRef {
    TZPathSegment* seg;
    bool head;
    TZPathNode* Node() const { return head ? &seg->head : &seg->tail; }
};

// A node's pSegment and bReferencesHead name its neighbour, not itself. A lone node names itself,
// which is why a ring can be followed without a null check.
NodeRef LinkOf(const TZPathNode* n) { return NodeRef{n->pSegment, n->bReferencesHead}; }

// The ring of a node in link order starting after it, the node itself last.
int Ring(TZPathNode* node, NodeRef* out, int max) {
    int n = 0;
    NodeRef r = LinkOf(node);
    while (n < max) {
        out[n++] = r;
        // Tested after storing, so a lone node still yields one entry and a ring of n nodes yields
        // n.
        if (r.Node() == node) break;
        r = LinkOf(r.Node());
    }
    return n;
}

// CountBranches stores n - 1 in an s8, whose largest value is 127. The ring arrays therefore hold
// 128 entries, the node itself included.
const int kMaxRing = 127;

// Returns false both for another field and for a waypoint line with too few numbers. Callers that
// must tell these apart test the field name again.
bool ReadWaypoint(QVIniLine* line, QVVector3* out) {
    if (!line->IsField("waypoint")) return false;
    if (line->dataCount < 3) {
        OSReport("Path: \"waypoint\" needs 3 numbers, has %d; ignored\n", (int)line->dataCount);
        return false;
    }
    *out = line->GetVector3(0);
    return true;
}

void* Alloc(size_t bytes) { return QV_ALLOC(bytes); }
void Free(void* p) {
    if (p) QVH_FREE(p, __FILE__, __LINE__);
}

}  // namespace

// ---------------------------------------------------------------------------
// Nodes

void TZPathNode::Init(TZPathSegment* owner, bool head) {
    pSegment = owner;
    bReferencesHead = head;
    numBranches = 0;
    numForwardBranches = 0;
    pad0 = 0;
}

TZPathNode* TZPathNode::Next() const { return LinkOf(this).Node(); }

void TZPathNode::CountBranches() {
    NodeRef ring[kMaxRing + 1];
    const int n = Ring(this, ring, kMaxRing + 1);
    int heads = 0;
    for (int i = 0; i < n; i++) heads += ring[i].head ? 1 : 0;
    for (int i = 0; i < n; i++) {
        TZPathNode* node = ring[i].Node();
        // For a ring of one head and two tails, n is 3 and heads is 1: all three nodes get
        // numBranches 2, the head gets 3 - 1 = 2 forward branches and each tail gets 1.
        node->numBranches = (s8)(n - 1);
        // Nodes of the other kind in the ring (a node is never of the other kind to itself).
        node->numForwardBranches = (s8)(ring[i].head ? n - heads : heads);
    }
}

void TZPathNode::Link(TZPathNode* other) {
    // Walks the other ring once. Meeting this node means both already share a ring, and the swap
    // below would then split that ring instead of merging two.
    for (TZPathNode* n = other->Next();; n = n->Next()) {
        if (n == this) return;
        if (n == other) break;
    }
    TZPathNode* before = other;
    while (before->Next() != other) before = before->Next();
    const NodeRef mine = LinkOf(this);
    const NodeRef theirs = LinkOf(before);
    // Swapping the outgoing links of one node from each ring merges them. With A to B to A and C
    // to D to C, A.Link(C) finds D before C and swaps to give A to C to D to B to A.
    before->pSegment = mine.seg;
    before->bReferencesHead = mine.head;
    pSegment = theirs.seg;
    bReferencesHead = theirs.head;
    CountBranches();
}

void TZPathNode::Unlink() {
    TZPathNode* before = this;
    while (before->Next() != this) before = before->Next();
    if (before == this) return;
    // Only the predecessor's link says which segment and end this node is, so it has to be read
    // before being overwritten. Init needs it to point the node back at itself.
    const NodeRef self = LinkOf(before);
    before->pSegment = pSegment;
    before->bReferencesHead = bReferencesHead;
    Init(self.seg, self.head);
    // Init zeroed this node's counts; the nodes left behind still count it until their ring is
    // recounted.
    before->CountBranches();
}

// ---------------------------------------------------------------------------
// Plain segments

void TZPathSegment::Init() {
    // Both nodes must be self-linked before Link, Unlink or Next can follow them. The pointers
    // below are overwritten without being freed, so a loaded segment needs Deinit before another
    // Init.
    head.Init(this, true);
    tail.Init(this, false);
    pathId = -1;
    stride = 16;
    nPoints = 0;
    pPointData = nullptr;
    pNext = pPrev = nullptr;
    pWaypointBlock = nullptr;
    sSingle.count = 0;
}

void TZPathSegment::Deinit() {
    Free(pPointData);
    pPointData = nullptr;
    nPoints = 0;
}

bool TZPathSegment::LoadLine(QVIniLine* line) {
    if (line->IsField("type")) {
        pathId = line->GetInt(0);
        return true;
    }
    return LoadWaypoints(line, "waypoints");
}

bool TZPathSegment::LoadWaypoints(QVIniLine* line, const char* key) {
    if (key && line->IsField(key) && TZIni_FirstSubLine(line)) {
        pWaypointBlock = line;
        return true;
    }
    QVVector3 p;
    // A waypoint line with too few numbers is still reported as handled, so the caller does not
    // offer it elsewhere. Other fields return false.
    if (!ReadWaypoint(line, &p)) return line->IsField("waypoint");
    if (sSingle.count >= TZPATH_MAX_SINGLE_WAYPOINTS) {
        OSReport("Path: more than %d \"waypoint\" lines; the rest are ignored\n", TZPATH_MAX_SINGLE_WAYPOINTS);
        return true;
    }
    sSingle.points[sSingle.count++] = p;
    return true;
}

// Gives an upper bound for allocation, since lines of a block that turn out not to be valid
// waypoints are counted too. A block takes precedence over single lines.
int TZPathSegment::CountWaypoints() const {
    if (!pWaypointBlock) return sSingle.count;
    int n = 0;
    for (QVIniLine* l = TZIni_FirstSubLine(pWaypointBlock); l; l = TZIni_NextLine(l)) n++;
    return n;
}

int TZPathSegment::CollectWaypoints(QVVector3* out, int max) {
    int n = 0;
    if (pWaypointBlock) {
        for (QVIniLine* l = TZIni_FirstSubLine(pWaypointBlock); l && n < max; l = TZIni_NextLine(l)) {
            // A short waypoint line has already been reported by ReadWaypoint, so only foreign
            // fields are reported here. In both cases n stays put and the next valid line fills
            // the slot.
            if (ReadWaypoint(l, &out[n]))
                n++;
            else if (!l->IsField("waypoint"))
                OSReport("Path: line \"%s\" in a waypoint block is not a waypoint; ignored\n",
                         l->GetFieldName() ? l->GetFieldName() : "");
        }
        pWaypointBlock = nullptr;
    } else {
        for (int i = 0; i < sSingle.count && n < max; i++) out[n++] = sSingle.points[i];
    }
    sSingle.count = 0;
    return n;
}

// Each point after the first gets the length of the leg leading to it, and point 0 gets the total.
// Points at x = 0, 30 and 100 end with w = 100, 30 and 70.
void TZPathSegment::ComputeLegLengths() {
    if (nPoints < 1) return;
    QVVector3* first = GetPoint(0);
    first->w = 0.0f;
    for (int i = 1; i < nPoints; i++) {
        QVVector3* p = GetPoint(i);
        const QVVector3* q = GetPoint(i - 1);
        p->w = sqrtf((*p - *q).MagSquared());
        first->w += p->w;
    }
}

void TZPathSegment::LoadDone() {
    const int max = CountWaypoints();
    if (max > 0 && !pPointData) {
        pPointData = (char*)Alloc((size_t)max * (size_t)stride);
        // Positions are gathered tightly packed and then spread out, because the point records are
        // stride bytes apart.
        QVVector3* positions = (QVVector3*)Alloc(sizeof(QVVector3) * (size_t)max);
        nPoints = CollectWaypoints(positions, max);
        for (int i = 0; i < nPoints; i++) *GetPoint(i) = positions[i];
        Free(positions);
    }
    ComputeLegLengths();
}

// Interpolates in a straight line between points, for spline segments too. With legs of 30 and 70,
// fraction 0.65 gives target 65; the second leg brings sum to 100, so t = (65 - 30) / 70 = 0.5.
// Fractions outside 0 to 1 extrapolate along the first or last leg when its length is not zero.
void TZPathSegment::GetPositionAlongPath(float fraction, QVVector3& out) {
    if (nPoints < 2) {
        out = nPoints == 1 ? *GetPoint(0) : QVVector3::zero;
        return;
    }
    const float target = fraction * GetTotalLength();
    float sum = 0.0f;
    int i = 1;
    for (;; i++) {
        sum += GetPoint(i)->w;
        if (sum >= target || i == nPoints - 1) break;
    }
    const QVVector3& a = *GetPoint(i - 1);
    const QVVector3& b = *GetPoint(i);
    const float w = b.w;
    // Coinciding points give a zero-length leg, which would otherwise divide by zero.
    const float t = w > 0.0f ? (target - (sum - w)) / w : 0.0f;
    out = a + (b - a) * t;
}

// ---------------------------------------------------------------------------
// Spline segments

void TZSplinePathSegment::Init() {
    TZPathSegment::Init();
    // Has to follow the base Init, which sets the stride for plain points. GetPoint uses it to
    // step over whole spline nodes.
    stride = (int)sizeof(uniformSplineData);
    spline = TZUniformSpline();
    typeFlags = 0;
}

// Does not call the base Deinit, which would free pPointData. Here that pointer only borrows the
// spline's nodes or the transform waypoints.
void TZSplinePathSegment::Deinit() {
    spline.Deinit();
    spline = TZUniformSpline();
    pPointData = nullptr;
    nPoints = 0;
}

bool TZSplinePathSegment::LoadLine(QVIniLine* line) {
    // The presence of the line sets the flag; its value is not read.
    if (line->IsField("bForceLoop")) {
        typeFlags |= TZSPF_ForceLoop;
        return true;
    }
    return TZPathSegment::LoadLine(line);
}

bool TZSplinePathSegment::LoadWaypoints(QVIniLine* line, const char* key) {
    return TZPathSegment::LoadWaypoints(line, key);
}

void TZSplinePathSegment::BuildSpline(const QVVector3* positions, int n) {
    if (n <= 0) return;
    // Looping repeats the first position as an extra node, so 4 waypoints make 5 nodes. Fewer than
    // 3 waypoints stay open.
    const bool loop = (typeFlags & TZSPF_ForceLoop) && n >= 3;
    spline.Init(loop ? n + 1 : n, true);
    for (int i = 0; i < n; i++) spline.AddNode(positions[i]);
    if (loop) spline.AddNode(positions[0]);
}

void TZSplinePathSegment::LoadDone() {
    // A transform segment has usually built its spline before calling this, and it must not be
    // built again.
    if (!spline.list) {
        const int max = CountWaypoints();
        if (max > 0) {
            QVVector3* positions = (QVVector3*)Alloc(sizeof(QVVector3) * (size_t)max);
            BuildSpline(positions, CollectWaypoints(positions, max));
            Free(positions);
        }
    }
    // Plain splines expose their own nodes as the point records. Transform segments keep the
    // waypoint records they set beforehand.
    if (!(typeFlags & TZSPF_Transform)) {
        pPointData = (char*)spline.list;
        nPoints = spline.nodeIndex;
    }
    typeFlags &= ~TZSPF_Closed;
    const int n = spline.nodeIndex;
    // The repeated node of a forced loop passes this test at distance 0, and so does an unforced
    // path whose ends lie less than 100 units apart. The last position is made equal to the first
    // before the ends are merged.
    if (n >= 3 && (spline.list[0].pos - spline.list[n - 1].pos).MagSquared() < TZPATH_JOIN_DIST_SQ) {
        spline.list[n - 1].pos.x = spline.list[0].pos.x;
        spline.list[n - 1].pos.y = spline.list[0].pos.y;
        spline.list[n - 1].pos.z = spline.list[0].pos.z;
        spline.MergeEnds();
        typeFlags |= TZSPF_Closed;
    }
    // Runs after the ends are snapped together, so that a plain spline's last leg is measured to
    // the joined position.
    ComputeLegLengths();
}

// ---------------------------------------------------------------------------
// Transform segments

void TZTransformPathSegment::Init() {
    TZSplinePathSegment::Init();
    // Set after the base Init, which clears the flags and sets the stride for spline nodes.
    typeFlags = TZSPF_Transform;
    stride = (int)sizeof(TZTransformWaypoint);
    pWaypoints = nullptr;
    nWaypoints = 0;
}

void TZTransformPathSegment::Deinit() {
    TZSplinePathSegment::Deinit();
    Free(pWaypoints);
    pWaypoints = nullptr;
    nWaypoints = 0;
}

bool TZTransformPathSegment::LoadLine(QVIniLine* line) {
    if (LoadWaypoints(line)) return true;
    return TZSplinePathSegment::LoadLine(line);
}

bool TZTransformPathSegment::LoadWaypoints(QVIniLine* line) {
    if (!line->IsField("Path")) return false;
    pWaypointBlock = line;
    return true;
}

void TZTransformPathSegment::LoadDone() {
    if (pWaypointBlock && !pWaypoints) {
        int n = 0;
        // Only entries with nested lines count as waypoints. The filling loop below applies the
        // same test, so the index stays within the arrays.
        for (QVIniLine* l = TZIni_FirstSubLine(pWaypointBlock); l; l = TZIni_NextLine(l))
            if (TZIni_FirstSubLine(l)) n++;
        const bool loop = (typeFlags & TZSPF_ForceLoop) && n >= 3;
        const int count = loop ? n + 1 : n;
        if (count > 0) {
            pWaypoints = (TZTransformWaypoint*)Alloc(sizeof(TZTransformWaypoint) * (size_t)count);
            QVVector3* positions = (QVVector3*)Alloc(sizeof(QVVector3) * (size_t)n);
            int i = 0;
            for (QVIniLine* l = TZIni_FirstSubLine(pWaypointBlock); l && i < n; l = TZIni_NextLine(l)) {
                if (!TZIni_FirstSubLine(l)) continue;
                TZTransformWaypoint& w = pWaypoints[i];
                w = TZTransformWaypoint{0, 0, 0, 0, 0, 0, 0, 1.0f};
                for (QVIniLine* k = TZIni_FirstSubLine(l); k; k = TZIni_NextLine(k)) {
                    if (k->IsField("Pos")) {
                        const QVVector3 p = k->GetVector3(0);
                        w.x = p.x;
                        w.y = p.y;
                        w.z = p.z;
                    } else if (k->IsField("SpeedPercent")) {
                        // Turns a percentage into a factor: 50 becomes 0.5, while 0 or a negative
                        // number becomes 0.01, so the factor stays above zero. Without this line
                        // it is 1.
                        w.speed = Max(k->GetFloat(0) * 0.01f, 0.01f);
                    } else if (k->IsField("rot")) {
                        const QVVector3 r = k->GetVector3(0);
                        w.rx = r.x;
                        w.ry = r.y;
                        w.rz = r.z;
                    }
                }
                positions[i] = QVVector3(w.x, w.y, w.z);
                i++;
            }
            // The closing record copies rotation and speed as well as position, and matches the
            // node count of the looped spline.
            if (loop) pWaypoints[n] = pWaypoints[0];
            nWaypoints = count;
            // The spline follows the same positions; its own force-loop rule adds the first again.
            BuildSpline(positions, n);
            Free(positions);
        }
        // Cleared before the spline's LoadDone, which would otherwise try to read the block as
        // plain waypoint lines when no spline was built.
        pWaypointBlock = nullptr;
    }
    // Must be set before the spline's LoadDone, which writes the leg lengths into the w of these
    // records.
    pPointData = (char*)pWaypoints;
    nPoints = nWaypoints;
    TZSplinePathSegment::LoadDone();
}

// ---------------------------------------------------------------------------
// Iterator

void TZPathIterator::Init() { *this = TZPathIterator(); }

// The range check lets the accessors return null, or a zero position, when the iterator has no
// segment or its index lies outside it.
const QVVector3* TZPathIterator::Record(int i) const {
    if (!pSegment || i < 0 || i >= pSegment->nPoints) return nullptr;
    return pSegment->GetPoint(i);
}

// Steps one point in the walking direction. Running off the tail goes through TrueNextSegment and
// off the head through TruePreviousSegment, whichever way the walk is reversed. Null means the
// walk has ended, with the iterator left where it was.
TZPathSegment* TZPathIterator::Next() {
    if (!pSegment) return nullptr;
    const int n = pSegment->nPoints;
    if (!bReverse) {
        if (index >= n - 1) return TrueNextSegment();
        index++;
    } else {
        if (index < 1) return TruePreviousSegment();
        index--;
    }
    return pSegment;
}

TZPathSegment* TZPathIterator::Previous() {
    if (!pSegment) return nullptr;
    const int n = pSegment->nPoints;
    if (!bReverse) {
        if (index < 1) return TruePreviousSegment();
        index--;
    } else {
        if (index >= n - 1) return TrueNextSegment();
        index++;
    }
    return pSegment;
}

namespace {
// The r-th node of a ring after `node` (counting only nodes of the wanted
// kind when `onlyHeads` is 0 or 1; -1 counts every node).
NodeRef PickBranch(TZPathNode* node, int r, int only) {
    NodeRef ring[kMaxRing + 1];
    const int n = Ring(node, ring, kMaxRing + 1);
    for (int i = 0; i < n - 1; i++) {
        if (only != -1 && ring[i].head != (only == 1)) continue;
        if (r-- == 0) return ring[i];
    }
    return ring[n - 1];
}
// A sole branch is taken without drawing a number from gViewSeed.
int Pick(int k) { return k == 1 ? 0 : QVRand_Int(&gViewSeed, 0, k); }
}  // namespace

// Leaves through the tail. With bUseAllBranches either end of another segment can be entered and
// bLoop is not consulted; otherwise only heads are entered, and a junction comes before ping-pong,
// which comes before looping.
TZPathSegment* TZPathIterator::TrueNextSegment() {
    if (!pSegment) return nullptr;
    TZPathNode* tail = &pSegment->tail;
    const int n = pSegment->nPoints;
    if (bUseAllBranches) {
        const int k = tail->numBranches;
        if (k > 0) {
            const NodeRef to = PickBranch(tail, Pick(k), -1);
            pSegment = to.seg;
            if (to.head) {
                // Point 0 of the entered segment lies at the junction just reached, so the walk
                // goes on with point 1.
                index = 1;
            } else {
                // Entering at a tail means walking that segment the other way, hence the flipped
                // direction. With 5 points the walk goes on at index 3, as index 4 lies at the
                // junction.
                index = pSegment->nPoints - 2;
                bReverse = !bReverse;
            }
            return pSegment;
        }
        if (!bPingPong) return nullptr;
        bReverse = !bReverse;
        // Turning back skips the end point already reached: with 5 points, index 4 is followed by
        // 3. A single-point segment only changes direction.
        if (n > 1) index = n - 2;
        return pSegment;
    }
    const int k = tail->numForwardBranches;
    if (k > 0) {
        pSegment = PickBranch(tail, Pick(k), 1).seg;
        index = 1;
    } else if (bPingPong) {
        bReverse = !bReverse;
        if (n > 1) index = n - 2;
    } else if (bLoop) {
        index = 0;
    } else {
        return nullptr;
    }
    return pSegment;
}

// Mirror of TrueNextSegment for leaving through the head: entering a tail keeps the direction,
// while entering a head flips it.
TZPathSegment* TZPathIterator::TruePreviousSegment() {
    if (!pSegment) return nullptr;
    TZPathNode* head = &pSegment->head;
    const int n = pSegment->nPoints;
    if (bUseAllBranches) {
        const int k = head->numBranches;
        if (k > 0) {
            const NodeRef to = PickBranch(head, Pick(k), -1);
            pSegment = to.seg;
            if (to.head) {
                index = 1;
                bReverse = !bReverse;
            } else {
                index = pSegment->nPoints - 2;
            }
            return pSegment;
        }
        if (!bPingPong) return nullptr;
        bReverse = !bReverse;
        if (n > 1) index = 1;
        return pSegment;
    }
    const int k = head->numForwardBranches;
    if (k > 0) {
        // Only tails are picked here, so the direction of travel along the segments is kept.
        pSegment = PickBranch(head, Pick(k), 0).seg;
        index = pSegment->nPoints - 2;
    } else if (bPingPong) {
        bReverse = !bReverse;
        if (n > 1) index = 1;
    } else if (bLoop) {
        index = n - 1;
    } else {
        return nullptr;
    }
    return pSegment;
}

const QVVector3* TZPathIterator::GetCurrentPoint() const { return Record(index); }

QVVector3 TZPathIterator::GetCurrentPos() const {
    const QVVector3* p = Record(index);
    return p ? QVVector3(p->x, p->y, p->z) : QVVector3::zero;
}

// Looks ahead within the current segment without moving the iterator or choosing a branch. At
// index 4 of 5 walking forward, bLoop gives point 0 and ping-pong gives point 3; with neither the
// result is null.
const QVVector3* TZPathIterator::GetNextPoint() const {
    if (!pSegment || pSegment->nPoints < 2) return nullptr;
    const int n = pSegment->nPoints;
    const int dir = bReverse ? -1 : 1;
    const int j = index + dir;
    if (j >= 0 && j < n) return Record(j);
    if (bLoop) return Record(bReverse ? n - 1 : 0);
    if (bPingPong) return Record(index - dir);
    return nullptr;
}

const QVVector3* TZPathIterator::GetPreviousPoint() const {
    if (!pSegment || pSegment->nPoints < 2) return nullptr;
    const int n = pSegment->nPoints;
    const int dir = bReverse ? -1 : 1;
    const int j = index - dir;
    if (j >= 0 && j < n) return Record(j);
    if (bLoop) return Record(bReverse ? 0 : n - 1);
    if (bPingPong) return Record(index + dir);
    return nullptr;
}

// Tests p against the plane through the current point, perpendicular to the line between its
// neighbours; at an end the single adjacent leg is used. With points at x = 0, 100, 200 and index
// 1, p at x = 120 gives 20 * 200 = 4000, which is past when walking forward but not in reverse. A
// point on the plane is not past either way.
bool TZPathIterator::IsPastPoint(const QVVector3& p) const {
    if (!pSegment || pSegment->nPoints < 2 || !Record(index)) return false;
    const int last = pSegment->nPoints - 1;
    const int a = index == 0 ? 0 : index == last ? last - 1 : index - 1;
    const int b = index == 0 ? 1 : index == last ? last : index + 1;
    const QVVector3 d = *Record(b) - *Record(a);
    const float s = (p - *Record(index)).Dot(d);
    return bReverse ? s < 0.0f : s > 0.0f;
}

// ---------------------------------------------------------------------------
// Path manager

void TZPathManager::Init(int types) {
    Deinit();
    if (types <= 0) return;
    pPathLists = (TZPathSegment**)Alloc(sizeof(TZPathSegment*) * (size_t)types);
    for (int i = 0; i < types; i++) pPathLists[i] = nullptr;
    numTypes = types;
}

// Frees only the array of list heads. The segments belong to their props and keep their links to
// each other.
void TZPathManager::Deinit() {
    Free(pPathLists);
    pPathLists = nullptr;
    numTypes = 0;
}

// Needs a loaded segment, since the end points are read from its records. Junctions grow
// transitively: ends at x = 0, 90 and 180 share one ring although the outer two are 180 apart.
void TZPathManager::AddPath(TZPathSegment* s) {
    if (!s || !pPathLists || s->pathId < 0 || s->pathId >= numTypes || s->nPoints < 1) {
        if (s) OSReport("Path of type %d with %d points is not joined to the path network\n", s->pathId, s->nPoints);
        return;
    }
    const QVVector3 sHead = *s->GetPoint(0);
    const QVVector3 sTail = *s->GetLastPoint();
    TZPathSegment* last = nullptr;
    for (TZPathSegment* t = pPathLists[s->pathId]; t; t = t->pNext) {
        if (t == s) return;
        const QVVector3 tHead = *t->GetPoint(0);
        const QVVector3 tTail = *t->GetLastPoint();
        if ((sHead - tHead).MagSquared() < TZPATH_JOIN_DIST_SQ) s->head.Link(&t->head);
        if ((sHead - tTail).MagSquared() < TZPATH_JOIN_DIST_SQ) s->head.Link(&t->tail);
        if ((sTail - tHead).MagSquared() < TZPATH_JOIN_DIST_SQ) s->tail.Link(&t->head);
        if ((sTail - tTail).MagSquared() < TZPATH_JOIN_DIST_SQ) s->tail.Link(&t->tail);
        last = t;
    }
    s->pNext = nullptr;
    s->pPrev = last;
    if (last)
        last->pNext = s;
    else
        pPathLists[s->pathId] = s;
}

void TZPathManager::RemovePath(TZPathSegment* s) {
    if (!s) return;
    // Unlinking comes before the list checks, so the nodes are detached even if the segment was
    // never listed. A lone node is left as it is.
    s->head.Unlink();
    s->tail.Unlink();
    if (!pPathLists || s->pathId < 0 || s->pathId >= numTypes) return;
    // An unlisted segment has a null pPrev, and removing it unchecked would replace the list head
    // with its null pNext.
    bool listed = false;
    for (TZPathSegment* t = pPathLists[s->pathId]; t && !listed; t = t->pNext) listed = t == s;
    if (!listed) return;
    if (s->pPrev)
        s->pPrev->pNext = s->pNext;
    else
        pPathLists[s->pathId] = s->pNext;
    if (s->pNext) s->pNext->pPrev = s->pPrev;
    s->pNext = s->pPrev = nullptr;
}

// Considers only the two ends of each segment. Ties keep the earlier find, so a head wins over its
// own tail. An invalid type or an empty list gives an iterator without a segment.
TZPathIterator TZPathManager::NearestNode(int type, const QVVector3& pos) {
    TZPathIterator it;
    it.Init();
    if (!pPathLists || type < 0 || type >= numTypes) return it;
    it.pSegment = pPathLists[type];
    it.index = 0;
    // This is a squared distance, about 316,000 units. If no end is nearer, the iterator stays on
    // the first segment at index 0.
    float best = 1.0e11f;
    for (TZPathSegment* s = pPathLists[type]; s; s = s->pNext) {
        if (s->nPoints < 1) continue;
        const float dh = (*s->GetPoint(0) - pos).MagSquared();
        if (dh < best) {
            best = dh;
            it.SetTo(s, 0);
        }
        const float dt = (*s->GetLastPoint() - pos).MagSquared();
        if (dt < best) {
            best = dt;
            it.SetTo(s, s->nPoints - 1);
        }
    }
    return it;
}

// ---------------------------------------------------------------------------
// Path components

TZPROPERTY_DEFINE_CLASS(TZPathProperty, "TZPath", nullptr);
TZPROPERTY_DEFINE_CLASS(TZSplinePathProperty, "TZSplinePath", &TZPathProperty::classInfo);
TZPROPERTY_DEFINE_CLASS(TZTransformPathProperty, "TZTransformPath", &TZPathProperty::classInfo);

void TZPathProperty::Construct(void* where) { new (where) TZPathSegment; }
void TZSplinePathProperty::Construct(void* where) { new (where) TZSplinePathSegment; }
void TZTransformPathProperty::Construct(void* where) { new (where) TZTransformPathSegment; }

void TZPathProperty::InitInstance() {
    // The instance data is raw memory, so the segment must be constructed in place before its
    // virtual Init can be called.
    Construct(InstanceData());
    GetSegment()->Init();
}

void TZPathProperty::DeinitInstance() {
    TZPathSegment* s = GetSegment();
    s->Deinit();
    // The destructor is called explicitly because the memory belongs to the prop's instance data
    // and must not be deleted. Being virtual, it also destroys the derived segment types.
    s->~TZPathSegment();
}

// The component's own name serves as the block key. Lines go straight to LoadWaypoints, so the
// "type" field is not read for components.
bool TZPathProperty::LoadLineInstance(QVIniLine* line) { return GetSegment()->LoadWaypoints(line, pName); }

bool TZTransformPathProperty::LoadLineInstance(QVIniLine* line) {
    return ((TZTransformPathSegment*)GetSegment())->LoadWaypoints(line);
}

// Unlike the placed path props, this does not call AddPath, so the nodes stay alone and an
// iterator finds no branches.
void TZPathProperty::LoadDoneInstance() { GetSegment()->LoadDone(); }

void TZPathProperty::ResolveInstance() { GetSegment()->Resolve(); }
