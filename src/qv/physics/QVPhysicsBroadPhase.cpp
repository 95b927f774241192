/*
 * Finds pairs of overlapping boxes by keeping their edges in two sorted lists and looking again at
 * two boxes when a minimum and a maximum pass each other. A box gets its masks and extents first
 * and is then enabled, which enters its edges in the lists; its first pairs are made in the next
 * manager update. Later movement reaches the lists in the sort that ends that update, after which
 * Test walks the pairs. A pair is a one-way record from a fixed pool, held by the box whose mask
 * matches the other's type. The calls share one static block of state, so one thread at a time may
 * use it.
 */
#include "qv/physics/QVPhysicsBroadPhase.h"

#include <bit>
#include <cfloat>
#include <cstdint>
#include <cstring>

QVPhysics_BroadPhaseSPManager::InternalData QVPhysics_BroadPhaseSPManager::s = {};

using Mgr = QVPhysics_BroadPhaseSPManager;
using Box = QVPhysics_BroadPhaseSPAABB;

// Clearing both low bits first drops old flags. The flag stays part of the number that is
// compared: 1.0 is 0x3F800000 as a minimum and 0x3F800001, slightly larger, as a maximum. A box
// ending at 1.0 therefore overlaps one that starts at 1.0.
float SPExtent_Encode(float v, bool isMax) {
    uint32_t b = std::bit_cast<uint32_t>(v) & ~3u;
    if (isMax) b |= 1u;
    return std::bit_cast<float>(b);
}
bool SPExtent_IsMax(float v) { return (std::bit_cast<uint32_t>(v) & 1u) != 0; }
bool SPExtent_IsLocked(float v) { return (std::bit_cast<uint32_t>(v) & 2u) != 0; }
float SPExtent_Lock(float v) { return std::bit_cast<float>(std::bit_cast<uint32_t>(v) | 2u); }

// ---------------------------------------------------------------------------
// Boxes.

void Box::Initialise(void* userData) {
    m_firstSPAABBPair = nullptr;
    m_userData = userData;
    m_active = false;
    // -1 has all bits set, so until SetTypeMasks is called the box matches any nonzero type or
    // mask. The extents are not set here.
    m_type = m_typeMask = -1;
}

// The extents must be set beforehand, since they are copied into the sorted lists here. Pairs wait
// for Mgr::Update, which tests the batch. No more boxes may be active than Startup was told, the
// size of both arrays.
void Box::Enable() {
    if (m_active) return;
    m_active = true;
    m_firstSPAABBPair = nullptr;
    Mgr::InsertSpaabbExtents(this);
    Mgr::s.m_batchEnableArray[Mgr::s.m_batchEnableCount++] = this;
    Mgr::s.m_SPAABBArray[Mgr::s.m_SPAABBCount++] = this;
}

namespace {

void RemoveFrom(Box** array, int* count, Box* box) {
    for (int i = 0; i < *count; i++)
        if (array[i] == box) {
            array[i] = array[--*count];
            return;
        }
}

}  // namespace

// The release also takes this box out of other boxes' pair lists, where Test would still follow a
// pointer to it.
void Box::Disable() {
    if (!m_active) return;
    m_active = false;
    Mgr::ReleaseSpaabbExtents(this);
    RemoveFrom(Mgr::s.m_batchEnableArray, &Mgr::s.m_batchEnableCount, this);
    RemoveFrom(Mgr::s.m_SPAABBArray, &Mgr::s.m_SPAABBCount, this);
}

void Box::SetTypeMasks(short type, short mask) {
    if (type == m_type && mask == m_typeMask) return;
    m_type = type;
    m_typeMask = mask;
    if (m_active) Mgr::UpdateTypeChange(this);
}

void Box::Update(float minX, float maxX, float minZ, float maxZ) {
    m_minExtents[0] = SPExtent_Encode(minX, false);
    m_minExtents[1] = SPExtent_Encode(minZ, false);
    m_maxExtents[0] = SPExtent_Encode(maxX, true);
    m_maxExtents[1] = SPExtent_Encode(maxZ, true);
}

