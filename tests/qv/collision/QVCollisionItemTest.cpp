// Sphere, capsule and model items answering for their own shapes.
#include <cmath>

#include "qv/collision/CollisionFixture.h"

namespace {

// Alpha is 1 for red and 0 for blue, so a blend of the two shows in w as well as in x and z.
const QVVector4 kRed(1, 0, 0, 1);
const QVVector4 kBlue(0, 0, 1, 0);

// Items made directly (no manager): a link pool of 0 nodes, freed on scope exit.
template <class T>
struct Owned {
    T* item = new T;
    // Deinit has to come before delete, because it lets go of what Init set up and needs the
    // object still alive.
    ~Owned() {
        item->Deinit();
        delete item;
    }
    T* operator->() { return item; }
};

struct SphereAt : Owned<QVCollisionSphereItem> {
    // The item keeps the address of pos and reads it again on Update, so the position must be a
    // member that outlives the constructor's argument.
    QVVector3 pos;
    QVCollisionInfo info;
    SphereAt(const QVVector3& p, float radius, unsigned matID = 0x20) : pos(p) {
        info.Init(nullptr);
        item->Init(&pos, radius, 0.0f, kRed, QVCM_Static, &info, 0, matID, nullptr, nullptr);
    }
};

struct CapsuleAt : Owned<QVCollisionCapsuleItem> {
    QVVector3 a, b;
    QVCollisionInfo info;
    CapsuleAt(const QVVector3& pa, const QVVector3& pb, float radius) : a(pa), b(pb) {
        info.Init(nullptr);
        item->Init(&a, &b, radius, kRed, kBlue, QVCM_Static, &info, 0, 0x8, nullptr, nullptr);
    }
};

QVCollisionBox Box(const Matrix& m, const QVVector3& h) {
    QVCollisionBox b;
    b.Init(m, h, 0);
    return b;
}

// ---------------------------------------------------------------------------
// Sphere items

TEST(QVCollisionSphereItemTest, Init) {
    QVVector3 pos(1, 2, 3);
    QVCollisionInfo info;
    info.Init(nullptr);
    Owned<QVCollisionSphereItem> s;
    // The offset 5 is added to y, which puts the centre at (1, 2 + 5, 3); the box minimum lies the
    // radius 2 below that on each axis, at (-1, 5, 1).
    s->Init(&pos, 2, 5, kRed, QVCM_Dynamic, &info, 4, 0, nullptr, nullptr);
    EXPECT_EQ(info.itemHandle, s.item);
    EXPECT_TRUE(VecNear(s->centre, QVVector3(1, 7, 3), 0));
    EXPECT_TRUE(VecNear(s->aabb.min, QVVector3(-1, 5, 1), 0));
    pos.Set(0, 0, 0);
    s->Update();
    EXPECT_TRUE(VecNear(s->centre, QVVector3(0, 5, 0), 0));
}

TEST(QVCollisionSphereItemTest, RayCases) {
    SphereAt s(QVVector3(0, 0, 0), 2);
    // Times are fractions of the segment: from x = -10 the surface at x = -2 is 8 of 20 units
    // away, giving 0.4. A ray radius of 1 grows the sphere to 3, so contact comes at 7 / 20 =
    // 0.35, but the reported position stays on the sphere's own surface. From inside, a ray
    // towards the centre hits at time 0 and one heading out misses. Contact exactly at the end of
    // the segment is also a miss.
    struct Case {
        const char* what;
        QVVector3 from, to;
        float radius;
        bool hit;
        float time;
        QVVector3 pos;
    } cases[] = {
        {"through", {-10, 0, 0}, {10, 0, 0}, 0, true, 0.4f, {-2, 0, 0}},
        {"with a radius", {-10, 0, 0}, {10, 0, 0}, 1, true, 0.35f, {-2, 0, 0}},
        {"inside, moving in", {0, 1, 0}, {0, -5, 0}, 0, true, 0.0f, {0, 1, 0}},
        {"inside, moving out", {0, 1, 0}, {0, 5, 0}, 0, false, 0, {}},
        {"touching at the end", {-10, 0, 0}, {-2, 0, 0}, 0, false, 0, {}},
        {"shorter than the smallest step", {-2.001f, 0, 0}, {-2.0f, 0, 0}, 0, false, 0, {}},
        {"beside", {-10, 3, 0}, {10, 3, 0}, 0, false, 0, {}},
    };
    for (const Case& c : cases) {
        QVCollisionResult r = FreshResult();
        QVCollisionRay ray = Ray(c.from, c.to, c.radius);
        EXPECT_EQ(s->RayCollide(ray, &r) != 0, c.hit) << c.what;
        // Hit or not, the item's own fields are written.
        EXPECT_EQ(r.matID, 0x20u) << c.what;
        EXPECT_EQ(r.pInfo, &s.info) << c.what;
        EXPECT_EQ(r.color.x, 1.0f) << c.what;
        if (!c.hit) continue;
        EXPECT_NEAR(r.time, c.time, 1e-5f) << c.what;
        EXPECT_TRUE(VecNear(r.pos, c.pos, 1e-4f)) << c.what;
        EXPECT_FALSE(r.bCollide) << c.what;  // left to the caller
    }
}

TEST(QVCollisionSphereItemTest, SphereOverlap) {
    SphereAt s(QVVector3(0, 0, 0), 2);
    QVCollisionResult r = FreshResult();
    // A query sphere is passed as a ray with both ends on one point. Its centre is 3 away here,
    // exactly the sum of the radii 2 + 1.
    QVCollisionRay q = Ray({3, 0, 0}, {3, 0, 0}, 1);
    EXPECT_EQ(s->SphereCollide(q, &r, 1), 0);  // touching spheres give nothing
    // For an overlap the time field holds a depth, not a fraction of a path: 2 + 1 - 2 = 1.
    q = Ray({0, 2, 0}, {0, 2, 0}, 1);
    ASSERT_EQ(s->SphereCollide(q, &r, 1), 1);
    EXPECT_TRUE(VecNear(r.normal, QVVector3(0, 1, 0), 1e-6f));
    EXPECT_TRUE(VecNear(r.pos, QVVector3(0, 2, 0), 1e-6f));
    EXPECT_FLOAT_EQ(r.time, 1.0f);
    // Coincident centres: no direction, the whole of both radii.
    q = Ray({0, 0, 0}, {0, 0, 0}, 1);
    // r still holds the previous answer, with normal (0, 1, 0) and position (0, 2, 0), so the
    // zeros below show that these fields are really written.
    ASSERT_EQ(s->SphereCollide(q, &r, 1), 1);
    EXPECT_TRUE(VecNear(r.normal, QVVector3(0, 0, 0), 0));
    EXPECT_TRUE(VecNear(r.faceNormal, QVVector3(0, 0, 0), 0));
    EXPECT_TRUE(VecNear(r.pos, QVVector3(0, 0, 0), 0));
    EXPECT_FLOAT_EQ(r.time, 3.0f);
}

TEST(QVCollisionSphereItemTest, SphereAgainstBox) {
    QVCollisionBox box = Box(Matrix::identity, QVVector3(1, 1, 1));
    // The depth is the radius less the distance to the nearest point of the box. For (1.5, 1.5, 0)
    // that point is (1, 1, 0), 0.707 away, which leaves 0.293. The sphere at (1.9, 1.9, 0)
    // overlaps the box on each axis taken alone, but the edge is 1.27 away, so testing the axes
    // one by one would wrongly report a hit.
    struct Case {
        const char* what;
        QVVector3 centre;
        bool hit;
        float depth;
    } cases[] = {
        {"beside a face", {1.5f, 0, 0}, true, 0.5f},
        {"beside an edge, within reach", {1.5f, 1.5f, 0}, true, 1.0f - std::sqrt(0.5f)},
        {"beside an edge, out of reach", {1.9f, 1.9f, 0}, false, 0},
        {"beside a corner, within reach", {1.4f, 1.4f, 1.4f}, true, 1.0f - std::sqrt(0.48f)},
        {"beside a corner, out of reach", {1.7f, 1.7f, 1.7f}, false, 0},
        {"apart", {3, 0, 0}, false, 0},
    };
    for (const Case& c : cases) {
        SphereAt s(c.centre, 1);
        QVCollisionResult r = FreshResult();
        ASSERT_EQ(s->BoxCollide(box, &r, 1) == 1, c.hit) << c.what;
        if (c.hit) {
            EXPECT_NEAR(r.time, c.depth, 1e-5f) << c.what;
        }
    }
    SphereAt s(QVVector3(1.5f, 0, 0), 1);
    QVCollisionResult r = FreshResult();
    ASSERT_EQ(s->BoxCollide(box, &r, 1), 1);
    EXPECT_LT(r.normal.x, -0.99f);  // from the sphere into the box
    EXPECT_EQ(r.normal.w, 0.0f);
}

TEST(QVCollisionSphereItemTest, SweptBoxFillsTheFirstFreeEntry) {
    SphereAt s(QVVector3(1.5f, 0, 0), 1);
    QVSweptBox box{};
    box.matrix = Matrix::identity;
    box.halfExtents = QVVector3(1, 1, 1);
    QVBestResult hits[12]{};
    for (QVBestResult& h : hits) h.time = 0.5f;
    // A time of 1 marks an entry as free. Entry 7 is the first such one, so the search has to pass
    // seven that are in use.
    hits[7].time = 1.0f;
    s->SweepBoxCollide(box, nullptr, hits, nullptr, 0);
    EXPECT_EQ(hits[7].time, 0.99f);
    // The sphere reaches back to x = 1.5 - 1 = 0.5 and the box ends at x = 1; the depth is the 0.5
    // between those two points.
    EXPECT_NEAR(hits[7].depth, 0.5f, 1e-5f);
    EXPECT_TRUE(VecNear(hits[7].hitPoint, QVVector3(0.5f, 0, 0), 1e-5f));
    EXPECT_TRUE(VecNear(hits[7].boxPoint, QVVector3(1.0f, 0, 0), 1e-5f));
    EXPECT_EQ(hits[7].matID, 0x20u);
    // All in use: nothing written.
    hits[7].time = 0.5f;
    s->SweepBoxCollide(box, nullptr, hits, nullptr, 0);
    for (QVBestResult& h : hits) EXPECT_EQ(h.time, 0.5f);
}

// ---------------------------------------------------------------------------
// Capsule items

TEST(QVCollisionCapsuleItemTest, RaySideAndCaps) {
    CapsuleAt c(QVVector3(0, 0, 0), QVVector3(10, 0, 0), 1);
    // Across the side at a quarter of the axis: normalised side normal, colour there.
    QVCollisionResult r = FreshResult();
    // The ray falls from y = 5 to the side at y = 1, which is 4 of its 10 units. The hit is at 2.5
    // / 10 of the axis, so the colours are weighted 0.75 and 0.25.
    QVCollisionRay ray = Ray({2.5f, 5, 0}, {2.5f, -5, 0});
    ASSERT_EQ(c->RayCollide(ray, &r), 1);
    EXPECT_NEAR(r.time, 0.4f, 1e-5f);
    EXPECT_TRUE(VecNear(r.normal, QVVector3(0, 1, 0), 1e-5f));
    EXPECT_TRUE(VecNear(r.pos, QVVector3(2.5f, 1, 0), 1e-5f));
    EXPECT_NEAR(r.color.x, 0.75f, 1e-5f);
    EXPECT_NEAR(r.color.z, 0.25f, 1e-5f);
    EXPECT_NEAR(r.color.w, 0.75f, 1e-5f);

    // Along the axis into cap B: unnormalised normal of length rho + r, colour B.
    r = FreshResult();
    // At contact the ray's centre is 0.5 + 1 = 1.5 from end B, and the normal is that offset as it
    // stands. A caller that needs unit length has to normalise it.
    ray = Ray({20, 0, 0}, {5, 0, 0}, 0.5f);
    ASSERT_EQ(c->RayCollide(ray, &r), 1);
    EXPECT_NEAR(r.normal.Magnitude(), 1.5f, 1e-5f);
    EXPECT_EQ(r.color.z, 1.0f);
    EXPECT_EQ(r.color.x, 0.0f);

    // A miss still writes the item's fields and leaves the time at 1.
    r = FreshResult();
    ray = Ray({0, 5, 5}, {10, 5, 5});
    EXPECT_EQ(c->RayCollide(ray, &r), 0);
    EXPECT_EQ(r.time, 1.0f);
    EXPECT_EQ(r.matID, 0x8u);
    EXPECT_EQ(r.pInfo, &c.info);
}

TEST(QVCollisionCapsuleItemTest, CoincidentEndsBehaveAsASphere) {
    // An axis of zero length gives no direction and no fraction along it, so the capsule has to
    // answer from one end alone. The query is 1.414 away, and both items give a depth of about 2 +
    // 0.5 - 1.414 = 1.086.
    CapsuleAt c(QVVector3(1, 2, 3), QVVector3(1, 2, 3), 2);
    SphereAt s(QVVector3(1, 2, 3), 2, 0x8);
    QVCollisionRay q = Ray({2, 3, 3}, {2, 3, 3}, 0.5f);
    QVCollisionResult rc = FreshResult(), rs = FreshResult();
    ASSERT_EQ(c->SphereCollide(q, &rc, 1), 1);
    ASSERT_EQ(s->SphereCollide(q, &rs, 1), 1);
    EXPECT_TRUE(VecNear(rc.pos, rs.pos, 1e-5f));
    EXPECT_TRUE(VecNear(rc.normal, rs.normal, 1e-5f));
    EXPECT_NEAR(rc.time, rs.time, 1e-5f);
    EXPECT_EQ(rc.color.x, 1.0f);  // colour A
    EXPECT_EQ(rc.color.z, 0.0f);
}

TEST(QVCollisionCapsuleItemTest, SphereOnTheAxisGetsAnUpwardNormal) {
    // The query centre lies on the axis, so no offset gives a direction and the normal is derived
    // from the axis itself. An axis along z has a zero cross product with z, and one pointing
    // straight down gives no normal either. Callers must therefore cope with a hit whose normal is
    // zero.
    struct Case {
        QVVector3 axis;
        QVVector3 normal;
    } cases[] = {
        {{1, 0, 0}, {0, 1, 0}},  // x cross z, negated upward
        {{0, 1, 0}, {1, 0, 0}},
        {{0, -1, 0}, {0, 0, 0}},
        {{0, 0, -1}, {0, 0, 0}},
    };
    for (const Case& k : cases) {
        CapsuleAt c(QVVector3(0, 0, 0), k.axis * 4, 1);
        QVCollisionRay q = Ray(k.axis * 2, k.axis * 2, 0.5f);
        QVCollisionResult r = FreshResult();
        ASSERT_EQ(c->SphereCollide(q, &r, 1), 1);
        EXPECT_TRUE(VecNear(r.normal, k.normal, 1e-6f)) << k.axis.x << " " << k.axis.y << " " << k.axis.z;
        EXPECT_FLOAT_EQ(r.time, 1.5f);
    }
}

TEST(QVCollisionCapsuleItemTest, CapsuleAgainstBox) {
    QVCollisionBox box = Box(Matrix::identity, QVVector3(1, 1, 1));
    // Lying across the box: the middle of the part inside, depth of that point.
    CapsuleAt across(QVVector3(-5, 0.5f, 0), QVVector3(3, 0.5f, 0), 0.25f);
    QVCollisionResult r = FreshResult();
    ASSERT_EQ(across->BoxCollide(box, &r, 1), 1);
    EXPECT_NEAR(r.time, 0.75f, 1e-5f);  // the axis point (0, 0.5, 0) lies 0.5 + 0.25 inside the grown top
    EXPECT_LT(r.normal.y, -0.9f);       // from the capsule into the box, through the nearest face
    // Beside the box within its radius: a shallow hit.
    CapsuleAt beside(QVVector3(1.2f, -3, 0), QVVector3(1.2f, 3, 0), 0.5f);
    r = FreshResult();
    ASSERT_EQ(beside->BoxCollide(box, &r, 1), 1);
    EXPECT_NEAR(r.time, 0.3f, 1e-5f);
    EXPECT_LT(r.time, 0.5f);
    // Out of reach: no hit, and the time is set to 0.
    CapsuleAt away(QVVector3(3, -3, 0), QVVector3(3, 3, 0), 0.5f);
    r = FreshResult();
    EXPECT_EQ(away->BoxCollide(box, &r, 1), 0);
    EXPECT_EQ(r.time, 0.0f);
}

// ---------------------------------------------------------------------------
// Model items

class QVCollisionModelItemTest : public ::testing::Test {
protected:
    FakeModels models;
    FakeModel crate;
    ModelPtr floor = LoadCgr(BuildCgr(kFloorObj));
    QVCollisionInfo info;
    // Declared last and so destroyed first: Deinit runs while the model, the placement and the
    // info still exist.
    Owned<QVCollisionModelItem> item;

