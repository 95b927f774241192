// The collision pass: the broad phase's pairs dispatched to geom tests, the
// near callback that filters a pair and makes its contacts, the pool of
// contact joints kept from pass to pass, and the messages to the props.
#include <algorithm>
#include <cfloat>
#include <functional>
#include <vector>

#include "game/QVPhysics/QVPhysicsInternal.h"
#include "game/QVPhysics/QVPhysicsMessages.h"
#include "gameplay/TZProp.h"

namespace {

QVPhysics_Internal_odeGlobal& G() { return QVPhysics_Internal::globalPhysics; }

}  // namespace

// ---------------------------------------------------------------------------
// Contact joints.


void dJointSetContact(QVContactJoint* j, const dContact* c) { j->contact = *c; }
dContact* dJointGetContact(QVContactJoint* j) { return &j->contact; }
void dJointSetContactUpdateFrame(QVContactJoint* j, int frame) { j->stamp = frame; }
int dJointGetContactUpdateFrame(QVContactJoint* j) { return j->stamp; }
void dJointClearLambda(QVContactJoint* j) { j->lambda[0] = j->lambda[1] = j->lambda[2] = 0.0f; }

namespace {

int SlotOf(const QVContactJoint* j, dBodyID body) { return j->body[0] == body ? 0 : 1; }

QVContactJoint* Head(dBodyID body) {
    QVContactJoint** head = G().contactsOn.Find(body);
    return head ? *head : nullptr;
}

void Link(QVContactJoint* j) {
    for (int s = 0; s < 2; s++) {
        if (!j->body[s]) continue;
        QVContactJoint*& head = G().contactsOn.Get(j->body[s]);
        j->prev[s] = nullptr;
        j->next[s] = head;
        if (head) head->prev[SlotOf(head, j->body[s])] = j;
        head = j;
    }
}

void Unlink(QVContactJoint* j) {
    for (int s = 0; s < 2; s++) {
        if (!j->body[s]) continue;
        if (QVContactJoint* n = j->next[s]) n->prev[SlotOf(n, j->body[s])] = j->prev[s];
        if (QVContactJoint* p = j->prev[s])
            p->next[SlotOf(p, j->body[s])] = j->next[s];
        else
            G().contactsOn.Get(j->body[s]) = j->next[s];
        j->next[s] = j->prev[s] = nullptr;
    }
}

// The pooled contact joints on a body.
template <class Visit>
void ForContactsOn(dBodyID body, Visit&& visit) {
    if (!body) return;
    for (QVContactJoint* j = Head(body); j; j = j->next[SlotOf(j, body)]) visit(j);
}

// Of two supports of one body, the deeper is the better; their places in the
// pool break a tie, so that a body's supports are always in one order.
bool Better(const QVContactJoint* a, const QVContactJoint* b) {
    const dReal da = a->contact.geom.depth, db = b->contact.geom.depth;
    return da > db || (da == db && a < b);
}

// The supports' places in their bodies' orders are needed only when the pool
// is full: they are counted for every contact in use when a full pool first
// needs them, then kept up to date until the step's stale contacts are freed.

// A support leaves its body's order: the body's worse supports move up one.
void Unrank(QVContactJoint* j) {
    if (!j->holds) return;
    if (G().contactRanksKept)
        ForContactsOn(j->holds, [&](QVContactJoint* k) { k->better -= k != j && k->holds == j->holds && Better(j, k); });
    j->holds = nullptr;
}

// Every contact in use takes its place in its body's order.
void RankAll() {
    QVPhysics_Internal_odeGlobal& g = G();
    for (int i = 0; i < g.contactUsedCount; i++) {
        QVContactJoint* j = g.contactUsedList[i];
        j->better = 0;
        if (!j->holds) continue;
        ForContactsOn(j->holds, [&](QVContactJoint* k) { j->better += k != j && k->holds == j->holds && Better(k, j); });
    }
    g.contactRanksKept = true;
}

// A support takes its place in its body's order.
void Rank(QVContactJoint* j) {
    j->better = 0;
    if (!j->holds || !G().contactRanksKept) return;
    ForContactsOn(j->holds, [&](QVContactJoint* k) {
        if (k == j || k->holds != j->holds) return;
        if (Better(k, j))
            j->better++;
        else
            k->better++;
    });
}

}  // namespace

