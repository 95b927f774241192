// Ragdolls: the bone list read from the model's "R_R_" points and "Z_"
// nodes, one small physics actor per bone joined to its parent by a limited
// universal joint, the bodies' poses copied back into the animation as
// custom matrices, the drawing islands, and the release.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "game/QVPhysics/QVPhysicsInternal.h"
#include "gameplay/TZProp.h"
#include "qv/render/Animation.h"
#include "qv/render/QVModel.h"

namespace {

// The bone tables map at most this many nodes and reference points.
constexpr int kMapped = 64;

// Ends with `tail` of length n, ignoring case.
bool EndsWith(const char* name, const char* tail, size_t n) {
    // A null name counts as length 0, so a non-empty tail fails the length test before the pointer
    // is used.
    const size_t l = name ? strlen(name) : 0;
    return l >= n && strncasecmp(name + l - n, tail, n) == 0;
}

// Working blocks of a build, given back together.
struct Blocks {
    void* p[3] = {nullptr, nullptr, nullptr};
    // A request for zero bytes gives null, the same answer as a failed malloc, so a caller for
    // whom zero items is fine must check the count as well.
    void* Take(int i, size_t bytes) { return p[i] = bytes ? malloc(bytes) : nullptr; }
    // Runs on each return path of the function that owns the blocks, which is why the early
    // returns there free nothing themselves. Slots not taken are null, and free ignores null.
    ~Blocks() {
        for (void* q : p) free(q);
    }
};

}  // namespace

// The value -1 marks an index as not set: no node, no parent, no reference point, no joint. The
// actor pointer is dropped, not released, so a live body has to be removed first.
void ODEbone::Reset() {
    actor = nullptr;
    boneIndex = boneParentIndex = -1;
    subObjectsAffected = 0;
    refPointIndex = -1;
    ReferencePointMatrix = Matrix::identity;
    jointType = QVPhys_JointFree;
    minJointLimit = maxJointLimit = QVVector3();
    flags = 0;
    jointIndex = -1;
}

// Forgets the actors and the joint group without destroying them. On a live ragdoll the release in
// FreeRagDoll has to come before this.
void ODERagdoll::Reset() {
    bChoppedUp = false;
    numBones = numJoints = 0;
    jointGroup = nullptr;
    for (ODEbone& b : bones) b.Reset();
    for (QVPhysics_Joint& j : joints) j.Init();
    numIslands = 0;
    for (unsigned int& m : islandBodyMask) m = 0;
}

// Takes the first bone without a parent. No bones gives -1, and a table in which each bone names a
// parent falls back to bone 0.
int ODERagdoll::GetRootBone() const {
    if (numBones < 1) return -1;
    for (int i = 0; i < numBones; i++)
        if (bones[i].boneParentIndex < 0) return i;
    return 0;
}

// Splits a rotation into a yaw and the pitch left once that yaw is taken out, and writes both
// negated, in radians, to out->y and out->x. EnableRagDoll uses them to shift the joint stops by
// the pose the bones are in when they are joined.
void MathTools_GetPY(Matrix& M, QVVector3* out) {
    if (!out) return;
    *out = QVVector3();
    const float pi = 3.1415927f;
    const QVVector3 X = M.row[0], Z = M.row[2];
    float yaw;
    // Near the vertical the x and z of the Z row are too short to give a heading, so from 0.9
    // upwards the yaw is read from the X row instead. Elsewhere the signs of Z.z and Z.x pick the
    // branch, since asinf covers just half a turn: Z = (0.5, 0, -0.866) gives pi - 0.524 = 2.618,
    // so out->y is -2.618.
    if (std::fabs(Z.y) < 0.9f) {
        if (X.x >= 0.9f)
            yaw = 0;
        else if (Z.z >= 0)
            yaw = asinf(Z.x);
        else if (Z.x >= 0)
            yaw = pi - asinf(Z.x);
        else
            yaw = -pi - asinf(Z.x);
    } else {
        if (X.x >= 0)
            yaw = -asinf(X.z);
        else if (X.z >= 0)
            yaw = -pi + asinf(X.z);
        else
            yaw = pi - asinf(X.z);
    }
    Matrix R = Matrix::identity;
    R.RotateYaw(&R, yaw);
    const QVVector3 V = ApplyRotMatrix(Z, &R);
    // Rounding can push a unit row slightly past 1, and asinf would then return NaN, which would
    // go on into the joint stops.
    const float vy = std::max(-1.0f, std::min(1.0f, V.y));
    float pitch;
    // The sign of V.z tells front from back. V = (0, 0.5, 0.866) gives a pitch of -0.524 and V =
    // (0, 0.5, -0.866) gives -pi + 0.524 = -2.618; the two branches meet at -pi/2 when V.y is 1.
    if (V.z >= 0)
        pitch = -asinf(vy);
    else if (V.y >= 0)
        pitch = -pi + asinf(vy);
    else
        pitch = pi + asinf(vy);
    out->x = -pitch;
    out->y = -yaw;
}

