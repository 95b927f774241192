// Moving physics actors from outside the simulation and reading their
// state: the kinematic switch, placing, the model's pose, positions and
// velocities, clamped forces, speed limits and sleeping.
#include <cmath>

#include "game/QVPhysics/QVPhysicsInternal.h"
#include "gameplay/TZProp.h"
#include "qv/core/FrameGlobals.h"
#include "qv/render/QVModel.h"

namespace {

QVVector3 V(const dReal* v) { return QVVector3((float)v[0], (float)v[1], (float)v[2]); }

// A null R leaves the geom's rotation as it is.
void Place(dGeomID t, const QVVector3& p, const dReal* R) {
    dGeomSetPosition(t, p.x, p.y, p.z);
    if (R) dGeomSetRotation(t, R);
}

// Rejects NaN and infinity as well as sizes beyond 1e8, any of which would spread through the
// solver once added to a body.
bool SensibleFloat(float f) { return std::isfinite(f) && f <= 1e8f && f >= -1e8f; }

// Entity descriptors carry this search-mask bit.
constexpr unsigned int kGameEntitySearchBit = 0x100;

}  // namespace

bool QVPhysicsActor_Internal::IsKinematic() const {
    return moveState == QVPhys_MoveState_Kinematic || moveState == QVPhys_MoveState_ColData ||
           moveState == QVPhys_MoveState_RefPoint;
}

// Every state but Dynamic counts as fixed, Free included. A dynamic actor is fixed if the chain of
// joints it hangs from ends at something fixed.
bool QVPhysicsActor_Internal::IsFixed() {
    return moveState != QVPhys_MoveState_Dynamic || ODEdata.joint.IsFixed();
}

// Going kinematic gives the body back and leaves the geoms standing at its pose. Going dynamic
// builds a new body from the geoms. Velocity does not survive the round trip, and neither does the
// joint. A Free actor is left alone, bones included.
void QVPhysicsActor_Internal::SetKinematic(QVPhysics_Internal_odeGlobal& g, TZProp* prop, bool kinematic) {
    if (moveState == QVPhys_MoveState_Free) return;
    if (kinematic) {
        if (moveState == QVPhys_MoveState_Dynamic) {
            if (dBodyID b = ODEdata.body) {
                const dReal* P = dBodyGetPosition(b);
                const dReal* R = dBodyGetRotation(b);
                const QVVector3 pos = V(P);
                dMatrix3 Rc;
                // dBodyGetRotation returns a pointer into the body, so the pose is copied before
                // the geoms come off and the body is given back.
                for (int i = 0; i < 12; i++) Rc[i] = R[i];
                for (QVPhysics_GeomData* r = ODEdata.pGeoms; r; r = r->pNext) {
                    // The geom has to leave the body before it is placed, because in ODE setting
                    // the position of an attached geom moves its body.
                    dGeomSetBody(r->geom, nullptr);
                    Place(r->geom, pos, Rc);
                    r->UpdateGeomWorldPos();
                    const QVVector4 q = QVPhys_QuatOfR(Rc);
                    // Keeps just x, y and z of the quaternion; w is dropped.
                    r->worldRot = QVVector3(q.x, q.y, q.z);
                }
                g.removeBody(b);
                // The joint goes with the body; its definition stays for the next attach.
                PhysicsDefinition* def = ODEdata.joint.pPhysDef;
                // Deinit sets pPhysDef to null, hence the copy held across it.
                ODEdata.joint.Deinit();
                ODEdata.joint.Build(def);
                ODEdata.body = nullptr;
            }
            // If ColData is stored from before, the actor becomes ColData again. If Dynamic is
            // stored, there is no earlier kinematic state and it becomes plain Kinematic.
            moveState = oldKinematicMoveState == QVPhys_MoveState_Dynamic ? QVPhys_MoveState_Kinematic
                                                                          : oldKinematicMoveState;
        }
    } else {
        if (moveState == QVPhys_MoveState_Dynamic) {
            oldKinematicMoveState = QVPhys_MoveState_Dynamic;
        } else if (moveState == QVPhys_MoveState_Kinematic || moveState == QVPhys_MoveState_ColData) {
            oldKinematicMoveState = moveState;
            // An actor without geoms of its own gets no body and keeps its state; its bones are
            // switched by the loop at the end. RefPoint actors match neither branch and also stay
            // as they are.
            if (!ODEdata.body && ODEdata.pGeoms) {
                QVVector3 p;
                if (prop && prop->pModel)
                    p = *QVModel_GetPosition(prop->pModel);
                else if (originalModel)
                    p = *QVModel_GetPosition(originalModel);
                else
                    p = V(dGeomGetPosition(ODEdata.pGeoms->geom));
                dBodyID b = g.getNewBody();
                // With no body to be had the actor stays kinematic, and its bones are not tried
                // either.
                if (!b) return;
                dBodySetPosition(b, p.x, p.y, p.z);
                dBodySetRotation(b, dGeomGetRotation(ODEdata.pGeoms->geom));
                // Sleep and SendJointBreakMessage turn a body back into its actor through this
                // pointer.
                dBodySetData(b, this);
                ODEdata.body = b;
                dMass total;
                dMassSetZero(&total);
                for (QVPhysics_GeomData* r = ODEdata.pGeoms; r; r = r->pNext) {
                    // Once attached, a geom takes its pose from the body, which is why the body
                    // was placed first.
                    dGeomSetBody(r->geom, b);
                    dMass piece;
                    setGeomMass(QVPhys_HeldGeom(r->geom), r->density, &piece);
                    dMassAdd(&total, &piece);
                }
                // The mass is set once from the sum over all geoms. Only after that does the state
                // become Dynamic, so that state is not reached here without a body and its mass.
                QVODE_SetBodyMass(b, &total);
                moveState = QVPhys_MoveState_Dynamic;
            }
        }
    }
    for (int i = 0; i < ODEdata.BoneCount(); i++)
        if (QVPhysicsActor_Internal* bone = ODEdata.Bone(i)) bone->SetKinematic(g, prop, kinematic);
    UpdateBroadPhaseSPAABB();
}