void dJointArrayDetachFromBodies(QVContactJoint** joints, int n) {
    for (int i = 0; i < n; i++) {
        QVContactJoint* j = joints[i];
        Unrank(j);
        if (j->joint) dJointDestroy(j->joint);
        j->joint = nullptr;
        Unlink(j);
        j->body[0] = j->body[1] = nullptr;
    }
}

void QVPhysics_ForgetContactsOn(dBodyID body) {
    if (!body) return;
    while (QVContactJoint* j = Head(body)) {
        Unrank(j);
        if (j->joint) dJointAttach(j->joint, nullptr, nullptr);
        Unlink(j);
        j->body[0] = j->body[1] = nullptr;
    }
}

QVContactJoint* QVPhysics_Internal_odeGlobal::getNewContact() {
    if (contactFreeCount < 1) return nullptr;
    QVContactJoint* j = contactFreeList[--contactFreeCount];
    contactUsedList[contactUsedCount++] = j;
    j->stamp = contactFrameCounter;
    j->used = true;
    return j;
}

void QVPhysics_Internal_odeGlobal::freeStaleContacts() {
    for (int i = 0; i < contactUsedCount;) {
        QVContactJoint* j = contactUsedList[i];
        if (j->stamp == contactFrameCounter) {
            i++;
            continue;
        }
        dJointArrayDetachFromBodies(&j, 1);
        j->used = false;
        contactFreeList[contactFreeCount++] = j;
        contactUsedList[i] = contactUsedList[--contactUsedCount];
    }
    contactRanksKept = false;
}

void QVPhysics_Internal_odeGlobal::freeAllContacts() {
    contactsOn.Clear();
    for (int i = 0; i < contactCapacity; i++) {
        contactFreeList[i] = contactPool[i];
        contactPool[i]->holds = nullptr;
    }
    contactFreeCount = contactCapacity;
    contactUsedCount = 0;
    contactRanksKept = false;
}

namespace {

// A contact holds a body up when its normal, turned towards that body, is
// within 60 degrees of straight up (gravity is -y).
constexpr dReal kSupportY = 0.5;

// What a contact is worth when the pool is full: one that holds nothing up is
// worth least; one that holds a body up is worth more the fewer better
// supports that body has, so that every body keeps its best support, then
// every body its second best, and so on. Within a rank the deeper contact is
// worth more. Ranks come from depths, not from the order contacts were
// attached in: a body's supports keep distinct ranks from frame to frame, and
// another body's second support never takes the joint of a body's first.
constexpr int kRankFirstSupport = 16;

int RankOf(const QVContactJoint* j) { return j->holds ? std::max(1, kRankFirstSupport - j->better) : 0; }

bool WorthLess(int rankA, dReal depthA, int rankB, dReal depthB) {
    return rankA < rankB || (rankA == rankB && depthA < depthB);
}

}  // namespace

