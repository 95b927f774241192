/*
 * Keeps props in one fixed-capacity array per list bit, sends messages along those arrays and
 * pushes overlapping actors apart. Each array fills from its end downwards, so the live entries
 * run from pBegin to pEnd. Init has to run before Add can list anything; Add and Remove then
 * maintain the arrays that the two senders and ActorPushOut walk, passing over props that are not
 * enabled at that moment.
 */
#include "game/Entities/Core/PropRegistry.h"

#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Core/EntityQueries.h"
#include "game/Messages/MsgListType.h"
#include "platform/OS.h"
#include "qv/core/QVHeap.h"
#include "qv/math/QVFrustum.h"
#include "qv/render/QVModel.h"
#include "qv/scene/QVMessage.h"
#include "qv/scene/QVProp.h"

// A row's position is also its index in propList, and size is the capacity that Init allocates.
const PropListTable propListTable[PROP_LIST_COUNT + 1] = {
    {MLT_ForceTargets, 510, "MLT_ForceTargets"},
    {MLT_MoveTargets, 510, "MLT_MoveTargets"},
    {MLT_BladeTargets, 255, "MLT_BladeTargets"},
    {MLT_SlideTargets, 255, "MLT_SlideTargets"},
    {MLT_Actors, 255, "MLT_Actors"},
    {MLT_InteractTargets, 255, "MLT_InteractTargets"},
    {MLT_SlicePropTargets, 255, "MLT_SlicePropTargets"},
    {MLT_SlideEnemyTargets, 255, "MLT_SlideEnemyTargets"},
    {MLT_Explosion, 765, "MLT_Explosion"},
    {MLT_ActorForceTargets, 255, "MLT_ActorForceTargets"},
    {MLT_LightningBall, 255, "MLT_LightningBall"},
    {0, 0, nullptr},
};

namespace {

// Zero-based position of the MLT_Actors row above. ActorPushOut uses it without looking at the
// bit, so the two must change together.
const int kActorList = 4;

bool Enabled(const QVProp* p) { return Entity_IsEnabledInWorkingChunk(p); }

PropStruct* Find(const StructList<PropStruct>& l, const QVProp* prop) {
    // A list without memory has pBegin equal to pEnd, so the scan ends at once with null.
    for (PropStruct* e = l.pBegin; e < l.pEnd; e++)
        if (e->pProp == prop) return e;
    return nullptr;
}

// Whether the prop is near enough the centre to receive a bounded broadcast.
bool IsNear(QVProp* p, const QVVector3& centre, float radius) {
    const QVVector3 pos = p->GetPos();
    const float distSq = (pos - centre).MagSquared();
    const float radiusSq = radius * radius;
    // A prop whose origin lies within the radius is accepted without needing a model.
    if (distSq < radiusSq) return true;
    if (!p->pModel) return false;
    const BoundingVolume* bv = QVModel_GetBoundingVolume(p->pModel, (SubObjectType)0, -1);
    if (!bv) return false;
    const QVVector3& c = bv->v1;
    const QVVector3& s = bv->v2;
    // A cheap rejection before the matrix inverse. 2(r² + s²) is never less than (r + s)²: radius
    // 3 and a box diagonal of 4 give 50, just above 7² = 49.
    if (distSq >= 2.0f * (radiusSq + s.MagSquared())) return false;
    QVVector3 local = centre;
    if (p->pLocalToWorld) {
        Matrix inverse;
        inverse.Inverse(p->pLocalToWorld);
        local = PropRegistry::ApplyMatrix(centre, &inverse);
    }
    // Compares the box, from corner c to c + s, with a cube of half-side radius, not a sphere.
    // With c.x = -1, s.x = 2 and radius 1, a local x of 1.9 still touches (1 >= 0.9), while 2.5
    // does not (1 < 1.5).
    const float cs[3] = {c.x, c.y, c.z}, ss[3] = {s.x, s.y, s.z}, ls[3] = {local.x, local.y, local.z};
    for (int i = 0; i < 3; i++)
        if (cs[i] > ls[i] + radius || cs[i] + ss[i] < ls[i] - radius) return false;
    return true;
}

// The way an actor faces: the negated z row of its model's world matrix, or
// of its local-to-world matrix without a model.
QVVector3 Facing(Actor* a) {
    const Matrix* m = a->pModel ? QVModel_GetWorldMatrix(a->pModel) : a->pLocalToWorld;
    return m ? -m->ZAxis3() : QVVector3::zero;
}

// The list entry as the actor it is: a prop of another class whose type
// names the actors' list is no actor, and takes no part in the push-out.
Actor* ActorOf(const PropStruct* e) { return dynamic_cast<Actor*>(e->pProp); }

float Top(const QVVector3& pos, const ActorTemplateReflect* t) {
    return pos.y + t->collisionHeight + 2.0f * t->collisionRadius;
}

unsigned int MoveFlags(const Actor* a) { return a->pMovementObject ? a->pMovementObject->flags : 0u; }

// `pusher` pushes `pushed` by `v`, damped or dropped by the pusher's movement
// flags; false when dropped.
bool PushOneWay(Actor* pusher, Actor* pushed, const QVVector3& v) {
    // MOF_PushBlocked counts only together with MOF_PushDamped. Damping leaves a twentieth: an
    // overlap of 0.2 pushes by 0.01.
    const unsigned int f = MoveFlags(pusher);
    if (f & MOF_PushDamped) {
        if (f & MOF_PushBlocked) return false;
        pushed->AddPushVelocity(v * 0.05f, false);
    } else {
        pushed->AddPushVelocity(v, false);
    }
    return true;
}

void RecordPush(Actor* a, Actor* other) {
    if (MovementObject* mo = a->pMovementObject) {
        mo->hActorPushedInTo = other;
        mo->fSlowDownTimer = 0.1f;
    }
}

}  // namespace