void QVPhysicsActor_Internal::setGeomMass(dGeomID geom, float density, dMass* out) {
    dMassSetZero(out);
    // Written so that a NaN density is turned away along with zero and negative ones. Those, and
    // geom classes not listed below, leave a mass of zero.
    if (!geom || !(density > 0)) return;
    switch (dGeomGetClass(geom)) {
    case dCapsuleClass: {
        dReal r, l;
        dGeomCapsuleGetParams(geom, &r, &l);
        // In ODE direction 3 is the capsule's long axis along z.
        dMassSetCapsule(out, density, 3, r, l);
        break;
    }
    case dBoxClass: {
        dVector3 s;
        dGeomBoxGetLengths(geom, s);
        // A box of 2 by 1 by 1 with a density of 3 gets a mass of 6.
        dMassSetBox(out, density, s[0], s[1], s[2]);
        break;
    }
    case dSphereClass:
        dMassSetSphere(out, density, dGeomSphereGetRadius(geom));
        break;
    case dGeomTransformClass:
        setGeomMass(QVODE_TransformGetGeom(geom), density, out);
        // Returns early because the inner call has already applied the held geom's own pose.
        return;
    default:
        return;
    }
    const dReal* p = dGeomGetPosition(geom);
    dMassTranslate(out, p[0], p[1], p[2]);
    dMassRotate(out, dGeomGetRotation(geom));
}

// Expects a matrix without scale; QVPhysicsActor_SetTransform divides it out first. With a body
// the geoms follow it, and without one each geom is given the pose directly. The cached world
// positions are refreshed after the move, before the bounds are updated.
void QVPhysicsActor_Internal::SetXform(const Matrix& M) {
    dMatrix3 R;
    QVODE_MatrixToR(M, R);
    const QVVector3 t = M.row[3];
    if (ODEdata.body) {
        dBodySetPosition(ODEdata.body, t.x, t.y, t.z);
        dBodySetRotation(ODEdata.body, R);
    } else {
        for (QVPhysics_GeomData* r = ODEdata.pGeoms; r; r = r->pNext) Place(r->geom, t, R);
    }
    for (QVPhysics_GeomData* r = ODEdata.pGeoms; r; r = r->pNext) r->UpdateGeomWorldPos();
    UpdateAttachedXforms();
    UpdateBroadPhaseSPAABB();
}