// A full pool never leaves a body without support for want of a joint: a new
// contact takes the joint of the least worth contact in use when it is worth
// more. A pool larger than the body pool holds every body up.
void AttachContact(int i, dBodyID body1, dBodyID body2, unsigned int flags1, unsigned int flags2) {
    QVPhysics_Internal_odeGlobal& g = G();
    dContact& c = g.contact[i];
    dBodyID searched = body1 ? body1 : body2;
    dBodyID partner = body1 ? body2 : nullptr;
    dBodyID holds = body1 && c.geom.normal[1] >= kSupportY    ? body1
                    : body2 && -c.geom.normal[1] >= kSupportY ? body2
                                                              : nullptr;
    QVContactJoint* chosen = nullptr;
    float best = FLT_MAX;
    ForContactsOn(searched, [&](QVContactJoint* j) {
        if (j->stamp == g.contactFrameCounter) return;
        if (j->body[0] != partner && j->body[1] != partner) return;
        const dContactGeom& o = j->contact.geom;
        const dReal dot =
            o.normal[0] * c.geom.normal[0] + o.normal[1] * c.geom.normal[1] + o.normal[2] * c.geom.normal[2];
        if (dot < 0.707) return;
        const dReal dx = o.pos[0] - c.geom.pos[0], dy = o.pos[1] - c.geom.pos[1], dz = o.pos[2] - c.geom.pos[2];
        const float d2 = (float)(dx * dx + dy * dy + dz * dz);
        if (d2 <= best) {
            best = d2;
            chosen = j;
        }
    });
    if (chosen) {
        Unrank(chosen);
        chosen->stamp = g.contactFrameCounter;
    } else {
        chosen = g.getNewContact();
        if (!chosen) {
            // The pool is full: take the joint of the least worth contact, or drop this one.
            int better = 0;  // the held body's supports at least as deep as this contact
            ForContactsOn(holds, [&](QVContactJoint* j) { better += j->holds == holds && j->contact.geom.depth >= c.geom.depth; });
            const int rank = holds ? std::max(1, kRankFirstSupport - better) : 0;
            if (!g.contactRanksKept) RankAll();
            QVContactJoint* least = nullptr;
            int leastRank = 0;
            for (int k = 0; k < g.contactUsedCount; k++) {
                QVContactJoint* j = g.contactUsedList[k];
                const int r = RankOf(j);
                if (!least || WorthLess(r, j->contact.geom.depth, leastRank, least->contact.geom.depth)) {
                    least = j;
                    leastRank = r;
                }
            }
            if (!least || leastRank >= rank) return;
            chosen = least;
            dJointArrayDetachFromBodies(&chosen, 1);
            chosen->stamp = g.contactFrameCounter;
        }
        dJointClearLambda(chosen);
        if (g.maxContactJoints < g.contactUsedCount) g.maxContactJoints = g.contactUsedCount;
    }
    if ((flags1 | flags2) & ODEF_Slippery)
        c.surface.mu = 0.5;
    else if ((flags1 | flags2) & ODEF_LevelGeometry)
        c.surface.mu = 1.5;
    else
        c.surface.mu = 100;
    dJointSetContact(chosen, &c);
    // The ODE joint of the contact links its bodies (their islands, what is
    // connected to what). The row solver reads the contact from the record, so
    // a joint found again between the same two bodies, in the same order,
    // stays as it is; ODE's own step reads the contact from the joint, so
    // while that step is still to come the joint is made again.
    const bool keep = chosen->joint && g_ODE_useNewQuickStep && dJointGetBody(chosen->joint, 0) == body1 &&
                      dJointGetBody(chosen->joint, 1) == body2;
    if (!keep) {
        if (chosen->joint) dJointDestroy(chosen->joint);
        chosen->joint = dJointCreateContact(g.world, nullptr, &chosen->contact);
        dJointAttach(chosen->joint, body1, body2);
    }
    Unlink(chosen);
    chosen->body[0] = body1;
    chosen->body[1] = body2;
    Link(chosen);
    chosen->holds = holds;
    Rank(chosen);
}

void AttachContacts(int n, dBodyID body1, dBodyID body2, unsigned int flags1, unsigned int flags2) {
    QVPhysics_Internal_odeGlobal& g = G();
    int order[kPhysScratchContacts];
    n = std::min(n, kPhysScratchContacts);
    for (int i = 0; i < n; i++) order[i] = i;
    DeepestFirst(order, n, [&](int i) { return g.contact[i].geom.depth; });
    for (int k = 0; k < n; k++) AttachContact(order[k], body1, body2, flags1, flags2);
}

