#include "PhysicsFixture.h"
#include "game/Messages/GameMessages.h"
#include "game/QVPhysics/QVPhysicsMessages.h"
#include "qv/DiscFixture.h"
#include "qv/collision/CollisionFixture.h"
#include "qv/collision/QVCollision.h"
#include "qv/collision/QVCollisionManager.h"
#include "support/TestCollisionManagers.h"

namespace {

// A recording prop that keeps the break messages too.
class BreakProp : public TZProp {
public:
    std::vector<int> types;
    QVVector3 anchor;
    QVProp* child = nullptr;
    void Message(QVMessage* msg) override {
        types.push_back(msg->eType);
        if (msg->eType == MSG_ODEJointBreak) anchor = ((ODEJointBreakMessage*)msg)->jointPos;
        if (msg->eType == MSG_ODEChildJointBreak) child = ((ODEChildJointBreakMessage*)msg)->pChildPhysicsProp;
    }
    int Count(int type) const { return (int)std::count(types.begin(), types.end(), type); }
};

class PhysicsJoints : public PhysicsTest {
protected:
    TZPropDescriptor desc;
    BreakProp body, hook;
    QVPhysicsActor_Info bodyInfo, hookInfo;
    PhysicsDefinition def;
    // The hook's model: one reference point 100 up, turned a quarter about y.
    PhysModel hookModel{{{"R_Hook", 1, {1, 0, 0}, QVVector3(0, 100, 0)}}};