// Puts the model's meshes into a single drawing island, the state of a ragdoll with no cuts. Five
// meshes give the mask 0x1f. From 32 meshes up the full mask is written directly, because shifting
// a 32-bit value by 32 is undefined. Without a model the mask is 0.
void QVPhysicsActor_Internal::SetOneIsland(const QVModel* model) {
    if (!ODEdata.pDolly) return;
    const int n = model ? QVModel_GetNmbrOfSubObjects(model, SOT_Mesh) : 0;
    ODEdata.pDolly->numIslands = 1;
    ODEdata.pDolly->islandBodyMask[0] = n >= 32 ? 0xffffffffu : (1u << n) - 1;
}

// Fills the bone table in two passes. The first walks the island's body definitions and keeps
// those whose bone name ends both an "R_R_" reference point and a "Z_" node; the second finds the
// parents. No bodies are made here: EnableRagDoll does that from the finished table.
void QVPhysicsActor_Internal::buildRagdollInfoFromModel(const QVModel* model, PhysicsIsland* island) {
    ODERagdoll* r = ODEdata.pDolly;
    if (!r || !model) return;
    Animation* anim = QVModel_GetAnimation(model);
    int nodeToBone[kMapped];
    for (int& m : nodeToBone) m = -1;
    const int points = QVModel_GetNmbrOfRefPoints(model);
    const int nodes = anim ? anim->GetNmbrOfNodes() : 0;
    const int meshes = QVModel_GetNmbrOfSubObjects(model, SOT_Mesh);
    int made = 0;
    for (PhysicsDefinition* d = island ? island->bodies : nullptr; d && made < kRagdollBones; d = d->next) {
        if (d->State != QVPhys_StateRagdollDef || !d->pBoneName) continue;
        const size_t L = strlen(d->pBoneName);
        int point = -1;
        // The search ends at the first match, so the model's own order decides when several names
        // share an ending. A definition named "Head" finds "R_R_Head" here and "Z_Head" below; the
        // ending is compared without regard to case.
        for (int i = 0; i < points && i < kMapped && point < 0; i++) {
            const char* name = QVModel_GetRefPointName(model, i);
            if (QVPhys_NameStartsWith(name, "R_R_") && strlen(name) > L && EndsWith(name, d->pBoneName, L)) point = i;
        }
        if (point < 0) continue;
        int node = -1;
        for (int i = 0; i < nodes && i < kMapped && node < 0; i++) {
            const char* name = anim->GetNodeName(i);
            if (QVPhys_NameStartsWith(name, "Z_") && EndsWith(name, d->pBoneName, L)) node = i;
        }
        if (node < 0) continue;
        // The record is taken only once both the point and the node are found, so skipped
        // definitions leave no holes and the table stays packed from 0 to made - 1.
        ODEbone& b = r->bones[made];
        b.Reset();
        b.refPointIndex = point;
        b.boneIndex = node;
        b.jointType = d->joint;
        b.minJointLimit = d->constraint_min;
        b.maxJointLimit = d->constraint_max;
        b.flags = d->flags;
        // A definition that names no meshes is taken to move the whole model, so its bone gets a
        // bit for each mesh up to 32. Otherwise the bits are gathered by comparing names; bit s
        // stands for mesh s.
        if (!d->ppsubObjectNames || d->numberSubObjectsInfluenced < 1) {
            b.subObjectsAffected = meshes >= 32 ? 0xffffffffu : (1u << meshes) - 1;
        } else {
            for (int s = 0; s < meshes && s < 32; s++)
                for (int k = 0; k < d->numberSubObjectsInfluenced; k++)
                    if (d->ppsubObjectNames[k] &&
                        strcasecmp(QVModel_GetSubObjectName(model, SOT_Mesh, s), d->ppsubObjectNames[k]) == 0)
                        b.subObjectsAffected |= 1u << s;
        }
        // Types 1, 2 and 3 are the sphere, box and capsule of EnableRagDoll. The capsule's frame
        // is pitched by about a quarter turn before its orientation is applied. Another type keeps
        // the identity that Reset stored, and EnableRagDoll later gives it no body.
        const RefPoint* rp = QVModel_GetRefPointData(model, point);
        if (rp && (rp->type == 1 || rp->type == 2)) {
            b.ReferencePointMatrix = rp->orientation;
        } else if (rp && rp->type == 3) {
            Matrix pitch = Matrix::identity;
            pitch.SetRotationPYR(QVVector3(-1.57f, 0, 0));
            b.ReferencePointMatrix.Multiply(&pitch, &rp->orientation);
        }
        nodeToBone[node] = made;
        made++;
    }
    r->numBones = made;
    // Parents need a pass of their own, because a definition may come before that of its parent
    // and nodeToBone is complete only now.
    for (int i = 0; i < made; i++) {
        ODEbone& b = r->bones[i];
        b.boneParentIndex = -1;
        // Climbs the node tree until it meets a node that has a bone, passing over nodes without
        // one. With bones on a hand and an upper arm but none on the forearm between them, the
        // hand's parent is the upper arm. The guard ends the climb after 128 steps should the
        // parent links form a loop.
        for (int n = anim->GetNodeParentIndex(b.boneIndex), guard = 0; n >= 0 && guard < kMapped * 2;
             n = anim->GetNodeParentIndex(n), guard++)
            if (n < kMapped && nodeToBone[n] >= 0) {
                b.boneParentIndex = nodeToBone[n];
                break;
            }
    }
    SetOneIsland(model);
}