// ---------------------------------------------------------------------------
// The near callback.

namespace {

struct Side {
    dGeomID geom;
    dBodyID body;
    QVPhysics_GeomData* record;
    QVPhysicsActor_Internal* actor;
    QVPhysicsActor_Info* info;
    TZProp* prop;
    unsigned long category;

    explicit Side(dGeomID g) : geom(g), body(dGeomGetBody(g)) {
        record = (QVPhysics_GeomData*)dGeomGetData(g);
        actor = record ? record->pParentClass : nullptr;
        info = actor ? actor->Info() : nullptr;
        prop = info ? info->pProp : nullptr;
        category = dGeomGetCategoryBits(g);
    }
    unsigned int IgnoreMask() const {
        return actor && actor->pPhysicsIsland ? actor->pPhysicsIsland->ignoreMatID : 0;
    }
    bool KinematicEntityShape() const {
        return (category & QV_ENTITY_SHAPES) && !(category & (QV_DYNAMIC_SHAPES | QV_BEHEMOTH_SHAPES));
    }
    QVVector3 Velocity() const {
        QVVector3 v;
        if (actor && !actor->IsKinematic()) actor->GetLinearVel(&v, -1);
        return v;
    }
};

// Pushes an actor out of a prop it was joined to, once; true when it did.
bool PushOut(Side& self, const Side& other, int n) {
    if (!self.actor || !self.actor->ODEdata.joint.NeedsPushOut(other.prop)) return false;
    self.actor->ODEdata.joint.ClearPushOut();
    QVVector3 p;
    self.actor->GetPosition(&p, -1);
    for (int i = 0; i < n; i++) {
        const dContactGeom& c = G().contact[i].geom;
        p -= QVVector3((float)c.normal[0], (float)c.normal[1], (float)c.normal[2]) * (float)c.depth;
    }
    Matrix m;
    self.actor->GetRotation(&m, -1);
    m.SetTranslation(p);
    self.actor->SetXform(m);
    return true;
}

// The kinematic shape of an entity makes no contacts with sleeping bodies,
// ragdoll bones or other entities' shapes.
bool EntityBlocks(const Side& a, const Side& b) {
    if (!a.KinematicEntityShape()) return false;
    return b.actor->IsSleeping() || (b.category & QV_CHARACTER_RAGDOLL_SHAPES) ||
           ((b.category & QV_ENTITY_SHAPES) && !(b.category & QV_BEHEMOTH_SHAPES));
}

// A body welded to the world (its joint to the world locked, with no play on
// either axis) cannot give way, and neither can what has no body (the static
// world, a kinematic shape): contacts between the two would only fight the
// weld and drag the body off its place. A joint with play, locked only until
// something strikes it, keeps its contacts.
bool WeldedToWorld(const Side& s) {
    const QVPhysics_Joint* j = s.actor && s.body ? &s.actor->ODEdata.joint : nullptr;
    if (!j || !j->jointID || !j->bLocked || (dJointGetBody(j->jointID, 0) && dJointGetBody(j->jointID, 1))) return false;
    return j->constraintMin.x == 0 && j->constraintMin.y == 0 && j->constraintMax.x == 0 && j->constraintMax.y == 0;
}

bool NeitherGivesWay(const Side& a, const Side& b) {
    return (WeldedToWorld(a) && !b.body) || (WeldedToWorld(b) && !a.body);
}

// A force field stops only bodies whose type does not ask to collide with it.
bool ForceFieldBlocks(const Side& field, const Side& other) {
    if (!(field.category & QV_FORCEFIELD_SHAPE) || !other.info) return false;
    return !other.info->pDesc || !(other.info->pDesc->flags & PADF_CollideWithForceFields);
}

}  // namespace