void PropRegistry::Init() {
    for (int i = 0; i < PROP_LIST_COUNT; i++) {
        const int n = propListTable[i].size;
        StructList<PropStruct>& l = propList[i];
        l.pBlock = (PropStruct*)QV_ALLOC(sizeof(PropStruct) * (size_t)n);
        // Empty means pBegin equals pEnd; Add moves pBegin down. After a failed allocation all
        // three are null and Add skips the list.
        l.pBegin = l.pEnd = l.pBlock ? l.pBlock + n : nullptr;
    }
}

void PropRegistry::Deinit() {
    for (StructList<PropStruct>& l : propList) {
        QVHeap::FreeFromAnyHeap(l.pBlock, __FILE__, __LINE__);
        l.pBlock = l.pBegin = l.pEnd = nullptr;
    }
}

void PropRegistry::Add(int mask, QVProp* prop) {
    if (!prop) return;
    for (int i = 0; i < PROP_LIST_COUNT; i++) {
        if (!(mask & propListTable[i].bit)) continue;
        StructList<PropStruct>& l = propList[i];
        if (!l.pBlock || Find(l, prop)) continue;
        if (l.IsFull()) {
            OSReport("PropRegistry: %s is full (%d props); prop %d is not listed\n", propListTable[i].pName,
                     propListTable[i].size, prop->uniqueID);
            // Only this list is skipped; the others named in the mask still take the prop.
            continue;
        }
        (--l.pBegin)->pProp = prop;
    }
}

void PropRegistry::Remove(int mask, QVProp* prop) {
    if (!prop) return;
    for (int i = 0; i < PROP_LIST_COUNT; i++) {
        if (!(mask & propListTable[i].bit)) continue;
        StructList<PropStruct>& l = propList[i];
        PropStruct* e = Find(l, prop);
        if (!e) continue;
        e->pProp = nullptr;
        // The first entry fills the hole, so order is not kept. A prop that removes itself while
        // handling a broadcast makes no later entry miss it, since the one moved was already
        // visited.
        if (e != l.pBegin) *e = *l.pBegin;
        l.pBegin->pProp = nullptr;
        l.pBegin++;
    }
}

// Takes a list index, unlike BroadcastListExists, which takes a mask of bits.
bool PropRegistry::HasPropBeenAdded(int list, QVProp* prop) const {
    if (list < 0 || list >= PROP_LIST_COUNT) return false;
    return Find(propList[list], prop) != nullptr;
}

bool PropRegistry::BroadcastListExists(QVProp* prop, int mask) const {
    if (!prop) return false;
    for (int i = 0; i < PROP_LIST_COUNT; i++)
        if ((mask & propListTable[i].bit) && Find(propList[i], prop)) return true;
    return false;
}

