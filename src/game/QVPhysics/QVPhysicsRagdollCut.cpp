// Cutting a ragdoll's severable bones off (bones rearranged so that each
// mesh moves with the bones that stay together, the meshes grouped into
// drawing islands, the joints at the cuts freed), and the reference-point
// shapes of large creatures, which live in the same bone records.
#include <cmath>

#include "game/QVPhysics/QVPhysicsInternal.h"
#include "gameplay/TZProp.h"
#include "platform/OS.h"
#include "qv/core/QVString.h"
#include "qv/render/Animation.h"
#include "qv/render/QVModel.h"

namespace {

// The bone record is full: a 17th bone is refused.
bool RoomForBone(const ODERagdoll* r, const char* what) {
    // Has to be asked before numBones is raised, as the callers take the next record without a
    // check of their own.
    if (r->numBones < kRagdollBones) return true;
    OSReport("Physics: %s needs more than %d bones; refused\n", what, kRagdollBones);
    return false;
}

// A missing reference point gives size 0 instead of a read through null.
float FirstSize(const RefPoint* rp) { return rp ? rp->orientation.m[0][3] : 0.0f; }

// Serves the log lines alone, and never returns null because the result goes to a %s.
const char* BoneName(const ODEbone& b) {
    const char* n = b.actor ? b.actor->GetName() : nullptr;
    return n ? n : "a bone without a body";
}

}  // namespace

// Marks the cuts first and then rearranges the bones by those marks, so the order of the two calls
// matters. Before the ragdoll is live only the records change, and EnableRagDoll later builds
// bodies to match. On a live one the bodies and joints change at once.
void QVPhysicsActor_Internal::CutUpRagdoll(QVPhysics_Internal_odeGlobal& g) {
    TZProp* prop = Prop();
    if (!prop || !prop->pModel) return;
    CalculateRagdollCuts(prop->pModel);
    rebuildBonesForCuts(g);
    // EnableRagDoll switched collision and updating off for this actor; cutting a live ragdoll
    // switches both on again.
    if (ODEdata.flags & ODEF_Ragdolling) {
        SetCollisionStatus(true, true, true);
        SetUpdateStatus(true);
    }
}

// Turns each severable bone into a cut one and gives the meshes that bones move islands of their
// own, so that parts can be drawn apart. With three meshes, all moved by bones, the masks are 1, 2
// and 4. With nothing severable the model stays one island.
void QVPhysicsActor_Internal::CalculateRagdollCuts(QVModel* model) {
    ODERagdoll* r = ODEdata.pDolly;
    if (!r) return;
    int cuts = 0;
    for (int i = 0; i < r->numBones; i++)
        if (r->bones[i].flags & ODEBF_Severable) {
            r->bones[i].flags |= ODEBF_Cut;
            cuts++;
        }
    if (cuts == 0) {
        SetOneIsland(model);
        return;
    }
    r->numIslands = 0;
    const int meshes = model ? QVModel_GetNmbrOfSubObjects(model, SOT_Mesh) : 0;
    for (int s = 0; s < meshes; s++) {
        bool moved = false;
        // A mask has 32 bits, so the test on s keeps the shift defined; a mesh from number 32 up
        // counts as moved by no bone.
        for (int i = 0; i < r->numBones && s < 32; i++)
            if (r->bones[i].subObjectsAffected & (1u << s)) moved = true;
        if (moved) {
            if (s < kRagdollBones) r->islandBodyMask[s] = 1u << s;
            r->numIslands++;
        } else {
            // A mesh that no bone moves belongs to no severed part and is switched off.
            QVModel_EnableSubObject(model, SOT_Mesh, s, false, 1);
        }
    }
}

