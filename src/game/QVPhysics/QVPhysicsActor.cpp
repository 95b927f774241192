// The physics actor record: naming, user data, collision bits, enabling,
// tear-down, the dump line, and the C interface over the handle.
#include <cstdio>
#include <cstring>

#include "game/AI/PortalChunkCustomPropData.h"
#include "game/GameInfo/WorldInfo.h"
#include "game/QVPhysics/QVPhysicsInternal.h"
#include "game/QVPhysics/QVPhysicsReport.h"
#include "gameplay/TZProp.h"
#include "qv/core/Debug.h"

// ---------------------------------------------------------------------------
// The record.

void ODEDataBody::Init() {
    // Pointers are overwritten here, not released, so whatever they hold must be given back first,
    // as Deinit does before it calls this.
    body = nullptr;
    pName = nullptr;
    // An assignment, not an OR: bits set earlier, such as ODEF_Ragdolling or ODEF_ModelFollows,
    // are lost on each Init.
    flags = ODEF_FrictionApprox;
    linearDamping = 0.75f;
    angularDamping = 0.99f;
    refPoint = refTopPoint = -1;
    pGeoms = nullptr;
    pDolly = nullptr;
    joint.Init();
}

void QVPhysicsActor_Internal::Init() {
    broadPhaseSPAABB.Initialise(this);
    geomSPAABBList = nullptr;
    sweepX = sweepZ = 0.0f;
    originalModel = nullptr;
    ODEdata.Init();
    pUserData = nullptr;
    bApplyFrameForce = false;
    vFrameForce = QVVector3();
    // While the state is Free, IsEnabled answers false even if geoms are attached and switched on.
    moveState = QVPhys_MoveState_Free;
    bIsEntity = bGeometryCreated = bHasRagdollData = bHasBehemothData = false;
    pPhysicsIsland = nullptr;
    ragdollTweenFrame = -1.0f;
    groundColour = QVVector4(0, 0, 0, 0);
}

TZProp* QVPhysicsActor_Internal::Prop() { return Info() ? Info()->pProp : nullptr; }

void QVPhysicsActor_Internal::InitEntity() {
    // Without a prop the record stays as it is. With one, the pointers are dropped without being
    // freed, so this belongs before any geom or body is made.
    if (Prop()) ODEdata.Init();
}

void QVPhysicsActor_Internal::Deinit(QVPhysics_Internal_odeGlobal& g) {
    // Takes records off the head until the list is empty. The head moves on to pNext before the
    // record is given back, because the record must not be read after that.
    while (QVPhysics_GeomData* r = ODEdata.pGeoms) {
        dGeomID geom = r->geom;
        // Peels off the transform wrappers and returns them, which leaves the innermost geom for
        // removeGeomData. With a transform A around a transform B around a box, A and B go back
        // and r->geom ends as the box. The held geom is read first, since a returned wrapper can
        // no longer be asked for it.
        while (geom && dGeomGetClass(geom) == dGeomTransformClass) {
            dGeomID held = QVODE_TransformGetGeom(geom);
            g.returnTransformGeom(geom);
            geom = held;
        }
        r->geom = geom;
        ODEdata.pGeoms = r->pNext;
        g.removeGeomData(r);
    }
    if (ODEdata.body) {
        g.removeBody(ODEdata.body);
        ODEdata.body = nullptr;
    }
    bGeometryCreated = false;
    // The dolly and the joint must be released before ODEdata.Init below, which clears pDolly and
    // would lose the last way to reach the bones.
    if (ODEdata.pDolly) FreeRagDoll(g);
    ODEdata.joint.Deinit();
    // Brings flags, damping and reference points back to their defaults. The user data, movement
    // state and ground colour are not reset here; with pGeoms now null, IsEnabled still answers
    // false.
    ODEdata.Init();
    bApplyFrameForce = false;
    vFrameForce = QVVector3();
    broadPhaseSPAABB.Disable();
    // Moves the boxes to the shared free list. The actor's head is advanced before pNext is
    // rewritten, because the same link serves both lists.
    while (SPAABBLinkable* l = geomSPAABBList) {
        geomSPAABBList = l->pNext;
        l->box.Disable();
        l->pNext = g.spaabbFreeList;
        g.spaabbFreeList = l;
    }
}

