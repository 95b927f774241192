// Sphere and swept-sphere queries.
#include "qv/collision/CollisionFixture.h"

namespace {

class QVCollisionSphereTest : public ::testing::Test {
protected:
    ModelPtr floor = LoadCgr(BuildCgr(kFloorObj));

    int Spheres(QVCollisionModel* m, const QVVector3& c, float r, QVCollisionResult* out, int capacity) {
        for (int i = 0; i < capacity; i++) out[i].Init();
        return m->SphereTest(Ray(c, c, r), out, capacity);
    }
    QVCollisionResult Sweep(const QVVector3& a, const QVVector3& b, float r, unsigned flags, bool* hit) {
        QVCollisionResult res = FreshResult();
        *hit = floor->SweepSphereTest(Ray(a, b, r), &res, flags);
        return res;
    }
};

TEST_F(QVCollisionSphereTest, SphereOnTheFloorFaceAndEdge) {
    ASSERT_TRUE(floor);
    QVCollisionResult res[4];
    ASSERT_EQ(Spheres(floor.get(), QVVector3(5, 0.5f, -5), 1, res, 4), 1);
    EXPECT_FLOAT_EQ(res[0].time, 0.5f);
    EXPECT_TRUE(VecNear(res[0].pos, QVVector3(5, 0, -5), 1e-6f));
    EXPECT_TRUE(VecNear(res[0].normal, QVVector3(0, 1, 0), 1e-6f));
    EXPECT_TRUE(res[0].bCollide);
    EXPECT_EQ(res[0].tri.triangleID, 0u);

    // Past the edge at x = 10: the nearest edge point, depth R - distance.
    ASSERT_EQ(Spheres(floor.get(), QVVector3(10.5f, 0.5f, -5), 1, res, 4), 1);
    EXPECT_TRUE(VecNear(res[0].pos, QVVector3(10, 0, -5), 1e-6f));
    EXPECT_NEAR(res[0].time, 1.0f - std::sqrt(0.5f), 1e-5f);

    // Behind the plane still touches (two-sided); the normal keeps the winding.
    ASSERT_EQ(Spheres(floor.get(), QVVector3(5, -0.5f, -5), 1, res, 4), 1);
    EXPECT_TRUE(VecNear(res[0].normal, QVVector3(0, 1, 0), 1e-6f));

    // Over the shared diagonal: one result per triangle, or as many as fit.
    EXPECT_EQ(Spheres(floor.get(), QVVector3(0, 0.5f, 0), 1, res, 4), 2);
    EXPECT_EQ(Spheres(floor.get(), QVVector3(0, 0.5f, 0), 1, res, 1), 1);
    EXPECT_EQ(Spheres(floor.get(), QVVector3(0, 1.5f, 0), 1, res, 4), 0);
    EXPECT_EQ(Spheres(floor.get(), QVVector3(50, 0, 0), 1, res, 4), 0);
}

// A triangle stored in two cells of the range is offered once.
TEST_F(QVCollisionSphereTest, TriangleInTwoCellsIsReportedOnce) {
    ModelPtr split = LoadCgr(BuildCgr(kFloorObj, CgrBuildOptions{{2, 1, 1}}));
    ASSERT_TRUE(split);
    QVCollisionResult res[4];
    EXPECT_EQ(Spheres(split.get(), QVVector3(0.5f, 0.5f, -5), 1, res, 4), 1);
    QVContact contacts[4];
    const QVVector3 c(0.5f, 0.5f, -5);
    EXPECT_EQ(split->SphereContactTest(Ray(c, c, 1), contacts, 4), 1);
    QVCollisionBox box;
    Matrix at = Matrix::identity;
    at.SetTranslation(QVVector3(0.5f, 0.9f, -5));
    box.Init(at, QVVector3(1, 1, 1), 0);
    EXPECT_EQ(split->BoxTest(box, res, 4), 1);
}

TEST_F(QVCollisionSphereTest, SweepOntoTheFace) {
    ASSERT_TRUE(floor);
    bool hit = false;
    QVCollisionResult r = Sweep(QVVector3(5, 3, -5), QVVector3(5, -1, -5), 1, 0, &hit);
    ASSERT_TRUE(hit);
    EXPECT_FLOAT_EQ(r.time, 0.5f);
    EXPECT_TRUE(VecNear(r.normal, QVVector3(0, 1, 0), 1e-6f));
    EXPECT_TRUE(VecNear(r.pos, QVVector3(5, 0, -5), 1e-5f));
    EXPECT_FALSE(r.bCollide);  // a face contact
    EXPECT_EQ(r.tri.triangleID, 0u);

    // A face contact beyond the end of the sweep is still reported.
    QVVector3 v[3];
    ASSERT_TRUE(floor->GetVerts(0, v));
    r = FreshResult();
    ASSERT_TRUE(QVCollision_SweepSphereTest(Ray(QVVector3(5, 10, -5), QVVector3(5, 8, -5), 1), v, &r, 3,
                                            QVCD_Default));
    EXPECT_FLOAT_EQ(r.time, 4.5f);

    // Starting in contact: time 0 at the foot when moving in, nothing moving out.
    r = Sweep(QVVector3(5, 0.5f, -5), QVVector3(5, -1, -5), 1, 0, &hit);
    ASSERT_TRUE(hit);
    EXPECT_EQ(r.time, 0.0f);
    EXPECT_TRUE(VecNear(r.pos, QVVector3(5, 0, -5), 1e-6f));
    Sweep(QVVector3(5, 0.5f, -5), QVVector3(5, 3, -5), 1, 0, &hit);
    EXPECT_FALSE(hit);

    // From below: found, unless faces turned away from the motion are ignored.
    Sweep(QVVector3(5, -3, -5), QVVector3(5, 1, -5), 1, 0, &hit);
    EXPECT_TRUE(hit);
    Sweep(QVVector3(5, -3, -5), QVVector3(5, 1, -5), 1, 1, &hit);
    EXPECT_FALSE(hit);
}

TEST_F(QVCollisionSphereTest, SweepPastAnEdgeAndACorner) {
    ASSERT_TRUE(floor);
    bool hit = false;
    QVCollisionResult r = Sweep(QVVector3(10.5f, 3, -5), QVVector3(10.5f, -1, -5), 1, 0, &hit);
    ASSERT_TRUE(hit);
    EXPECT_TRUE(r.bCollide);
    EXPECT_TRUE(VecNear(r.pos, QVVector3(10, 0, -5), 1e-5f));
    EXPECT_NEAR(r.time, (3 - std::sqrt(0.75f)) / 4, 1e-5f);
    EXPECT_NEAR(r.normal.Magnitude(), 1.0f, 1e-4f);

    r = Sweep(QVVector3(10.5f, 3, -10.5f), QVVector3(10.5f, -1, -10.5f), 1, 0, &hit);
    ASSERT_TRUE(hit);
    EXPECT_TRUE(VecNear(r.pos, QVVector3(10, 0, -10), 0));
    EXPECT_NEAR(r.time, (3 - std::sqrt(0.5f)) / 4, 1e-5f);

    // A corner reached only after the end of the sweep is not.
    Sweep(QVVector3(10.5f, 10, -10.5f), QVVector3(10.5f, 8, -10.5f), 1, 0, &hit);
    EXPECT_FALSE(hit);
}

TEST_F(QVCollisionSphereTest, ParallelSweepsAndDegenerateTriangles) {
    QVVector3 tri[3] = {QVVector3(0, 0, 0), QVVector3(1, 0, 0), QVVector3(0, 0, 1)};
    QVCollisionResult r = FreshResult();
    // Parallel to the plane and farther than R: no contact.
    EXPECT_FALSE(QVCollision_SweepSphereTest(Ray(QVVector3(0, 2, 0), QVVector3(1, 2, 0), 1), tri, &r, 3, QVCD_Default));
    // A degenerate triangle is touched at the centre with a zero normal.
    QVVector3 line[3] = {QVVector3(-1, 0, 0), QVVector3(0, 0, 0), QVVector3(1, 0, 0)};
    r = FreshResult();
    ASSERT_TRUE(QVCollision_SphereTest(Ray(QVVector3(0, 0.5f, 0), QVVector3(0, 0.5f, 0), 1), line, &r, 3,
                                       QVCD_Default));
    EXPECT_TRUE(VecNear(r.normal, QVVector3(0, 0, 0), 0));
    // The other direction gives the opposite normal.
    QVVector3 n1 = QVCollision_PolygonNormal(tri, QVCD_Default);
    QVVector3 n2 = QVCollision_PolygonNormal(tri, (QVCollisionDirection)0);
    EXPECT_TRUE(VecNear(n1, -n2, 0));
    EXPECT_NEAR(n1.Magnitude(), 1.0f, 1e-6f);
}

}  // namespace