// Releases the joint but leaves its slot counted in numJoints, because the other bones find their
// joints by position. The parent index is left alone as well; rebuildBonesForCuts decides what
// becomes of it.
void QVPhysicsActor_Internal::freeNSeverJointFromParent(QVPhysics_Internal_odeGlobal&, int bone) {
    ODERagdoll* r = ODEdata.pDolly;
    if (!r || bone < 0 || bone >= r->numBones) return;
    ODEbone& b = r->bones[bone];
    if (b.jointIndex >= 0 && b.jointIndex < kRagdollBones) r->joints[b.jointIndex].Deinit();
    b.jointIndex = -1;
}

// Makes a second body with the shape, pose, material and density of a bone's present one, for a
// bone record that is being split. The sizes are read from the live ODE shape, so no reference
// point is needed. Returns null when there is no shape to copy or its class is not one of the
// three handled.
QVPhysicsActor_Internal* QVPhysicsActor_Internal::duplicateBone(int bone) {
    ODERagdoll* r = ODEdata.pDolly;
    if (!r || bone < 0 || bone >= r->numBones || !r->bones[bone].actor) return nullptr;
    QVPhysicsActor_Internal* src = r->bones[bone].actor;
    QVPhysics_GeomData* rec = src->ODEdata.pGeoms;
    if (!rec || !rec->geom) return nullptr;
    // The recorded shape may be a holder around the real one, and the class and sizes have to come
    // from the shape inside.
    dGeomID inner = QVPhys_HeldGeom(rec->geom);
    QVVector3 sizes;
    unsigned char shape;
    switch (dGeomGetClass(inner)) {
    case dSphereClass:
        shape = QVPhys_Sphere;
        sizes = QVVector3((float)dGeomSphereGetRadius(inner), 0, 0);
        break;
    case dBoxClass: {
        dVector3 l;
        dGeomBoxGetLengths(inner, l);
        shape = QVPhys_Box;
        sizes = QVVector3((float)l[0], (float)l[1], (float)l[2]);
        break;
    }
    case dCapsuleClass: {
        dReal rad, len;
        dGeomCapsuleGetParams(inner, &rad, &len);
        shape = QVPhys_Capsule;
        sizes = QVVector3((float)rad, (float)len, 0);
        break;
    }
    default: return nullptr;
    }
    // Placed where the source bone is now.
    Matrix at;
    src->GetRotation(&at, -1);
    QVVector3 p;
    src->GetPosition(&p, -1);
    at.SetTranslation(p);
    QVVector3 offset;
    // When there is a holder, the inner shape's position is its offset within that holder, and the
    // copy needs the same offset. Otherwise the offset stays at its default.
    if (inner != rec->geom) {
        const dReal* ip = dGeomGetPosition(inner);
        offset = QVVector3((float)ip[0], (float)ip[1], (float)ip[2]);
    }
    const QVPhys_MovementState state =
        (r->bones[bone].flags & ODEBF_Kinematic) ? QVPhys_MoveState_Kinematic : QVPhys_MoveState_Dynamic;
    QVVector4 colour = src->groundColour;
    QVPhysicsActor* a = QVPhysics_CreateShapeExplicit(shape, at, sizes, state, src->GetName(), rec->matId, offset,
                                                      rec->density, &colour, QV_ALL_SHAPES, QV_ALL_SHAPES);
    QVPhysicsActor_Internal* n = Internal(a);
    if (n) {
        n->pPhysicsIsland = src->pPhysicsIsland;
        n->SetUserData(src->pUserData);
    }
    return n;
}

