// Breakable joints, attaching bodies to reference points and letting them
// go, and the messages a broken joint sends.
#include <cmath>

#include "game/QVPhysics/QVPhysicsInternal.h"
#include "game/QVPhysics/QVPhysicsMessages.h"
#include "gameplay/TZProp.h"
#include "qv/core/FrameGlobals.h"
#include "qv/render/QVModel.h"

namespace {

QVPhysics_Internal_odeGlobal& G() { return QVPhysics_Internal::globalPhysics; }

float Len(const dReal* v) { return (float)std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// Takes null, so callers can gate the universal-only ODE calls on this one test.
bool Universal(dJointID j) { return j && dJointGetType(j) == dJointTypeUniversal; }

// The one body of a joint to the world, or null.
dBodyID LoneBody(dJointID j) {
    // A joint between two bodies, or one attached to nothing, gives null. The sleep thresholds in
    // SetLockConstraints therefore change just for a body hung from the world.
    dBodyID a = dJointGetBody(j, 0), b = dJointGetBody(j, 1);
    return (a != nullptr) != (b != nullptr) ? (a ? a : b) : nullptr;
}

void SetStops(dJointID j, float lo1, float hi1, float lo2, float hi2) {
    // Low stops first opened so that no high stop is ever set below its low one.
    dJointSetUniversalParam(j, dParamLoStop, -dInfinity);
    dJointSetUniversalParam(j, dParamLoStop2, -dInfinity);
    // Going from a lock at 0.5/0.5 to the range -0.2..0.2, the low stop passes through minus
    // infinity, the high one becomes 0.2, and the low one lands on -0.2 last.
    dJointSetUniversalParam(j, dParamHiStop, hi1);
    dJointSetUniversalParam(j, dParamHiStop2, hi2);
    dJointSetUniversalParam(j, dParamLoStop, lo1);
    dJointSetUniversalParam(j, dParamLoStop2, lo2);
}

bool Severable(const PhysicsDefinition* d) { return d && (d->flags & PDF_Severable); }

}  // namespace

// Overwrites the fields without releasing anything, so it suits a fresh object. On a live joint it
// would lose the pooled joint and feedback block, which Deinit hands back.
void QVPhysics_Joint::Init() {
    jointID = nullptr;
    jointHealth = 1.0f;
    jointStrength = 0.0f;
    pFeedback = nullptr;
    refPointAttachedTo = -1;
    originalPYR = QVVector3();
    wrenchTime = -1.0f;
    bLocked = false;
    constraintMin = constraintMax = QVVector3();
    pPhysDef = nullptr;
    pStrainFX = nullptr;
    pConnectedPhysInfo = nullptr;
    bPushOut = false;
}

// Gives the joint and its feedback block back to their pools and can be run again without effect.
// bPushOut and pConnectedPhysInfo are left alone, so NeedsPushOut can still answer for a joint
// that has gone. pPhysDef is cleared, so a caller who wants to attach again must keep a copy of
// it.
void QVPhysics_Joint::Deinit() {
    jointHealth = 1.0f;
    jointStrength = 0.0f;
    // Must come while jointID is still set, because RemoveFeedback needs it to make ODE drop its
    // pointer to the block.
    RemoveFeedback();
    if (jointID) {
        QVPhysics_Internal_odeGlobal& g = G();
        // A pooled joint must not lead back to this object: BodyBeingWrenched casts the joint's
        // user data and reads wrenchTime through it.
        dJointSetData(jointID, nullptr);
        switch (dJointGetType(jointID)) {
        case dJointTypeUniversal: g.removeUniversalJoint(jointID); break;
        case dJointTypeFixed:
            // Attaching to two null bodies takes the joint out of the simulation but keeps it
            // allocated for the next use.
            dJointAttach(jointID, nullptr, nullptr);
            g.freeFixedJointList.Push(jointID);
            g.usedFixedJointList.Remove(jointID);
            break;
        case dJointTypeBall:
            dJointAttach(jointID, nullptr, nullptr);
            g.freeBallJointList.Push(jointID);
            g.usedBallJointList.Remove(jointID);
            break;
        default: break;
        }
    }
    jointID = nullptr;
    wrenchTime = -1.0f;
    bLocked = false;
    constraintMin = constraintMax = QVVector3();
    pPhysDef = nullptr;
    refPointAttachedTo = -1;
    originalPYR = QVVector3();
}

// Takes over a universal joint that is already attached, anchored and given its axes. The bool is
// ignored. jointID and the constraints are stored before the lock call, which reads them.
void QVPhysics_Joint::CreateJoint(dJointID joint, bool, float health, float strength, const QVVector3& min,
                                  const QVVector3& max, int refPoint, QVPhysicsActor_Info* connected) {
    jointID = joint;
    jointHealth = health;
    constraintMin = min;
    constraintMax = max;
    jointStrength = strength;
    // A positive strength freezes the joint at the angles it has now, until a wrench loosens it.
    // With a strength of 0 an unlocked joint keeps the stops the caller gave it.
    SetLockConstraints(strength > 0);
    // Zero means ready: UpdateHealth looks for hits from its next call on, with no waiting time
    // first.
    wrenchTime = 0.0f;
    // BodyBeingWrenched finds neighbouring joints through this pointer, so the object must stay at
    // its address while the joint is in use.
    if (joint) dJointSetData(joint, this);
    refPointAttachedTo = refPoint;
    Matrix m = Matrix::identity;
    GetJointMatrix(&m);
    originalPYR = m.GetRotationPYR();
    pConnectedPhysInfo = connected;
}

// Builds a rotation from the joint's two axes, both negated. The two signs cancel in the cross
// product, so Z equals axis 1 cross axis 2. Any joint that is not universal gives identity.
void QVPhysics_Joint::GetJointMatrix(Matrix* m) {
    if (!Universal(jointID)) {
        *m = Matrix::identity;
        return;
    }
    dVector3 a1, a2;
    dJointGetUniversalAxis1(jointID, a1);
    dJointGetUniversalAxis2(jointID, a2);
    const QVVector3 x(-(float)a1[0], -(float)a1[1], -(float)a1[2]);
    const QVVector3 y(-(float)a2[0], -(float)a2[1], -(float)a2[2]);
    m->SetXAxis(x);
    m->SetYAxis(y);
    m->SetZAxis(x.Cross(y));
}

// Acts just when the state changes, so UpdateHealth can call it on each quiet step without moving
// the frozen angles.
void QVPhysics_Joint::SetLockConstraints(bool lock) {
    if (!jointID) return;
    if (bLocked && !lock) {
        bLocked = false;
        if (Universal(jointID))
            SetStops(jointID, constraintMin.x, constraintMax.x, constraintMin.y, constraintMax.y);
        if (dBodyID b = LoneBody(jointID)) {
            // Replaces the thresholds set by the lock. The body is then woken, since ODE does not
            // step a disabled body and the wider stops would have no effect on it.
            QVODE_AdisSetThresholds(b, -1.0f, -1.0f);
            QVODE_BodyEnable(b);
        }
    } else if (!bLocked && lock) {
        bLocked = true;
        if (Universal(jointID)) {
            // Low and high stop both take the current angle: at angles 0.3 and -0.1 the stops
            // become 0.3/0.3 and -0.1/-0.1. A joint that bent while loose is thus locked in its
            // new pose.
            const float a1 = (float)dJointGetUniversalAngle1(jointID), a2 = (float)dJointGetUniversalAngle2(jointID);
            SetStops(jointID, a1, a1, a2, a2);
        }
        // Held still, the lone body falls asleep almost at once.
        if (dBodyID b = LoneBody(jointID)) QVODE_AdisSetThresholds(b, 1000.0f, 40.0f);
    }
}

// Returns false once the joint is worn out, and the caller has to act on that, as nothing is
// released here. wrenchTime carries the state: below zero it is waiting, at zero it is idle, and
// above zero it is losing health. A missing joint or a definition without PDF_Severable gives
// true.
bool QVPhysics_Joint::UpdateHealth() {
    if (!jointID || !Severable(pPhysDef)) return true;
    const float dt = gUpdateTimeDelta;
    if (wrenchTime < 0) {
        wrenchTime += dt;
        // Clamped because an overshoot above zero would be read as a wrench and cost health.
        if (wrenchTime > 0) wrenchTime = 0;
        return true;
    }
    dBodyID b0 = dJointGetBody(jointID, 0), b1 = dJointGetBody(jointID, 1);
    if (!pFeedback) {
        // Without a feedback block any contact on either body counts as a hit, and starts a wrench
        // of 0.2 seconds with the stops loosened. A neighbour under strain just makes this joint
        // start measuring its own load.
        if (BodyHitSomething(b0) || BodyHitSomething(b1)) {
            AssignFeedback();
            wrenchTime = 0.2f;
            SetLockConstraints(false);
        } else if (BodyBeingWrenched(b0) || BodyBeingWrenched(b1)) {
            AssignFeedback();
        }
    } else if (wrenchTime == 0) {
        // The exact comparison works because the countdown below is clamped to 0. While a wrench
        // is running the load is not measured again.
        if (FeedbackWrenchesJoint()) {
            SetLockConstraints(false);
            wrenchTime = 0.2f;
        } else {
            SetLockConstraints(true);
            // The block goes back to its pool when both bodies are asleep. Until then a quiet
            // joint keeps measuring.
            if (BodyIsDisabled(b0) && BodyIsDisabled(b1)) RemoveFeedback();
        }
    }
    if (wrenchTime > 0) {
        wrenchTime -= dt;
        // With a dt of 0.0625 each step costs 0.625, so a health of 1 goes to 0.375, then to
        // -0.25, and breaks on the second step. A health of 3 has 0.5 left after four steps, when
        // the 0.2 seconds have run out.
        jointHealth -= 10.0f * dt;
        if (jointHealth <= 0) {
            bPushOut = true;
            return false;
        }
        if (wrenchTime <= 0) wrenchTime = 0;
    }
    return true;
}

// Borrows a block for ODE to write the joint's forces into. If the pool is empty the joint stays
// without one, and UpdateHealth goes on judging it by contacts and neighbours.
void QVPhysics_Joint::AssignFeedback() {
    if (!jointID || pFeedback) return;
    QVPhysics_Internal_odeGlobal& g = G();
    dJointFeedback* f = (dJointFeedback*)g.freeJointFeedbackList.Pop();
    if (!f) return;
    // The block is cleared after this, as FeedbackWrenchesJoint would otherwise read the forces of
    // its last user if no step has run in between.
    g.usedJointFeedbackList.Push(f);
    *f = dJointFeedback{};
    pFeedback = f;
    dJointSetFeedback(jointID, f);
}

void QVPhysics_Joint::RemoveFeedback() {
    if (!pFeedback) return;
    QVPhysics_Internal_odeGlobal& g = G();
    g.freeJointFeedbackList.Push(pFeedback);
    g.usedJointFeedbackList.Remove(pFeedback);
    pFeedback = nullptr;
    // ODE writes to the block on each step while the pointer is set, and the block may soon belong
    // to another joint.
    if (jointID) dJointSetFeedback(jointID, nullptr);
}

// Looks at the contact joints attached to the body right now, so it must run while those of the
// current step still exist. Resting contact counts as much as a blow, but a sleeping body counts
// as not hit.
bool QVPhysics_Joint::BodyHitSomething(dBodyID body) {
    if (!body || !dBodyIsEnabled(body)) return false;
    for (int i = 0; i < dBodyGetNumJoints(body); i++)
        if (dJointGetType(dBodyGetJoint(body, i)) == dJointTypeContact) return true;
    return false;
}

bool QVPhysics_Joint::BodyBeingWrenched(dBodyID body) {
    if (!body) return false;
    for (int i = 0; i < dBodyGetNumJoints(body); i++) {
        dJointID j = dBodyGetJoint(body, i);
        if (dJointGetType(j) == dJointTypeContact) continue;
        // Relies on the user data of each joint that is not a contact being null or a
        // QVPhysics_Joint. Anything else stored there would be misread by this cast.
        QVPhysics_Joint* w = (QVPhysics_Joint*)dJointGetData(j);
        if (w && w != this && w->wrenchTime > 0) return true;
    }
    return false;
}

// The missing body of a joint to the world counts as asleep, so such a joint depends on its one
// real body.
bool QVPhysics_Joint::BodyIsDisabled(dBodyID body) { return !body || !dBodyIsEnabled(body); }

// Compares the load on one side of the joint with jointStrength, first as plain force, then as
// torque per mass. The second body is measured if there is one, otherwise the first.
bool QVPhysics_Joint::FeedbackWrenchesJoint() {
    if (!pFeedback || !jointID) return false;
    const bool second = dJointGetBody(jointID, 1) != nullptr;
    const dReal* f = second ? pFeedback->f2 : pFeedback->f1;
    const dReal* t = second ? pFeedback->t2 : pFeedback->t1;
    dBodyID measured = dJointGetBody(jointID, second ? 1 : 0);
    if (Len(f) > jointStrength) return true;
    float torque = 0.0f;
    if (measured) {
        dMass m;
        dBodyGetMass(measured, &m);
        // This comes to torque / (10000 * mass). With a mass of 2 and a strength of 5, a torque of
        // 120000 gives 6 and wrenches the joint, while 100000 gives exactly 5 and does not. A body
        // without mass is judged by force alone.
        if (m.mass > 0) torque = 100.0f * Len(t) / (1000000.0f * (float)m.mass);
    }
    return torque > jointStrength;
}

// Follows the chain upwards: a joint to the world, to an entity or to something without an actor
// is fixed, and otherwise the answer is that of the actor it hangs from. No joint means not fixed.
bool QVPhysics_Joint::IsFixed() {
    if (!jointID) return false;
    QVPhysicsActor_Info* c = pConnectedPhysInfo;
    if (!c || !c->pActor || QVPhysicsActor_IsEntity(c->pActor)) return true;
    return QVPhysicsActor_IsFixed(c->pActor);
}

bool QVPhysics_Joint::NeedsPushOut(QVProp* prop) {
    return bPushOut && pConnectedPhysInfo && pConnectedPhysInfo->pColInfo &&
           pConnectedPhysInfo->pColInfo->pProp == prop;
}

// ---------------------------------------------------------------------------
// The break message.

void QVPhysicsActor_Internal::SendJointBreakMessage(QVPhysics_Joint* joint) {
    // The anchor and bodies are read from the live joint, so this has to run before Deinit.
    if (!joint || !Universal(joint->jointID)) return;
    dVector3 a;
    dJointGetUniversalAnchor(joint->jointID, a);
    QVVector3 anchor((float)a[0], (float)a[1], (float)a[2]);
    dBodyID b0 = dJointGetBody(joint->jointID, 0), b1 = dJointGetBody(joint->jointID, 1);
    QVPhysicsActor_Internal* a0 = b0 ? (QVPhysicsActor_Internal*)dBodyGetData(b0) : nullptr;
    QVPhysicsActor_Internal* a1 = b1 ? (QVPhysicsActor_Internal*)dBodyGetData(b1) : nullptr;
    TZProp* prop = Prop();
    if (!prop) return;
    // Despite the name `child`, this is the prop the joint was connected to. It is looked up
    // before the first message, so whatever that handler does to the joint cannot change who gets
    // the second.
    QVPhysicsActor_Info* c = joint->pConnectedPhysInfo;
    QVProp* child = c && c->pColInfo ? c->pColInfo->pProp : nullptr;
    void* other = nullptr;
    // Stays null for a joint to the world, where there is no second actor to name.
    if (b0 && b1) other = Handle(a0 == this ? a1 : a0);
    ODEJointBreakMessage msg;
    msg.Init(&anchor, joint, other);
    prop->Message(&msg);
    if (child) {
        ODEChildJointBreakMessage cm;
        cm.Init(prop);
        child->Message(&cm);
    }
}

// ---------------------------------------------------------------------------
// Attaching.

namespace {

PhysicsDefinition* Definition(QVPhysicsActor_Internal* a) { return a->ODEdata.joint.pPhysDef; }

// The offset of the child's own meeting point in its model, turned by F.
QVVector3 ChildOffset(QVPhysicsActor_Internal* child, const PhysicsDefinition* def, const Matrix& F) {
    QVVector3 offset = def->anchorPoint;
    int index = -1;
    if (child->originalModel && def->pBoneName &&
        QVModel_RefPointExists(child->originalModel, def->pBoneName, &index) && index >= 0) {
        Matrix m;
        // The matrix is asked for in the model's own space here, since the offset is turned by F
        // below. The attach code passes true where it needs a world position.
        if (QVModel_GetRefPointMatrix(child->originalModel, index, &m, false)) offset = m.Translation3();
    }
    return ApplyRotMatrix(offset, &F);
}

// The scale is taken out because a physics body holds just rotation and position. SetXform must
// come first, as UpdateModelXform reads the pose back from the actor.
void Place(QVPhysicsActor_Internal* child, const Matrix& F, const QVVector3& at) {
    Matrix m = F;
    m.NormalizeScale();
    m.SetTranslation(at);
    child->SetXform(m);
    child->UpdateModelXform();
    child->UpdateAttachedXforms();
}

dJointID NewUniversal(QVPhysicsActor_Internal* child, dBodyID parent, const QVVector3& anchor, float stop) {
    dJointID j = G().getNewUniversalJoint();
    if (!j) return nullptr;
    // ODE stores anchor and axes relative to the attached bodies, so attaching comes first, and
    // the child must already stand in its final place. A null parent means the world. The stops
    // are in radians, 1.5 being about 86 degrees.
    dJointAttach(j, child->ODEdata.body, parent);
    dJointSetUniversalAnchor(j, anchor.x, anchor.y, anchor.z);
    SetStops(j, -stop, stop, -stop, stop);
    return j;
}

void SetAxes(dJointID j, const QVVector3& a1, const QVVector3& a2) {
    dJointSetUniversalAxis1(j, a1.x, a1.y, a1.z);
    dJointSetUniversalAxis2(j, a2.x, a2.y, a2.z);
}

// Cases 1 and 2: the child placed at frame F (its reference point meeting
// F's origin) and, for a universal definition, joined to `parent`.
void AttachAtFrame(QVPhysicsActor_Internal* child, dBodyID parent, const Matrix& F, int refPoint,
                   QVPhysicsActor_Info* connected, bool setAxes) {
    PhysicsDefinition* def = Definition(child);
    const QVVector3 anchor = F.Translation3();
    // With F at (10, 0, 0) and a turned offset of (0, 0, 2) the child is put at (10, 0, -2), so
    // its meeting point lands on F's origin.
    Place(child, F, anchor - ChildOffset(child, def, F));
    // Other joint kinds are placed and get no joint.
    if (def->joint != QVPhys_JointUniversal) return;
    dJointID j = NewUniversal(child, parent, anchor, 1.5f);
    if (!j) return;
    if (setAxes) SetAxes(j, F.XAxis3(), F.YAxis3());
    child->ODEdata.joint.CreateJoint(j, false, def->jointHealth, def->jointStrength, def->constraint_min,
                                     def->constraint_max, refPoint, connected);
}

}  // namespace

void AttachActorToRefPoint(QVPhysicsActor_Internal* parent, QVPhysicsActor_Info* info,
                           QVPhysicsActor_Internal* child, int refPoint) {
    // An actor that is already attached stays where it is. A parent actor wins over info, info
    // alone joins the child to the world at a point on that prop's model, and with neither the
    // child is fixed where it stands. Missing parts end the call without a report.
    if (!child || child->ODEdata.joint.IsAttached()) return;
    if (parent) {
        if (!child->ODEdata.body || !Definition(child) || !parent->originalModel) return;
        Matrix F;
        if (!QVModel_GetRefPointMatrix(parent->originalModel, refPoint, &F, true)) return;
        // If the parent has no body, the null passed here joins the child to the world at the same
        // point.
        AttachAtFrame(child, parent->ODEdata.body, F, refPoint, info, true);
        return;
    }
    if (info) {
        QVProp* prop = info->pColInfo ? info->pColInfo->pProp : nullptr;
        QVModel* model = prop ? prop->pModel : nullptr;
        if (!model || !child->ODEdata.body || !Definition(child)) return;
        Matrix F;
        if (!QVModel_GetRefPointMatrix(model, refPoint, &F, true)) return;
        // The axes come from the reference frame here too, so that a pooled
        // joint never keeps the axes of its last use.
        AttachAtFrame(child, nullptr, F, refPoint, info, true);
        return;
    }
    if (!child->ODEdata.body) return;
    Matrix W = child->originalModel ? *QVModel_GetWorldMatrix(child->originalModel) : Matrix::identity;
    // GetRotation writes the whole matrix, so the translation has to be set after it.
    if (!child->originalModel) child->GetRotation(&W, -1);
    if (!child->originalModel) {
        QVVector3 p;
        child->GetPosition(&p, -1);
        W.SetTranslation(p);
    }
    PhysicsDefinition* def = Definition(child);
    if (def && def->joint == QVPhys_JointUniversal) {
        // The child is not moved in this case, so its anchor is carried into the world by its own
        // matrix. A named reference point replaces it if the model has one.
        QVVector3 anchor = ApplyMatrix(def->anchorPoint, &W);
        int index = -1;
        if (child->originalModel && def->pBoneName &&
            QVModel_RefPointExists(child->originalModel, def->pBoneName, &index) && index >= 0) {
            Matrix m;
            if (QVModel_GetRefPointMatrix(child->originalModel, index, &m, true)) anchor = m.Translation3();
        }
        dJointID j = NewUniversal(child, nullptr, anchor, 1.5f);
        if (!j) return;
        SetAxes(j, W.XAxis3(), -W.YAxis3());
        child->ODEdata.joint.CreateJoint(j, false, def->jointHealth, def->jointStrength, def->constraint_min,
                                         def->constraint_max, refPoint, nullptr);
        return;
    }
    // Welded to the world: no play and locked at once.
    dJointID j = NewUniversal(child, nullptr, W.Translation3(), 0.0f);
    if (!j) return;
    SetAxes(j, W.XAxis3(), W.YAxis3());
    // A health of 0 matters just for a severable definition, where the first step of a wrench
    // breaks the joint. Otherwise UpdateHealth returns before it touches health.
    const QVVector3 zero;
    child->ODEdata.joint.CreateJoint(j, false, 0.0f, 100.0f, zero, zero, refPoint, nullptr);
}

// With sendMessage the joint itself is left untouched and just the message goes out.
void DetachProp(QVPhysicsActor_Internal* actor, bool sendMessage) {
    if (!actor || !actor->ODEdata.body) return;
    QVPhysics_Joint& j = actor->ODEdata.joint;
    if (!j.jointID) return;
    if (sendMessage) {
        actor->SendJointBreakMessage(&j);
        return;
    }
    if (j.jointHealth > 0) {
        j.jointHealth = 0;
        // A joint with health left is not released at once: it is set up so that UpdateHealth
        // takes a severable one below zero on its next call and reports the break in the usual
        // way. A joint already at 0 is released here.
        j.wrenchTime = 0.1f;
    } else {
        j.Deinit();
    }
}

void QVPhysics_AttachToRefPoint(QVPhysicsActor* parent, QVPhysicsActor_Info* info, QVPhysicsActor* child,
                                int refPoint) {
    if (!child) return;
    AttachActorToRefPoint(Internal(parent), info, Internal(child), refPoint);
}

void QVPhysics_DetachProp(QVPhysicsActor* actor) { DetachProp(Internal(actor), false); }