void QVPhysics_NearCallback(void*, dGeomID g1, dGeomID g2) {
    QVPhysics_Internal_odeGlobal& g = G();
    Side s1(g1), s2(g2);
    if (s1.body && s2.body && dAreConnectedExcluding(s1.body, s2.body, dJointTypeContact)) return;
    if ((!s1.body && !s2.body) || s1.body == s2.body) return;
    const int n = dCollide(g1, g2, kPhysScratchContacts, &g.contact[0].geom, sizeof(dContact));
    if (n <= 0) return;
    const unsigned int m1 = s1.record ? s1.record->matId : 0, m2 = s2.record ? s2.record->matId : 0;
    if ((m2 & s1.IgnoreMask()) || (m1 & s2.IgnoreMask())) return;
    bool contacts = true;
    if (PushOut(s1, s2, n)) contacts = false;
    if (PushOut(s2, s1, n)) contacts = false;
    if (contacts && s1.actor && s2.actor && (EntityBlocks(s1, s2) || EntityBlocks(s2, s1))) contacts = false;
    if (contacts && (ForceFieldBlocks(s1, s2) || ForceFieldBlocks(s2, s1))) contacts = false;
    if (contacts && NeitherGivesWay(s1, s2)) contacts = false;
    if (contacts) {
        const unsigned int f1 = s1.actor ? s1.actor->ODEdata.flags : 0, f2 = s2.actor ? s2.actor->ODEdata.flags : 0;
        for (int i = 0; i < n; i++) g.contact[i].surface.mode = 0;
        AttachContacts(n, s1.body, s2.body, f1, f2);
    }
    QVVector3 vel1 = s1.Velocity(), vel2 = s2.Velocity();
    if (s1.prop == s2.prop) return;
    const dContactGeom& c = g.contact[0].geom;
    QVVector3 pos((float)c.pos[0], (float)c.pos[1], (float)c.pos[2]);
    QVVector3 normal((float)c.normal[0], (float)c.normal[1], (float)c.normal[2]);
    if (s1.prop) {
        ODECollisionMessage msg;
        msg.Init(s2.prop, &vel2, &pos, &normal);
        s1.prop->Message(&msg);
    }
    if (s2.prop) {
        ODECollisionMessage msg;
        msg.Init(s1.prop, &vel1, &pos, &normal);
        s2.prop->Message(&msg);
    }
}

// ---------------------------------------------------------------------------
// The actors' boxes and the dispatch of the broad phase's pairs.

namespace {

// The x and z extent of a geom's ODE box, and its y range.
void Bounds(dGeomID g, dReal aabb[6]) { dGeomGetAABB(g, aabb); }

}  // namespace

void QVPhysicsActor_Internal::UpdateBroadPhaseSPAABB() {
    if (geomSPAABBList) return;
    if ((IsEnabled() && moveState == QVPhys_MoveState_Free) || !ODEdata.pGeoms) {
        broadPhaseSPAABB.Disable();
        return;
    }
    float minX = FLT_MAX, maxX = -FLT_MAX, minZ = FLT_MAX, maxZ = -FLT_MAX;
    bool any = false;
    for (QVPhysics_GeomData* r = ODEdata.pGeoms; r; r = r->pNext) {
        if (!r->geom || !dGeomIsEnabled(r->geom)) continue;
        dReal b[6];
        Bounds(r->geom, b);
        minX = std::min(minX, (float)b[0]);
        maxX = std::max(maxX, (float)b[1]);
        minZ = std::min(minZ, (float)b[4]);
        maxZ = std::max(maxZ, (float)b[5]);
        any = true;
    }
    if (!any) {
        broadPhaseSPAABB.Disable();
        return;
    }
    const bool awake = !IsSleeping();
    if (awake) {
        const float gx = (maxX - minX) * 0.05f, gz = (maxZ - minZ) * 0.05f;
        minX -= gx;
        maxX += gx;
        minZ -= gz;
        maxZ += gz;
        (sweepX > 0 ? maxX : minX) += sweepX;
        (sweepZ > 0 ? maxZ : minZ) += sweepZ;
    }
    broadPhaseSPAABB.Update(minX, maxX, minZ, maxZ);
    if (awake)
        broadPhaseSPAABB.SetTypeMasks(2, 7);
    else
        broadPhaseSPAABB.SetTypeMasks(1, 0);
    broadPhaseSPAABB.Enable();
}