void QVPhysicsActor_Internal::SetUserData(void* p) {
    pUserData = p;
    // The ODE body points at this actor, not at p, so code that starts from a body finds the actor
    // first and p through it.
    if (ODEdata.body) dBodySetData(ODEdata.body, this);
    for (QVPhysics_GeomData* r = ODEdata.pGeoms; r; r = r->pNext) {
        // A geom carries its record, and the record names the actor in pParentClass, so a geom
        // leads back to its owner in two steps. DumpDetails uses that link to name an overlapping
        // geom's actor.
        if (r->geom) dGeomSetData(r->geom, r);
        r->pParentClass = this;
    }
    // The bones are actors of their own and get the same p, so a hit on a bone leads to the same
    // user data as a hit on the whole actor.
    for (int i = 0; i < ODEdata.BoneCount(); i++)
        if (QVPhysicsActor_Internal* b = ODEdata.Bone(i)) b->SetUserData(p);
}

void QVPhysicsActor_Internal::SetGroundColour(QVVector4* c) {
    if (c) groundColour = *c;
}

void QVPhysicsActor_Internal::SetCollisionFlags(unsigned long collide, unsigned long category) {
    // The inner loop steps from a transform wrapper to the geom it holds and stops after the first
    // geom that is not a wrapper. A wrapper and its content thus carry the same bits.
    for (QVPhysics_GeomData* r = ODEdata.pGeoms; r; r = r->pNext)
        for (dGeomID g = r->geom; g;
             g = dGeomGetClass(g) == dGeomTransformClass ? QVODE_TransformGetGeom(g) : nullptr) {
            dGeomSetCollideBits(g, collide);
            dGeomSetCategoryBits(g, category);
        }
    for (int i = 0; i < ODEdata.BoneCount(); i++)
        if (QVPhysicsActor_Internal* b = ODEdata.Bone(i)) b->SetCollisionFlags(collide, category);
}

void QVPhysicsActor_Internal::GetCollisionFlags(unsigned long* collide, unsigned long* category) {
    *collide = *category = 0;
    // The first geom speaks for the actor, since SetCollisionFlags writes the same bits to the
    // whole list. Bits set on a single geom elsewhere would not show up here.
    if (ODEdata.pGeoms && ODEdata.pGeoms->geom) {
        *collide = dGeomGetCollideBits(ODEdata.pGeoms->geom);
        *category = dGeomGetCategoryBits(ODEdata.pGeoms->geom);
        return;
    }
    // An actor with no geom of its own, such as one made of bones, answers with its first non-null
    // bone. If there is none, both words stay 0.
    for (int i = 0; i < ODEdata.BoneCount(); i++)
        if (QVPhysicsActor_Internal* b = ODEdata.Bone(i)) {
            b->GetCollisionFlags(collide, category);
            return;
        }
}

void QVPhysicsActor_Internal::SetCollisionStatus(bool on, bool geoms, bool bones) {
    // Own geoms and bones are chosen separately, so a ragdoll's bones can be switched while the
    // actor's own shapes keep their state. The ODE body is not touched; SetUpdateStatus handles
    // that.
    if (geoms)
        for (QVPhysics_GeomData* r = ODEdata.pGeoms; r; r = r->pNext)
            for (dGeomID g = r->geom; g;
                 g = dGeomGetClass(g) == dGeomTransformClass ? QVODE_TransformGetGeom(g) : nullptr) {
                if (on)
                    dGeomEnable(g);
                else
                    dGeomDisable(g);
            }
    if (bones)
        for (int i = 0; i < ODEdata.BoneCount(); i++)
            if (QVPhysicsActor_Internal* b = ODEdata.Bone(i)) b->SetCollisionStatus(on, true, true);
}

void QVPhysicsActor_Internal::SetUpdateStatus(bool on) {
    if (ODEdata.body) {
        if (on) {
            QVODE_BodyEnable(ODEdata.body);
            // Comes after the enable, so the auto-disable state ends at zero whatever the enable
            // has put there.
            dBodySetAdisState(ODEdata.body, 0, 0);
        } else {
            dBodyDisable(ODEdata.body);
        }
    }
    for (int i = 0; i < ODEdata.BoneCount(); i++)
        if (QVPhysicsActor_Internal* b = ODEdata.Bone(i)) b->SetUpdateStatus(on);
}