// Computes the node matrices of the animation alone, with custom matrices switched off for the
// duration. A tween of -1 leaves the animation at its present frame. Failure of the working blocks
// returns false before the animation has been touched.
bool QVPhysicsActor_Internal::CalculateFrameMatrices(QVModel* model, Animation* anim, Matrix* out, float tween) {
    if (!model || !anim || !out) return false;
    const int n = anim->GetNmbrOfNodes();
    Blocks blocks;
    short* indices = (short*)blocks.Take(0, sizeof(short) * n);
    int* saved = (int*)blocks.Take(1, sizeof(int) * n);
    if (n > 0 && (!indices || !saved)) return false;
    for (int i = 0; i < n; i++) indices[i] = (short)i;
    if (tween != -1.0f) anim->Tween(tween, 1.0f);
    // Each node's custom matrix mode is set aside and cleared, or the matrices set on the nodes
    // would feed into the pose being measured. The modes have to be put back after
    // CalculateMatrices, since the drawing depends on them.
    for (int i = 0; i < n; i++) {
        saved[i] = anim->frames[i].matrixPosition;
        anim->frames[i].matrixPosition = AMP_None;
    }
    anim->CalculateMatrices(out, n, indices, nullptr);
    for (int i = 0; i < n; i++) anim->frames[i].matrixPosition = saved[i];
    return true;
}

// Gives each bone's body its starting frame in the world: the rotation is reference matrix times
// node times model, and the position is that of the reference point. BuildAnimationFrame undoes
// this product, so a change to the order here needs the matching change there.
void QVPhysicsActor_Internal::AddRefMatrixAndOffset(Matrix* frames, Matrix* out) {
    ODERagdoll* r = ODEdata.pDolly;
    if (!r || !originalModel) return;
    const Matrix& W = *QVModel_GetWorldMatrix((const QVModel*)originalModel);
    for (int i = 0; i < r->numBones; i++) {
        const ODEbone& b = r->bones[i];
        Matrix nodeWorld;
        nodeWorld.Multiply3x3(&frames[b.boneIndex], &W);
        out[i] = Matrix::identity;
        out[i].Multiply3x3(&b.ReferencePointMatrix, &nodeWorld);
        QVVector3 p;
        QVModel_CalculateRefPointWorldPosition(originalModel, b.refPointIndex, &p);
        out[i].SetTranslation(p);
        out[i].NormaliseScale();
    }
}

