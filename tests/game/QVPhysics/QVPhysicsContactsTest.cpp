/*
 * Checks which pairs of bodies get contact joints, which joint a contact keeps from pass to pass,
 * what friction it carries and what the owning props are told. Most tests place two overlapping
 * spheres, run QVPhysics_UpdateCollisions and read the outcome from the module state in g or from
 * the recording props. Contact joints stay in g after a pass, so tests that follow them over
 * several passes call g.freeStaleContacts in between. Only the test of a ball settling on a floor
 * also moves the bodies with QVPhysics_UpdatePositions.
 */
#include "PhysicsFixture.h"
#include "game/Messages/GameMessages.h"

namespace {

class PhysicsContacts : public PhysicsTest {
protected:
    TZPropDescriptor desc;
    RecordingProp props[2];
    QVPhysicsActor_Info infos[2];

    // Gives the actor an owner: its user data points to infos[i], which is set up with props[i],
    // where the messages are recorded. Both arrays belong to the fixture, so the pointers hold for
    // the whole test body. i must be 0 or 1, and using the same i twice rebinds that slot.
    QVPhysicsActor* Owned(int i, QVPhysicsActor* a) {
        props[i].pDescriptor = &desc;
        QVVector3 one(1, 1, 1);
        infos[i].Init(&props[i], nullptr, one, nullptr);
        QVPhysicsActor_SetUserData(a, &infos[i]);
        return a;
    }
    // Null stands for no contact as well as for several, so a non-null result also proves that the
    // count is exactly 1.
    QVContactJoint* OnlyContact() { return g.contactUsedCount == 1 ? g.contactUsedList[0] : nullptr; }
};

TEST_F(PhysicsContacts, TouchingDynamicSpheresMakeContactsAndMessageBothProps) {
    Owned(0, Sphere(At(0, 0, 0), 10, QVPhys_MoveState_Dynamic, QV_DYNAMIC_SHAPES));
    // The radii add up to 20 and the centres are 19 apart, so the spheres overlap by 1. The other
    // sphere pairs below use the same distance.
    Owned(1, Sphere(At(19, 0, 0), 10, QVPhys_MoveState_Dynamic, QV_DYNAMIC_SHAPES));
    // An engine-collision contact left the friction approximation in the scratch entry.
    g.contact[0].surface.mode = dContactApprox1_1 | dContactApprox1_2;
    QVPhysics_UpdateCollisions();
    QVContactJoint* c = OnlyContact();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->contact.surface.mu, 100);
    // The mode planted in the scratch entry must be overwritten, not carried into the joint.
    EXPECT_EQ(c->contact.surface.mode, 0);
    ASSERT_EQ(props[0].types.size(), 1u);
    ASSERT_EQ(props[1].types.size(), 1u);
    EXPECT_EQ(props[0].types[0], MSG_ODECollision);
    // Each prop is told of the other one, not of itself.
    EXPECT_EQ(props[0].others[0], &props[1]);
    EXPECT_EQ(props[1].others[0], &props[0]);
}

TEST_F(PhysicsContacts, FrictionFollowsTheBodyFlags) {
    // ODEF_Slippery decides over ODEF_LevelGeometry: with both present mu is 0.5, not 1.5. Two
    // dynamic bodies without flags get 100 in the test above.
    struct Case {
        unsigned int flags1, flags2;
        double mu;
    } cases[] = {{0, ODEF_LevelGeometry, 1.5}, {ODEF_Slippery, ODEF_LevelGeometry, 0.5}, {ODEF_Slippery, 0, 0.5}};
    for (const Case& k : cases) {
        QVPhysicsActor* a = Sphere(At(0, 0, 0), 10, QVPhys_MoveState_Dynamic, QV_DYNAMIC_SHAPES);
        QVPhysicsActor* b = Sphere(At(0, -19, 0), 10, QVPhys_MoveState_Kinematic, QV_STATIC_SHAPES, 0);
        QVPhysicsActor_SetODEDataFlag(a, k.flags1);
        QVPhysicsActor_SetODEDataFlag(b, k.flags2);
        QVPhysics_UpdateCollisions();
        ASSERT_NE(OnlyContact(), nullptr);
        EXPECT_EQ(OnlyContact()->contact.surface.mu, k.mu);
        QVPhysics_Remove(a);
        QVPhysics_Remove(b);
        // Moving the counter on makes this pass's contact stale, so the next call frees it. A
        // contact left in use would make OnlyContact return null in the next case.
        g.contactFrameCounter++;
        g.freeStaleContacts();
    }
}