// Turns the geoms of an actor without a body. If there is a body its rotation is left alone and
// just the stored worldRot changes.
void QVPhysicsActor_Internal::SetRotXform(const Matrix& M) {
    dMatrix3 R;
    QVODE_MatrixToR(M, R);
    const QVVector4 q = QVPhys_QuatOfR(R);
    for (QVPhysics_GeomData* r = ODEdata.pGeoms; r; r = r->pNext) {
        if (!ODEdata.body) dGeomSetRotation(r->geom, R);
        r->worldRot = QVVector3(q.x, q.y, q.z);
    }
    UpdateBroadPhaseSPAABB();
}

void QVPhysicsActor_Internal::SetPosXform(const QVVector3& p) {
    // A body's position belongs to the simulation, so this is limited to kinematic actors without
    // one.
    if (!IsKinematic() || ODEdata.body) return;
    for (QVPhysics_GeomData* r = ODEdata.pGeoms; r; r = r->pNext) {
        Place(r->geom, p, nullptr);
        r->UpdateGeomWorldPos();
    }
    QVVector3 now;
    // For an actor made of bones alone this is the position of bone 0. It is read once before the
    // loop, since moving bone 0 would change it. With bones at (1, 0, 0) and (1, 2, 0) and p at
    // (4, 0, 0), the delta is (3, 0, 0) and they go to (4, 0, 0) and (4, 2, 0), keeping their
    // spacing.
    GetPosition(&now, -1);
    const QVVector3 delta = p - now;
    for (int i = 0; i < ODEdata.BoneCount(); i++) {
        QVPhysicsActor_Internal* b = ODEdata.Bone(i);
        if (b && b->IsKinematic() && b->ODEdata.pGeoms) b->SetPosXform(b->ODEdata.pGeoms->worldPos + delta);
    }
    UpdateBroadPhaseSPAABB();
}

// Carries the pose from physics to the drawn model. Physics holds no scale, so vScale is put back
// here, and the translation is set after scaling so that it is not stretched.
void QVPhysicsActor_Internal::UpdateModelXform() {
    if (!originalModel) return;
    QVVector3 p;
    GetPosition(&p, -1);
    Matrix M;
    GetRotation(&M, -1);
    if (Info()) {
        Matrix scaled;
        scaled.Scale4x3(&M, Info()->vScale);
        M = scaled;
    }
    // A game entity's body sits off its origin by its collision data's
    // offset; collision data holds that offset when it is built.
    M.SetTranslation(p);
    QVModel_SetWorldMatrix(originalModel, M);
}

void QVPhysicsActor_Internal::UpdateAttachedXforms() {
    // Props hang from actors through breakable joints, built later.
}

// Takes the first source there is: the root bone of a ragdoll, the body, the first geom, then a
// bone. The index picks a bone just for a ragdoll or an actor without body and geoms. With no
// source at all the result is zero.
void QVPhysicsActor_Internal::GetPosition(QVVector3* out, int index) {
    *out = QVVector3();
    const int bones = ODEdata.BoneCount();
    if (ODEdata.flags & ODEF_Ragdolling) {
        // A ragdoll is where its root bone is (the first without a parent).
        const int root = ODEdata.pDolly ? ODEdata.pDolly->GetRootBone() : -1;
        QVPhysicsActor_Internal* b = ODEdata.Bone(index >= 0 && index < bones ? index : root);
        if (b) b->GetPosition(out, -1);
        return;
    }
    if (ODEdata.body) {
        *out = V(dBodyGetPosition(ODEdata.body));
    } else if (ODEdata.pGeoms && ODEdata.pGeoms->geom) {
        *out = V(dGeomGetPosition(ODEdata.pGeoms->geom));
    } else if (index >= 0 && index < bones) {
        if (QVPhysicsActor_Internal* b = ODEdata.Bone(index)) b->GetPosition(out, -1);
    } else if (bones > 0 && ODEdata.Bone(0)) {
        ODEdata.Bone(0)->GetPosition(out, -1);
    }
}