// Finds how far each joint is bent, with B for a bone's world rotation and R for its reference
// rotation: out = Bi * Bp^T * (Ri * Rp^T)^T. As B is R times the node's rotation, Rp cancels, and
// what is left is the child node's turn against the parent node, seen in the child's reference
// axes. Nodes that are turned alike give the identity.
bool QVPhysicsActor_Internal::CalculateConstraintMatrices(Matrix* boneWorld, Matrix* out) {
    ODERagdoll* r = ODEdata.pDolly;
    if (!out || !r) return false;
    for (int i = 0; i < r->numBones; i++) {
        const ODEbone& b = r->bones[i];
        out[i] = Matrix::identity;
        // Roots and cut bones have no joint to measure and keep the identity.
        if (b.boneParentIndex < 0 || (b.flags & ODEBF_Cut)) continue;
        const int P = b.boneParentIndex;
        Matrix pt, rel, rpt, refRel, refRelT;
        // For a pure rotation the transpose is the inverse, which is why AddRefMatrixAndOffset
        // strips the scale from its matrices first.
        pt.Transpose3x3(&boneWorld[P]);
        rel.Multiply3x3(&boneWorld[i], &pt);
        rpt.Transpose3x3(&r->bones[P].ReferencePointMatrix);
        refRel.Multiply3x3(&b.ReferencePointMatrix, &rpt);
        refRelT.Transpose3x3(&refRel);
        out[i].Multiply3x3(&rel, &refRelT);
    }
    return true;
}

