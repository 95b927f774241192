// The per-step update of a physics actor: its breakable joint ages, a
// dynamic body is damped, kept from passing through the engine's collision
// and given contacts against it, the props involved hear of the hit, the
// ground colour is recorded and the model follows; bodies without an ODE
// body follow the game or their reference points.
#include <algorithm>
#include <cmath>

#include "game/QVPhysics/CollisionData.h"
#include "game/QVPhysics/QVPhysicsInternal.h"
#include "game/QVPhysics/QVPhysicsMessages.h"
#include "gameplay/TZProp.h"
#include "qv/collision/QVCollision.h"
#include "qv/core/FrameGlobals.h"
#include "qv/math/QVRand.h"
#include "platform/OS.h"
#include "qv/render/QVModel.h"

namespace {

// Each actor's Update ages its joint and then branches on moveState. The dynamic branch damps the
// body and hands its shapes one by one to CollideQV2, which sweeps a shape along the travel of the
// step just taken, gathers contacts where it ends up and turns them into contact joints or a
// push-out, a ground colour and hit messages. The joints are filled in through the contact array
// of globalPhysics, which is shared between actors and overwritten by each call.
// QVPhysics_Internal::Update steps ODE before it updates the actors, so joints attached here act
// in the next step at the earliest.
QVPhysics_Internal_odeGlobal& G() { return QVPhysics_Internal::globalPhysics; }

QVVector3 V(const dReal* p) { return QVVector3((float)p[0], (float)p[1], (float)p[2]); }

bool Sensible(const QVVector3& v) {
    return SensibleFloat(-1e8f, v.x, 1e8f) && SensibleFloat(-1e8f, v.y, 1e8f) && SensibleFloat(-1e8f, v.z, 1e8f);
}

// Moves a body so that the shape's centre goes from `from` to `to`.
void MoveBody(dBodyID body, const QVVector3& from, const QVVector3& to) {
    // The body's origin need not be the shape's centre, so only the difference is applied: with
    // the centre going from x 10 to 7, a body at x 12 ends at 9.
    const dReal* p = dBodyGetPosition(body);
    dBodySetPosition(body, p[0] + (to.x - from.x), p[1] + (to.y - from.y), p[2] + (to.z - from.z));
}

}  // namespace

// A body without the "CollideWithForceFields" flag passes through force fields.
bool IsValidForceFieldPenetration(dGeomID geom, unsigned int material) {
    if (!(material & 0x400000)) return false;
    QVPhysics_GeomData* r = geom ? (QVPhysics_GeomData*)dGeomGetData(geom) : nullptr;
    QVPhysicsActor_Info* info = r && r->pParentClass ? r->pParentClass->Info() : nullptr;
    // A missing geom, record, owner or info counts as no penetration, so the contact is kept.
    if (!info) return false;
    return !info->pDesc || !(info->pDesc->flags & PADF_CollideWithForceFields);
}

// Takes the first contact in array order, not the deepest, whose face normal is steeper upwards
// than floorRatio. With none, the colour of an earlier step stays.
void getGroundColour(QVPhysicsActor_Internal* owner, int count, QVContact* contacts) {
    for (int i = 0; i < count; i++)
        if (contacts[i].faceNormal.y > owner->floorRatio) {
            owner->groundColour = contacts[i].colour;
            return;
        }
}

// Sorts indices rather than contacts, so the caller's array keeps its order for the hit message.
// Force field contacts the body may pass through are dropped before the sort and use up no slot.
void attachContactsFromContactArray(dBodyID body, dGeomID geom, QVContact* contacts, int count, unsigned int flags) {
    QVPhysics_Internal_odeGlobal& g = G();
    // The deepest first, as the near callback attaches them.
    int order[kPhysScratchContacts];
    int n = 0;
    for (int i = 0; i < count && n < kPhysScratchContacts; i++)
        if (!IsValidForceFieldPenetration(geom, contacts[i].matID)) order[n++] = i;
    DeepestFirst(order, n, [&](int i) { return contacts[i].depth; });
    for (int s = 0; s < n; s++) {
        const QVContact& k = contacts[order[s]];
        dContact& c = g.contact[s];
        c.geom.g1 = geom;
        // The other side belongs to the engine's collision and has no ODE geom or body, hence the
        // null here and in AttachContact.
        c.geom.g2 = nullptr;
        c.geom.normal[0] = k.normal.x;
        c.geom.normal[1] = k.normal.y;
        c.geom.normal[2] = k.normal.z;
        c.geom.pos[0] = k.pos.x;
        c.geom.pos[1] = k.pos.y;
        c.geom.pos[2] = k.pos.z;
        c.geom.depth = k.depth;
        // The slots of g.contact are reused, so the bit has to be cleared as well as set, or a
        // slot would keep the friction mode of the body that used it before.
        if (flags & ODEF_FrictionApprox)
            c.surface.mode |= dContactApprox1;
        else
            c.surface.mode &= ~dContactApprox1;
        // Bit 0x1 wins over 0x2000: a matID of 0x2001 is level geometry, not slippery.
        const unsigned int kind = (k.matID & 0x1) ? (unsigned)ODEF_LevelGeometry : (k.matID & 0x2000) ? (unsigned)ODEF_Slippery : 0u;
        AttachContact(s, body, nullptr, flags, kind);
    }
}

