/*
 * Exercises the physics module through its handle calls and checks the outcome in the counters of
 * the global state, g. The tests count on a module that is already running when their body starts,
 * as they read pool counts and create actors straight away. Creating a dynamic actor takes a body
 * and a geom from the free lists, and removing it gives them back, so the counts show leaks and
 * double returns. One frame is QVPhysics_UpdateCollisions followed by QVPhysics_UpdatePositions.
 */
#include <cstring>

#include "PhysicsFixture.h"
#include "game/QVPhysics/QVPhysicsMessages.h"
#include "game/QVPhysics/QVPhysicsReport.h"

// types gets an entry for each message but others just for collisions, so the two lists do not
// line up by index. The cast is valid only after the type check.
void RecordingProp::Message(QVMessage* msg) {
    types.push_back(msg->eType);
    if (msg->eType == MSG_ODECollision) others.push_back(((ODECollisionMessage*)msg)->pCollidedProp);
}

TEST_F(PhysicsTest, StartFillsEveryPool) {
    EXPECT_EQ(g.numFreePhysicsActors, 300);
    EXPECT_EQ(g.numUsedPhysicsActors, 0);
    EXPECT_EQ(g.freeBodyList.Count(), 176);
    EXPECT_EQ(g.contactCapacity, kPhysBodies * 4 * 2);  // four under every body, times the memory factor
    EXPECT_EQ(g.contactFreeCount, g.contactCapacity);
    EXPECT_EQ(g.freeUniversalJointList.Count(), 112);
    EXPECT_EQ(g.freeGeomList.Count(), 400);
    EXPECT_EQ(g.numFreePhysicsGeoms, 400);
    EXPECT_EQ(g.freeTransformGeomList.Count(), 400);
    EXPECT_EQ(g.freeJointFeedbackList.Count(), 16);
    EXPECT_STREQ(g.freeBodyList.pName, "ODE dBodyID free list");
    EXPECT_STREQ(g.freeGeomList.pName, "ODE Geom data list : Freelist");
    EXPECT_GT(g.mainMemorySize, 0);
    EXPECT_EQ(g.getNewBallJoint(), nullptr);
    EXPECT_EQ(g.getNewFixedJoint(), nullptr);
    EXPECT_FLOAT_EQ(pPhysics->worldERP, 0.2f);
    dVector3 grav;
    dWorldGetGravity(g.world, grav);
    EXPECT_EQ(grav[1], -950);
}

TEST_F(PhysicsTest, BodyPoolRunsDryAtTheLimit) {
    for (int i = 0; i < 176; i++) ASSERT_NE(g.getNewBody(), nullptr) << i;
    EXPECT_EQ(g.getNewBody(), nullptr);
}

// Gives the body a speed of 5 and a mass of 7 first, so that the reset to speed 0 and mass 1
// shows. The handle can still be read after removeBody because the body goes back to the free
// list.
TEST_F(PhysicsTest, ReturnedBodyComesBackDisabledAndAtRest) {
    dBodyID b = g.getNewBody();
    dBodySetLinearVel(b, 5, 0, 0);
    dMass m;
    dMassSetSphereTotal(&m, 7, 3);
    dBodySetMass(b, &m);
    g.removeBody(b);
    EXPECT_FALSE(dBodyIsEnabled(b));
    EXPECT_EQ(dBodyGetLinearVel(b)[0], 0);
    dBodyGetMass(b, &m);
    EXPECT_EQ(m.mass, 1);
    EXPECT_EQ(g.freeBodyList.Count(), 176);
}

TEST_F(PhysicsTest, GeomPoolRunsDryAndReports) {
    QVPhysicsActor_Internal* a = pPhysics->Add();
    (void)a;
    // Boxes use up the 400 geoms and the sphere then fails, so the shape types share one limit.
    // The failed request is what writes the report read below.
    for (int i = 0; i < 400; i++) ASSERT_NE(g.getNewGeomData(QVPhys_Box), nullptr) << i;
    EXPECT_EQ(g.getNewGeomData(QVPhys_Sphere), nullptr);
    const std::string report = QVPhysics_GetLastReport();
    const std::string head = std::string(50, ' ') + "\n" + std::string(50, '=') + "\n" +
                             "DumpUsedPhysicsActorsCalled: 1 used actors\n";
    EXPECT_EQ(report.substr(0, head.size()), head);
    EXPECT_NE(report.find("     chunk #0: NULL has 1 physics actors, and 0 geom shapes"), std::string::npos);
}