// Unlike GetPosition, a valid index is honoured before the actor's own body. An index past the end
// falls back to bone 0, and -1 asks for the actor itself. Without body or geom the result is
// identity.
void QVPhysicsActor_Internal::GetRotation(Matrix* out, int index) {
    const int bones = ODEdata.BoneCount();
    if (index >= 0 && index < bones && ODEdata.Bone(index)) return ODEdata.Bone(index)->GetRotation(out, -1);
    if (index >= bones && bones > 0 && ODEdata.Bone(0)) return ODEdata.Bone(0)->GetRotation(out, -1);
    *out = Matrix::identity;
    if (ODEdata.body)
        QVODE_RToMatrix(dBodyGetRotation(ODEdata.body), out);
    else if (ODEdata.pGeoms && ODEdata.pGeoms->geom)
        QVODE_RToMatrix(dGeomGetRotation(ODEdata.pGeoms->geom), out);
}

void QVPhysicsActor_Internal::GetLinearVel(QVVector3* out, int) {
    *out = QVVector3();
    if (moveState == QVPhys_MoveState_Dynamic && ODEdata.body) *out = V(dBodyGetLinearVel(ODEdata.body));
}

// A dynamic actor without a body has the caller's vector set to zero, which shows that nothing was
// applied. An actor that is not dynamic returns with the vector unchanged.
void QVPhysicsActor_Internal::SetLinearVel(QVVector3* v) {
    if (moveState != QVPhys_MoveState_Dynamic) return;
    if (ODEdata.body)
        dBodySetLinearVel(ODEdata.body, v->x, v->y, v->z);
    else
        *v = QVVector3();
}

void QVPhysicsActor_Internal::GetAngularVel(QVVector3* out) {
    *out = QVVector3();
    if (moveState == QVPhys_MoveState_Dynamic && ODEdata.body) *out = V(dBodyGetAngularVel(ODEdata.body));
}

// Here the vector is zeroed in every case where no velocity was set, also for an actor that is not
// dynamic.
void QVPhysicsActor_Internal::SetAngularVel(QVVector3* v) {
    if (moveState == QVPhys_MoveState_Dynamic && ODEdata.body)
        dBodySetAngularVel(ODEdata.body, v->x, v->y, v->z);
    else
        *v = QVVector3();
}

// A dynamic actor has the mass of its body. A Kinematic or ColData one has the mass its geoms
// would give a body, summed the same way as in SetKinematic. The remaining states give 0, which
// PreClampForce takes as nothing to clamp.
float QVPhysicsActor_Internal::GetMass() {
    if (moveState == QVPhys_MoveState_Dynamic) {
        if (!ODEdata.body) return 0.0f;
        dMass m;
        dBodyGetMass(ODEdata.body, &m);
        return (float)m.mass;
    }
    if (moveState != QVPhys_MoveState_Kinematic && moveState != QVPhys_MoveState_ColData) return 0.0f;
    float total = 0.0f;
    for (QVPhysics_GeomData* r = ODEdata.pGeoms; r; r = r->pNext) {
        dMass m;
        setGeomMass(QVPhys_HeldGeom(r->geom), r->density, &m);
        total += (float)m.mass;
    }
    return total;
}

void QVPhysicsActor_Internal::AddForce(const QVVector3& f, int index) {
    if (!SensibleFloat(f.x) || !SensibleFloat(f.y) || !SensibleFloat(f.z)) return;
    // An index of -1 means this actor and any other a bone. The clamp below then uses the mass and
    // velocity of that target.
    QVPhysicsActor_Internal* target = index == -1 ? this : ODEdata.Bone(index);
    if (!target || !target->ODEdata.body) return;
    QVVector3 c = f;
    target->PreClampForce(&c);
    // ODE does not wake a body when a force is added, and a sleeping one would not move.
    QVODE_BodyEnable(target->ODEdata.body);
    dBodyAddForce(target->ODEdata.body, c.x, c.y, c.z);
}