    // The crate must be placed before Init, which already takes the box and scale from that
    // placement. The model is lent to the item; floor keeps ownership.
    void Place(const Matrix& m, int subObject = 3) {
        crate.Place(m);
        info.Init(nullptr);
        item->Init(floor.get(), crate.Handle(), subObject, QVCM_Dynamic, &info, 0, 0x100, nullptr, nullptr);
    }
};

TEST_F(QVCollisionModelItemTest, ScaledPlacementCarriesQueriesBothWays) {
    ASSERT_TRUE(floor);
    // A model point p goes to 2p + (100, 0, 0), so the floor's edge at x = 10 lands on 120. The
    // tolerance of 0.1 used for it allows for the grid's box being slightly larger than the
    // surface.
    Place(ScaleTranslate(2, QVVector3(100, 0, 0)));
    EXPECT_FLOAT_EQ(item->invMinScale, 0.5f);
    QVCollisionAABB placed;
    const Matrix at = crate.Placement();
    QVCollision_CalcAABB(&at, floor->aabb, &placed);
    EXPECT_TRUE(VecNear(item->aabb.min, placed.min, 0) && VecNear(item->aabb.max, placed.max, 0));
    EXPECT_NEAR(item->aabb.max.x, 120.0f, 0.1f);

    // The ray answer: world position, world-rotated unnormalised normal, same time.
    QVCollisionResult model = FreshResult(), world = FreshResult();
    ASSERT_TRUE(floor->RayTest(Ray({2, 5, 3}, {2, -5, 3}), &model));
    // This is the model-space ray carried through the placement: (2, 5, 3) becomes (104, 10, 6).
    // The fraction along the ray does not change, so the times can be compared directly.
    QVCollisionRay ray = Ray({104, 10, 6}, {104, -10, 6});
    ASSERT_EQ(item->RayCollide(ray, &world), 1);
    EXPECT_TRUE(VecNear(world.pos, QVVector3(104, 0, 6), 1e-4f));
    EXPECT_TRUE(VecNear(world.normal, model.normal * 2, 1e-3f));
    EXPECT_FLOAT_EQ(world.time, model.time);
    EXPECT_EQ(world.pInfo, &info);
    EXPECT_EQ(world.subObject, 3);
    EXPECT_EQ(world.matID & 0x100u, 0x100u);
    // The item must not leave its matrix behind in the model. If it did, a later GetVerts on the
    // model itself would return world corners.
    EXPECT_EQ(floor->pWorldMatrix, nullptr);
    EXPECT_EQ(floor->pWorldQuery, nullptr);

    // A world sphere of radius 1 at height 0.9 is a sphere of radius 0.5 at
    // 0.45 in model space: the contact depth is in model units.
    QVContact c[4];
    for (QVContact& k : c) k.Init();
    QVCollisionRay sphere = Ray({104, 0.9f, 6}, {104, 0.9f, 6}, 1);
    ASSERT_GE(item->SphereCollideContacts(sphere, c, 4), 1);
    EXPECT_NEAR(c[0].depth, 0.05f, 1e-4f);
    EXPECT_NEAR(c[0].normal.Magnitude(), 1.0f, 1e-5f);
    EXPECT_NEAR(c[0].pos.x, 104.0f, 1e-3f);
    EXPECT_NEAR(c[0].pos.z, 6.0f, 1e-3f);

    // The world-space sweep and overlap run on world triangles.
    QVCollisionResult hits[4];
    for (QVCollisionResult& h : hits) h.Init();
    EXPECT_GE(item->SphereCollide(sphere, hits, 4), 1);
    // Here the depth is in world units, 1 - 0.9 = 0.1, twice what the contact query gave for the
    // same sphere.
    EXPECT_NEAR(hits[0].time, 0.1f, 1e-4f);
    EXPECT_EQ(hits[0].pInfo, &info);
}

TEST_F(QVCollisionModelItemTest, UpdateRecomputesOnlyOnARealChange) {
    Place(Matrix::identity);
    Matrix marker = item->invWorldMatrix;
    marker.m[0][3] = 7;  // a word Update would overwrite if it recomputed
    item->invWorldMatrix = marker;
    item->Update();
    EXPECT_EQ(item->invWorldMatrix.m[0][3], 7.0f);
    // As floats, -0 and +0 are equal, so the recomputation seen below means that the placement is
    // compared by its bits.
    Matrix negativeZero = crate.Placement();
    negativeZero.m[3][0] = -0.0f;  // +0 to -0 is a change
    crate.Place(negativeZero);
    item->Update();
    EXPECT_NE(item->invWorldMatrix.m[0][3], 7.0f);
    crate.SetTranslation(QVVector3(50, 0, 0));
    item->Update();
    EXPECT_NEAR(item->aabb.min.x - floor->aabb.min.x, 50.0f, 1e-4f);
    EXPECT_FLOAT_EQ(item->invMinScale, 1.0f);
}

TEST_F(QVCollisionModelItemTest, EnabledBy) {
    Place(Matrix::identity);
    // Flag value 2 switches the sub-object off, while 0 and 1 leave it on. The flag counts for a
    // loaded item that has a sub-object: with index -1, or after UnLoad, the same 2 leaves the
    // item enabled.
    struct Case {
        bool infoOn;
        unsigned char flag;
        int subObject;
        bool unloaded;
        bool enabled;
    } cases[] = {
        {true, 0, 3, false, true},  {false, 0, 3, false, false}, {true, 2, 3, false, false},
        {true, 1, 3, false, true},  {true, 2, -1, false, true},  {true, 2, 3, true, true},
    };
    for (const Case& c : cases) {
        info.bEnabled = c.infoOn;
        crate.SetFlag(3, c.flag);
        item->subObject = c.subObject;
        // The item is reused, so the loaded state is set both ways; otherwise a case would inherit
        // it from the one before.
        if (c.unloaded)
            item->UnLoad();
        else
            item->ReLoad(crate.Handle());
        EXPECT_EQ(item->IsEnabled(), c.enabled) << c.infoOn << " " << (int)c.flag << " " << c.subObject;
    }
    item->pInfo = nullptr;  // no registration: always enabled
    crate.SetFlag(3, 0);
    EXPECT_TRUE(item->IsEnabled());
}

TEST_F(QVCollisionModelItemTest, UnloadedItemAnswersOnlyContacts) {
    Place(Matrix::identity);
    item->UnLoad();
    QVCollisionResult r = FreshResult();
    // The 9 is a marker. A missed sphere or capsule still writes its own fields, but an unloaded
    // model item leaves even the time as it was.
    r.time = 9;
    QVCollisionRay ray = Ray({1, 5, -3}, {1, -5, -3});
    EXPECT_EQ(item->RayCollide(ray, &r), 0);
    EXPECT_EQ(r.time, 9.0f);
    QVVector3 v[3];
    EXPECT_EQ(item->GetVerts(0, v), 0);
    QVContact c[2];
    for (QVContact& k : c) k.Init();
    EXPECT_GE(item->SphereCollideContacts(Ray({1, 0.5f, -3}, {1, 0.5f, -3}, 1), c, 2), 1);
    EXPECT_EQ(c[0].pProp, nullptr);
    // A test that finds nothing leaves the array alone.
    c[0].depth = 42;
    EXPECT_EQ(item->SphereCollideContacts(Ray({1, 50, -3}, {1, 50, -3}, 1), c, 2), 0);
    EXPECT_EQ(c[0].depth, 42.0f);
}

TEST_F(QVCollisionModelItemTest, RadiusAndVerts) {
    Place(ScaleTranslate(3, QVVector3(0, 0, 0)));
    // GetRadius leaves the scale out: half the floor's width is about 10, while the corners below
    // come out at 3 * 10 = 30. The two must not be mixed.
    EXPECT_TRUE(VecNear(item->GetRadius(), (floor->aabb.max - floor->aabb.min) * 0.5f, 0));  // model units
    EXPECT_NEAR(item->GetRadius().x, 10.0f, 0.1f);
    QVVector3 v[3];
    ASSERT_EQ(item->GetVerts(0, v), 1);
    EXPECT_NEAR(std::fabs(v[0].x), 30.0f, 1e-4f);  // world corners
    EXPECT_EQ(floor->pWorldMatrix, nullptr);
}

}  // namespace