TEST_F(PhysicsTest, RestartBuildsTheSamePools) {
    // Still in use when the module stops, so its body and geom have to be back in the fresh counts
    // of 176 and 400.
    QVPhysicsActor* a = Sphere(At(0, 0, 0), 10, QVPhys_MoveState_Dynamic, QV_DYNAMIC_SHAPES);
    ASSERT_NE(a, nullptr);
    QVPhysics_DeinitModule();
    QVPhysics_InitModule();
    EXPECT_EQ(g.numFreePhysicsActors, 300);
    EXPECT_EQ(g.freeBodyList.Count(), 176);
    EXPECT_EQ(g.freeTransformGeomList.Count(), 400);
}

TEST_F(PhysicsTest, RemovingTwiceChangesNothingTheSecondTime) {
    QVPhysicsActor* a = Sphere(At(0, 0, 0), 10, QVPhys_MoveState_Dynamic, QV_DYNAMIC_SHAPES);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(g.numUsedPhysicsActors, 1);
    EXPECT_EQ(g.usedBodyList.Count(), 1);
    EXPECT_EQ(g.currNumGeomTransforms, 1);
    QVPhysics_Remove(a);
    // By now the handle refers to a freed actor. A second return would leave the free counts one
    // too high, at 301 actors, 177 bodies and 401 geoms.
    QVPhysics_Remove(a);
    EXPECT_EQ(g.numUsedPhysicsActors, 0);
    EXPECT_EQ(g.numFreePhysicsActors, 300);
    EXPECT_EQ(g.freeBodyList.Count(), 176);
    EXPECT_EQ(g.numFreePhysicsGeoms, 400);
    EXPECT_EQ(g.currNumGeomTransforms, 0);
    EXPECT_EQ(QVPhysicsActor_GetMoveState(a), QVPhys_MoveState_Free);
}

TEST_F(PhysicsTest, CharacterWithoutBodiesOrPointsTakesNoActor) {
    PhysModel model({{"HEAD", 0}, {"R_Rx", 0}});
    TZPropDescriptor desc;
    RecordingProp prop;
    prop.pDescriptor = &desc;
    prop.pModel = model.Model();
    QVPhysicsActor_Info info;
    QVVector3 one(1, 1, 1);
    info.Init(&prop, nullptr, one, nullptr);
    PhysicsIsland island;
    island.Init();
    EXPECT_EQ(QVPhysics_InitCharacter(&info, &island, 0.5f, 0, 0, false), nullptr);
    EXPECT_EQ(g.numFreePhysicsActors, 300);
    EXPECT_EQ(QVPhysics_InitCharacter(nullptr, &island, 0.5f, 0, 0, false), nullptr);
}

// Going kinematic turns category 0x42 into 0x41, keeping bit 0x40 and changing 0x02 for 0x01, and
// clears the collide word. Going back restores 0x42 and sets collide to 0x57.
TEST_F(PhysicsTest, KinematicSwitchRewritesTheCollisionWords) {
    QVPhysicsActor* a = Sphere(At(0, 100, 0), 10, QVPhys_MoveState_Dynamic, 0x42);
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(QVPhysicsActor_GetMoveState(a), QVPhys_MoveState_Dynamic);
    unsigned long collide, category;
    QVPhysics_EnableKinematic(a, nullptr);
    QVPhysicsActor_GetCollisionFlags(a, &collide, &category);
    EXPECT_EQ(collide, 0u);
    EXPECT_EQ(category, 0x41u);
    EXPECT_EQ(QVPhysicsActor_GetMoveState(a), QVPhys_MoveState_Kinematic);
    // A kinematic actor holds no body, so its position has to survive the body's return to the
    // pool.
    EXPECT_EQ(g.usedBodyList.Count(), 0);
    QVVector3 p;
    QVPhysicsActor_GetPosition(a, &p, -1);
    EXPECT_FLOAT_EQ(p.y, 100.0f);

    QVPhysics_DisableKinematic(a, nullptr);
    QVPhysicsActor_GetCollisionFlags(a, &collide, &category);
    EXPECT_EQ(collide, 0x57u);
    EXPECT_EQ(category, 0x42u);
    EXPECT_EQ(QVPhysicsActor_GetMoveState(a), QVPhys_MoveState_Dynamic);
    // The switch back takes a body from the pool again, and that body needs a mass and the old
    // position.
    EXPECT_EQ(g.usedBodyList.Count(), 1);
    QVPhysicsActor_GetPosition(a, &p, -1);
    EXPECT_FLOAT_EQ(p.y, 100.0f);
    EXPECT_GT(Internal(a)->GetMass(), 0.0f);
}

