/*
 * Checks how ragdoll data is lent to actors, filled from a model, cut into pieces and used to
 * locate the actor. An actor reaches its ragdoll through ODEdata.pDolly, which
 * QVPhysics_AttachDollyToActor or InitBehemothData sets from a limited set of slots. The tests
 * then either let the module build the bones from a PhysModel's named points, or write numBones
 * and the bone records by hand to reach one particular state. For cuts, CalculateRagdollCuts runs
 * before rebuildBonesForCuts, and the results are read from the bone records.
 */
#include "PhysicsFixture.h"
#include "qv/core/QVString.h"
#include "qv/render/Animation.h"

namespace {

class PhysicsRagdolls : public PhysicsTest {
protected:
    // Makes a plain kinematic sphere that serves as the owner of a ragdoll. The ODEF_Behemoth flag
    // must be set before a ragdoll is attached, since it decides which share of the slots the
    // actor draws on.
    QVPhysicsActor* Actor(bool big) {
        QVPhysicsActor* a = Sphere(At(0, 0, 0), 1, QVPhys_MoveState_Kinematic, QV_STATIC_SHAPES, 0);
        if (big) QVPhysicsActor_SetODEDataFlag(a, ODEF_Behemoth);
        return a;
    }
    // Null when no ragdoll is attached, which is also how a refused attachment shows.
    static ODERagdoll* Dolly(QVPhysicsActor* a) { return Internal(a)->ODEdata.pDolly; }
};

TEST_F(PhysicsRagdolls, FourRagdollsAndEightLargeCreaturesShareTwelveSlots) {
    for (int i = 0; i < 4; i++) {
        QVPhysicsActor* a = Actor(false);
        QVPhysics_AttachDollyToActor(a);
        EXPECT_NE(Dolly(a), nullptr) << i;
    }
    // Refused although none of the large creatures' eight slots is taken yet: the two shares are
    // counted apart, and an ordinary ragdoll can't borrow from the other.
    QVPhysicsActor* fifth = Actor(false);
    QVPhysics_AttachDollyToActor(fifth);
    EXPECT_EQ(Dolly(fifth), nullptr);
    QVPhysicsActor* big[9];
    for (int i = 0; i < 9; i++) {
        big[i] = Actor(true);
        QVPhysics_AttachDollyToActor(big[i]);
    }
    for (int i = 0; i < 8; i++) EXPECT_NE(Dolly(big[i]), nullptr) << i;
    EXPECT_EQ(Dolly(big[8]), nullptr);
    // A slot given back is lent again.
    QVPhysics_RemoveDollyFromActor(big[0]);
    // This actor was refused above and may simply ask again once big[0] has given up its slot.
    QVPhysics_AttachDollyToActor(big[8]);
    EXPECT_NE(Dolly(big[8]), nullptr);
}

TEST_F(PhysicsRagdolls, LargeCreatureShapesFollowTheirPoints) {
    // The first number in the braces is the radius, and a point's place in this list is its
    // reference point index. R_Capsules_B_01 and R_Capsules_T_01, at 3 and 4, are the two ends of
    // one capsule.
    PhysModel model({{"R_Collision_01", 1, {5, 0, 0}, QVVector3(0, 10, 0)},
                     {"R_Collision_02", 1, {6, 0, 0}, QVVector3(0, 20, 0)},
                     {"R_Collision_04", 1, {7, 0, 0}, QVVector3(0, 40, 0)},
                     {"R_Capsules_B_01", 1, {3, 0, 0}, QVVector3(10, 0, 0)},
                     {"R_Capsules_T_01", 1, {0, 0, 0}, QVVector3(10, 30, 0)},
                     {"R_Capsules_B_02", 1, {3, 0, 0}, QVVector3(20, 0, 0)},
                     {"R_Capsules_T_02", 1, {0, 0, 0}, QVVector3(20, 0.005f, 0)}});
    QVPhysicsActor* owner = Actor(true);
    Internal(owner)->originalModel = model.Model();
    // No ragdoll was attached beforehand: this call takes the slot as well as building the shapes.
    Internal(owner)->InitBehemothData(g, 0);
    ODERagdoll* r = Dolly(owner);
    ASSERT_NE(r, nullptr);
    // Two spheres (03 is missing, so 04 is never looked at) and one capsule
    // (the second pair's points lie within 0.01).
    ASSERT_EQ(r->numBones, 3);
    for (int i = 0; i < 3; i++) {
        ASSERT_NE(r->bones[i].actor, nullptr);
        EXPECT_EQ(r->bones[i].actor->moveState, QVPhys_MoveState_RefPoint);
        EXPECT_EQ(r->bones[i].flags, (unsigned)ODEBF_Kinematic);
    }
    EXPECT_EQ(r->bones[0].refPointIndex, 0);
    EXPECT_EQ(r->bones[1].refPointIndex, 1);
    // A capsule also keeps the index of its upper point, here R_Capsules_T_01 at place 4.
    EXPECT_EQ(r->bones[2].actor->ODEdata.refTopPoint, 4);
    EXPECT_EQ(dGeomSphereGetRadius(QVPhys_HeldGeom(r->bones[1].actor->ODEdata.pGeoms->geom)), 6);
    // The model moves: its shapes follow at the next step.
    model.inst.world.SetTranslation(QVVector3(100, 0, 0));
    QVPhysics_UpdatePositions();
    QVVector3 p;
    r->bones[0].actor->GetPosition(&p, -1);
    // The point's own (0, 10, 0) plus the model's shift of (100, 0, 0) gives (100, 10, 0).
    EXPECT_NEAR(p.x, 100, 1e-3);
    EXPECT_NEAR(p.y, 10, 1e-3);
    QVPhysics_Remove(owner);
    // Removing the owner must take its bone actors along, or the count would stay above 0.
    EXPECT_EQ(g.numUsedPhysicsActors, 0);
}

TEST_F(PhysicsRagdolls, ALargeCreatureNeedingASeventeenthBoneIsRefused) {
    std::vector<PhysModel::Point> points;
    // The names run from 01 to 18 without a gap, because a missing number would end the search
    // early. That leaves the bone limit as the only thing that can stop it.
    for (int i = 1; i <= 18; i++) points.push_back({Str_Printf("R_Collision_%02d", i), 1, {2, 0, 0}, QVVector3(0, i * 10.0f, 0)});
    PhysModel model(points);
    QVPhysicsActor* owner = Actor(true);
    Internal(owner)->originalModel = model.Model();
    Internal(owner)->InitBehemothData(g, 0);
    ASSERT_NE(Dolly(owner), nullptr);
    // The creature keeps its first 16 bones; only the points beyond them go without.
    EXPECT_EQ(Dolly(owner)->numBones, 16);
}

// Cutting a ragdoll that is not yet built: only the bone records change.
TEST_F(PhysicsRagdolls, CutsRearrangeTheBones) {
    struct Case {
        // Each bit stands for one mesh that the bone affects. In the third case parent 0x7 and
        // child 0x1 share 0x1: the parent keeps that and a new bone takes the remaining 0x6. In
        // the fourth, parent 0x6 and child 0x3 share 0x2: the child keeps 0x1, the new bone takes
        // 0x2 and the parent is unchanged.
        unsigned int parentMask, childMask;
        int bones;            // after the cut
        // -1 means no parent, so the piece has become a root of its own.
        int childParent;      // the child's parent after
        bool childCut;        // the child's cut flag after
        unsigned int parentAfter, childAfter, newMask;
    } cases[] = {
        {0x7, 0x7, 2, 0, false, 0x7, 0x7, 0},    // the same meshes: stays on
        {0x7, 0x8, 2, -1, true, 0x7, 0x8, 0},    // no mesh shared: a root
        {0x7, 0x1, 3, 0, false, 0x1, 0x1, 0x6},  // part of the parent: the parent splits
        {0x6, 0x3, 3, -1, true, 0x6, 0x1, 0x2},  // partly shared: the child splits
    };
    for (const Case& k : cases) {
        QVPhysicsActor* a = Actor(false);
        QVPhysics_AttachDollyToActor(a);
        ODERagdoll* r = Dolly(a);
        ASSERT_NE(r, nullptr);
        r->numBones = 2;
        r->bones[0].subObjectsAffected = k.parentMask;
        r->bones[1].subObjectsAffected = k.childMask;
        r->bones[1].boneParentIndex = 0;
        r->bones[1].flags = ODEBF_Severable;
        Internal(a)->CalculateRagdollCuts(nullptr);
        Internal(a)->rebuildBonesForCuts(g);
        // The child masks differ between the cases, so the printed mask tells which one failed.
        EXPECT_EQ(r->numBones, k.bones) << k.childMask;
        EXPECT_EQ(r->bones[1].boneParentIndex, k.childParent) << k.childMask;
        EXPECT_EQ((r->bones[1].flags & ODEBF_Cut) != 0, k.childCut) << k.childMask;
        EXPECT_EQ(r->bones[0].subObjectsAffected, k.parentAfter) << k.childMask;
        EXPECT_EQ(r->bones[1].subObjectsAffected, k.childAfter) << k.childMask;
        if (k.bones == 3) {
            EXPECT_EQ(r->bones[2].subObjectsAffected, k.newMask) << k.childMask;
            EXPECT_FALSE(r->bones[2].flags & ODEBF_Cut);
        }
        QVPhysics_Remove(a);
    }
}

TEST_F(PhysicsRagdolls, ASplitWithSixteenBonesIsRefused) {
    QVPhysicsActor* a = Actor(false);
    QVPhysics_AttachDollyToActor(a);
    ODERagdoll* r = Dolly(a);
    ASSERT_NE(r, nullptr);
    // Only the count is raised; bones 0 and 1 are the only records filled in. Their masks are
    // those of the third case above, which would need a seventeenth bone.
    r->numBones = 16;
    r->bones[0].subObjectsAffected = 0x7;
    r->bones[1].subObjectsAffected = 0x1;
    r->bones[1].boneParentIndex = 0;
    r->bones[1].flags = ODEBF_Severable;
    Internal(a)->CalculateRagdollCuts(nullptr);
    Internal(a)->rebuildBonesForCuts(g);
    EXPECT_EQ(r->numBones, 16);
    // The parent must keep its whole mask. Narrowed to 0x1 without a new bone, it would leave the
    // meshes in 0x6 with no bone at all.
    EXPECT_EQ(r->bones[0].subObjectsAffected, 0x7u);
}


// A ragdolling actor is where its root bone is, the first bone without a
// parent, which need not be bone 0; an index names its bone.
TEST_F(PhysicsRagdolls, ARagdollIsWhereItsRootBoneIs) {
    QVPhysicsActor* a = Actor(false);
    QVPhysics_AttachDollyToActor(a);
    ODERagdoll* r = Dolly(a);
    ASSERT_NE(r, nullptr);
    QVPhysicsActor* arm = Sphere(At(30, 0, 0), 1, QVPhys_MoveState_Kinematic, QV_STATIC_SHAPES, 0);
    QVPhysicsActor* spine = Sphere(At(0, 50, 0), 1, QVPhys_MoveState_Kinematic, QV_STATIC_SHAPES, 0);
    // The root is deliberately bone 1, with the arm at index 0 as its child, so code that took
    // bone 0 for the root would answer (30, 0).
    r->numBones = 2;
    r->bones[0].actor = Internal(arm);
    r->bones[0].boneParentIndex = 1;
    r->bones[1].actor = Internal(spine);
    r->bones[1].boneParentIndex = -1;
    // The bones were set by hand, so the flag that makes the actor count as ragdolling has to be
    // set by hand too.
    Internal(a)->ODEdata.flags |= ODEF_Ragdolling;
    struct Case {
        int index;
        float x, y;
    } cases[] = {{-1, 0, 50}, {2, 0, 50}, {0, 30, 0}, {1, 0, 50}};
    // -1 names no bone and 2 lies past the last one, so both fall back to the root at (0, 50). 0
    // and 1 give the arm and the spine.
    for (const Case& c : cases) {
        QVVector3 p;
        Internal(a)->GetPosition(&p, c.index);
        EXPECT_NEAR(p.x, c.x, 1e-3) << c.index;
        EXPECT_NEAR(p.y, c.y, 1e-3) << c.index;
    }
    // The ragdoll lets go of the two spheres before they are removed through their own handles, so
    // that removing the owner afterwards finds no bones to take along.
    Internal(a)->ODEdata.flags &= ~ODEF_Ragdolling;
    r->numBones = 0;
    QVPhysics_Remove(arm);
    QVPhysics_Remove(spine);
    QVPhysics_Remove(a);
}

// A model whose ragdoll points and animation nodes are given by name.
TEST_F(PhysicsRagdolls, BonesAreReadFromPointsAndNodes) {
    PhysModel model({{"R_R_Spine", 1, {5, 0, 0}, QVVector3(0, 50, 0)},
                     {"R_R_LeftArm", 1, {3, 0, 0}, QVVector3(20, 50, 0)},
                     {"R_R_Leg", 1, {3, 0, 0}, QVVector3(0, 20, 0)}});
    AnimTemplateNode nodes[4] = {};
    const char* names[4] = {"Z_Spine", "Elbow", "Z_LeftArm", "Hips"};
    // Hips is the top node, with Z_Spine under it, Elbow under that and Z_LeftArm last. Only the
    // two nodes with the prefix can become bones.
    const int parents[4] = {3, 0, 1, -1};
    for (int i = 0; i < 4; i++) {
        nodes[i].pName = names[i];
        nodes[i].parent = parents[i];
    }
    AnimationTemplate tmpl;
    tmpl.nmbrOfNodes = 4;
    tmpl.pNodes = nodes;
    Animation anim{};
    anim.pTemplates[0] = &tmpl;
    anim.nTemplates = 1;
    model.inst.pAnimation = &anim;
    PhysicsIsland island;
    island.Init();
    // "Leg" has a point but no "Z_" node: no bone.
    for (const char* bone : {"Leg", "Arm", "Spine"}) {  // each goes in front
        PhysicsDefinition* d = island.AddDefinition();
        d->State = QVPhys_StateRagdollDef;
        // The name may be just a part of the others: "Arm" finds the point R_R_LeftArm and the
        // node Z_LeftArm.
        d->pBoneName = strdup(bone);
        d->joint = QVPhys_JointUniversal;
        d->flags = PDF_Severable;
    }
    QVPhysicsActor* a = Actor(false);
    QVPhysics_AttachDollyToActor(a);
    Internal(a)->buildRagdollInfoFromModel(model.Model(), &island);
    ODERagdoll* r = Dolly(a);
    ASSERT_EQ(r->numBones, 2);
    EXPECT_EQ(r->bones[0].refPointIndex, 0);
    EXPECT_EQ(r->bones[0].boneIndex, 0);
    // The spine's parent node, Hips, has no bone, so the spine becomes the root.
    EXPECT_EQ(r->bones[0].boneParentIndex, -1);
    EXPECT_EQ(r->bones[1].refPointIndex, 1);
    // boneIndex counts animation nodes, not bones: Z_LeftArm is node 2 although it is the second
    // bone.
    EXPECT_EQ(r->bones[1].boneIndex, 2);
    EXPECT_EQ(r->bones[1].boneParentIndex, 0);  // through the unmapped "Elbow"
    EXPECT_EQ(r->bones[1].flags, (unsigned)PDF_Severable);
    EXPECT_EQ(r->GetRootBone(), 0);
    EXPECT_EQ(r->numIslands, 1);
    island.Deinit();
    // The animation is a local of this test, so the model drops its pointer before that object
    // goes away.
    model.inst.pAnimation = nullptr;
}

}  // namespace