void QVPhysicsActor_Internal::Enable() {
    // Geoms go on before the body, and Disable undoes this in reverse order. The body is enabled
    // even if it was at rest before the matching Disable.
    SetCollisionStatus(true, true, true);
    SetUpdateStatus(true);
}

void QVPhysicsActor_Internal::Disable() {
    SetUpdateStatus(false);
    SetCollisionStatus(false, true, true);
}

bool QVPhysicsActor_Internal::IsEnabled() {
    // A Free actor counts as off, so QVPhysicsBodyOff neither disables it nor enables it
    // afterwards.
    if (moveState == QVPhys_MoveState_Free) return false;
    // One enabled geom is enough. The body's own state and the bones are not looked at: a resting
    // body with live geoms counts as enabled, and bones are asked through
    // IsDollyBoneCollisionEnabled.
    for (QVPhysics_GeomData* r = ODEdata.pGeoms; r; r = r->pNext)
        if (r->geom && dGeomIsEnabled(r->geom)) return true;
    return false;
}

void QVPhysicsActor_Internal::EnableRagdollCollision() {
    for (int i = 0; i < ODEdata.BoneCount(); i++)
        if (QVPhysicsActor_Internal* b = ODEdata.Bone(i)) b->SetCollisionStatus(true, true, true);
}

// Switches off the actor's own geoms along with the bones, whereas EnableRagdollCollision touches
// the bones alone.
void QVPhysicsActor_Internal::DisableRagdollCollision() { SetCollisionStatus(false, true, true); }

bool QVPhysicsActor_Internal::IsDollyBoneCollisionEnabled() {
    for (int i = 0; i < ODEdata.BoneCount(); i++)
        if (QVPhysicsActor_Internal* b = ODEdata.Bone(i))
            if (b->IsEnabled()) return true;
    return false;
}

int QVPhysicsActor_Internal::GetNumberOfGeoms() {
    int n = 0;
    // Counts records, not ODE geoms: a box inside two transform wrappers is one.
    for (QVPhysics_GeomData* r = ODEdata.pGeoms; r; r = r->pNext) n++;
    return n;
}

ChunkInfo* QVPhysicsActor_Internal::GetChunkInfo() { return PropChunkInfo(Prop()); }