TEST_F(PhysicsTest, PositionOfADynamicActorIsNotSetKinematically) {
    QVPhysicsActor* a = Sphere(At(0, 0, 0), 10, QVPhys_MoveState_Dynamic, QV_DYNAMIC_SHAPES);
    QVPhysicsActor_SetKinematicPosition(a, QVVector3(50, 0, 0));
    QVVector3 p;
    QVPhysicsActor_GetPosition(a, &p, -1);
    EXPECT_EQ(p.x, 0.0f);
    QVPhysicsActor* k = Sphere(At(0, 0, 0), 10, QVPhys_MoveState_Kinematic, QV_STATIC_SHAPES, 0);
    QVPhysicsActor_SetKinematicPosition(k, QVVector3(50, 0, 0));
    QVPhysicsActor_GetPosition(k, &p, -1);
    EXPECT_EQ(p.x, 50.0f);
}

TEST_F(PhysicsTest, PreClampForceCutsAStepPastTheSpeedLimit) {
    QVPhysicsActor* a = Sphere(At(0, 0, 0), 10, QVPhys_MoveState_Dynamic, QV_DYNAMIC_SHAPES);
    dMass m;
    dMassSetSphereTotal(&m, 1, 10);
    // Fixes the mass at 1 so that the expected force does not hang on the shape's own mass: 240000
    // comes back as 120000, cut in place through the pointer.
    dBodySetMass(Internal(a)->ODEdata.body, &m);
    QVVector3 f(240000, 0, 0);
    Internal(a)->PreClampForce(&f);
    EXPECT_NEAR(f.x, 120000.0f, 1.0f);
    EXPECT_EQ(f.y, 0.0f);
    // Forces that are not sensible floats are dropped.
    QVPhysicsActor_AddForce(a, QVVector3(2e8f, 0, 0), -1);
    dBodyID b = Internal(a)->ODEdata.body;
    EXPECT_EQ(dBodyGetForce(b)[0], 0);
}

TEST_F(PhysicsTest, SleepingAndTheScopedEnabler) {
    QVPhysicsActor* a = Sphere(At(0, 0, 0), 10, QVPhys_MoveState_Dynamic, QV_DYNAMIC_SHAPES);
    QVPhysicsActor_Sleep(a);
    EXPECT_TRUE(QVPhysicsActor_IsSleeping(a));
    {
        // Leaving the block ends the enabler's life and puts the actor back to sleep, as it was on
        // entry, which undoes the Wake inside.
        QVPhysicsActorCollisionEnabler on(a, true);
        QVPhysicsActor_Wake(a);
        EXPECT_FALSE(QVPhysicsActor_IsSleeping(a));
    }
    EXPECT_TRUE(QVPhysicsActor_IsSleeping(a));
    unsigned long c, k;
    QVPhysicsActor* empty = Handle(pPhysics->Add());
    QVPhysicsActor_GetCollisionFlags(empty, &c, &k);
    EXPECT_EQ(c, 0u);
    EXPECT_EQ(k, 0u);
    EXPECT_FALSE(QVPhysicsActor_IsEnabled(empty));
}