void QVPhysicsActor_Internal::SeperateGeomsForBroadPhase() {
    QVPhysics_Internal_odeGlobal& g = G();
    broadPhaseSPAABB.SetTypeMasks(4, 0);
    broadPhaseSPAABB.Disable();
    broadPhaseSPAABB.LockExtents();
    for (QVPhysics_GeomData* r = ODEdata.pGeoms; r; r = r->pNext) {
        SPAABBLinkable* l = g.spaabbFreeList;
        if (!l) return;  // the pool of separated boxes is spent
        g.spaabbFreeList = l->pNext;
        l->pNext = geomSPAABBList;
        geomSPAABBList = l;
        l->box.Initialise(r);
        l->box.SetTypeMasks(4, 0);
        dReal b[6];
        Bounds(r->geom, b);
        l->box.Update((float)b[0], (float)b[1], (float)b[4], (float)b[5]);
        l->box.Enable();
        l->box.LockExtents();
    }
}

namespace {

void SnPCallbackGeomGeom(QVPhysics_GeomData* r1, QVPhysics_GeomData* r2) {
    if (!r1->geom || !r2->geom) return;
    // A pair is always tested in the same order, whichever of its bodies the
    // broad phase reports first (that changes as they sleep and wake): the
    // other order turns the normals round and may pick the other box's face
    // as the reference, so that no contact would find its joint of the step
    // before.
    if (std::less<QVPhysics_GeomData*>()(r2, r1)) std::swap(r1, r2);
    if (!(dGeomGetCategoryBits(r1->geom) & dGeomGetCollideBits(r2->geom)) &&
        !(dGeomGetCategoryBits(r2->geom) & dGeomGetCollideBits(r1->geom)))
        return;
    dReal a[6], b[6];
    Bounds(r1->geom, a);
    Bounds(r2->geom, b);
    if (a[2] > b[3] || a[3] < b[2]) return;
    QVPhysics_NearCallback(nullptr, r1->geom, r2->geom);
}

void ActorActor(QVPhysics_BroadPhaseSPAABB* a, QVPhysics_BroadPhaseSPAABB* b) {
    QVPhysicsActor_Internal* A = (QVPhysicsActor_Internal*)a->m_userData;
    QVPhysicsActor_Internal* B = (QVPhysicsActor_Internal*)b->m_userData;
    for (QVPhysics_GeomData* r1 = A->ODEdata.pGeoms; r1; r1 = r1->pNext)
        for (QVPhysics_GeomData* r2 = B->ODEdata.pGeoms; r2; r2 = r2->pNext) SnPCallbackGeomGeom(r1, r2);
}

void ActorGeom(QVPhysics_BroadPhaseSPAABB* a, QVPhysics_BroadPhaseSPAABB* b) {
    QVPhysicsActor_Internal* A = (QVPhysicsActor_Internal*)a->m_userData;
    for (QVPhysics_GeomData* r1 = A->ODEdata.pGeoms; r1; r1 = r1->pNext)
        SnPCallbackGeomGeom(r1, (QVPhysics_GeomData*)b->m_userData);
}

int KindIndex(short type) { return type == 1 ? 0 : type == 2 ? 1 : type == 4 ? 2 : -1; }

}  // namespace

