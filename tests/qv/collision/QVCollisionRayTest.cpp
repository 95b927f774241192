// Ray walk, slab clips and the ground probe.
#include "qv/collision/CollisionFixture.h"

namespace {

TEST(QVCollisionRayTest, RayHitsTheFrontOfTheFloorOnly) {
    ModelPtr m = LoadCgr(BuildCgr(kFloorObj));
    ASSERT_TRUE(m);
    QVCollisionResult r = FreshResult();
    ASSERT_TRUE(m->RayTest(Ray(QVVector3(5, 5, -5), QVVector3(5, -5, -5)), &r));
    EXPECT_FLOAT_EQ(r.time, 0.5f);
    EXPECT_TRUE(VecNear(r.pos, QVVector3(5, 0, -5), 1e-5f));
    EXPECT_EQ(r.tri.triangleID, 0u);
    EXPECT_GT(r.normal.y, 0.0f);  // not normalised here
    EXPECT_EQ(r.normal.x, 0.0f);

    r = FreshResult();
    EXPECT_FALSE(m->RayTest(Ray(QVVector3(5, -5, -5), QVVector3(5, 5, -5)), &r));
    EXPECT_EQ(r.time, FLT_MAX);

    // Ending exactly on the plane is a hit at time 1; short of it, none.
    r = FreshResult();
    ASSERT_TRUE(m->RayTest(Ray(QVVector3(-5, 2, 5), QVVector3(-5, 0, 5)), &r));
    EXPECT_EQ(r.time, 1.0f);
    EXPECT_EQ(r.tri.triangleID, 1u);
    EXPECT_FALSE(m->RayTest(Ray(QVVector3(-5, 2, 5), QVVector3(-5, 0.01f, 5)), &r));

    // Through the shared diagonal both are crossed at once: the later record wins.
    r = FreshResult();
    ASSERT_TRUE(m->RayTest(Ray(QVVector3(3, 1, 3), QVVector3(3, -1, 3)), &r));
    EXPECT_EQ(r.tri.triangleID, 1u);
    // A corner counts as inside.
    r = FreshResult();
    EXPECT_TRUE(m->RayTest(Ray(QVVector3(10, 1, -10), QVVector3(10, -1, -10)), &r));
}

TEST(QVCollisionRayTest, MissesLeaveTheResultAsTheRulesSay) {
    ModelPtr m = LoadCgr(BuildCgr(kFloorObj));
    ASSERT_TRUE(m);
    // Outside the model's box: untouched.
    QVCollisionResult r = FreshResult();
    r.time = 42.0f;
    r.matID = 7;
    EXPECT_FALSE(m->RayTest(Ray(QVVector3(50, 5, 0), QVVector3(50, -5, 0)), &r));
    EXPECT_EQ(r.time, 42.0f);
    EXPECT_EQ(r.matID, 7u);
    // Inside the box but hitting nothing: a fresh record.
    EXPECT_FALSE(m->RayTest(Ray(QVVector3(1, 0.01f, 1), QVVector3(1, 0.01f, 1)), &r));
    EXPECT_EQ(r.time, FLT_MAX);
    EXPECT_EQ(r.matID, 0u);
}

TEST(QVCollisionRayTest, HitInTheNextCellIsTakenThere) {
    // Two cells split at x = 0; both triangles are stored in both.
    ModelPtr m = LoadCgr(BuildCgr(kFloorObj, CgrBuildOptions{{2, 1, 1}}));
    ASSERT_TRUE(m);
    ASSERT_EQ(m->NumTriangleRecords(), 4u);
    QVCollisionResult r = FreshResult();
    ASSERT_TRUE(m->RayTest(Ray(QVVector3(-1, 1, -5), QVVector3(3, -1, -5)), &r));
    EXPECT_FLOAT_EQ(r.time, 0.5f);
    EXPECT_TRUE(VecNear(r.pos, QVVector3(1, 0, -5), 1e-5f));
    QVVector3 v[3];
    ASSERT_TRUE(m->GetVerts(r.tri.triangleID, v));
    EXPECT_GE(r.tri.triangleID, 2u);  // the copy in the second cell
    EXPECT_TRUE(VecNear(v[2], QVVector3(10, 0, 10), 0));
}

TEST(QVCollisionRayTest, SlabClips) {
    float t0 = 0.25f, t1 = 0.75f;
    EXPECT_FALSE(QVCollision_Clip2(0, 1, 1, t0, t1));
    EXPECT_TRUE(QVCollision_Clip2(0, 0.5f, 1, t0, t1));
    EXPECT_TRUE(QVCollision_Clip2(1, -2, 1, t0, t1));  // touches the near side at its end
    EXPECT_EQ(t0, 1.0f);
    EXPECT_EQ(t1, 0.75f);
    t0 = 0;
    t1 = 1;
    EXPECT_TRUE(QVCollision_Clip2(-4, 2, 1, t0, t1));
    EXPECT_EQ(t0, 0.25f);
    EXPECT_EQ(t1, 0.75f);

    EXPECT_TRUE(QVCollision_Clip3D(QVVector3(0.1f, 0, 0), QVVector3(0.5f, 0.2f, 0), QVVector3(1, 1, 1), t0, t1));
    EXPECT_EQ(t0, 0.0f);
    EXPECT_EQ(t1, 1.0f);
    EXPECT_TRUE(QVCollision_Clip3D(QVVector3(-2, 0, 0), QVVector3(4, 0, 0), QVVector3(1, 1, 1), t0, t1));
    EXPECT_FLOAT_EQ(t0, 0.25f);
    EXPECT_FLOAT_EQ(t1, 0.75f);
    EXPECT_FALSE(QVCollision_Clip3D(QVVector3(-2, 3, 0), QVVector3(4, 0, 0), QVVector3(1, 1, 1), t0, t1));
}

struct CountingHint : QVCollisionGroundHint {
    int calls = 0;
    u32 triangle = 99;
    float normalY = 0;
    void OnGroundTriangle(const ColGridData*, const QVVector3* normal, u32 tri, u32, const u8*) override {
        calls++;
        triangle = tri;
        normalY = normal->y;
    }
};

TEST(QVCollisionRayTest, GroundPointUnderAProbe) {
    ModelPtr m = LoadCgr(BuildCgr(kFloorObj));
    ASSERT_TRUE(m);
    CountingHint hint;
    QVCollisionResult r = FreshResult();
    // The probe reaches far below the model: still found, with its time.
    ASSERT_TRUE(m->GetGroundPoint(Ray(QVVector3(5, 3, -5), QVVector3(5, -7, -5)), &r, &hint));
    EXPECT_TRUE(VecNear(r.pos, QVVector3(5, 0, -5), 1e-5f));
    EXPECT_FLOAT_EQ(r.time, 0.3f);
    EXPECT_EQ(r.tri.triangleID, 0u);
    EXPECT_EQ(hint.calls, 1);
    EXPECT_EQ(hint.triangle, 0u);
    EXPECT_GT(hint.normalY, 0.0f);

    // Beside the model, or under a floor wound the other way: nothing.
    EXPECT_FALSE(m->GetGroundPoint(Ray(QVVector3(15, 3, -5), QVVector3(15, -7, -5)), &r, &hint));
    ModelPtr ceiling = LoadCgr(BuildCgr("v -10 0 -10\nv 10 0 -10\nv 10 0 10\nf 1 2 3\n"));
    ASSERT_TRUE(ceiling);
    EXPECT_FALSE(ceiling->GetGroundPoint(Ray(QVVector3(5, 3, -5), QVVector3(5, -7, -5)), &r, &hint));
    EXPECT_EQ(hint.calls, 1);
    // A probe that starts below the floor finds nothing above it.
    EXPECT_FALSE(m->GetGroundPoint(Ray(QVVector3(5, -1, -5), QVVector3(5, -7, -5)), &r, nullptr));
}

// Every query leaves out a material whose id shares a bit with the mask.
TEST(QVCollisionRayTest, IgnoredMaterialsAreLeftOutOfEveryQuery) {
    ModelPtr m = LoadCgr(WithMaterialFlags(BuildCgr(kFloorObj), 0x4));
    ASSERT_TRUE(m);
    for (unsigned mask : {0x4u, 0x8u}) {
        SCOPED_TRACE(mask);
        const bool expectHit = mask == 0x8u;
        QVCollisionResult r = FreshResult();
        EXPECT_EQ(m->RayTest(Ray(QVVector3(5, 5, -5), QVVector3(5, -5, -5), 0, mask), &r), expectHit);
        r = FreshResult();
        EXPECT_EQ(m->GetGroundPoint(Ray(QVVector3(5, 3, -5), QVVector3(5, -7, -5), 0, mask), &r, nullptr),
                  expectHit);
        QVCollisionResult results[4];
        for (QVCollisionResult& x : results) x.Init();
        EXPECT_EQ(m->SphereTest(Ray(QVVector3(5, 0.5f, -5), QVVector3(5, 0.5f, -5), 1, mask), results, 4),
                  expectHit ? 1 : 0);
        if (expectHit) {
            EXPECT_EQ(results[0].matID, 0x4u);
        }
        r = FreshResult();
        EXPECT_EQ(m->SweepSphereTest(Ray(QVVector3(5, 3, -5), QVVector3(5, -1, -5), 1, mask), &r, 0), expectHit);
        QVContact contacts[8];
        EXPECT_EQ(m->SphereContactTest(Ray(QVVector3(5, 0.5f, -5), QVVector3(5, 0.5f, -5), 1, mask), contacts, 8),
                  expectHit ? 1 : 0);
        QVCollisionBox box;
        Matrix at = Matrix::identity;
        at.SetTranslation(QVVector3(5, 0.9f, -5));
        box.Init(at, QVVector3(1, 1, 1), mask);
        EXPECT_EQ(m->BoxContactTest(box, contacts, 8), expectHit ? 4 : 0);
        EXPECT_EQ(m->BoxTest(box, results, 4), expectHit ? 1 : 0);
    }
}

}  // namespace