// The broad phase reports a pair in either order (it changes as the bodies
// sleep and wake); the contact finds its joint of the pass before either way.
TEST_F(PhysicsContacts, AContactKeepsItsJointWhicheverOrderThePairComesIn) {
    QVPhysicsActor* a = Sphere(At(0, 0, 0), 10, QVPhys_MoveState_Dynamic, QV_DYNAMIC_SHAPES);
    QVPhysicsActor* b = Sphere(At(19, 0, 0), 10, QVPhys_MoveState_Dynamic, QV_DYNAMIC_SHAPES);
    QVPhysics_UpdateCollisions();
    QVContactJoint* first = OnlyContact();
    ASSERT_NE(first, nullptr);
    // The callback is handed the two boxes directly, because the order in which the broad phase
    // would report them can't be chosen. Pass 0 gives a then b, pass 1 gives b then a.
    QVPhysics_BroadPhaseSPAABB* boxes[2] = {&Internal(a)->broadPhaseSPAABB, &Internal(b)->broadPhaseSPAABB};
    for (int pass = 0; pass < 2; pass++) {
        // Free first, then count: the joint of the latest pass is still current here and survives.
        // With the two lines swapped it would be stale and be freed before the callback could find
        // it again.
        g.freeStaleContacts();
        g.contactFrameCounter++;
        QVPhysics_SnPCallback(boxes[pass], boxes[1 - pass]);
        EXPECT_EQ(OnlyContact(), first) << "pass " << pass;
    }
}

TEST_F(PhysicsContacts, AContactFoundAgainKeepsItsJointUnlessItsNormalTurned) {
    // b moves on a circle of radius 19 around a, so the overlap stays 1 and only the contact
    // normal changes.
    QVPhysicsActor* a = Sphere(At(0, 0, 0), 10, QVPhys_MoveState_Dynamic, QV_DYNAMIC_SHAPES);
    QVPhysicsActor* b = Sphere(At(19, 0, 0), 10, QVPhys_MoveState_Kinematic, QV_STATIC_SHAPES, 0);
    QVPhysics_UpdateCollisions();
    QVContactJoint* first = OnlyContact();
    ASSERT_NE(first, nullptr);
    g.freeStaleContacts();
    // Turned by 30 degrees about z: the same joint.
    QVPhysicsActor_SetKinematicPosition(b, QVVector3(19 * cosf(0.52f), 19 * sinf(0.52f), 0));
    QVPhysics_UpdateCollisions();
    EXPECT_EQ(OnlyContact(), first);
    g.freeStaleContacts();
    // Turned by another 60 degrees: a new joint, the old one freed after the step.
    QVPhysicsActor_SetKinematicPosition(b, QVVector3(0, 19, 0));
    QVPhysics_UpdateCollisions();
    // The pass adds the new joint without releasing the old one, so both are in use until the
    // stale one is freed.
    ASSERT_EQ(g.contactUsedCount, 2);
    g.freeStaleContacts();
    ASSERT_EQ(g.contactUsedCount, 1);
    EXPECT_NE(g.contactUsedList[0], first);
    // The old joint went back to the free list: with one joint in use, the rest of the capacity is
    // free.
    EXPECT_EQ(g.contactFreeCount, g.contactCapacity - 1);
    (void)a;
}

TEST_F(PhysicsContacts, IgnoredMaterialsMakeNeitherContactsNorMessages) {
    PhysicsIsland island;
    island.Init();
    // A bit mask that is tested against a shape's matId.
    island.ignoreMatID = 0x4;
    QVPhysicsActor* a = Owned(0, Sphere(At(0, 0, 0), 10, QVPhys_MoveState_Dynamic, QV_DYNAMIC_SHAPES));
    Owned(1, Sphere(At(19, 0, 0), 10, QVPhys_MoveState_Dynamic, QV_DYNAMIC_SHAPES));
    // Only this sphere is given the island, so the island of one body is enough to rule out the
    // pair.
    Internal(a)->pPhysicsIsland = &island;
    // Its own shape carries no material bit, which leaves the other sphere's 0x4 as the sole
    // reason to ignore the pair.
    Internal(Handle(Internal(a)))->ODEdata.pGeoms->matId = 0;
    // The other sphere's shape carries the ignored bit.
    for (QVPhysicsActor_Internal* u = g.usedActors; u; u = u->next)
        if (u != Internal(a)) u->ODEdata.pGeoms->matId = 0x4;
    QVPhysics_UpdateCollisions();
    EXPECT_EQ(g.contactUsedCount, 0);
    EXPECT_TRUE(props[0].types.empty());
    EXPECT_TRUE(props[1].types.empty());
}