// Turns the actor into a ragdoll. The bone table is built if it is empty, the actor's own updating
// and collision are switched off, a body is made per bone from the animation's current pose, and
// then the bodies are joined. The joints wait for a second loop because a parent may stand later
// in the table than its child.
void QVPhysicsActor_Internal::EnableRagDoll(QVPhysics_Internal_odeGlobal& g, int, unsigned long collide,
                                            unsigned long category) {
    QVPhysics_AttachDollyToActor(Handle(this));
    ODERagdoll* r = ODEdata.pDolly;
    if (!r) return;
    // A table that already has bones is kept, so cuts made to the records beforehand survive into
    // the bodies built below.
    if (bHasRagdollData && r->numBones == 0) buildRagdollInfoFromModel(originalModel, pPhysicsIsland);
    if (r->numBones < 1) return;
    SetUpdateStatus(false);
    SetCollisionStatus(false, true, true);
    // Existing joints mean the bodies are already there; going on would make a second set and lose
    // the pointers to the first.
    if (r->numJoints > 0) return;
    TZProp* prop = Prop();
    QVModel* model = prop ? prop->pModel : nullptr;
    Animation* anim = model ? QVModel_GetAnimation(model) : nullptr;
    // The bodies' poses return to the model through custom matrices, so an animation without
    // storage for them cannot show a ragdoll.
    if (!anim || !anim->pCustomMatrices) return;
    ODEdata.pName = QVModel_GetName(model);
    const int nodes = anim->GetNmbrOfNodes();
    Blocks blocks;
    Matrix* frames = (Matrix*)blocks.Take(0, sizeof(Matrix) * nodes);
    Matrix* boneWorld = (Matrix*)blocks.Take(1, sizeof(Matrix) * r->numBones);
    Matrix* constraint = (Matrix*)blocks.Take(2, sizeof(Matrix) * r->numBones);
    if (!frames || !boneWorld || !constraint) return;
    if (!CalculateFrameMatrices(model, anim, frames, -1.0f)) return;
    AddRefMatrixAndOffset(frames, boneWorld);
    QVVector4 colour = groundColour;
    const unsigned int mat = ODEdata.pGeoms ? ODEdata.pGeoms->matId : 0;
    for (int i = 0; i < r->numBones; i++) {
        ODEbone& b = r->bones[i];
        const QVPhys_MovementState state =
            (b.flags & ODEBF_Kinematic) ? QVPhys_MoveState_Kinematic : QVPhys_MoveState_Dynamic;
        const RefPoint* rp = QVModel_GetRefPointData(originalModel, b.refPointIndex);
        if (!rp) continue;
        // The fourth column of the orientation carries the shape's sizes, not part of the
        // rotation: the radius for a sphere, three lengths for a box, radius and length for a
        // capsule.
        const float s0 = rp->orientation.m[0][3], s1 = rp->orientation.m[1][3], s2 = rp->orientation.m[2][3];
        QVVector3 sizes, offset;
        unsigned char shape;
        if (rp->type == 1) {
            shape = QVPhys_Sphere;
            sizes = QVVector3(s0, 0, 0);
        } else if (rp->type == 2) {
            shape = QVPhys_Box;
            sizes = QVVector3(s0, s1, s2);
        } else if (rp->type == 3) {
            shape = QVPhys_Capsule;
            sizes = QVVector3(std::fabs(s0), std::fabs(s1), 0);
            offset = QVVector3(0, 0, -0.5f * std::fabs(s0));
        } else {
            continue;
        }
        QVPhysicsActor* a = QVPhysics_CreateShapeExplicit(shape, boneWorld[i], sizes, state,
                                                          QVAnimation_GetNodeName(anim, b.boneIndex), 0x1001, offset,
                                                          2e-5f, &colour, collide, category);
        b.actor = Internal(a);
        // A bone whose body could not be made stays in the table without an actor, and the loops
        // that follow skip it.
        if (!b.actor) continue;
        // The bones take over the material of the ragdoll's own first shape, in place of the
        // 0x1001 they were created with.
        for (QVPhysics_GeomData* gd = b.actor->ODEdata.pGeoms; gd; gd = gd->pNext) gd->matId = mat;
        b.actor->pPhysicsIsland = pPhysicsIsland;
        b.actor->SetUserData(pUserData);
    }
    if (!CalculateConstraintMatrices(boneWorld, constraint)) return;
    for (int i = 0; i < r->numBones; i++) {
        ODEbone& b = r->bones[i];
        if (b.flags & ODEBF_Cut) r->bChoppedUp = true;
        if (!b.actor || b.boneParentIndex < 0 || (b.flags & ODEBF_Cut)) continue;
        ODEbone& parent = r->bones[b.boneParentIndex];
        if (!parent.actor || r->numJoints >= kRagdollBones) continue;
        Matrix R, C = constraint[i];
        b.actor->GetRotation(&R, -1);
        C.NormaliseScale();
        QVVector3 py;
        MathTools_GetPY(C, &py);
        // A joint type other than these three gives no joint, so the bone moves free of its
        // parent. The same happens when the pool has none left.
        dJointID j = b.jointType == QVPhys_JointUniversal ? g.getNewUniversalJoint()
                     : b.jointType == QVPhys_JointBall    ? g.getNewBallJoint()
                     : b.jointType == QVPhys_JointFixed   ? g.getNewFixedJoint()
                                                          : nullptr;
        if (!j) continue;
        dJointAttach(j, b.actor->ODEdata.body, parent.actor->ODEdata.body);
        // Records which slot of r->joints belongs to this bone, so that a later cut can release
        // just that joint.
        b.jointIndex = r->numJoints;
        QVVector3 anchor;
        // The joint turns about the animation node, while the body sits at the reference point.
        QVModel_CalculateNodeWorldPosition(model, b.boneIndex, &anchor);
        if (b.jointType == QVPhys_JointUniversal) {
            dJointSetUniversalAnchor(j, anchor.x, anchor.y, anchor.z);
            // C^T * R takes the present bend out of the child's rotation. That leaves the child's
            // reference axes as the parent carries them, and the first two rows become the hinge
            // axes.
            Matrix Ct, A;
            Ct.Transpose3x3(&C);
            A.Multiply3x3(&Ct, &R);
            dJointSetUniversalAxis1(j, A.row[0].x, A.row[0].y, A.row[0].z);
            dJointSetUniversalAxis2(j, A.row[1].x, A.row[1].y, A.row[1].z);
            // ODE measures the angles from the axes as they are set now: the
            // stops are taken relative to the rest pose.
            dJointSetUniversalParam(j, dParamLoStop, -dInfinity);
            // With the low stops opened to minus infinity first, the new high stops can't fall
            // below them whatever the joint held before; the real low stops follow. For limits of
            // -0.2 and 0.8 and a present pitch of 0.3, the stops become -0.5 and 0.5.
            dJointSetUniversalParam(j, dParamLoStop2, -dInfinity);
            dJointSetUniversalParam(j, dParamHiStop, b.maxJointLimit.x - py.x);
            dJointSetUniversalParam(j, dParamHiStop2, b.maxJointLimit.y - py.y);
            dJointSetUniversalParam(j, dParamLoStop, b.minJointLimit.x - py.x);
            dJointSetUniversalParam(j, dParamLoStop2, b.minJointLimit.y - py.y);
        } else if (b.jointType == QVPhys_JointBall) {
            dJointSetBallAnchor(j, anchor.x, anchor.y, anchor.z);
        } else {
            // ODE stores the present offset between the two bodies as the one to hold, so this has
            // to follow dJointAttach.
            dJointSetFixed(j);
        }
        r->joints[r->numJoints].CreateJoint(j, false, 100.0f, 0.0f, b.minJointLimit, b.maxJointLimit, -1, nullptr);
        r->numJoints++;
    }
    bGeometryCreated = true;
    ODEdata.flags |= ODEF_Ragdolling;
    // Notes that the prop's bit was still clear, which FreeRagDoll checks before it clears the
    // bit. The test has to come before the next line sets it.
    if (!(prop->flags & 0x400000)) ODEdata.flags |= ODEF_RagdollHold;
    prop->flags |= 0x400000;
}