    void SetUp() override {
        PhysicsTest::SetUp();
        QVVector3 one(1, 1, 1);
        hookModel.points[0].orientation.SetRotationYaw(1.5707964f);
        hookModel.points[0].orientation.SetTranslation(QVVector3(0, 100, 0));
        hook.pDescriptor = body.pDescriptor = &desc;
        hook.pModel = hookModel.Model();
        hook.colInfo.Init(&hook);
        body.colInfo.Init(&body);
        hookInfo.Init(&hook, &hook.colInfo, one, nullptr);
        bodyInfo.Init(&body, &body.colInfo, one, nullptr);
        def.Init();
        def.joint = QVPhys_JointUniversal;
        def.jointHealth = 1;
        def.jointStrength = 0;
        def.flags = PDF_Severable;
    }
    QVPhysicsActor* HangingBall() {
        QVPhysicsActor* a = Sphere(At(0, 0, 0), 10, QVPhys_MoveState_Dynamic, QV_DYNAMIC_SHAPES);
        QVPhysicsActor_SetUserData(a, &bodyInfo);
        Internal(a)->ODEdata.joint.Build(&def);
        QVPhysics_AttachToRefPoint(nullptr, &hookInfo, a, 0);
        return a;
    }
    void Frame() {
        QVPhysics_UpdateCollisions();
        QVPhysics_UpdatePositions();
    }
};

TEST_F(PhysicsJoints, AttachingThroughTheInfoPlacesAndJoinsOnTheReferenceFrame) {
    QVPhysicsActor* a = HangingBall();
    ASSERT_TRUE(QVPhysicsActor_IsAttached(a));
    QVVector3 p;
    QVPhysicsActor_GetPosition(a, &p, -1);
    EXPECT_NEAR(p.y, 100, 1e-3);
    dJointID j = Internal(a)->ODEdata.joint.jointID;
    dVector3 axis;
    dJointGetUniversalAxis1(j, axis);
    const QVVector3 x = hookModel.points[0].orientation.row[0];
    EXPECT_NEAR(axis[0], x.x, 1e-5);
    EXPECT_NEAR(axis[2], x.z, 1e-5);
    // Strength 0: not locked, no feedback until the body touches something.
    EXPECT_FALSE(Internal(a)->ODEdata.joint.bLocked);
    EXPECT_EQ(Internal(a)->ODEdata.joint.pFeedback, nullptr);
    // Attaching again changes nothing.
    QVPhysics_AttachToRefPoint(nullptr, &hookInfo, a, 0);
    EXPECT_EQ(Internal(a)->ODEdata.joint.jointID, j);
    EXPECT_EQ(g.usedUniversalJointList.Count(), 1);
}

TEST_F(PhysicsJoints, AWrenchedSeverableJointBreaksWithinATenthOfASecond) {
    QVPhysicsActor* a = HangingBall();
    // A still ball under it: the first contact starts the wrench.
    Sphere(At(0, 85, 0), 10, QVPhys_MoveState_Kinematic, QV_STATIC_SHAPES, 0);
    int frames = 0;
    while (body.Count(MSG_ODEJointBreak) == 0 && frames < 30) {
        Frame();
        frames++;
    }
    ASSERT_EQ(body.Count(MSG_ODEJointBreak), 1);
    // One frame makes the contact, then about 0.1 s of draining.
    EXPECT_LE(frames, 9);
    // The anchor on the ball's side: where it hangs, moved a little by the push.
    EXPECT_NEAR(body.anchor.x, 0, 1.0);
    EXPECT_NEAR(body.anchor.y, 100, 10.0);
    EXPECT_EQ(hook.Count(MSG_ODEChildJointBreak), 1);
    EXPECT_EQ(hook.child, &body);
    EXPECT_TRUE(Internal(a)->ODEdata.joint.bPushOut);
}

TEST_F(PhysicsJoints, DetachingANonSeverableJointTakesTwoCalls) {
    def.flags = 0;
    def.jointHealth = 5;
    QVPhysicsActor* a = HangingBall();
    QVPhysics_DetachProp(a);
    EXPECT_EQ(Internal(a)->ODEdata.joint.jointHealth, 0.0f);
    for (int i = 0; i < 10; i++) Frame();
    EXPECT_TRUE(QVPhysicsActor_IsAttached(a));
    EXPECT_EQ(body.Count(MSG_ODEJointBreak), 0);
    QVPhysics_DetachProp(a);
    EXPECT_FALSE(QVPhysicsActor_IsAttached(a));
    EXPECT_EQ(g.usedUniversalJointList.Count(), 0);
}

TEST_F(PhysicsJoints, AWeldedBodyIsLockedAndSleepsAtOnce) {
    QVPhysicsActor* a = Sphere(At(0, 50, 0), 10, QVPhys_MoveState_Dynamic, QV_DYNAMIC_SHAPES);
    QVPhysicsActor_AttachToWorld(a);
    ASSERT_TRUE(QVPhysicsActor_IsAttached(a));
    EXPECT_TRUE(Internal(a)->ODEdata.joint.bLocked);
    EXPECT_EQ(Internal(a)->ODEdata.joint.jointStrength, 100.0f);
    for (int i = 0; i < 30; i++) Frame();
    EXPECT_TRUE(QVPhysicsActor_IsSleeping(a));
    QVVector3 p;
    QVPhysicsActor_GetPosition(a, &p, -1);
    EXPECT_NEAR(p.y, 50, 1.0);
}

// A kinematic ball pressed 10 into a body for five seconds, the body woken
// every frame as a character that walks into it does: a body welded to the
// world stays where it was put; one hanging loose from the world gives way,
// and so does one whose joint is locked only until something strikes it.
TEST_F(PhysicsJoints, AWeldedBodyHoldsUnderASustainedKinematicPush) {
    struct Case {
        const char* name;
        bool welded;
        float strength, play;  // the hanging joint's strength and its limits either way
    };
    for (const Case& c : {Case{"welded", true, 0, 0}, Case{"hanging", false, 0, 0}, Case{"locked until struck", false, 5, 0.5f}}) {
        SCOPED_TRACE(c.name);
        def.jointStrength = c.strength;
        def.constraint_min = QVVector3(-c.play, -c.play, 0);
        def.constraint_max = QVVector3(c.play, c.play, 0);
        QVPhysicsActor* a = c.welded ? Sphere(At(0, 100, 0), 10, QVPhys_MoveState_Dynamic, QV_DYNAMIC_SHAPES) : HangingBall();
        if (c.welded) QVPhysicsActor_AttachToWorld(a);
        ASSERT_TRUE(QVPhysicsActor_IsAttached(a));
        EXPECT_EQ(Internal(a)->ODEdata.joint.bLocked, c.welded || c.strength > 0);
        QVVector3 start;
        QVPhysicsActor_GetPosition(a, &start, -1);
        QVPhysicsActor* pusher = Sphere(At(-40, 100, 0), 10, QVPhys_MoveState_Kinematic, QV_STATIC_SHAPES);
        float moved = 0.0f;
        for (int i = 0; i < 300; i++) {
            QVPhysicsActor_Wake(a);
            QVPhysicsActor_SetKinematicPosition(pusher, QVVector3(std::min(-40.0f + i, -10.0f), 100, 0));
            Frame();
            QVVector3 p;
            QVPhysicsActor_GetPosition(a, &p, -1);
            moved = std::max(moved, (p - start).Magnitude());
        }
        if (c.welded)
            EXPECT_LT(moved, 0.01f);
        else
            EXPECT_GT(moved, 5.0f);
        QVPhysics_Remove(pusher);
        QVPhysics_Remove(a);
    }
}

TEST_F(PhysicsJoints, AKinematicRoundTripKeepsTheJointDefinition) {
    QVPhysicsActor* a = HangingBall();
    ASSERT_TRUE(QVPhysicsActor_IsAttached(a));
    QVPhysics_EnableKinematic(a, nullptr);
    // The body and its joint go; the definition stays.
    EXPECT_FALSE(QVPhysicsActor_IsAttached(a));
    EXPECT_EQ(g.usedUniversalJointList.Count(), 0);
    EXPECT_EQ(Internal(a)->ODEdata.joint.pPhysDef, &def);
    QVPhysics_DisableKinematic(a, nullptr);
    ASSERT_NE(Internal(a)->ODEdata.body, nullptr);
    // Attached again it gets the defined joint, not a weld.
    QVPhysicsActor_AttachToWorld(a);
    ASSERT_TRUE(QVPhysicsActor_IsAttached(a));
    EXPECT_EQ(Internal(a)->ODEdata.joint.jointHealth, def.jointHealth);
    EXPECT_EQ(Internal(a)->ODEdata.joint.jointStrength, def.jointStrength);
    EXPECT_FALSE(Internal(a)->ODEdata.joint.bLocked);
}

// A wall of the engine's collision, 10 thick: faces at x 100 and 110.
class PhysicsWall : public DiscFixture {
protected:
    QVCollisionManager wall;
    float savedDelta = 0;