TEST_F(PhysicsTest, DollySlotLimits) {
    QVPhysicsActor* actors[12];
    for (QVPhysicsActor*& a : actors) a = Handle(pPhysics->Add());
    // Five actors ask for the four ragdoll slots; the fifth gets no dolly and its pDolly stays
    // null.
    for (int i = 0; i < 5; i++) QVPhysics_AttachDollyToActor(actors[i]);
    EXPECT_EQ(pPhysics->ragdollUsed, 4);
    EXPECT_EQ(Internal(actors[4])->ODEdata.pDolly, nullptr);
    for (int i = 5; i < 12; i++) {
        // The flag has to be set before the attach, as it decides which count the dolly goes to.
        // These seven fit even though the ragdoll slots are full.
        QVPhysicsActor_SetODEDataFlag(actors[i], ODEF_Behemoth);
        QVPhysics_AttachDollyToActor(actors[i]);
    }
    EXPECT_EQ(pPhysics->behemothUsed, 7);
    QVPhysics_RemoveDollyFromActor(actors[0]);
    EXPECT_EQ(pPhysics->ragdollUsed, 3);
}

TEST_F(PhysicsTest, FirstStepSetsTheSolverSwitchAndBodiesFall) {
    QVPhysicsActor* a = Sphere(At(0, 100, 0), 10, QVPhys_MoveState_Dynamic, QV_DYNAMIC_SHAPES);
    QVPhysics_UpdateCollisions();
    QVPhysics_UpdatePositions();
    EXPECT_TRUE(g_ODE_useNewQuickStep);
    // Later steps take their memory from the arena and give it back.
    const size_t held = QVODE_BytesInUse();
    // held was read after the first step, so memory which that step keeps does not count against
    // this one.
    QVPhysics_UpdateCollisions();
    QVPhysics_UpdatePositions();
    EXPECT_EQ(QVODE_BytesInUse(), held);
    // A mark of 0 means the arena is empty again, while the high water mark above 0 proves it was
    // used.
    EXPECT_EQ(gQVODETempMemory.getTempMemCurrentMark(), 0);
    EXPECT_GT(gQVODETempMemory.highWaterMark(), 0);
    EXPECT_TRUE(g_ODE_useNewQuickStep);
    QVVector3 p;
    QVPhysicsActor_GetPosition(a, &p, -1);
    EXPECT_LT(p.y, 100.0f);
}

TEST_F(PhysicsTest, ReportNamesTheOverlongNameAsBad) {
    QVPhysicsActor* a = Sphere(At(0, 0, 0), 10, QVPhys_MoveState_Dynamic, QV_DYNAMIC_SHAPES);
    const std::string longName(70, 'n');
    QVPhysicsActor_SetName(a, longName.c_str());
    g.DumpUsedPhysicsActors();
    const std::string report = QVPhysics_GetLastReport();
    EXPECT_NE(report.find("          Object: with a bad name, at 0.000000,0.000000,0.000000 in unknown chunk "
                          "with 1 geom"),
              std::string::npos)
        << report;
    QVPhysicsActor_SetName(a, "short");
    g.DumpUsedPhysicsActors();
    EXPECT_NE(std::string(QVPhysics_GetLastReport()).find("Object: short, at"), std::string::npos);
}

TEST_F(PhysicsTest, RagdollCollisionSwitchesLeaveTheActorsOwnGeomsOff) {
    QVPhysicsActor* a = Sphere(At(0, 0, 0), 10, QVPhys_MoveState_Dynamic, QV_DYNAMIC_SHAPES);
    EXPECT_TRUE(QVPhysicsActor_IsEnabled(a));
    QVPhysicsActor_DisableRagdollCollision(a);
    QVPhysicsActor_EnableRagdollCollision(a);
    // Enabling ragdoll collision does not turn the actor's own geoms back on; that takes
    // QVPhysicsActor_Enable.
    EXPECT_FALSE(QVPhysicsActor_IsEnabled(a));
    QVPhysicsActor_Enable(a);
    EXPECT_TRUE(QVPhysicsActor_IsEnabled(a));
    // The Free state alone makes the actor count as not enabled, though its geoms are on. The
    // state is put back below so that the teardown meets the actor as it was created.
    Internal(a)->moveState = QVPhys_MoveState_Free;
    EXPECT_FALSE(QVPhysicsActor_IsEnabled(a));
    Internal(a)->moveState = QVPhys_MoveState_Dynamic;
}