// SortExtents copies a locked value into the list once and then stops refreshing that entry, so a
// box that is to move again has to be disabled, updated and enabled.
void Box::LockExtents() {
    for (int a = 0; a < 2; a++) {
        m_minExtents[a] = SPExtent_Lock(m_minExtents[a]);
        m_maxExtents[a] = SPExtent_Lock(m_maxExtents[a]);
    }
}

// ---------------------------------------------------------------------------
// The manager.

void Mgr::Startup(int pairs, int boxes) {
    s.m_pairCount = pairs;
    s.m_pairArray = new QVPhysics_BroadPhaseSPPair[pairs]();
    s.m_unusedPairList = nullptr;
    for (int i = 0; i < pairs; i++) {
        s.m_pairArray[i].m_next = s.m_unusedPairList;
        s.m_unusedPairList = &s.m_pairArray[i];
    }
    s.m_usedPairCount = 0;
    s.m_extentListSize = (boxes + 1) * 2;
    for (int a = 0; a < 2; a++) {
        s.m_extentListArray[a] = new SPAABBExtent[s.m_extentListSize + 1];
        // The sentinel has no owner and is not counted in m_extentCountArray, yet insertion and
        // release must carry it along at the end.
        s.m_extentListArray[a][0] = {nullptr, -FLT_MAX};
        s.m_extentCountArray[a] = 0;
    }
    s.m_batchEnableArray = new Box*[boxes];
    s.m_SPAABBArray = new Box*[boxes];
    s.m_batchEnableCount = s.m_SPAABBCount = 0;
}

void Mgr::Shutdown() {
    for (int a = 0; a < 2; a++) {
        delete[] s.m_extentListArray[a];
        s.m_extentListArray[a] = nullptr;
    }
    delete[] s.m_pairArray;
    delete[] s.m_batchEnableArray;
    delete[] s.m_SPAABBArray;
    s = {};
}

// Binary search for the first entry not greater than v: entries up to lo are greater, entries from
// hi on are not. In 9, 4, sentinel, v = 6 ends with lo = 0 and hi = 1 and gives 1.
int Mgr::FindInsertionPoint(float v, int axis) {
    const SPAABBExtent* list = s.m_extentListArray[axis];
    int lo = -1, hi = s.m_extentCountArray[axis] + 1;
    while (hi - lo > 1) {
        const int mid = (lo + hi) / 2;
        if (v < list[mid].m_value)
            lo = mid;
        else
            hi = mid;
    }
    return lo + 1;
}

void Mgr::InsertSpaabbExtents(Box* box) {
    for (int a = 0; a < 2; a++) {
        SPAABBExtent* list = s.m_extentListArray[a];
        const int count = s.m_extentCountArray[a];
        const int p = FindInsertionPoint(box->m_maxExtents[a], a);
        const int q = FindInsertionPoint(box->m_minExtents[a], a);
        // The tail moves two places before the part between the points moves one, so nothing is
        // overwritten. Adding maximum 6 and minimum 2 to 9, 4, sentinel gives p = 1, q = 2 and the
        // list 9, 6, 4, 2, sentinel.
        memmove(&list[q + 2], &list[q], (count + 1 - q) * sizeof(SPAABBExtent));
        list[q + 1] = {box, box->m_minExtents[a]};
        memmove(&list[p + 1], &list[p], (q - p) * sizeof(SPAABBExtent));
        list[p] = {box, box->m_maxExtents[a]};
        s.m_extentCountArray[a] = count + 2;
    }
}