// Reports one contact picked at random, so a prop resting on several gets one message a call. When
// the contact belongs to another prop, that one is told too, with this prop as the source.
void sendPropMeshHitMessage(QVContact* contacts, int count, TZProp* prop, const QVVector3& travel) {
    if (!prop || count < 1) return;
    int k = QVRand_Int(&gViewSeed, 0, count);
    // Keeps the index inside the array whatever the range of the random call; a result equal to
    // count falls back to 0.
    if (k < 0 || k >= count) k = 0;
    QVContact& c = contacts[k];
    ODECollisionMessage msg;
    msg.Init(c.pProp, nullptr, &c.pos, &c.normal);
    msg.cr.matID = c.matID;
    prop->Message(&msg);
    if (!c.pProp) return;
    // Turns the step's travel back into a velocity: 2 units in 0.02 seconds are 100 units a
    // second. A zero time step gives a zero velocity instead of a division by zero.
    QVVector3 vel = gUpdateTimeDelta > 0 ? travel * (1.0f / gUpdateTimeDelta) : QVVector3();
    ODECollisionMessage back;
    back.Init(prop, &vel, &c.pos, &c.normal);
    c.pProp->Message(&back);
}

void CollideQV2(ODEDataBody* bodyRecord, QVPhysics_GeomData* record, TZProp* prop, bool sleeping) {
    dBodyID body = bodyRecord->body;
    if (!body || !record || !record->geom) return;
    QVPhysicsActor_Internal* owner = record->pParentClass;
    // The body has already been stepped, so its centre c is the end of the travel and c - d stands
    // for where it came from.
    const QVVector3 d = V(dBodyGetLinearVel(body)) * gUpdateTimeDelta;
    const float L = sqrtf(d.Dot());
    const QVVector3 u = L > 0 ? d * (1.0f / L) : QVVector3();
    QVCollisionTempDisableHelper ownReg, parentReg;
    // The prop's own collision, and that of the actor its joint connects to, is kept out of the
    // queries below, or the shape would hit itself or its parent.
    if (prop) ownReg.Set(&prop->colInfo, false);
    QVPhysicsActor_Info* connected = bodyRecord->joint.pConnectedPhysInfo;
    if (connected && connected->pColInfo) parentReg.Set(connected->pColInfo, false);
    // Game entities pass over the materials their collision object ignores.
    int ignore = 0;
    if (const ColObjDescriptor* colObj = CollisionEntity::SettingsOf(prop).colObjDesc)
        ignore = (int)colObj->ignoreMatID;
    if (dGeomGetClass(record->geom) != dGeomTransformClass) return;
    dGeomID shape = QVODE_TransformGetGeom(record->geom);
    if (!shape) return;
    record->UpdateGeomWorldPos();
    if (!Sensible(record->worldPos)) return;
    QVVector3 c = record->worldPos;
    QVContact contacts[8];
    int n = 0;
    dMatrix3 R;
    // The shape sits inside a transform geom, so its world rotation is the outer rotation times
    // its own local one.
    dMultiply0_333(R, dGeomGetRotation(record->geom), dGeomGetRotation(shape));
    const int cls = dGeomGetClass(shape);
    if (cls == dSphereClass) {
        const float r = (float)dGeomSphereGetRadius(shape);
        if (L > 0) {
            QVCollisionResult hit;
            hit.Init();
            const QVVector3 start = c - d;
            // Acts only when the travel goes against the surface and the centre has ended behind
            // it. With a floor at y 0, a centre at y -1 is pulled back, while one at y 2 with
            // radius 5 merely overlaps and is left to the contacts.
            if (QVCollision_SweepSphereCollide(start, c, r, &hit, QVCM_All, ignore, 0) &&
                !IsValidForceFieldPenetration(record->geom, hit.matID) && hit.normal.Dot(u) < 0 &&
                (c - hit.pos).Dot(hit.normal) < 0) {
                QVVector3 to = start;
                // A hit point within the radius of the start means the sphere touched from the
                // outset, so it goes back to the start itself.
                if ((hit.pos - start).Dot() > r * r) CalcPosOnSweepSphereFirstHits(start, c, r, hit.pos, &to, nullptr);
                MoveBody(body, c, to);
                c = to;
                record->UpdateGeomWorldPos();
            }
        }
        n = QVCollision_SphereCollideContacts(c, r, contacts, 4, ignore, sleeping);
    } else if (cls == dCapsuleClass) {
        dReal rr, ll;
        dGeomCapsuleGetParams(shape, &rr, &ll);
        const float r = (float)rr, l = (float)ll;
        // The third column of R is the shape's z axis, along which ODE lays a capsule; c - e and c
        // + e are the centres of its two caps.
        QVVector3 e = QVVector3((float)R[2], (float)R[6], (float)R[10]) * (l * 0.5f);
        if (L > 0) {
            QVCollisionResult hit;
            hit.Init();
            // The sweep uses the sphere round the whole capsule: radius 10 and length 40 give 30.
            if (QVCollision_SweepSphereCollide(c - d, c, r + l * 0.5f, &hit, QVCM_All, ignore, 0) &&
                !IsValidForceFieldPenetration(record->geom, hit.matID) && hit.normal.Dot(u) < 0) {
                const float el = sqrtf(e.Dot());
                const float along = el > 0 ? std::fabs(hit.normal.Dot(e * (1.0f / el))) : 0.0f;
                // Backs off from the hit by the capsule's reach along the normal: with radius 10
                // and length 40 that is 30 end on and 10 broadside.
                const QVVector3 to = hit.pos - u * (l * 0.5f * along + r);
                // A correction as long as the step's travel or longer is refused. Only c changes,
                // so the contacts are gathered from the corrected place while the body stays.
                if ((to - c).Dot() < L * L) c = to;
            }
        }
        n = QVCollision_CapsuleCollideContacts(c - e, c + e, r, contacts, 4, ignore, sleeping);
    } else if (cls == dBoxClass) {
        dVector3 s;
        dGeomBoxGetLengths(shape, s);
        Matrix M;
        QVODE_RToMatrix(R, &M);
        M.SetTranslation(c);
        const QVVector3 sides((float)s[0], (float)s[1], (float)s[2]);
        if (L > 0) {
            int axis;
            // Picks the longest side, whose half becomes the sweep radius: sides 20, 40, 10 give
            // axis 1 and h 20. A cube ends at axis 1 too.
            if (sides.z > sides.x)
                axis = sides.z > sides.y ? 2 : 1;
            else
                axis = sides.x > sides.y ? 0 : 1;
            const float h = (axis == 0 ? sides.x : axis == 1 ? sides.y : sides.z) * 0.5f;
            QVCollisionResult hit;
            hit.Init();
            if (QVCollision_SweepSphereCollide(c - d, c, h, &hit, QVCM_All, ignore, 0) &&
                !IsValidForceFieldPenetration(record->geom, hit.matID) && hit.normal.Dot(u) <= 0) {
                const QVVector3 to = hit.pos - u * (h * std::fabs(hit.normal.Dot(M.row[axis])));
                if ((to - c).Dot() < L * L) {
                    c = to;
                    // The box query takes its place from M, not from c, so both have to move.
                    M.SetTranslation(to);
                }
            }
        }
        n = QVCollision_BoxCollideContacts(M, sides, contacts, 8, ignore, sleeping);
    } else {
        return;
    }
    if (n <= 0 || !owner) return;
    getGroundColour(owner, n, contacts);
    QVPhysics_Joint& j = bodyRecord->joint;
    QVProp* parentProp = connected && connected->pColInfo ? connected->pColInfo->pProp : nullptr;
    if (parentProp && j.NeedsPushOut(parentProp)) {
        // Cleared first, so the push happens once per request. The actor is shifted by the sum of
        // normal times depth instead of getting contact joints: two upward contacts of depth 2 and
        // 3 raise it by 5.
        j.SetPushOut(false);
        QVVector3 p;
        owner->GetPosition(&p, -1);
        for (int i = 0; i < n; i++) p += contacts[i].normal * contacts[i].depth;
        Matrix m;
        QVPhysicsActor_GetRotation(Handle(owner), &m, -1);
        m.SetTranslation(p);
        QVPhysicsActor_SetKinematicTransform(Handle(owner), m);
    } else {
        attachContactsFromContactArray(body, record->geom, contacts, n, bodyRecord->flags);
    }
    sendPropMeshHitMessage(contacts, n, prop, d);
}