void QVPhysics_SnPCallback(QVPhysics_BroadPhaseSPAABB* a, QVPhysics_BroadPhaseSPAABB* b) {
    if (a->m_type > b->m_type) std::swap(a, b);
    typedef void (*Dispatch)(QVPhysics_BroadPhaseSPAABB*, QVPhysics_BroadPhaseSPAABB*);
    static const Dispatch table[3][3] = {
        {ActorActor, ActorActor, ActorGeom},
        {ActorActor, ActorActor, ActorGeom},
        {nullptr, nullptr, nullptr},
    };
    const int i = KindIndex(a->m_type), j = KindIndex(b->m_type);
    if (i < 0 || j < 0 || !table[i][j]) return;
    table[i][j](a, b);
}

// ---------------------------------------------------------------------------
// Waking in the collision pass.

namespace {

// The bodies woken in this round of the pass.
std::vector<QVPhysicsActor_Internal*> sWoken;

QVPhysicsActor_Internal* ActorOf(QVPhysics_BroadPhaseSPAABB* box) {
    if (box->m_type == 4) {
        QVPhysics_GeomData* r = (QVPhysics_GeomData*)box->m_userData;
        return r ? r->pParentClass : nullptr;
    }
    return (QVPhysicsActor_Internal*)box->m_userData;
}

bool Woken(const QVPhysicsActor_Internal* a) { return std::find(sWoken.begin(), sWoken.end(), a) != sWoken.end(); }

// The pairs the pass has not tried yet: a body woken in this round with one
// that was asleep, or with static geometry (neither was awake when the pass
// tried its pairs).
void WokenPairs(QVPhysics_BroadPhaseSPAABB* a, QVPhysics_BroadPhaseSPAABB* b) {
    QVPhysicsActor_Internal* A = ActorOf(a);
    QVPhysicsActor_Internal* B = ActorOf(b);
    if (!A || !B) return;
    const bool wa = Woken(A), wb = Woken(B);
    if (!wa && !wb) return;
    auto wasAwake = [](QVPhysicsActor_Internal* x, bool woken, QVPhysics_BroadPhaseSPAABB* box) {
        return !woken && box->m_type != 4 && !x->IsSleeping();
    };
    if (wasAwake(A, wa, a) || wasAwake(B, wb, b)) return;
    QVPhysics_SnPCallback(a, b);
}

}  // namespace

// A sleeping body touched by an awake one wakes here, not in the step: it
// gets its contacts with the engine's collision, then the pass tries its
// pairs with the bodies still asleep and with static geometry, whose contacts
// it had none of while it slept; a body those contacts touch wakes in the next
// round. Without this a woken body takes its first step without the contacts
// that held it up, drops, and its pile never settles.
void QVPhysics_WakeTouchedSleepers() {
    QVPhysics_Internal_odeGlobal& g = G();
    for (int round = 0; round < 8; round++) {
        sWoken.clear();
        for (int i = 0; i < g.contactUsedCount; i++) {
            const QVContactJoint* j = g.contactUsedList[i];
            if (j->stamp != g.contactFrameCounter || !j->body[0] || !j->body[1]) continue;
            if (dBodyIsEnabled(j->body[0]) == dBodyIsEnabled(j->body[1])) continue;
            dBodyID asleep = dBodyIsEnabled(j->body[0]) ? j->body[1] : j->body[0];
            QVPhysicsActor_Internal* a = (QVPhysicsActor_Internal*)dBodyGetData(asleep);
            if (!a || a->ODEdata.body != asleep || Woken(a)) continue;
            sWoken.push_back(a);
        }
        if (sWoken.empty()) break;
        for (QVPhysicsActor_Internal* a : sWoken) {
            a->Wake();
            for (QVPhysics_GeomData* r = a->ODEdata.pGeoms; r; r = r->pNext) CollideQV2(&a->ODEdata, r, a->Prop(), false);
            a->UpdateBroadPhaseSPAABB();
        }
        QVPhysics_BroadPhaseSPManager::Update();
        QVPhysics_BroadPhaseSPManager::Test(WokenPairs);
    }
    sWoken.clear();
}