// Joins a bone to its recorded parent with a new joint of the bone's own type. rebuildBonesForCuts
// calls it for the new half of a split, once that record has its actor, parent and flags.
void QVPhysicsActor_Internal::attachToParent(QVPhysics_Internal_odeGlobal& g, int bone) {
    ODERagdoll* r = ODEdata.pDolly;
    if (!r || bone < 0 || bone >= r->numBones) return;
    ODEbone& b = r->bones[bone];
    // The cut flag blocks the joint, so a record copied from a cut bone must have the flag cleared
    // first if it is to stay attached. Released slots still count in numJoints, so they use up the
    // limit tested here.
    if (!b.actor || b.boneParentIndex < 0 || (b.flags & ODEBF_Cut) || r->numJoints >= kRagdollBones) return;
    QVPhysicsActor_Internal* parent = r->bones[b.boneParentIndex].actor;
    if (!parent) return;
    dJointID j = b.jointType == QVPhys_JointUniversal ? g.getNewUniversalJoint()
                 : b.jointType == QVPhys_JointBall    ? g.getNewBallJoint()
                 : b.jointType == QVPhys_JointFixed   ? g.getNewFixedJoint()
                                                      : nullptr;
    if (!j) return;
    dJointAttach(j, b.actor->ODEdata.body, parent->ODEdata.body);
    b.jointIndex = r->numJoints;
    QVVector3 anchor;
    TZProp* prop = Prop();
    // The joint turns about the animation node where there is one, and about the body's own
    // position otherwise.
    if (prop && prop->pModel && b.boneIndex >= 0)
        QVModel_CalculateNodeWorldPosition(prop->pModel, b.boneIndex, &anchor);
    else
        b.actor->GetPosition(&anchor, -1);
    if (b.jointType == QVPhys_JointUniversal) {
        dJointSetUniversalAnchor(j, anchor.x, anchor.y, anchor.z);
        dJointSetUniversalParam(j, dParamLoStop, -dInfinity);
        dJointSetUniversalParam(j, dParamLoStop2, -dInfinity);
        dJointSetUniversalParam(j, dParamHiStop, b.maxJointLimit.x);
        dJointSetUniversalParam(j, dParamHiStop2, b.maxJointLimit.y);
        dJointSetUniversalParam(j, dParamLoStop, b.minJointLimit.x);
        dJointSetUniversalParam(j, dParamLoStop2, b.minJointLimit.y);
    } else if (b.jointType == QVPhys_JointBall) {
        dJointSetBallAnchor(j, anchor.x, anchor.y, anchor.z);
    } else {
        dJointSetFixed(j);
    }
    r->joints[r->numJoints].CreateJoint(j, false, 100.0f, 10.0f, b.minJointLimit, b.maxJointLimit, -1, nullptr);
    r->numJoints++;
}