// Gives the rotation alone, from the body or, for a bone without one, from its first shape. A bone
// with no actor gives the identity. The caller reads the position separately.
void QVPhysicsActor_Internal::GetODEBoneMatrix(int bone, Matrix* out) {
    *out = Matrix::identity;
    QVPhysicsActor_Internal* a = ODEdata.Bone(bone);
    if (!a) return;
    if (a->ODEdata.body)
        QVODE_RToMatrix(dBodyGetRotation(a->ODEdata.body), out);
    else if (a->ODEdata.pGeoms && a->ODEdata.pGeoms->geom)
        QVODE_RToMatrix(dGeomGetRotation(a->ODEdata.pGeoms->geom), out);
    out->SetTranslation(QVVector3());
}

// Copies the bodies' poses into the animation as world matrices, for the bones of one island or,
// with -1, for the whole ragdoll. Bones split by a cut share one node, so the matrices of one
// island can overwrite those of another: each island has to be built just before it is drawn.
void QVPhysicsActor_Internal::BuildAnimationFrame(int island) {
    ODERagdoll* r = ODEdata.pDolly;
    TZProp* prop = Prop();
    Animation* anim = prop && prop->pModel ? QVModel_GetAnimation(prop->pModel) : nullptr;
    if (!r || !anim) return;
    for (int i = 0; i < r->numBones; i++) {
        ODEbone& b = r->bones[i];
        if (!b.actor || b.boneIndex < 0) continue;
        if (island > -1 && (island >= r->numIslands || !(b.subObjectsAffected & r->islandBodyMask[island]))) continue;
        Matrix M, inv, Q;
        GetODEBoneMatrix(i, &M);
        QVVector3 pos;
        b.actor->GetPosition(&pos, -1);
        // The body's rotation is reference times node, so the transposed reference in front leaves
        // the node's rotation.
        inv.Transpose3x3(&b.ReferencePointMatrix);
        Q = Matrix::identity;
        Q.Multiply3x3(&inv, &M);
        // Steps back from the reference point to the node by the point's offset, turned into the
        // world. With no rotation, an offset of (2, 0, 0) and a body at (5, 0, 0), the node lands
        // at (3, 0, 0).
        Q.SetTranslation(pos - ApplyRotMatrix(b.ReferencePointMatrix.row[3], &Q));
        anim->SetCustomMatrix(b.boneIndex, &Q, AMP_ReplaceWorld, false);
    }
}