// Limits a force by the speed it would lead to after one frame, about 2000 units. Each call judges
// its own force against the current velocity, so forces added earlier in the same frame are not
// counted.
void QVPhysicsActor_Internal::PreClampForce(QVVector3* f) {
    const float m = GetMass();
    if (!(m > 0) || !(gUpdateTimeDelta > 0)) return;
    QVVector3 v;
    GetLinearVel(&v, -1);
    const QVVector3 v1 = v + *f / m * gUpdateTimeDelta;
    // This is 2000 squared, which saves a square root for ordinary forces.
    if (v1.Dot() <= 4000000.0f) return;
    const float a[3] = {fabsf(v1.x), fabsf(v1.y), fabsf(v1.z)};
    const int big = a[0] >= a[1] && a[0] >= a[2] ? 0 : a[1] >= a[2] ? 1 : 2;
    const float k = a[big] + 0.25f * (a[0] + a[1] + a[2] - a[big]);
    // The force is then solved backwards as the one that takes v to v2 in a single frame. It can
    // point against the force asked for if the body is already too fast.
    const QVVector3 v2 = v1 / k * 2000.0f;
    *f = (v2 - v) / gUpdateTimeDelta * m;
}

void QVPhysicsActor_Internal::LimitVelocities() {
    dBodyID b = ODEdata.body;
    if (!b) return;
    const QVPhysics_Internal_odeGlobal& g = QVPhysics_Internal::globalPhysics;
    QVVector3 v = V(dBodyGetLinearVel(b));
    // Squares are compared, so a zero vector does not reach Normalize. Scaling the unit vector
    // keeps the direction, and velocities within the limit are not written back.
    if (v.Dot() > g.maxLinearVel * g.maxLinearVel) {
        v = Normalize(v) * g.maxLinearVel;
        dBodySetLinearVel(b, v.x, v.y, v.z);
    }
    QVVector3 w = V(dBodyGetAngularVel(b));
    if (w.Dot() > g.maxAngularVel * g.maxAngularVel) {
        w = Normalize(w) * g.maxAngularVel;
        dBodySetAngularVel(b, w.x, w.y, w.z);
    }
}

void QVPhysicsActor_Internal::Sleep() {
    // This also ends the recursion: bodies joined in a ring come back to one that is already
    // disabled.
    if (IsSleeping()) return;
    for (int i = 0; i < ODEdata.BoneCount(); i++)
        if (QVPhysicsActor_Internal* b = ODEdata.Bone(i)) b->Sleep();
    dBodyID body = ODEdata.body;
    if (!body) return;
    // Must come before the walk over the joints, or two bodies that lead to each other would
    // recurse without end.
    dBodyDisable(body);
    for (int i = 0; i < dBodyGetNumJoints(body); i++) {
        // Just the second body of each joint is followed. NewUniversal puts the child first and
        // the parent second, so sleep passes from a child to what it hangs from and not the other
        // way. Joint types are not checked, so contacts pass it on too.
        dBodyID other = dJointGetBody(dBodyGetJoint(body, i), 1);
        QVPhysicsActor_Internal* a = other ? (QVPhysicsActor_Internal*)dBodyGetData(other) : nullptr;
        if (a && a != this) a->Sleep();
    }
}

void QVPhysicsActor_Internal::Wake() {
    bool anyEnabled = false;
    for (QVPhysics_GeomData* r = ODEdata.pGeoms; r; r = r->pNext)
        if (r->geom && dGeomIsEnabled(r->geom)) anyEnabled = true;
    // An actor without geoms lands here as well. Collision and updates are switched on before the
    // body is enabled. Unlike Sleep, waking does not spread through joints.
    if (!anyEnabled) {
        SetCollisionStatus(true, true, true);
        SetUpdateStatus(true);
    }
    for (int i = 0; i < ODEdata.BoneCount(); i++)
        if (QVPhysicsActor_Internal* b = ODEdata.Bone(i)) b->Wake();
    if (ODEdata.body) QVODE_BodyEnable(ODEdata.body);
}

// The body decides if there is one. Otherwise all bones must be asleep, and an actor with neither
// body nor bones counts as awake.
bool QVPhysicsActor_Internal::IsSleeping() {
    if (ODEdata.body) return !dBodyIsEnabled(ODEdata.body);
    const int bones = ODEdata.BoneCount();
    if (bones == 0) return false;
    for (int i = 0; i < bones; i++)
        if (QVPhysicsActor_Internal* b = ODEdata.Bone(i))
            if (!b->IsSleeping()) return false;
    return true;
}