    void SetUp() override {
        DiscFixture::SetUp();
        savedDelta = gUpdateTimeDelta;
        gUpdateTimeDelta = 1.0f / 60.0f;
        RkvInputFile f;
        f.name = "Wall_all.cgr";
        f.data = BuildCgr(
            "v 100 -100 -100\nv 100 100 -100\nv 100 100 100\nv 100 -100 100\n"
            "v 110 -100 -100\nv 110 100 -100\nv 110 100 100\nv 110 -100 100\n"
            "f 1 3 2\nf 1 4 3\nf 5 6 7\nf 5 7 8\n");
        WriteArchive("Data_WI.rkv", {f});
        ASSERT_TRUE(QVArchive_RegisterArchive("Data_WI.rkv", false));
        QVCollision_Init();
        const char* names[] = {"Wall"};
        wall.Init(names, -1, nullptr, 1);
        QVCollision_AddManager(&wall);
        QVPhysics_InitModule();
    }
    void TearDown() override {
        QVPhysics_DeinitModule();
        TestCollisionManagers_Stop(wall);
        QVArchive_DeregisterArchive("Data_WI.rkv");
        gUpdateTimeDelta = savedDelta;
        DiscFixture::TearDown();
    }
};

TEST_F(PhysicsWall, AFastBallIsPutBackWhereItFirstTouches) {
    Matrix at = Matrix::identity;
    at.SetTranslation(QVVector3(75, 0, 0));
    QVVector3 dims(10, 0, 0), offset;
    QVVector4 colour(1, 1, 1, 1);
    QVPhysicsActor* a = QVPhysics_CreateShapeExplicit(QVPhys_Sphere, at, dims, QVPhys_MoveState_Dynamic, "ball", 0,
                                                      offset, 1e-3f, &colour, 0x7, QV_DYNAMIC_SHAPES);
    QVVector3 v(1800, 0, 0);
    QVPhysicsActor_SetLinearVelocity(a, &v);
    QVPhysics_UpdateCollisions();
    QVPhysics_UpdatePositions();
    QVVector3 p;
    QVPhysicsActor_GetPosition(a, &p, -1);
    // 30 a frame would carry it to 105, inside the wall; it first touches at 90.
    EXPECT_NEAR(p.x, 90, 0.5f);
    // The wall's contacts hold it there.
    for (int i = 0; i < 10; i++) {
        QVPhysics_UpdateCollisions();
        QVPhysics_UpdatePositions();
    }
    QVPhysicsActor_GetPosition(a, &p, -1);
    EXPECT_LT(p.x, 95);
}

}  // namespace