void QVPhysicsActor_Internal::DumpDetails(int file) {
    char line[256];
    QVVector3 p;
    GetPosition(&p, -1);
    const int n = GetNumberOfGeoms();
    const char* name = GetName() ? GetName() : "";
    const ChunkInfo* chunk = GetChunkInfo();
    if (!Prop()) {
        // A name of 64 characters or more is taken as bad and left out: 63 characters print whole,
        // 64 give the bad name text. The branches below cut at 63 with %.63s instead.
        if (strlen(name) < 64)
            snprintf(line, sizeof line, "          Object: %s, at %f,%f,%f in unknown chunk with %d geom shapes", name,
                     p.x, p.y, p.z, n);
        else
            snprintf(line, sizeof line,
                     "          Object: with a bad name, at %f,%f,%f in unknown chunk with %d geom shapes", p.x, p.y,
                     p.z, n);
    } else if (chunk) {
        snprintf(line, sizeof line, "          Object: %.63s, from chunk %.63s with %d geom shapes", name,
                 chunk->pName ? chunk->pName : "", n);
        // The object's line goes out first because the buffer is reused for the joint text, which
        // the shared report call after the branches then sends.
        if (ODEdata.joint.IsAttached()) {
            QVPhysics_ReportLine(file, line);
            const QVPhysicsActor_Info* c = ODEdata.joint.pConnectedPhysInfo;
            const QVPropDescriptor* d = c && c->pColInfo && c->pProp ? c->pProp->pDescriptor : nullptr;
            // No connected info means the joint is pinned to the world. A connected prop is named
            // only when its info, collision info, descriptor and name are all there; otherwise it
            // prints as unknown.
            if (!c)
                snprintf(line, sizeof line, "              using 1 universal joint attached to: the world");
            else if (d && d->pName)
                snprintf(line, sizeof line, "              using 1 universal joint attached to: %.63s", d->pName);
            else
                snprintf(line, sizeof line, "              using 1 universal joint attached to: an unknown prop");
        }
    } else if (n > 0) {
        // The list has at least one record here, so its head can be read without a null test. The
        // status is that of the first geom alone.
        snprintf(line, sizeof line,
                 "          Object: %.63s, at %f,%f,%f in unknown chunk with %d geom shapes. Collision Status %d", name,
                 p.x, p.y, p.z, n, ODEdata.pGeoms->geom && dGeomIsEnabled(ODEdata.pGeoms->geom) ? 1 : 0);
    } else {
        snprintf(line, sizeof line,
                 "          Object: %.63s, at %f,%f,%f in unknown chunk with %d geom shapes. No pGeom data!", name, p.x,
                 p.y, p.z, n);
    }
    QVPhysics_ReportLine(file, line);
    for (QVPhysics_BroadPhaseSPPair* pr = broadPhaseSPAABB.m_firstSPAABBPair; pr; pr = pr->m_next) {
        QVPhysics_BroadPhaseSPAABB* o = pr->m_otherEntity;
        const char* other = nullptr;
        // The box type decides what m_userData points at: an actor for 1 and 2, a geom record for
        // 4. The casts rely on this, so a new box type needs its own branch here.
        if (o && (o->m_type == 1 || o->m_type == 2))
            other = ((QVPhysicsActor_Internal*)o->m_userData)->GetName();
        else if (o && o->m_type == 4)
            other = ((QVPhysics_GeomData*)o->m_userData)->pParentClass->GetName();
        else {
            // A pair with no other box, or one of another type, gets this fixed line, and the walk
            // goes on to the next pair.
            QVPhysics_ReportLine(file, "Arrrghh");
            continue;
        }
        snprintf(line, sizeof line, "          Overlaps: %.63s", other ? other : "");
        QVPhysics_ReportLine(file, line);
    }
}

// ---------------------------------------------------------------------------
// The C interface.

