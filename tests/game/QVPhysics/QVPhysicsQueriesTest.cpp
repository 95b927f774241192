#include "PhysicsFixture.h"
#include "qv/collision/QVCollision.h"
#include "qv/collision/QVCollisionManager.h"
#include "support/TestCollisionManagers.h"

namespace {

// A running physics module and collision module with one engine manager.
class PhysicsQueries : public PhysicsTest {
protected:
    QVCollisionManager man;
    QVVector3 engineCentre;
    QVCollisionInfo engineInfo;
    TZPropDescriptor desc;
    RecordingProp props[3];
    QVPhysicsActor_Info infos[3];

    void SetUp() override {
        PhysicsTest::SetUp();
        TestCollisionManagers_Start(man);
    }
    void TearDown() override {
        TestCollisionManagers_Stop(man);
        PhysicsTest::TearDown();
    }
    QVPhysicsActor* StaticBall(int i, const QVVector3& at, float radius) {
        QVPhysicsActor* a = Sphere(At(at.x, at.y, at.z), radius, QVPhys_MoveState_Kinematic, QV_STATIC_SHAPES, 0);
        props[i].pDescriptor = &desc;
        props[i].colInfo.Init(&props[i]);
        QVVector3 one(1, 1, 1);
        infos[i].Init(&props[i], &props[i].colInfo, one, nullptr);
        QVPhysicsActor_SetUserData(a, &infos[i]);
        QVVector4 colour(0, 1, 0, 1);
        QVPhysicsActor_SetGroundColour(a, &colour);
        return a;
    }
};

TEST_F(PhysicsQueries, NearestRayTimesAndTies) {
    QVPhysicsActor* a = StaticBall(0, QVVector3(0, 0, 6), 1);
    QVPhysics_UpdateCollisions();
    QVCollisionResult r;
    r.Init();
    ASSERT_EQ(QVPhysics_RayCollide(QVVector3(), QVVector3(0, 0, 10), &r, QVCM_All, 0), 1);
    EXPECT_NEAR(r.time, 0.5f, 1e-6f);
    EXPECT_NEAR(r.normal.z, -1, 1e-6f);
    EXPECT_EQ(r.pInfo, &props[0].colInfo);
    EXPECT_EQ(r.color.y, 1.0f);
    // A ray shorter than 0.1 reports time 0; a ray that starts beyond 1e8 nothing.
    ASSERT_EQ(QVPhysics_RayCollide(QVVector3(0, 0, 4.95f), QVVector3(0, 0, 5.02f), &r, QVCM_All, 0), 1);
    EXPECT_EQ(r.time, 0.0f);
    EXPECT_EQ(QVPhysics_RayCollide(QVVector3(0, 0, -2e8f), QVVector3(0, 0, 10), &r, QVCM_All, 0), 0);
    EXPECT_EQ(QVPhysics_RayCollide(QVVector3(), QVVector3(0, 0, 10), &r, QVCM_Ground, 0), 0);
    // The engine's sphere nearer: the engine hit.
    engineCentre = QVVector3(0, 0, 6);
    engineInfo.Init(nullptr);
    man.AddSphere(&engineCentre, 1, 0, QVVector4(1, 0, 0, 1), QVCM_Static, &engineInfo, 0, nullptr);
    QVPhysicsActor_SetKinematicPosition(a, QVVector3(0, 0, 8));
    QVPhysics_UpdateCollisions();
    ASSERT_EQ(QVPhysics_RayCollide(QVVector3(), QVVector3(0, 0, 10), &r, QVCM_All, 0), 1);
    EXPECT_EQ(r.color.x, 1.0f);
    EXPECT_EQ(r.pInfo, &engineInfo);
}

// A ray without length (a gun's muzzle on its owner's axis asks one) hits
// nothing, even inside a body, where one of the least length hits.
TEST_F(PhysicsQueries, ARayWithoutLengthHitsNothing) {
    StaticBall(0, QVVector3(0, 0, 6), 1);
    QVPhysics_UpdateCollisions();
    QVCollisionResult r;
    r.Init();
    EXPECT_EQ(QVPhysics_RayCollide(QVVector3(0, 0, 6), QVVector3(0, 0, 6), &r, QVCM_All, 0), 0);
    EXPECT_FALSE(r.bCollide);
    EXPECT_EQ(QVPhysics_RayCollide(QVVector3(0, 0, 4.9f), QVVector3(0, 0, 5.1f), &r, QVCM_All, 0), 1);
}

TEST_F(PhysicsQueries, EqualTimesGoToThePhysicsHit) {
    // Both halves hit a unit sphere at (0, 0, 6) from the origin: 5 along a ray of 10.
    StaticBall(0, QVVector3(0, 0, 6), 1);
    QVPhysics_UpdateCollisions();
    engineCentre = QVVector3(0, 0, 6);
    engineInfo.Init(nullptr);
    man.AddSphere(&engineCentre, 1, 0, QVVector4(1, 0, 0, 1), QVCM_Static, &engineInfo, 0, nullptr);
    QVCollisionResult e, r;
    e.Init();
    r.Init();
    ASSERT_TRUE(QVCollision_RayCollide(QVVector3(), QVVector3(0, 0, 10), &e, QVCM_All, 0));
    ASSERT_EQ(e.time, 0.5f);
    ASSERT_EQ(QVPhysics_RayCollide(QVVector3(), QVVector3(0, 0, 10), &r, QVCM_All, 0), 1);
    EXPECT_EQ(r.time, 0.5f);
    EXPECT_EQ(r.pInfo, &props[0].colInfo);
}

TEST_F(PhysicsQueries, ClosestShapesAreSortedAndSkipDisabledInfos) {
    QVPhysicsActor* far = StaticBall(0, QVVector3(0, 0, 30), 2);
    QVPhysicsActor* near = StaticBall(1, QVVector3(0, 0, 10), 2);
    StaticBall(2, QVVector3(0, 0, -10), 2);  // behind the start
    QVPhysics_UpdateCollisions();
    QVCollisionResult r[8];
    int count = 8;
    QVPhysicsActor* hit =
        QVPhysics_RaycastClosestShapeCR(QVVector3(), QVVector3(0, 0, 40), 1, r, QVCM_All, 0, &count, nullptr, false,
                                        false, false);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(hit, near);
    // The sweeping sphere of radius 1 touches the first ball after 7, the second after 27.
    EXPECT_NEAR(r[0].time * 40, 7, 1e-3);
    EXPECT_NEAR(r[1].time * 40, 27, 1e-3);
    EXPECT_NEAR(r[0].normal.z, -1, 1e-5);
    // Room for one: one.
    count = 1;
    QVPhysics_RaycastClosestShapeCR(QVVector3(), QVVector3(0, 0, 40), 1, r, QVCM_All, 0, &count, nullptr, false, false,
                                    false);
    EXPECT_EQ(count, 1);
    // The nearer prop's registration off: not reported and not counted.
    props[1].colInfo.bEnabled = false;
    count = 8;
    hit = QVPhysics_RaycastClosestShapeCR(QVVector3(), QVVector3(0, 0, 40), 1, r, QVCM_All, 0, &count, nullptr, false,
                                          false, false);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(hit, far);
    // Ragdoll shapes are found only when asked for, and never with bit 0x100000.
    props[1].colInfo.bEnabled = true;
    QVPhysicsActor_SetCollisionFlags(near, 0, QV_CHARACTER_RAGDOLL_SHAPES);
    struct Case {
        int flags;
        bool ragdolls;
        QVPhysicsActor* hit;
    } cases[] = {{0, false, far}, {0, true, near}, {0x100000, true, far}};
    for (const Case& k : cases) {
        count = 8;
        EXPECT_EQ(QVPhysics_RaycastClosestShapeCR(QVVector3(), QVVector3(0, 0, 40), 1, r, QVCM_Static, k.flags, &count,
                                                  nullptr, false, false, k.ragdolls),
                  k.hit);
    }
}

TEST_F(PhysicsQueries, SweptHitsBehindTheStartOnlyWhenTouchedAtTheStart) {
    // A ball around the start whose touching point lies behind it, 0.94 from it
    // (kept, at time 0) or 1.14 from it (beyond the sweep's radius: dropped).
    QVPhysicsActor* ball = StaticBall(0, QVVector3(0, -2, 0.5f), 3);
    QVPhysics_UpdateCollisions();
    QVCollisionResult r[8];
    int count = 8;
    EXPECT_EQ(QVPhysics_RaycastClosestShapeCR(QVVector3(), QVVector3(0, 0, 40), 1, r, QVCM_All, 0, &count, nullptr,
                                              false, false, false),
              ball);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(r[0].time, 0.0f);
    QVPhysics_Remove(ball);
    ball = StaticBall(0, QVVector3(0, -2, 0.5f), 3.2f);
    QVPhysics_UpdateCollisions();
    count = 8;
    EXPECT_EQ(QVPhysics_RaycastClosestShapeCR(QVVector3(), QVVector3(0, 0, 40), 1, r, QVCM_All, 0, &count, nullptr,
                                              false, false, false),
              nullptr);
    EXPECT_EQ(count, 0);
}

TEST_F(PhysicsQueries, SphereTestPutsEngineHitsFirst) {
    engineCentre = QVVector3(3, 0, 0);
    engineInfo.Init(nullptr);
    man.AddSphere(&engineCentre, 1, 0, QVVector4(1, 0, 0, 1), QVCM_Static, &engineInfo, 0, nullptr);
    QVPhysicsActor* ball = StaticBall(0, QVVector3(-3, 0, 0), 1);
    QVPhysics_UpdateCollisions();
    QVCollisionResult r[4];
    QVPhysicsActor* hit = nullptr;
    ASSERT_EQ(QVPhysics_SphereCollide(QVVector3(), 2.5f, r, 4, QVCM_All, 0, nullptr, false, false, &hit), 2);
    EXPECT_EQ(r[0].pInfo, &engineInfo);
    EXPECT_EQ(r[1].pInfo, &props[0].colInfo);
    EXPECT_EQ(hit, ball);
    // A still sphere's time is its stored distance (the overlap depth here).
    EXPECT_NEAR(r[1].time, 0.5f, 1e-5f);
    // No room left after the engine's hits: only those.
    EXPECT_EQ(QVPhysics_SphereCollide(QVVector3(), 2.5f, r, 1, QVCM_All, 0, nullptr, false, false, nullptr), 1);
}

TEST_F(PhysicsQueries, WrappersNeverHitTheCallersOwnBody) {
    QVPhysicsActor* own = StaticBall(0, QVVector3(0, 0, 0), 2);
    QVPhysicsActor* other = StaticBall(1, QVVector3(0, 0, 10), 2);
    QVPhysics_UpdateCollisions();
    QVCollisionResult r[4];
    r[0].Init();
    ASSERT_EQ(QVPhysics_RayCollide(QVVector3(0, 0, -5), QVVector3(0, 0, 20), r, own, QVCM_All, 0), 1);
    EXPECT_EQ(r[0].pInfo, &props[1].colInfo);
    EXPECT_TRUE(QVPhysicsActor_IsEnabled(own));
    EXPECT_TRUE(props[0].colInfo.bEnabled);
    QVPhysicsActor* hit = nullptr;
    EXPECT_EQ(QVPhysics_SphereCollide(QVVector4(0, 0, 0, 3), r, 4, own, QVCM_All, 0, &hit), 0);
    EXPECT_EQ(QVPhysics_SphereCollide(QVVector4(0, 0, 8, 3), r, 4, own, QVCM_All, 0, &hit), 1);
    EXPECT_EQ(hit, other);
    EXPECT_TRUE(QVPhysicsActor_IsEnabled(own));
    // A null owner hides nothing.
    EXPECT_EQ(QVPhysics_SphereCollide(QVVector4(0, 0, 0, 3), r, 4, nullptr, QVCM_All, 0, &hit), 1);
}

}  // namespace