// Settles each cut by comparing the meshes moved by the child (c) with those moved by its parent
// (p). A mesh can't be torn in two, so where both bones move the same mesh, a bone is split into
// two records and the cut falls between them. On a live ragdoll the new record also gets a body
// and a joint.
void QVPhysicsActor_Internal::rebuildBonesForCuts(QVPhysics_Internal_odeGlobal& g) {
    ODERagdoll* r = ODEdata.pDolly;
    if (!r) return;
    const bool live = (ODEdata.flags & ODEF_Ragdolling) != 0;
    // Fixed before the loop, so records added by the splits are not examined as cuts themselves.
    const int count = r->numBones;
    TZProp* prop = Prop();
    const char* who = QVProp_TypeName(prop);
    const int id = prop ? prop->uniqueID : 0;
    for (int ci = 0; ci < count; ci++) {
        ODEbone& C = r->bones[ci];
        if (C.boneParentIndex < 0 || !(C.flags & ODEBF_Cut)) continue;
        const int pi = C.boneParentIndex;
        ODEbone& P = r->bones[pi];
        const unsigned int c = C.subObjectsAffected, p = P.subObjectsAffected;
        // Both bones move exactly the same meshes, so there is nothing to part them along and the
        // cut is withdrawn.
        if (c == p) {
            // No mesh in common, as with c = 0b10 and p = 0b01: the joint alone is released.
            // Before the ragdoll is live there is no joint yet, and clearing the parent keeps
            // EnableRagDoll from making one.
            C.flags &= ~ODEBF_Cut;
        } else if (!(c & p)) {
            if (live)
                freeNSeverJointFromParent(g, ci);
            else
                C.boneParentIndex = -1;
            OSReport("Physics: %s %d cuts bone %d (%s) from bone %d\n", who, id, ci, BoneName(C), pi);
        } else if (!(c & ~p)) {
            // The parent moves meshes of its own: it splits, and the part that
            // moves the child's meshes leaves with the child.
            if (!RoomForBone(r, "a ragdoll cut")) continue;
            const int ni = r->numBones++;
            if (live) freeNSeverJointFromParent(g, pi);
            ODEbone& N = r->bones[ni];
            // Copied while P still has its old parent and flags, so that the new record takes P's
            // place in the skeleton. The changes to P below must stay after this line.
            N = P;
            N.subObjectsAffected = p & ~c;
            // The copied index would name P's joint slot, which is not this record's;
            // attachToParent fills in a new one.
            N.jointIndex = -1;
            N.actor = live ? duplicateBone(pi) : nullptr;
            P.subObjectsAffected = c;
            P.boneParentIndex = -1;
            P.flags |= ODEBF_Cut;
            // The cut has moved up to between P and its former parent. The child keeps its joint
            // to P, and the two leave together.
            C.flags &= ~ODEBF_Cut;
            if (live) attachToParent(g, ni);
            OSReport("Physics: %s %d splits bone %d (%s): bone %d stays on bone %d, bone %d leaves with bone %d\n", who,
                     id, pi, BoneName(P), ni, N.boneParentIndex, pi, ci);
        } else {
            // The child shares meshes with its parent: the shared part stays.
            if (!RoomForBone(r, "a ragdoll cut")) continue;
            const int ni = r->numBones++;
            // The child's joint goes before the copy is made. With c = 0b110 and p = 0b011, the
            // new record takes the shared 0b010 and stays on the parent, while the child keeps
            // 0b100 and leaves.
            if (live) freeNSeverJointFromParent(g, ci);
            ODEbone& N = r->bones[ni];
            N = C;
            N.subObjectsAffected = c & p;
            // The copy inherits the cut flag, and attachToParent would refuse to join it with that
            // flag set.
            N.flags &= ~ODEBF_Cut;
            N.jointIndex = -1;
            N.actor = live ? duplicateBone(ci) : nullptr;
            C.subObjectsAffected = c & ~p;
            C.boneParentIndex = -1;
            if (live) attachToParent(g, ni);
            OSReport("Physics: %s %d splits bone %d (%s): bone %d stays on bone %d, bone %d leaves\n", who, id, ci,
                     BoneName(C), ni, pi, ci);
        }
    }
}