void QVPhysicsActor_Internal::GetAutoDisableState(float* steps, float* time) {
    // Filled with the defaults first, so both outputs hold usable numbers even if there is no body
    // to ask.
    QVODE_AdisGetDefaults(steps, time);
    if (ODEdata.body)
        dBodyGetAdisState(ODEdata.body, steps, time);
    else if (ODEdata.Bone(0))
        ODEdata.Bone(0)->GetAutoDisableState(steps, time);
}

// Writes the same numbers to the body and to every bone. After GetAutoDisableState on a ragdoll
// without its own body, that gives all bones the state of bone 0.
void QVPhysicsActor_Internal::SetAutoDisableState(float steps, float time) {
    if (ODEdata.body) dBodySetAdisState(ODEdata.body, steps, time);
    for (int i = 0; i < ODEdata.BoneCount(); i++)
        if (QVPhysicsActor_Internal* b = ODEdata.Bone(i)) b->SetAutoDisableState(steps, time);
}

// ---------------------------------------------------------------------------
// The C functions that scale.

void QVPhysicsActor_SetTransform(QVPhysicsActor* actor, const Matrix& m) {
    QVPhysicsActor_Internal* a = Internal(actor);
    Matrix M = m;
    if (QVPhysicsActor_Info* info = a->Info()) {
        // No component of vScale may be zero. With a scale of 2 in x, a row of (2, 0, 0) becomes
        // (1, 0, 0), which QVPhysicsActor_GetTransform multiplies back.
        M.row[0] /= info->vScale.x;
        M.row[1] /= info->vScale.y;
        M.row[2] /= info->vScale.z;
    }
    a->SetXform(M);
}

void QVPhysicsActor_GetTransform(QVPhysicsActor* actor, Matrix* out, int index) {
    QVPhysicsActor_Internal* a = Internal(actor);
    a->GetRotation(out, index);
    QVVector3 p;
    a->GetPosition(&p, index);
    // Set after GetRotation, which overwrites the whole matrix. The scaling below touches the
    // three axis rows and leaves the position alone.
    out->SetTranslation(p);
    if (QVPhysicsActor_Info* info = a->Info()) {
        out->row[0] *= info->vScale.x;
        out->row[1] *= info->vScale.y;
        out->row[2] *= info->vScale.z;
    }
}

// Switches collision for the lifetime of this object and puts the old state back at the end, so
// the actor must outlive it. Everything is read before SetCollisionStatus is called. With a null
// actor the saved fields are not set, and the destructor returns before reading them.
QVPhysicsActorCollisionEnabler::QVPhysicsActorCollisionEnabler(QVPhysicsActor* actor, bool on) : pPhysicsActor(actor) {
    if (!actor) return;
    QVPhysicsActor_Internal* a = Internal(actor);
    bOldEnabled = a->IsEnabled();
    bOldDollyBonesEnabled = a->IsDollyBoneCollisionEnabled();
    bWasSleeping = a->IsSleeping();
    a->GetAutoDisableState(&fPrevStepsLeft, &fPrevTimeLeft);
    a->SetCollisionStatus(on, true, true);
}

QVPhysicsActorCollisionEnabler::~QVPhysicsActorCollisionEnabler() {
    if (!pPhysicsActor) return;
    QVPhysicsActor_Internal* a = Internal(pPhysicsActor);
    a->SetCollisionStatus(bOldEnabled, true, true);
    // Bones can differ from the actor itself, as when a ragdoll collides through its bones alone,
    // so they are corrected after the general call.
    if (bOldDollyBonesEnabled != bOldEnabled) {
        if (bOldDollyBonesEnabled)
            a->EnableRagdollCollision();
        else
            a->DisableRagdollCollision();
    }
    a->SetAutoDisableState(fPrevStepsLeft, fPrevTimeLeft);
    // Comes last so that none of the calls above has the final word over an actor that was asleep.
    if (bWasSleeping) a->Sleep();
}