namespace {

// A breakable joint that held through its wrench, or whose bodies came to
// rest so that it stops being watched, says so (a broken one sends its
// message instead).
void ReportJointChange(QVPhysicsActor_Internal* a, bool wasStraining, bool wasWatched) {
    const QVPhysics_Joint& j = a->ODEdata.joint;
    if (!j.IsAttached()) return;
    TZProp* prop = a->Prop();
    if (wasStraining && !j.IsStraining())
        OSReport("Physics: the joint of %s %d holds (health %.1f)\n", QVProp_TypeName(prop), prop ? prop->LogID() : 0,
                 j.jointHealth);
    if (wasWatched && !j.pFeedback)
        OSReport("Physics: the joint of %s %d is at rest\n", QVProp_TypeName(prop), prop ? prop->LogID() : 0);
}

}  // namespace

void QVPhysicsActor_Internal::Update() {
    // Read before UpdateHealth, which can change both; ReportJointChange compares them with the
    // state afterwards.
    const bool straining = ODEdata.joint.IsStraining(), watched = ODEdata.joint.pFeedback != nullptr;
    if (!ODEdata.joint.UpdateHealth())
        SendJointBreakMessage(&ODEdata.joint);
    else
        ReportJointChange(this, straining, watched);
    // A disabled actor has still had its joint aged above. Beyond that, only a ragdolling model is
    // kept at its position.
    if (!IsEnabled()) {
        if ((ODEdata.flags & ODEF_Ragdolling) && originalModel) {
            QVVector3 p;
            GetPosition(&p, 0);
            QVModel_GetWorldMatrix(originalModel)->SetTranslation(p);
        }
        return;
    }
    switch (moveState) {
    case QVPhys_MoveState_Kinematic:
        if (!ODEdata.body) {
            for (QVPhysics_GeomData* r = ODEdata.pGeoms; r; r = r->pNext) r->UpdateGeomWorldPos();
            if ((ODEdata.flags & ODEF_ModelFollows) && !(ODEdata.flags & ODEF_Ragdolling)) UpdateModelXform();
        }
        break;
    case QVPhys_MoveState_Dynamic: {
        dBodyID body = ODEdata.body;
        if (!body) break;
        if (bApplyFrameForce) {
            QVPhysicsActor_AddForce(Handle(this), vFrameForce, -1);
            // The force lasts one update and has to be set again for the next.
            bApplyFrameForce = false;
        }
        const dReal* v = dBodyGetLinearVel(body);
        const dReal* w = dBodyGetAngularVel(body);
        // Scaling by the mass makes the slowdown the same for light and heavy bodies: damping 0.1
        // at speed 100 decelerates by 10. Angular damping below is instead a factor on the spin
        // itself, where 1 keeps it and 0.9 leaves nine tenths.
        const dReal k = -ODEdata.linearDamping * GetMass();
        dBodyAddForce(body, k * v[0], k * v[1], k * v[2]);
        const dReal a = ODEdata.angularDamping;
        dBodySetAngularVel(body, a * w[0], a * w[1], a * w[2]);
        const bool sleeping = IsSleeping();
        if (!sleeping)
            for (QVPhysics_GeomData* r = ODEdata.pGeoms; r; r = r->pNext) {
                r->UpdateGeomWorldPos();
                CollideQV2(&ODEdata, r, Prop(), sleeping);
            }
        // Comes after the shapes are swept, since their travel is worked out from the velocity the
        // step left.
        LimitVelocities();
        if ((ODEdata.flags & ODEF_ModelFollows) && !(ODEdata.flags & ODEF_Ragdolling) && !IsSleeping())
            UpdateModelXform();
        break;
    }
    case QVPhys_MoveState_ColData:
        for (QVPhysics_GeomData* r = ODEdata.pGeoms; r; r = r->pNext) r->UpdateGeomWorldPos();
        break;
    case QVPhys_MoveState_RefPoint:
        // A refTopPoint of -1 means a single reference point, which gives a position only; two
        // points also give the rotation.
        if (ODEdata.refTopPoint != -1) {
            Matrix F;
            GetCapsuleMatrixFrom2RefPoints(this, F, ODEdata.refPoint, ODEdata.refTopPoint);
            SetPosXform(F.Translation3());
            SetRotXform(F);
        } else if (originalModel && ODEdata.refPoint >= 0 &&
                   ODEdata.refPoint < QVModel_GetNmbrOfRefPoints(originalModel)) {
            Matrix F;
            if (QVModel_GetRefPointMatrix(originalModel, ODEdata.refPoint, &F, true)) SetPosXform(F.Translation3());
        }
        break;
    default: break;
    }
}