void Mgr::ReleaseSpaabbExtents(Box* box) {
    while (QVPhysics_BroadPhaseSPPair* p = box->m_firstSPAABBPair) {
        box->m_firstSPAABBPair = p->m_next;
        p->m_next = s.m_unusedPairList;
        s.m_unusedPairList = p;
        s.m_usedPairCount--;
    }
    const SPAABBExtent* xs = s.m_extentListArray[0];
    for (int i = 0; i < s.m_extentCountArray[0]; i++)
        if (!SPExtent_IsMax(xs[i].m_value) && xs[i].m_owner != box) ReleasePair(xs[i].m_owner, box);
    for (int a = 0; a < 2; a++) {
        SPAABBExtent* list = s.m_extentListArray[a];
        int n = s.m_extentCountArray[a] + 1;  // with the sentinel
        int w = 0;
        for (int r = 0; r < n; r++)
            if (list[r].m_owner != box || r == n - 1) list[w++] = list[r];
        s.m_extentCountArray[a] = w - 1;
    }
}

namespace {

bool Wants(const Box* a, const Box* b) { return (a->m_typeMask & b->m_type) != 0; }

void MakeMissing(Box* a, Box* b) {
    if (!Mgr::FindPair(a, b)) Mgr::CreatePair(a, b);
}

}  // namespace

// Newly enabled boxes are tested directly because insertion puts their edges straight into place,
// so no crossing would report an overlap they start with. Two new boxes meet twice in these loops;
// MakeMissing prevents the duplicate.
void Mgr::Update() {
    if (s.m_batchEnableCount > 0) {
        for (int i = 0; i < s.m_SPAABBCount; i++) {
            Box* a = s.m_SPAABBArray[i];
            for (int j = 0; j < s.m_batchEnableCount; j++) {
                Box* b = s.m_batchEnableArray[j];
                if (a == b) continue;
                const bool ab = Wants(a, b), ba = Wants(b, a);
                if ((!ab && !ba) || !CheckOverlap(a, b)) continue;
                if (ab) MakeMissing(a, b);
                if (ba) MakeMissing(b, a);
            }
        }
        s.m_batchEnableCount = 0;
    }
    SortExtents();
}

void Mgr::SortExtents() {
    for (int a = 0; a < 2; a++) {
        SPAABBExtent* list = s.m_extentListArray[a];
        const int count = s.m_extentCountArray[a];
        for (int i = 0; i < count; i++) {
            SPAABBExtent& e = list[i];
            if (!SPExtent_IsLocked(e.m_value))
                e.m_value = SPExtent_IsMax(e.m_value) ? e.m_owner->m_maxExtents[a] : e.m_owner->m_minExtents[a];
            for (int j = i; j > 0 && list[j - 1].m_value < list[j].m_value; j--) {
                SPAABBExtent t = list[j - 1];
                list[j - 1] = list[j];
                list[j] = t;
                // Two maxima or two minima passing each other cannot start or end an overlap, so
                // the full check is kept for unlike edges.
                if (SPExtent_IsMax(list[j - 1].m_value) != SPExtent_IsMax(list[j].m_value))
                    UpdateOverlapStatus(list[j - 1].m_owner, list[j].m_owner);
            }
        }
    }
}

void Mgr::UpdateOverlapStatus(Box* a, Box* b) {
    const bool ab = Wants(a, b), ba = Wants(b, a);
    if ((!ab && !ba) || a == b) return;
    if (CheckOverlap(a, b)) {
        if (ab) MakeMissing(a, b);
        if (ba) MakeMissing(b, a);
    } else {
        if (ab) ReleasePair(a, b);
        if (ba) ReleasePair(b, a);
    }
}

bool Mgr::CheckOverlap(const Box* a, const Box* b) {
    return !(a->m_minExtents[0] >= b->m_maxExtents[0] || b->m_minExtents[0] >= a->m_maxExtents[0] ||
             a->m_minExtents[1] >= b->m_maxExtents[1] || b->m_minExtents[1] >= a->m_maxExtents[1]);
}