const char* QVPhysicsActor_GetName(QVPhysicsActor* a) { return Internal(a)->GetName(); }
void QVPhysicsActor_SetName(QVPhysicsActor* a, const char* name) { Internal(a)->SetName(name); }
void* QVPhysicsActor_GetUserData(QVPhysicsActor* a) { return Internal(a)->GetUserData(); }
void QVPhysicsActor_SetUserData(QVPhysicsActor* a, void* data) { Internal(a)->SetUserData(data); }
// A null handle gives null here. Most of the wrappers pass the handle on unchecked, so their
// callers must hold a real actor.
QVPhysicsActor_Info* QVPhysicsActor_GetInfo(QVPhysicsActor* a) { return a ? Internal(a)->Info() : nullptr; }
QVPhys_MovementState QVPhysicsActor_GetMoveState(QVPhysicsActor* a) { return Internal(a)->moveState; }
bool QVPhysicsActor_IsKinematic(QVPhysicsActor* a) { return Internal(a)->IsKinematic(); }
// The movement state is not checked: the position is handed on for any actor, kinematic or not.
void QVPhysicsActor_SetKinematicPosition(QVPhysicsActor* a, const QVVector3& p) { Internal(a)->SetPosXform(p); }
void QVPhysicsActor_SetKinematicTransform(QVPhysicsActor* a, const Matrix& m) { Internal(a)->SetXform(m); }
void QVPhysicsActor_GetPosition(QVPhysicsActor* a, QVVector3* out, int index) { Internal(a)->GetPosition(out, index); }
void QVPhysicsActor_GetRotation(QVPhysicsActor* a, Matrix* out, int index) { Internal(a)->GetRotation(out, index); }
void QVPhysicsActor_GetLinearVelocity(QVPhysicsActor* a, QVVector3* out, int index) {
    Internal(a)->GetLinearVel(out, index);
}
void QVPhysicsActor_SetLinearVelocity(QVPhysicsActor* a, QVVector3* v) { Internal(a)->SetLinearVel(v); }
void QVPhysicsActor_SetAngularVelocity(QVPhysicsActor* a, QVVector3* v) { Internal(a)->SetAngularVel(v); }
void QVPhysicsActor_AddForce(QVPhysicsActor* a, const QVVector3& f, int index) { Internal(a)->AddForce(f, index); }
bool QVPhysicsActor_IsSleeping(QVPhysicsActor* a) { return Internal(a)->IsSleeping(); }
void QVPhysicsActor_Sleep(QVPhysicsActor* a) { Internal(a)->Sleep(); }
void QVPhysicsActor_Wake(QVPhysicsActor* a) { Internal(a)->Wake(); }
void QVPhysicsActor_GetAutoDisableState(QVPhysicsActor* a, float* steps, float* time) {
    Internal(a)->GetAutoDisableState(steps, time);
}
void QVPhysicsActor_SetAutoDisableState(QVPhysicsActor* a, float steps, float time) {
    Internal(a)->SetAutoDisableState(steps, time);
}
bool QVPhysicsActor_IsEnabled(QVPhysicsActor* a) { return Internal(a)->IsEnabled(); }
void QVPhysicsActor_Enable(QVPhysicsActor* a) { Internal(a)->Enable(); }
void QVPhysicsActor_Disable(QVPhysicsActor* a) { Internal(a)->Disable(); }
// Covers geoms and bones but leaves the body's update state alone, unlike Enable and Disable.
void QVPhysicsActor_SetCollisionStatus(QVPhysicsActor* a, bool on) { Internal(a)->SetCollisionStatus(on, true, true); }
void QVPhysicsActor_EnableRagdollCollision(QVPhysicsActor* a) { Internal(a)->EnableRagdollCollision(); }
void QVPhysicsActor_DisableRagdollCollision(QVPhysicsActor* a) { Internal(a)->DisableRagdollCollision(); }
bool QVPhysicsActor_IsDollyBoneCollisionEnabled(QVPhysicsActor* a) {
    return Internal(a)->IsDollyBoneCollisionEnabled();
}
void QVPhysicsActor_SetCollisionFlags(QVPhysicsActor* a, unsigned long collide, unsigned long category) {
    // A null actor is ignored, while the getter below needs a real one.
    if (a) Internal(a)->SetCollisionFlags(collide, category);
}
void QVPhysicsActor_GetCollisionFlags(QVPhysicsActor* a, unsigned long* collide, unsigned long* category) {
    Internal(a)->GetCollisionFlags(collide, category);
}
bool QVPhysicsActor_IsRagdolling(QVPhysicsActor* a) { return (Internal(a)->ODEdata.flags & ODEF_Ragdolling) != 0; }
bool QVPhysicsActor_IsAttached(QVPhysicsActor* a) { return Internal(a)->ODEdata.joint.IsAttached(); }
bool QVPhysicsActor_IsStraining(QVPhysicsActor* a) { return Internal(a)->ODEdata.joint.IsStraining(); }
bool QVPhysicsActor_IsFixed(QVPhysicsActor* a) { return Internal(a)->IsFixed(); }
bool QVPhysicsActor_IsEntity(QVPhysicsActor* a) { return Internal(a)->bIsEntity; }
// With neither a parent nor an info to hang from, the joint is pinned to the world; -1 stands for
// no reference point.
void QVPhysicsActor_AttachToWorld(QVPhysicsActor* a) { QVPhysics_AttachToRefPoint(nullptr, nullptr, a, -1); }
// The sweep is kept for x and z; the height in d.y is dropped.
void QVPhysicsActor_SetSweepDistance(QVPhysicsActor* a, const QVVector3& d) {
    Internal(a)->sweepX = d.x;
    Internal(a)->sweepZ = d.z;
}
void QVPhysicsActor_SetGroundColour(QVPhysicsActor* a, QVVector4* colour) {
    if (a) Internal(a)->SetGroundColour(colour);
}
// Adds bits and keeps the others. They last until the record's next Init, which Deinit also runs.
void QVPhysicsActor_SetODEDataFlag(QVPhysicsActor* a, unsigned int bits) { Internal(a)->ODEdata.flags |= bits; }
void QVPhysicsActor_ClearODEDataFlag(QVPhysicsActor* a, unsigned int bits) { Internal(a)->ODEdata.flags &= ~bits; }