TEST_F(PhysicsContacts, AnEntityShapeDoesNotWakeASleepingBodyButStillTells) {
    Owned(0, Sphere(At(0, 0, 0), 10, QVPhys_MoveState_Kinematic, QV_ENTITY_SHAPES | QV_STATIC_SHAPES, 0x7));
    QVPhysicsActor* b = Owned(1, Sphere(At(19, 0, 0), 10, QVPhys_MoveState_Dynamic, QV_DYNAMIC_SHAPES));
    QVPhysicsActor_Sleep(b);
    // A sleeping body's box is interested in nothing; the entity's (awake) box holds the pair.
    QVPhysics_UpdateCollisions();
    // Contacts and messages are separate results: the pair makes no joint, yet each prop is told
    // once.
    EXPECT_EQ(g.contactUsedCount, 0);
    EXPECT_EQ(props[0].types.size(), 1u);
    EXPECT_EQ(props[1].types.size(), 1u);
    EXPECT_TRUE(QVPhysicsActor_IsSleeping(b));
}

TEST_F(PhysicsContacts, AwakeBoxGrowsOnlyOnItsSweepSide) {
    QVPhysicsActor* a = Sphere(At(0, 0, 0), 10, QVPhys_MoveState_Dynamic, QV_DYNAMIC_SHAPES);
    QVPhysicsActor_Internal* in = Internal(a);
    in->UpdateBroadPhaseSPAABB();
    // The limits are read from the box itself rather than taken as -10 and 10, so the test doesn't
    // depend on any margin around the sphere.
    const float min0 = in->broadPhaseSPAABB.m_minExtents[0], max0 = in->broadPhaseSPAABB.m_maxExtents[0];
    QVPhysicsActor_SetSweepDistance(a, QVVector3(3, 0, 0));
    in->UpdateBroadPhaseSPAABB();
    EXPECT_EQ(in->broadPhaseSPAABB.m_minExtents[0], min0);
    EXPECT_NEAR(in->broadPhaseSPAABB.m_maxExtents[0], max0 + 3, 1e-4);
    EXPECT_EQ(in->broadPhaseSPAABB.m_type, 2);
}

TEST_F(PhysicsContacts, BodiesComeToRestOnAFloorAndFallAsleep) {
    // The box is 100 high and centred at -50, so its top lies at y 0 and a ball of radius 10 rests
    // with its centre at y 10.
    Matrix floor = At(0, -50, 0);
    QVVector3 dims(1000, 100, 1000), offset;
    QVVector4 colour(1, 1, 1, 1);
    QVPhysics_CreateShapeExplicit(QVPhys_Box, floor, dims, QVPhys_MoveState_Kinematic, "floor", 0, offset, 1e-3f,
                                  &colour, 0, QV_STATIC_SHAPES);
    QVPhysicsActor* ball = Sphere(At(0, 30, 0), 10, QVPhys_MoveState_Dynamic, QV_DYNAMIC_SHAPES);
    for (int i = 0; i < 600; i++) {
        // Collisions come first, so that the step that moves the ball has this frame's contacts to
        // hold it up.
        QVPhysics_UpdateCollisions();
        QVPhysics_UpdatePositions();
    }
    QVVector3 p;
    QVPhysicsActor_GetPosition(ball, &p, -1);
    EXPECT_NEAR(p.y, 10.0f, 1.0f);
    EXPECT_TRUE(QVPhysicsActor_IsSleeping(ball));
}

}  // namespace

namespace {

TEST_F(PhysicsTest, BodiesJoinedByAUniversalJointMakeNoContacts) {
    QVPhysicsActor* a = Sphere(At(0, 0, 0), 10, QVPhys_MoveState_Dynamic, QV_DYNAMIC_SHAPES);
    QVPhysicsActor* b = Sphere(At(19, 0, 0), 10, QVPhys_MoveState_Dynamic, QV_DYNAMIC_SHAPES);
    dJointID j = g.getNewUniversalJoint();
    ASSERT_NE(j, nullptr);
    dJointAttach(j, Internal(a)->ODEdata.body, Internal(b)->ODEdata.body);
    QVPhysics_UpdateCollisions();
    EXPECT_EQ(g.contactUsedCount, 0);
    // Nothing has moved the spheres in between, so the contact that now appears shows that only
    // the joint held it back.
    g.removeUniversalJoint(j);
    QVPhysics_UpdateCollisions();
    EXPECT_EQ(g.contactUsedCount, 1);
}

}  // namespace