void PropRegistry::SendMessage(int mask, QVMessage* msg) {
    for (int i = 0; i < PROP_LIST_COUNT; i++) {
        if (!(mask & propListTable[i].bit)) continue;
        // A prop on two lists of the mask receives the message twice. One added during the walk
        // lands below the current entry and is not visited in this pass.
        const StructList<PropStruct>& l = propList[i];
        for (PropStruct* e = l.pBegin; e < l.pEnd; e++)
            if (e->pProp && Enabled(e->pProp)) e->pProp->Message(msg);
    }
}

void PropRegistry::SendMessageWithBB(int mask, QVMessage* msg, const QVVector3& centre, float radius, QVProp* except) {
    for (int i = 0; i < PROP_LIST_COUNT; i++) {
        if (!(mask & propListTable[i].bit)) continue;
        const StructList<PropStruct>& l = propList[i];
        for (PropStruct* e = l.pBegin; e < l.pEnd; e++) {
            QVProp* p = e->pProp;
            if (!p || p == except || !Enabled(p)) continue;
            if (IsNear(p, centre, radius)) p->Message(msg);
        }
    }
}

QVVector3 PropRegistry::ApplyMatrix(const QVVector3& v, const Matrix* m) {
    return m->XAxis3() * v.x + m->YAxis3() * v.y + m->ZAxis3() * v.z + m->Translation3();
}

void PropRegistry::ActorPushOut() {
    const StructList<PropStruct>& l = propList[kActorList];
    for (PropStruct* ea = l.pBegin; ea < l.pEnd; ea++) {
        Actor* a = ActorOf(ea);
        if (!a || !Enabled(a)) continue;
        const ActorTemplateReflect* ta = a->GetTemplateReflect();
        if (!ta) continue;
        const QVVector3 posA = a->GetPos();
        const float topA = Top(posA, ta);
        // Starting after ea handles each pair once.
        for (PropStruct* eb = ea + 1; eb < l.pEnd; eb++) {
            Actor* b = ActorOf(eb);
            if (!b || !Enabled(b)) continue;
            const ActorTemplateReflect* tb = b->GetTemplateReflect();
            if (!tb) continue;
            const QVVector3 posB = b->GetPos();
            // Actors whose height ranges do not meet, such as one on a ledge above the other, are
            // left alone.
            if (posA.y > Top(posB, tb) || topA < posB.y) continue;

            QVVector3 d = posA - posB;
            d.y = 0.0f;
            const float reach = ta->pushOutRadius + tb->pushOutRadius;
            float len = 0.0f;
            QVVector3 dir = QVVector3::zero;
            // Below a horizontal distance of 0.001 the length stays 0, which avoids dividing by
            // almost nothing; the direction then comes from a's facing.
            if (d.MagSquared() >= 0.000001f) {
                len = d.Magnitude();
                dir = d / len;
            }
            if (len >= reach) continue;
            if (len == 0.0f) dir = Facing(a);
            // With radii of 0.5 each and a distance of 0.7 the overlap is 0.3, and an even split
            // moves each actor by 0.15. dir points from b to a, hence the minus sign for b.
            const float overlap = reach - len;

            const bool blocked = ta->bDisablePushOut == 1 || tb->bDisablePushOut == 1;
            if (blocked) continue;
            const bool canA = a->CanPush(), canB = b->CanPush();
            const bool pushA = a->IsPushable(), pushB = b->IsPushable();
            const bool sA = a->TestStateFlags(0x400), sB = b->TestStateFlags(0x400);
            const QVVector3 v = dir * overlap;
            bool pushed = true;
            if (canA && canB && pushA && pushB) {
                // If just one of the two has state flag 0x400, it takes the whole push; otherwise
                // they share it.
                if (sA && !sB) {
                    a->AddPushVelocity(v, true);
                } else if (sB && !sA) {
                    b->AddPushVelocity(-v, true);
                } else {
                    a->AddPushVelocity(v * 0.5f, sA);
                    b->AddPushVelocity(-v * 0.5f, sB);
                }
            } else if (canB && pushA) {
                // This case and the next cannot both hold, because the first branch would have
                // caught that, so their order does not matter.
                pushed = PushOneWay(b, a, v);
            } else if (canA && pushB) {
                pushed = PushOneWay(a, b, -v);
            } else {
                pushed = false;
            }
            if (pushed) {
                // Both actors are recorded even if only one was moved. A later pair in the same
                // pass overwrites the partner, so the last one stays.
                RecordPush(a, b);
                RecordPush(b, a);
            }
        }
    }
}
