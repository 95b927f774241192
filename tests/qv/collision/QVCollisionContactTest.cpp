// Contacts, their merging and reduction, and the box tests.
#include "qv/collision/CollisionFixture.h"

namespace {

QVContact MakeContact(const QVVector3& pos, const QVVector3& normal, float depth) {
    QVContact c;
    c.Init();
    c.pos = pos;
    c.normal = normal;
    c.depth = depth;
    return c;
}

TEST(QVCollisionContactTest, SphereContactsFrontSideOnly) {
    ModelPtr m = LoadCgr(BuildCgr(kFloorObj));
    ASSERT_TRUE(m);
    QVContact c[4];
    auto sphere = [&](const QVVector3& at) { return m->SphereContactTest(Ray(at, at, 1), c, 4); };
    ASSERT_EQ(sphere(QVVector3(5, 0.5f, -5)), 1);
    EXPECT_FLOAT_EQ(c[0].depth, 0.5f);
    EXPECT_TRUE(VecNear(c[0].pos, QVVector3(5, 0.25f, -5), 1e-6f));
    EXPECT_TRUE(VecNear(c[0].normal, QVVector3(0, 1, 0), 1e-6f));
    EXPECT_FALSE(c[0].bIsEdge);
    EXPECT_EQ(c[0].colour.red, 1.0f);  // white corners

    EXPECT_EQ(sphere(QVVector3(5, -0.5f, -5)), 0);  // behind
    EXPECT_EQ(sphere(QVVector3(5, 0, -5)), 0);      // centre on the triangle

    // Beyond the edge: an edge contact that keeps the face normal.
    ASSERT_EQ(sphere(QVVector3(10.5f, 0.5f, -5)), 1);
    EXPECT_TRUE(c[0].bIsEdge);
    EXPECT_TRUE(VecNear(c[0].normal, QVVector3(0, 1, 0), 1e-6f));
    const float depth = 1 - std::sqrt(0.5f);
    EXPECT_NEAR(c[0].depth, depth, 1e-5f);
    const float along = depth / 2 / std::sqrt(2.0f);
    EXPECT_TRUE(VecNear(c[0].pos, QVVector3(10 + along, along, -5), 1e-5f));
}

TEST(QVCollisionContactTest, CapsuleContacts) {
    ModelPtr m = LoadCgr(BuildCgr(kFloorObj));
    ASSERT_TRUE(m);
    QVContact c[4];
    // Lying flat and sunk by half its radius: both ends touch the face.
    ASSERT_EQ(m->CapsuleContactTest(Ray(QVVector3(2, 0.5f, -6), QVVector3(8, 0.5f, -4), 1), c, 4), 2);
    for (int i = 0; i < 2; i++) {
        EXPECT_FLOAT_EQ(c[i].depth, 0.5f);
        EXPECT_NEAR(c[i].pos.y, -0.25f, 1e-6f);
        EXPECT_TRUE(VecNear(c[i].normal, QVVector3(0, 1, 0), 1e-6f));
    }
    // Short: the two face contacts collapse into one.
    EXPECT_EQ(m->CapsuleContactTest(Ray(QVVector3(5, 0.5f, -5), QVVector3(5.2f, 0.5f, -5.1f), 1), c, 4), 1);
    // An axis exactly parallel to an edge plane gives no face contact.
    EXPECT_EQ(m->CapsuleContactTest(Ray(QVVector3(2, 0.5f, -5), QVVector3(8, 0.5f, -5), 1), c, 4), 0);
    // Clear of the floor: none.
    EXPECT_EQ(m->CapsuleContactTest(Ray(QVVector3(2, 1.5f, -5), QVVector3(8, 1.5f, -5), 1), c, 4), 0);

    // Across the floor's edge at x = 10, upright beside it: an edge contact.
    QVVector3 tri[3] = {QVVector3(-10, 0, -10), QVVector3(10, 0, -10), QVVector3(10, 0, 10)};
    QVContact out[2];
    out[0].Init();
    out[1].Init();
    ASSERT_EQ(QVCollisionModel::CapsuleTriContact(QVVector3(10.5f, -2, -5), QVVector3(10.5f, 2, -5), 1, tri, out),
              1);
    EXPECT_FLOAT_EQ(out[0].depth, 0.5f);
    EXPECT_TRUE(VecNear(out[0].normal, QVVector3(1, 0, 0), 1e-6f));
}

TEST(QVCollisionContactTest, CullingMergesNearContactsAndKeepsTheDeepest) {
    QVContact stored[2];
    int n = 0;
    QVContact first = MakeContact(QVVector3(0, 0, 0), QVVector3(0, 1, 0), 0.2f);
    QV2_QV3CullContacts(&first, 1, stored, &n, 2, 0.5f);
    QVContact near = MakeContact(QVVector3(0.2f, 0, 0), Normalise(QVVector3(0, 1, 0.05f)), 0.3f);
    QV2_QV3CullContacts(&near, 1, stored, &n, 2, 0.5f);
    ASSERT_EQ(n, 1);
    EXPECT_TRUE(VecNear(stored[0].pos, QVVector3(0.1f, 0, 0), 1e-6f));
    EXPECT_TRUE(VecNear(stored[0].normal, near.normal, 0));
    EXPECT_EQ(stored[0].depth, 0.3f);

    // Normals too far apart are not merged.
    QVContact tilted = MakeContact(QVVector3(0.1f, 0, 0), Normalise(QVVector3(0, 1, 0.2f)), 0.4f);
    QV2_QV3CullContacts(&tilted, 1, stored, &n, 2, 0.5f);
    ASSERT_EQ(n, 2);
    // Full: a contact no deeper than the shallowest is dropped, a deeper one replaces it.
    QVContact shallow = MakeContact(QVVector3(5, 0, 0), QVVector3(0, 1, 0), 0.3f);
    QV2_QV3CullContacts(&shallow, 1, stored, &n, 2, 0.5f);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(stored[0].depth, 0.3f);
    EXPECT_EQ(stored[0].pos.x, 0.1f);
    QVContact deep = MakeContact(QVVector3(5, 0, 0), QVVector3(0, 1, 0), 0.35f);
    QV2_QV3CullContacts(&deep, 1, stored, &n, 2, 0.5f);
    EXPECT_EQ(stored[0].depth, 0.35f);
    EXPECT_EQ(stored[1].depth, 0.4f);
}

TEST(QVCollisionContactTest, PolygonHelpers) {
    QVVector3 square[6] = {QVVector3(0, 0, 0), QVVector3(1, 0, 0), QVVector3(2, 0, 0), QVVector3(2, 0, 2),
                           QVVector3(0, 0, 2)};
    ASSERT_EQ(QV2_ReduceContacts(square, 5, 0.1f), 4);
    EXPECT_TRUE(VecNear(square[1], QVVector3(2, 0, 0), 0));
    QVVector3 pair[2] = {QVVector3(0, 0, 0, 2), QVVector3(0.05f, 0, 0, 4)};
    ASSERT_EQ(QV2_ReduceContacts(pair, 2, 0.1f), 1);
    EXPECT_TRUE(VecNear(pair[0], QVVector3(0.025f, 0, 0), 1e-7f));
    EXPECT_EQ(pair[0].w, 3.0f);  // depth carried in the fourth word

    // A square clipped against the plane x <= 1 keeps its left part.
    QVVector3 in[4] = {QVVector3(0, 0, 0), QVVector3(2, 0, 0), QVVector3(2, 0, 2), QVVector3(0, 0, 2)}, out[8];
    int count = 4;
    ASSERT_TRUE(QV2_ClipToPlane(in, out, count, QVVector3(1, 0, 0), 1));
    EXPECT_EQ(count, 4);
    for (int i = 0; i < count; i++) EXPECT_LE(out[i].x, 1.0f);
    count = 4;
    EXPECT_FALSE(QV2_ClipToPlane(in, out, count, QVVector3(1, 0, 0), -1));
    // The slab |z| <= 1 cuts the same square to half its depth.
    count = 4;
    ASSERT_TRUE(QVCollision_Scissor(in, out, count, 2, 1));
    EXPECT_EQ(count, 4);
    for (int i = 0; i < count; i++) EXPECT_LE(out[i].z, 1.0f);

    QVVector3 p0(0, 0, 0), p1(4, 0, 0);
    ASSERT_TRUE(QV2_ClipLineToPlane(p0, p1, QVVector3(1, 0, 0), QVVector3(1, 0, 0)));
    EXPECT_TRUE(VecNear(p1, QVVector3(1, 0, 0), 0));
    QVVector3 q0(0, 0, 0), q1(0, 0, 4);  // parallel to the plane: clipped away
    EXPECT_FALSE(QV2_ClipLineToPlane(q0, q1, QVVector3(1, 0, 0), QVVector3(1, 0, 0)));

    float s = -1, t = -1;
    QV2_GetClosestPointOnLineSegments(QVVector3(0, 0, 0), QVVector3(2, 0, 0), QVVector3(1, 1, -1),
                                      QVVector3(0, 0, 2), &s, &t);
    EXPECT_FLOAT_EQ(s, 0.5f);
    EXPECT_FLOAT_EQ(t, 0.5f);
}

TEST(QVCollisionContactTest, BoxSunkIntoTheFloorTouchesAtItsFootprint) {
    ModelPtr m = LoadCgr(BuildCgr(kFloorObj));
    ASSERT_TRUE(m);
    QVCollisionBox box;
    Matrix at = Matrix::identity;
    at.SetTranslation(QVVector3(5, 0.9f, -5));
    box.Init(at, QVVector3(1, 1, 1), 0);
    QVContact c[8];
    ASSERT_EQ(m->BoxContactTest(box, c, 8), 4);
    bool seen[4] = {};
    for (int i = 0; i < 4; i++) {
        EXPECT_NEAR(c[i].depth, 0.1f, 1e-5f);
        EXPECT_TRUE(VecNear(c[i].normal, QVVector3(0, 1, 0), 1e-6f));
        EXPECT_NEAR(c[i].pos.y, -0.05f, 1e-5f);
        int corner = (c[i].pos.x > 5 ? 1 : 0) + (c[i].pos.z > -5 ? 2 : 0);
        EXPECT_NEAR(std::fabs(c[i].pos.x - 5), 1.0f, 1e-5f);
        EXPECT_NEAR(std::fabs(c[i].pos.z + 5), 1.0f, 1e-5f);
        seen[corner] = true;
    }
    EXPECT_TRUE(seen[0] && seen[1] && seen[2] && seen[3]);
    // Room for two: the two deepest stay (all equal, so the first ones).
    EXPECT_EQ(m->BoxContactTest(box, c, 2), 2);
    // Lifted clear: nothing.
    at.SetTranslation(QVVector3(5, 1.1f, -5));
    box.Init(at, QVVector3(1, 1, 1), 0);
    EXPECT_EQ(m->BoxContactTest(box, c, 8), 0);
}

TEST(QVCollisionContactTest, BoxOverlapResults) {
    ModelPtr m = LoadCgr(BuildCgr(kFloorObj));
    ASSERT_TRUE(m);
    QVCollisionBox box;
    Matrix at = Matrix::identity;
    at.SetTranslation(QVVector3(0, 0.5f, 0));
    box.Init(at, QVVector3(2, 1, 2), 0);
    QVCollisionResult res[4];
    for (QVCollisionResult& r : res) r.Init();
    ASSERT_EQ(m->BoxTest(box, res, 4), 2);  // straddles the diagonal
    EXPECT_EQ(res[0].tri.triangleID, 0u);
    EXPECT_EQ(res[1].tri.triangleID, 1u);
    EXPECT_NEAR(res[0].time, 0.5f, 1e-5f);  // the centre lies 0.5 inside the bottom face
    EXPECT_GT(res[0].normal.y, 0.8f);       // pushed out upwards
    EXPECT_EQ(m->BoxTest(box, res, 1), 1);

    // A triangle wholly inside the box: its centroid, pushed away from the nearest faces.
    QVVector3 tri[3] = {QVVector3(0, 0.5f, 0), QVVector3(0.3f, 0.5f, 0), QVVector3(0, 0.5f, 0.3f)};
    QVCollisionBox unit;
    unit.Init(Matrix::identity, QVVector3(1, 1, 1), 0);
    QVCollisionResult r = FreshResult();
    ASSERT_TRUE(QVCollisionModel::BoxTestTri(unit, tri, &r));
    EXPECT_TRUE(VecNear(r.pos, QVVector3(0.1f, 0.5f, 0.1f), 1e-3f));
    EXPECT_NEAR(r.time, 0.5f, 1e-3f);
    EXPECT_LT(r.normal.y, -0.9f);
}

}  // namespace