// Ragdoll data is enough for a yes, even before the bones are built. Without it the table must
// have bones, each tied to a node. Large creatures answer no, since their bone records hold shapes
// that follow reference points.
bool QVPhysicsActor_Internal::HasRagdoll() {
    if (!originalModel || (ODEdata.flags & ODEF_Behemoth)) return false;
    if (bHasRagdollData) return true;
    ODERagdoll* r = ODEdata.pDolly;
    if (!r || r->numBones < 1) return false;
    for (int i = 0; i < r->numBones; i++)
        if (r->bones[i].boneIndex < 0) return false;
    return true;
}

int QVPhysicsActor_Internal::GetNumberOfIslands() { return ODEdata.GetDollyIslandCount(); }

// An index out of range gives an empty mask, which selects no meshes.
unsigned int QVPhysicsActor_Internal::GetIslandSubObjectMask(int i) {
    return i >= 0 && i < GetNumberOfIslands() ? ODEdata.pDolly->islandBodyMask[i] : 0;
}

// The value -1 is let through on purpose: BuildAnimationFrame takes it as the whole ragdoll.
void QVPhysicsActor_Internal::BuildMatricesForIsland(int i) {
    if (i >= -1 && i < GetNumberOfIslands()) BuildAnimationFrame(i);
}

// Undoes EnableRagDoll: nodes go back to the animation, then bodies, joints and the dolly are
// released. The prop and its animation are looked up first, and the bodies are still released when
// there is no model to restore.
void QVPhysicsActor_Internal::FreeRagDoll(QVPhysics_Internal_odeGlobal&) {
    TZProp* prop = Prop();
    if (prop && (ODEdata.flags & ODEF_RagdollHold)) prop->flags &= ~0x400000u;
    Animation* anim = prop && prop->pModel ? QVModel_GetAnimation(prop->pModel) : nullptr;
    ODERagdoll* r = ODEdata.pDolly;
    if (!r) return;
    for (int i = 0; i < r->numBones; i++) {
        ODEbone& b = r->bones[i];
        if (!b.actor) continue;
        // Clearing the custom matrix hands the node back to the animation; otherwise it would stay
        // frozen in the body's last pose.
        if (!(b.actor->ODEdata.flags & ODEF_Behemoth) && anim && b.boneIndex >= 0)
            anim->SetCustomMatrix(b.boneIndex, nullptr, AMP_None, false);
        QVPhysics_Remove(Handle(b.actor));
        b.actor = nullptr;
    }
    r->numBones = 0;
    // Goes by joint slots rather than by bones, because a cut resets a bone's jointIndex while its
    // slot still counts in numJoints.
    for (int i = 0; i < r->numJoints; i++)
        if (r->joints[i].jointID) r->joints[i].Deinit();
    r->numJoints = 0;
    if (r->jointGroup) {
        dJointGroupDestroy(r->jointGroup);
        r->jointGroup = nullptr;
    }
    ODEdata.flags &= ~ODEF_Ragdolling;
    // The dolly is detached last, since r points at it; r is not used after this call.
    QVPhysics_RemoveDollyFromActor(Handle(this));
    // This is the value that CalculateFrameMatrices reads as "no tween".
    ragdollTweenFrame = -1.0f;
}

// ---------------------------------------------------------------------------
// The C interface.

void QVPhysics_FreeRagDoll(QVPhysicsActor* actor) {
    // The functions from here on take a null actor: the calls do nothing, and the queries answer
    // false or 0.
    if (actor) Internal(actor)->FreeRagDoll(QVPhysics_Internal::globalPhysics);
}
bool QVPhysicsActor_HasRagdoll(QVPhysicsActor* actor) { return actor && Internal(actor)->HasRagdoll(); }
int QVPhysicsActor_GetNumberOfIslands(QVPhysicsActor* actor) {
    return actor ? Internal(actor)->GetNumberOfIslands() : 0;
}
unsigned int QVPhysicsActor_GetIslandSubObjMask(QVPhysicsActor* actor, int island) {
    return actor ? Internal(actor)->GetIslandSubObjectMask(island) : 0;
}
void QVPhysicsActor_BuildMatricesForIsland(QVPhysicsActor* actor, int island) {
    if (actor) Internal(actor)->BuildMatricesForIsland(island);
}