// Gives a large creature its shapes: a sphere for each "R_Collision_" point and a capsule for each
// pair of "R_Capsules_B_" and "R_Capsules_T_" points. They use the ragdoll's bone records but have
// no node, parent or joint, and are created in the state that follows reference points.
void QVPhysicsActor_Internal::InitBehemothData(QVPhysics_Internal_odeGlobal&, unsigned int materialID) {
    QVPhysics_AttachDollyToActor(Handle(this));
    ODERagdoll* r = ODEdata.pDolly;
    const QVModel* model = originalModel;
    if (!r || !model) return;
    const int n = QVModel_GetNmbrOfRefPoints(model);
    int S = 0, C = 0, index;
    // There can't be more numbered names than points, so n bounds the count. The loops below run
    // to S and C, so the numbers in the names have to run on from 01.
    for (int i = 1; i <= n; i++) {
        if (QVModel_RefPointExists(model, Str_Printf("R_Collision_%02d", i), &index)) S++;
        if (QVModel_RefPointExists(model, Str_Printf("R_Capsules_B_%02d", i), &index) &&
            QVModel_RefPointExists(model, Str_Printf("R_Capsules_T_%02d", i), &index))
            C++;
    }
    QVVector4 colour = groundColour;
    auto fill = [&](int point) -> ODEbone& {
        // Takes the next record unchecked; RoomForBone has to be asked before each call.
        ODEbone& b = r->bones[r->numBones++];
        b.Reset();
        b.refPointIndex = point;
        b.flags = ODEBF_Kinematic;
        return b;
    };
    // Ties a new actor to its points and to this actor's model and user data. A top point of -1
    // marks a sphere, which the count at the end relies on. A failed creation passes null through,
    // and the record stays without an actor.
    auto adopt = [&](QVPhysicsActor* a, int point, int top) {
        QVPhysicsActor_Internal* x = Internal(a);
        if (!x) return x;
        x->ODEdata.refPoint = point;
        x->ODEdata.refTopPoint = top;
        x->originalModel = originalModel;
        x->SetUserData(pUserData);
        return x;
    };
    for (int i = 1; i <= S; i++) {
        int rp = -1;
        if (!QVModel_RefPointExists(model, Str_Printf("R_Collision_%02d", i), &rp) || rp < 0) continue;
        if (!RoomForBone(r, "a large creature")) break;
        ODEbone& b = fill(rp);
        Matrix frame = Matrix::identity;
        QVVector3 at;
        QVModel_CalculateRefPointWorldPosition(model, rp, &at);
        frame.SetTranslation(at);
        QVVector3 sizes(FirstSize(QVModel_GetRefPointData(model, rp)), 0, 0), offset;
        b.actor = adopt(QVPhysics_CreateShapeExplicit(QVPhys_Sphere, frame, sizes, QVPhys_MoveState_RefPoint,
                                                      QVModel_GetRefPointName(model, rp), materialID | 0x1001, offset,
                                                      2e-5f, &colour, QV_ALL_SHAPES, QV_ALL_SHAPES | QV_BEHEMOTH_SHAPES),
                        rp, -1);
    }
    for (int i = 1; i <= C; i++) {
        int bottom = -1, top = -1;
        if (!QVModel_RefPointExists(model, Str_Printf("R_Capsules_B_%02d", i), &bottom) ||
            !QVModel_RefPointExists(model, Str_Printf("R_Capsules_T_%02d", i), &top) || bottom < 0 || top < 0)
            continue;
        QVVector3 A, B;
        QVModel_CalculateRefPointWorldPosition(model, bottom, &A);
        QVModel_CalculateRefPointWorldPosition(model, top, &B);
        const float L = sqrtf((B - A).Dot());
        // Two points this close give no usable direction for the capsule. The test comes before a
        // record is taken, so none is wasted.
        if (L <= 0.01f) continue;
        if (!RoomForBone(r, "a large creature")) break;
        ODEbone& b = fill(bottom);
        Matrix frame;
        GetCapsuleMatrixFrom2RefPoints(this, frame, bottom, top);
        // An ODE capsule is centred on its origin and lies along z, so it is moved by half its
        // length: with L = 4 the offset is (0, 0, 2).
        QVVector3 sizes(FirstSize(QVModel_GetRefPointData(model, bottom)), L, 0), offset(0, 0, 0.5f * L);
        b.actor = adopt(QVPhysics_CreateShapeExplicit(QVPhys_Capsule, frame, sizes, QVPhys_MoveState_RefPoint,
                                                      QVModel_GetRefPointName(model, bottom), materialID | 0x1001,
                                                      offset, 2e-5f, &colour, QV_ALL_SHAPES,
                                                      QV_ALL_SHAPES | QV_BEHEMOTH_SHAPES),
                        bottom, top);
    }
    // Counts the actors that were really made, which can be fewer than S + C.
    int spheres = 0, capsules = 0;
    for (int i = 0; i < r->numBones; i++)
        if (QVPhysicsActor_Internal* b = r->bones[i].actor) (b->ODEdata.refTopPoint >= 0 ? capsules : spheres)++;
    TZProp* prop = Prop();
    OSReport("Physics: %s %d is a large creature of %d spheres and %d capsules\n", QVProp_TypeName(prop),
             prop ? prop->LogID() : 0, spheres, capsules);
}

void QVPhysics_CutUpRagDoll(QVPhysicsActor* actor) {
    if (actor) Internal(actor)->CutUpRagdoll(QVPhysics_Internal::globalPhysics);
}