// In a descending list a box's maximum comes before its minimum, so m_tag is set at the first and
// narrowed at the second. After the x pass it says whether the boxes overlap on x; the z pass
// narrows it further and settles the pairs at the minimum. The tag is scratch space, with no
// meaning between calls.
void Mgr::UpdateTypeChange(Box* box) {
    const SPAABBExtent* xs = s.m_extentListArray[0];
    for (int i = 0; i < s.m_extentCountArray[0]; i++) {
        Box* o = xs[i].m_owner;
        if (o == box) continue;
        if (SPExtent_IsMax(xs[i].m_value))
            o->m_tag = box->m_minExtents[0] < o->m_maxExtents[0];
        else
            o->m_tag = o->m_tag && box->m_maxExtents[0] > o->m_minExtents[0];
    }
    const SPAABBExtent* zs = s.m_extentListArray[1];
    for (int i = 0; i < s.m_extentCountArray[1]; i++) {
        Box* o = zs[i].m_owner;
        if (o == box) continue;
        if (SPExtent_IsMax(zs[i].m_value)) {
            o->m_tag = o->m_tag && box->m_minExtents[1] < o->m_maxExtents[1];
            continue;
        }
        const bool tag = o->m_tag && box->m_maxExtents[1] > o->m_minExtents[1];
        if (Wants(box, o) && tag)
            MakeMissing(box, o);
        else
            ReleasePair(box, o);
        if (Wants(o, box) && tag)
            MakeMissing(o, box);
        else
            ReleasePair(o, box);
    }
}

QVPhysics_BroadPhaseSPPair* Mgr::GetFreePair() {
    QVPhysics_BroadPhaseSPPair* p = s.m_unusedPairList;
    if (!p) return nullptr;
    s.m_unusedPairList = p->m_next;
    *p = {};
    s.m_usedPairCount++;
    return p;
}

QVPhysics_BroadPhaseSPPair* Mgr::FindPair(Box* a, Box* b) {
    for (QVPhysics_BroadPhaseSPPair* p = a->m_firstSPAABBPair; p; p = p->m_next)
        if (p->m_otherEntity == b) return p;
    return nullptr;
}

void Mgr::CreatePair(Box* a, Box* b) {
    QVPhysics_BroadPhaseSPPair* p = GetFreePair();
    // With the pool empty no pair is made, and the overlap stays unreported until a crossing, a
    // type change or a new enable looks at the two boxes again.
    if (!p) return;
    p->m_otherEntity = b;
    p->m_next = a->m_firstSPAABBPair;
    a->m_firstSPAABBPair = p;
}

void Mgr::ReleasePair(Box* a, Box* b) {
    for (QVPhysics_BroadPhaseSPPair** link = &a->m_firstSPAABBPair; *link; link = &(*link)->m_next) {
        QVPhysics_BroadPhaseSPPair* p = *link;
        if (p->m_otherEntity != b) continue;
        *link = p->m_next;
        p->m_next = s.m_unusedPairList;
        s.m_unusedPairList = p;
        s.m_usedPairCount--;
        return;
    }
}

void Mgr::Test(PairCallback callback) {
    for (int i = 0; i < s.m_SPAABBCount; i++) {
        Box* a = s.m_SPAABBArray[i];
        for (QVPhysics_BroadPhaseSPPair* p = a->m_firstSPAABBPair; p; p = p->m_next) {
            Box* b = p->m_otherEntity;
            if (!b) break;
            // When both boxes want each other, both hold a pair; the one at the lower address
            // reports it. The callback must not disable or retype boxes, since the loop still
            // reads p->m_next afterwards.
            if (Wants(b, a) && a > b) continue;
            callback(a, b);
        }
    }
}

void Mgr::GetOverlaps(float minX, float maxX, float minZ, float maxZ, OverlapCallback callback, void* user1,
                      void* user2) {
    for (int i = 0; i < s.m_SPAABBCount; i++) {
        Box* b = s.m_SPAABBArray[i];
        if (b->m_minExtents[0] > maxX || b->m_maxExtents[0] < minX || b->m_maxExtents[1] < minZ ||
            b->m_minExtents[1] > maxZ)
            continue;
        callback(b, user1, user2);
    }
}
