// A portal level chunk's props: the three lists, the per-frame update set,
// visibility and the five draw layers, broadcast and range queries, and the
// time-sliced reset and resolution after a load.
#include <cmath>
#include <cstdlib>
#include <initializer_list>

#include "game/AI/PathMap.h"
#include "game/LoadLevel/PortalChunkSceneManager.h"
#include "game/LoadLevel/PortalLevelChunk.h"
#include "game/Props/PortalAwareProp.h"
#include "game/AI/PortalChunkCustomPropData.h"
#include "platform/OS.h"
#include "qv/core/FrameGlobals.h"
#include "qv/core/QVString.h"
#include "qv/math/QVFrustum.h"
#include "qv/render/QVMaterial.h"
#include "qv/render/QVModel.h"
#include "qv/render/QVView.h"
#include "qv/scene/QVMessage.h"
#include "qv/scene/QVSceneManager.h"

namespace {

PortalChunkCustomPropData* Custom(const QVProp* p) { return static_cast<PortalChunkCustomPropData*>(p->pUserData); }

// A null name matches nothing, not even another null.
bool Same(const char* a, const char* b) { return a && b && Str_CompareIgnoreCase(a, b) == 0; }

// Passing the list head as the position appends at the tail, because the list is circular.
void LinkBefore(QVProp* at, QVProp* prop) {
    prop->pNext = at;
    prop->pPrev = at->pPrev;
    at->pPrev->pNext = prop;
    at->pPrev = prop;
}

// Null links are how UpdateProp recognises a prop that is in neither update list, so they must be
// cleared here.
void UnlinkUpdated(QVProp* p) {
    p->pPrevUpdated->pNextUpdated = p->pNextUpdated;
    p->pNextUpdated->pPrevUpdated = p->pPrevUpdated;
    p->pNextUpdated = p->pPrevUpdated = nullptr;
}

// The minimum applies after scaling: 40 * 0.5 = 20 is raised to a minimum of 30, which gives 900.
float RangeSq(const QVSceneManager* sm, float descDist) {
    float r = descDist * sm->propDistMultiplier;
    if (r < sm->minPropDist) r = sm->minPropDist;
    return r * r;
}

// The prologue every listed prop gets each update.
void UpdatePrologue(QVProp* p) {
    // CellDirty2 makes CellDirty last one update longer. The first prologue removes only
    // CellDirty2 and the next one removes CellDirty, which UpdateCell looks for.
    if (p->flags & QVPF_CellDirty2)
        p->flags &= ~QVPF_CellDirty2;
    else
        p->flags &= ~QVPF_CellDirty;
    // Ends the camera fade request, which has to be made again after this to stay in force.
    if (PortalChunkCustomPropData* c = Custom(p)) c->customFlags &= ~4;
    if (!(p->flags & QVPF_KeepZoneMask)) p->UpdateZoneMask();
}

// The centre of the prop's volume in the world; false without matrix or volume.
bool PropCentre(const QVProp* p, QVVector3* out) {
    const BoundingVolume* v = p->pDescriptor ? p->pDescriptor->pVolume : nullptr;
    if (!p->pLocalToWorld || !v) return false;
    // v1 is a corner and v2 the full extent, so a corner at 0 with an extent of (2, 4, 6) has its
    // centre at (1, 2, 3).
    const QVVector3 c = v->v1 + v->v2 * 0.5f;
    const Matrix& m = *p->pLocalToWorld;
    *out = m.XAxis3() * c.x + m.YAxis3() * c.y + m.ZAxis3() * c.z + m.Translation3();
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Lists

QVProp* PortalLevelChunk::ListFor(const QVPropDescriptor* d) {
    // A prop without a descriptor counts as static, and a type above 1 counts as global.
    // WalkPropsSliced relies on this to find the list its cursor is in.
    const int type = d ? d->GetType() : 0;
    return type == 0 ? &staticPropArray : type == 1 ? &dynamicPropArray : &globalPropArray;
}

void PortalLevelChunk::AddProp(QVProp* prop) {
    QVPropDescriptor* d = prop->pDescriptor;
    // Changes the shared descriptor, so the new type holds for its other props as well.
    if (d && (d->flags & QVPF_TypeMask) == 3) d->flags = (d->flags & ~QVPF_TypeMask) | QVPF_TypeGlobal;
    QVProp* list = ListFor(d);
    // Also clears the draw links of a descriptor that already has props, so props should not be
    // added between the visibility pass and the drawing.
    if (d) DL_Init(d);
    const int priority = d ? d->updatePriority : 0;
    // Keeps the list in falling priority, with a newcomer ahead of its equals. Adding a 5 to 9, 5,
    // 5, 1 puts it before the first 5. Props without a descriptor are stepped over.
    QVProp* at = list->pNext;
    while (at != list && !(at->pDescriptor && at->pDescriptor->updatePriority <= priority)) at = at->pNext;
    LinkBefore(at, prop);
    // Null links make the first UpdateProp send the joined message.
    prop->pNextUpdated = prop->pPrevUpdated = nullptr;
    list->uniqueID++;
    if (d) {
        prop->pNextOfThisType = d->pInstances;
        d->pInstances = prop;
    }
    if (prop->flags & PORTALCHUNK_PORTAL_AWARE) {
        GameSceneManager* scene = GameSceneManager::Get();
        PortalAwareProp* pap = static_cast<PortalAwareProp*>(prop);
        if (scene) {
            // A position inside no container falls back to the outside world, if the scene exists.
            EntityContainer* c = scene->FindContainer(prop->GetPos());
            pap->ChangeContainer(c ? c : scene->pOutsideWorldContainer);
        }
    }
}

// Stops and returns false as soon as fn returns false. The next prop is read before the call, so
// fn may unlink the prop it is given.
template <class F>
bool PortalLevelChunk::WalkProps(F fn) {
    for (QVProp* list : {&staticPropArray, &dynamicPropArray, &globalPropArray})
        for (QVProp* p = list->pNext; p && p != list;) {
            QVProp* next = p->pNext;
            if (!fn(p)) return false;
            p = next;
        }
    return true;
}

// Several props can share a descriptor name; the first match wins, with global props searched
// before dynamic and static ones.
QVProp* PortalLevelChunk::FindProp(const char* name) {
    for (QVProp* list : {&globalPropArray, &dynamicPropArray, &staticPropArray})
        for (QVProp* p = list->pNext; p && p != list; p = p->pNext)
            if (p->pDescriptor && Same(p->pDescriptor->pName, name)) return p;
    return nullptr;
}

// The update, draw and message passes share this test, so a change here affects all three.
bool PortalLevelChunk::IsEnabled(unsigned int mask) const {
    return PortalChunkSceneManager::ZoneEnabled(mask, sceneGroupsEnabledMask, sceneGroupsDisabledMask, 0x3FFFFFFFu);
}

// A mask of 0 reaches every kind of prop, while any other mask shuts out props without a
// descriptor. The radius is exclusive, and a prop without a matrix passes the distance test.
void SendMessageToProp(QVProp* prop, QVMessage* msg, unsigned int searchMask, QVVector3* pos, float radius,
                       QVVector3*) {
    if (searchMask && !(prop->pDescriptor && (prop->pDescriptor->searchMask & searchMask))) return;
    if (pos && prop->pLocalToWorld && (prop->pLocalToWorld->Translation3() - *pos).MagSquared() >= radius * radius)
        return;
    prop->Message(msg);
}

void PortalLevelChunk::SendMessage(QVMessage* msg, unsigned int searchMask, bool includeStatic, QVVector3* pos,
                                   float radius, bool enabledOnly) {
    for (QVProp* list : {&staticPropArray, &dynamicPropArray, &globalPropArray}) {
        if (list == &staticPropArray && !includeStatic) continue;
        for (QVProp* p = list->pNext; p != list;) {
            // Read before the message goes out, because the handler may take its own prop off the
            // list.
            QVProp* next = p->pNext;
            if (!enabledOnly || IsEnabled(p->groupMask)) SendMessageToProp(p, msg, searchMask, pos, radius, nullptr);
            p = next;
        }
    }
}

// Returns the first max matches in list order, static props first, and not the nearest ones. Masks
// 0 and -1 both mean no filter. Unlike in SendMessageToProp, a prop without a matrix is left out.
int PortalLevelChunk::GetPropsInRange(QVProp** out, int max, const QVVector3& centre, float radius, int searchMask,
                                      bool) {
    int n = 0;
    const float r2 = radius * radius;
    WalkProps([&](QVProp* p) {
        // Checked before each write, so out is not overrun and a max of 0 returns 0.
        if (n >= max) return false;
        if (searchMask != -1 && searchMask && !(p->pDescriptor && (p->pDescriptor->searchMask & searchMask)))
            return true;
        if (!p->pLocalToWorld) return true;
        if ((p->pLocalToWorld->Translation3() - centre).MagSquared() < r2) out[n++] = p;
        return true;
    });
    return n;
}

// ---------------------------------------------------------------------------
// Update

void PortalLevelChunk::SetActivePoint(int i, const QVVector3& p) {
    // There are two slots, and any other index is ignored.
    if (i < 0 || i > 1) return;
    activePoints[i].point = p;
    activePoints[i].active = true;
}

void PortalLevelChunk::ResetActivePoints() {
    for (ActivePoint& a : activePoints) a.active = false;
}

// Gives the squared distance to the nearest active point, so 25 and 9 give 9. With no active point
// the result is 0, which puts props within any range above zero.
float PortalLevelChunk::CalcDistanceSq(const QVVector3& p) {
    bool any = false;
    float best = 0.0f;
    for (const ActivePoint& a : activePoints) {
        if (!a.active) continue;
        const float d = (p - a.point).MagSquared();
        if (!any || d < best) best = d;
        any = true;
    }
    return any ? best : 0.0f;
}

// Null links mean the prop was not updated last time, so it is told that it has joined. Otherwise
// it leaves the previous list. Either way it is linked into the current list before its own update
// runs.
void PortalLevelChunk::UpdateProp(QVProp* prop, QVMessage* msg) {
    if (!prop->pNextUpdated)
        prop->Message(msg);
    else
        UnlinkUpdated(prop);
    QVProp& head = updateList[currentUpdateList];
    prop->pNextUpdated = head.pNextUpdated;
    prop->pPrevUpdated = &head;
    head.pNextUpdated->pPrevUpdated = prop;
    head.pNextUpdated = prop;
    prop->Update();
}

// Two lists alternate to show which props dropped out. Say A and B are updated into list 0 and the
// index flips to 1. Next time only A is updated and moves to list 1. The index flips back to 0,
// where B is still waiting, and B gets the left message.
void PortalLevelChunk::UpdateProps() {
    if (!PortalChunkSceneManager::IsLive(this) || !(publicFlags & QVCHUNK_PUBLIC_UPDATED)) return;
    QVMessage msg{QVMSG_JoinedUpdate, nullptr};
    for (QVPropDescriptor* d = pDescriptors; d; d = d->pNext) d->Update();
    const QVSceneManager* sm = gQV;
    for (QVProp* p = staticPropArray.pNext; p != &staticPropArray;) {
        QVProp* next = p->pNext;
        UpdatePrologue(p);
        if (IsEnabled(p->groupMask) && !(p->flags & QVPF_NoUpdate)) {
            // Without a matrix there is no position to measure, so the prop is updated at any
            // distance.
            if (!p->pLocalToWorld) {
                UpdateProp(p, &msg);
            } else {
                p->distSquared = CalcDistanceSq(p->pLocalToWorld->Translation3());
                const float range = RangeSq(sm, p->pDescriptor ? p->pDescriptor->maxUpdateDist : 0.0f);
                if (p->distSquared < range || (p->flags & QVPF_UpdateAtAnyDistance)) UpdateProp(p, &msg);
            }
        }
        p = next;
    }
    for (QVProp* p = dynamicPropArray.pNext; p != &dynamicPropArray;) {
        QVProp* next = p->pNext;
        UpdatePrologue(p);
        if (IsEnabled(p->groupMask) && !(p->flags & QVPF_NoUpdate)) {
            p->distSquared = CalcDistanceSq(p->GetPos());
            // Tested before the range, because UpdateAtAnyDistance would otherwise let a prop with
            // a broken position through.
            if (!std::isfinite(p->distSquared)) {
                p->Disable();
            } else {
                const float range = RangeSq(sm, p->pDescriptor ? p->pDescriptor->maxUpdateDist : 0.0f);
                if (p->distSquared < range || (p->flags & QVPF_UpdateAtAnyDistance)) {
                    UpdateProp(p, &msg);
                    // Runs after the prop's own update, so the cell follows the position it has
                    // just moved to.
                    UpdateCell(p, p->flags);
                }
            }
        }
        p = next;
    }
    for (QVProp* p = globalPropArray.pNext; p != &globalPropArray;) {
        QVProp* next = p->pNext;
        UpdatePrologue(p);
        if (IsEnabled(p->groupMask) && !(p->flags & QVPF_NoUpdate)) UpdateProp(p, &msg);
        p = next;
    }
    currentUpdateList ^= 1;
    msg.eType = QVMSG_LeftUpdate;
    QVProp& stale = updateList[currentUpdateList];
    // The head is read again on each round, and each prop is unlinked before its message, so it is
    // already out of the set when the handler runs.
    while (stale.pNextUpdated != &stale) {
        QVProp* p = stale.pNextUpdated;
        UnlinkUpdated(p);
        p->Message(&msg);
    }
}

void PortalLevelChunk::SetCell(QVProp* prop) {
    PortalChunkCustomPropData* c = Custom(prop);
    QVVector3 centre;
    // Keeps a cell that is already set. A prop within about 0.003 units of the origin gets none.
    if (!c || c->pCell || !prop->pLocalToWorld || prop->GetPos().MagSquared() < 0.00001f) return;
    if (!PropCentre(prop, &centre)) return;
    c->pCell = pPathMap ? pPathMap->FindCurrentCell(centre) : nullptr;
}

// A known cell is the starting point for the next lookup. Without one, the whole map is searched
// once, and bit 2 records the attempt even if it found nothing, so the search is not repeated on
// each update. Bit 1 skips a single call and is then cleared.
void PortalLevelChunk::UpdateCell(QVProp* prop, unsigned int flags) {
    PortalChunkCustomPropData* c = Custom(prop);
    if (!c) return;
    QVVector3 centre;
    if (!(c->customFlags & 1) && (flags & QVPF_CellDirty) && PropCentre(prop, &centre)) {
        if (c->pCell) {
            c->pCell = PathMap::UpdateCell(centre, c->pCell);
        } else if (!(c->customFlags & 2)) {
            c->pCell = pPathMap ? pPathMap->FindCurrentCell(centre) : nullptr;
            c->customFlags |= 2;
        }
    }
    c->customFlags &= ~1;
}

// ---------------------------------------------------------------------------
// Time-sliced passes

bool PortalLevelChunk::SliceOver(unsigned int start) const {
    const double budget = (double)QVSCENE_FRAME_TICKS * (gQV ? gQV->availableFrameFraction : 1.0f);
    // Subtracting the ticks as integers keeps the result right when the counter wraps: from
    // 0xFFFFFFF0 to 0x10 is 0x20.
    return (double)(OSTick)(OSGetTick() - start) > budget;
}

// Has to be called again until it returns true. The cursor holds the first prop not yet handled,
// so that prop must stay in its list between calls.
template <class F>
bool PortalLevelChunk::WalkPropsSliced(unsigned int start, F fn) {
    QVProp* lists[3] = {&staticPropArray, &dynamicPropArray, &globalPropArray};
    int li = 0;
    QVProp* p = pWorkingProp;
    if (p)
        while (li < 3 && ListFor(p->pDescriptor) != lists[li]) li++;
    if (li == 3) li = 0, p = nullptr;
    for (; li < 3; li++, p = nullptr) {
        if (!p) p = lists[li]->pNext;
        for (; p != lists[li]; p = p->pNext) {
            if (SliceOver(start)) {
                pWorkingProp = p;
                return false;
            }
            fn(p);
        }
    }
    // The reset and resolve passes share this cursor, so one must finish before the other starts.
    pWorkingProp = nullptr;
    return true;
}

bool PortalLevelChunk::ResetAllProps() {
    return WalkPropsSliced(OSGetTick(), [](QVProp* p) { p->Reset(); });
}

bool PortalLevelChunk::ResolveAllProps() {
    const OSTick start = OSGetTick();
    // Descriptors first; the cursor marks the next one to resolve.
    if (!pWorkingProp) {
        // The descriptor cursor has three states: null starts from the first, a descriptor resumes
        // there, and the chunk's own address means all are done. That address is only compared,
        // not followed.
        QVPropDescriptor* d = pWorkingDescriptor ? pWorkingDescriptor : pDescriptors;
        if (d != reinterpret_cast<QVPropDescriptor*>(this)) {
            for (; d; d = d->pNext) {
                if (SliceOver(start)) {
                    pWorkingDescriptor = d;
                    return false;
                }
                d->Resolve();
            }
            pWorkingDescriptor = reinterpret_cast<QVPropDescriptor*>(this);  // all descriptors are done
        }
    }
    const bool done = WalkPropsSliced(start, [&](QVProp* p) {
        p->Resolve();
        SetCell(p);
    });
    if (!done) return false;
    // Cleared so that a later resolve starts again from the first descriptor.
    pWorkingDescriptor = nullptr;
    optimiseInitState = OIS_Begin;
    return true;
}

// Does the same work in the same order within one call, without touching the cursors or
// optimiseInitState.
void PortalLevelChunk::ResolveAllPropsBlocking() {
    for (QVPropDescriptor* d = pDescriptors; d; d = d->pNext) d->Resolve();
    WalkProps([&](QVProp* p) {
        p->Resolve();
        SetCell(p);
        return true;
    });
}
