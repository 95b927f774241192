// Swept boxes and ellipsoid sets against collision models.
#include <cmath>

#include "qv/collision/CollisionFixture.h"
#include "support/TestSweptBox.h"

namespace {

struct Records {
    QVBestResult corners[8]{}, edges[12]{}, faces[6]{};
    explicit Records(float time = 1.0f) {
        for (QVBestResult& r : corners) r.time = time;
        for (QVBestResult& r : edges) r.time = time;
        for (QVBestResult& r : faces) r.time = time;
    }
    static int Hit(const QVBestResult* r, int n) {
        int k = 0;
        for (int i = 0; i < n; i++) k += r[i].time < 1.0f;
        return k;
    }
};

TEST(QVCollisionSweepBoxTest, FallingBoxCornersReachTheFloor) {
    ModelPtr floor = LoadCgr(BuildCgr(kFloorObj));
    ASSERT_TRUE(floor);
    QVSweptBox box = TestSweptBox({3, 3, -5}, {3, 0.5f, -5}, 1);
    Records rec;
    QVCollisionInfo info;
    floor->SweepBoxTest(box, rec.corners, rec.edges, rec.faces, 0, &info);
    for (int i = 0; i < 8; i++) {
        const bool bottom = !(i & 2);
        ASSERT_EQ(rec.corners[i].time < 1.0f, bottom) << i;
        if (!bottom) continue;
        EXPECT_FLOAT_EQ(rec.corners[i].time, 0.8f);
        EXPECT_NEAR(std::fabs(rec.corners[i].depth), 0.5f, 1e-5f);
        EXPECT_TRUE(VecNear(rec.corners[i].boxPoint, box.sweepData.cornersEnd[i], 0));
        EXPECT_NEAR(rec.corners[i].hitPoint.y, 0.0f, 1e-5f);
        EXPECT_EQ(rec.corners[i].pInfo, &info);
    }

    // A record keeps an equal time; a corner sliding along the plane is never recorded.
    Records same(0.8f);
    floor->SweepBoxTest(box, same.corners, same.edges, same.faces, 0, nullptr);
    EXPECT_EQ(same.corners[0].pInfo, nullptr);
    Records slide;
    floor->SweepBoxTest(TestSweptBox({-3, 0.5f, -5}, {3, 0.5f, -5}, 1), slide.corners, slide.edges, slide.faces, 0,
                        nullptr);
    EXPECT_EQ(Records::Hit(slide.corners, 8), 0);
}

TEST(QVCollisionSweepBoxTest, FacesAndEdgesCountOnlyAwayFromTheirBorders) {
    QVSweptBox box = TestSweptBox({0, 3, 0}, {0, 0.5f, 0}, 1);
    // A spike whose tip is met by the bottom face: inside its middle 85 percent or not.
    struct Case {
        float x;
        bool face;
    } cases[] = {{0.0f, true}, {0.8f, true}, {0.9f, false}};
    for (const Case& c : cases) {
        QVVector3 spike[3] = {{c.x, 0, 0}, {c.x - 0.01f, -5, 0.01f}, {c.x + 0.01f, -5, 0.01f}};
        Records rec;
        QVCollisionModel::SweepBoxToTri(box, spike, rec.corners, rec.edges, rec.faces, 3, nullptr);
        EXPECT_EQ(rec.faces[3].time < 1.0f, c.face) << c.x;  // -y face
        if (!c.face) continue;
        EXPECT_FLOAT_EQ(rec.faces[3].time, 0.8f);
        EXPECT_EQ(rec.faces[3].matID, 3u);
        EXPECT_TRUE(VecNear(rec.faces[3].normal, QVVector3(0, 1, 0), 0));
    }
    // A ridge along z under the box: the bottom edges along x meet it in
    // their middle, or within 7.5 percent of an end.
    for (float x : {0.0f, 0.9f}) {
        QVVector3 ridge[3] = {{x, 0, -5}, {x, 0, 5}, {x + 3, -5, 0}};
        Records rec;
        QVCollisionModel::SweepBoxToTri(box, ridge, rec.corners, rec.edges, rec.faces, 0, nullptr);
        EXPECT_EQ(Records::Hit(rec.edges, 12) > 0, x == 0.0f) << x;
    }
}

// ---------------------------------------------------------------------------
// Ellipsoids

QVCollisionEllipsoid Ball(const QVVector3& c, const QVVector3& radii) {
    QVCollisionEllipsoid e;
    e.matrix = Matrix::identity;
    e.matrix.SetTranslation(c);
    e.radii = radii;
    Matrix scaled = e.matrix;
    scaled.row[0] *= radii.x;
    scaled.row[1] *= radii.y;
    scaled.row[2] *= radii.z;
    e.toLocal.Inverse(&scaled);
    e.CreateAABB(nullptr);
    return e;
}

TEST(QVCollisionEllipsoidTest, PushedOutToTheFront) {
    ModelPtr floor = LoadCgr(BuildCgr(kFloorObj));
    ASSERT_TRUE(floor);
    QVCollisionEllipsoid set[3] = {Ball({2, 0.5f, -5}, {1, 1, 1}), Ball({-2, -0.5f, 5}, {1, 1, 1}),
                                   Ball({5, 3, 5}, {1, 1, 1})};
    QVCollisionResult r[3];
    for (QVCollisionResult& k : r) k.Init();
    floor->EllipsoidsTest(set, 3, QVCollisionEllipsoid::GetTotalAABB(set, 3), r);
    ASSERT_TRUE(r[0].bCollide);
    ASSERT_TRUE(r[1].bCollide);
    EXPECT_FALSE(r[2].bCollide);
    // In front by 0.5: pushed 0.5 away; behind by 0.5: pushed through, 1.5, the same way.
    EXPECT_NEAR(r[0].time, 0.25f, 1e-4f);
    EXPECT_NEAR(r[1].time, 2.25f, 1e-4f);
    EXPECT_NEAR(std::fabs(r[0].normal.y), 0.5f, 1e-4f);
    EXPECT_NEAR(r[1].normal.y, 3 * r[0].normal.y, 1e-4f);

    // A shallower push does not replace a deeper one.
    QVCollisionResult deep = r[1];
    QVVector3 v[3];
    ASSERT_TRUE(floor->GetVerts(0, v));
    EXPECT_FALSE(QVCollisionModel::EllipsoidIntersectTri(set[0], v, &deep));
    EXPECT_EQ(deep.time, r[1].time);

    // A flattened ellipsoid (radius 0.25 upward) at the same place does not reach.
    QVCollisionEllipsoid flat = Ball({2, 0.5f, -5}, {2, 0.25f, 2});
    QVCollisionResult f = FreshResult();
    floor->EllipsoidsTest(&flat, 1, flat.aabb, &f);
    EXPECT_FALSE(f.bCollide);
}

TEST(QVCollisionEllipsoidTest, ModelItemCarriesBoxesIntoItsSpace) {
    FakeModels models;
    FakeModel crate;
    crate.Place(ScaleTranslate(1, QVVector3(100, 0, 0)));
    ModelPtr floor = LoadCgr(BuildCgr(kFloorObj));
    QVCollisionModelItem* item = new QVCollisionModelItem;
    item->Init(floor.get(), crate.Handle(), 0, QVCM_Static, nullptr, 0, 0, nullptr, nullptr);

    QVCollisionEllipsoid set[1] = {Ball({102, 0.5f, -5}, {1, 1, 1})};
    const QVCollisionAABB worldBox = set[0].aabb;
    QVCollisionResult r = FreshResult();
    item->EllipsoidsTest(set, 1, QVCollisionAABB{}, &r);
    EXPECT_TRUE(r.bCollide);
    EXPECT_NEAR(r.time, 0.25f, 1e-4f);
    EXPECT_TRUE(VecNear(set[0].aabb.min, worldBox.min, 0));  // given back
    EXPECT_EQ(floor->pWorldMatrix, nullptr);

    // The swept box is found against the placed floor.
    Records rec;
    item->SweepBoxCollide(TestSweptBox({103, 3, -5}, {103, 0.5f, -5}, 1), rec.corners, rec.edges, rec.faces, 0);
    EXPECT_EQ(Records::Hit(rec.corners, 8), 4);
    EXPECT_EQ(floor->pWorldMatrix, nullptr);
    item->Deinit();
    delete item;
}

}  // namespace
