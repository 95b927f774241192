// Ray walk, slab clips and the ground probe.
#include <random>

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

namespace {

// The host index must give the plain walk's answers, field for field, in the
// same order of preference: random rays, rays along axes and through corners,
// over a bumpy field with walls, coplanar copies and slivers, and over a soup
// of random triangles, on several grids.
CgrMesh IndexTestMesh(unsigned seed, bool soup) {
    CgrMesh mesh;
    mesh.materials = {"A", "B"};
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    auto vert = [&](float x, float y, float z) {
        mesh.vertices.push_back({{x, y, z}, {255, 255, 255, 255}});
        return (uint32_t)mesh.vertices.size() - 1;
    };
    if (soup) {
        for (int i = 0; i < 300; i++) {
            float x = 20 * u(rng), y = 6 * u(rng), z = 20 * u(rng);
            uint32_t a = vert(x, y, z);
            uint32_t b = vert(x + 4 * u(rng) - 2, y + 4 * u(rng) - 2, z + 4 * u(rng) - 2);
            // Every tenth triangle is a sliver: its third corner lies almost on the first edge.
            const CgrMesh::Vertex& A = mesh.vertices[a];
            const CgrMesh::Vertex& B = mesh.vertices[b];
            uint32_t c = i % 10 == 0 ? vert(0.5f * (A.pos[0] + B.pos[0]) + 1e-5f, 0.5f * (A.pos[1] + B.pos[1]),
                                            0.5f * (A.pos[2] + B.pos[2]))
                                     : vert(x + 4 * u(rng) - 2, y + 4 * u(rng) - 2, z + 4 * u(rng) - 2);
            mesh.faces.push_back({{a, b, c}, (uint32_t)(i & 1)});
        }
        // A triangle so small that the ray test's products underflow.
        uint32_t t0 = vert(0, 0, 0), t1 = vert(1e-19f, 0, 0), t2 = vert(0, 1e-25f, 1e-19f);
        mesh.faces.push_back({{t0, t1, t2}, 0});
        return mesh;
    }
    const int n = 24;
    for (int z = 0; z <= n; z++)
        for (int x = 0; x <= n; x++) vert((float)x, std::sin(x * 0.7f) * std::cos(z * 0.4f) * 2.0f, (float)z);
    for (int z = 0; z < n; z++)
        for (int x = 0; x < n; x++) {
            uint32_t a = (uint32_t)(z * (n + 1) + x), b = a + 1, c = a + n + 1, d = c + 1;
            mesh.faces.push_back({{a, c, b}, 0});
            mesh.faces.push_back({{b, c, d}, (uint32_t)((x + z) & 1)});
        }
    // A wall, a coplanar copy of one floor triangle and a sliver.
    uint32_t w0 = vert(5, -3, 5), w1 = vert(15, -3, 5), w2 = vert(15, 4, 5), w3 = vert(5, 4, 5);
    mesh.faces.push_back({{w0, w1, w2}, 1});
    mesh.faces.push_back({{w0, w2, w3}, 1});
    mesh.faces.push_back(mesh.faces[40]);
    uint32_t s0 = vert(2, 3, 2), s1 = vert(20, 3, 20), s2 = vert(11, 3.00001f, 11.00001f);
    mesh.faces.push_back({{s0, s1, s2}, 0});
    return mesh;
}

bool SameAnswer(bool a, const QVCollisionResult& ra, bool b, const QVCollisionResult& rb) {
    return a == b && memcmp(&ra.pos, &rb.pos, sizeof ra.pos) == 0 &&
           memcmp(&ra.normal, &rb.normal, sizeof ra.normal) == 0 &&
           memcmp(&ra.faceNormal, &rb.faceNormal, sizeof ra.faceNormal) == 0 &&
           memcmp(&ra.time, &rb.time, sizeof ra.time) == 0 && ra.tri.triangleID == rb.tri.triangleID &&
           ra.matID == rb.matID;
}

TEST(QVCollisionRayTest, HostIndexAnswersAsThePlainWalk) {
    for (bool soup : {false, true})
        for (CgrBuildOptions grid : {CgrBuildOptions{}, CgrBuildOptions{{1, 1, 1}}, CgrBuildOptions{{7, 3, 5}},
                                     CgrBuildOptions{{24, 4, 24}}}) {
            SCOPED_TRACE(testing::Message() << (soup ? "soup" : "field") << " grid " << grid.cells[0]);
            CgrMesh mesh = IndexTestMesh(soup ? 5 : 6, soup);
            std::vector<uint8_t> image;
            std::string err;
            ASSERT_TRUE(Cgr_Build(mesh, grid, &image, &err)) << err;
            ModelPtr indexed = LoadCgr(WithMaterialFlags(image, 0x2));
            ModelPtr plain = LoadCgr(WithMaterialFlags(image, 0x2));
            ASSERT_TRUE(indexed && plain);
            ASSERT_TRUE(indexed->HasHostIndex());
            plain->FreeHostIndex();
            // The index's copies of the triangles (one per set of three
            // vertices) give every record's corners and colour words.
            for (u32 t = 0; t < plain->NumTriangleRecords(); t++) {
                QVVector3 vi[3], vp[3];
                ASSERT_TRUE(indexed->GetVerts(t, vi) && plain->GetVerts(t, vp));
                ASSERT_EQ(memcmp(vi, vp, sizeof vi), 0) << "record " << t;
            }

            std::mt19937 rng(9);
            std::uniform_real_distribution<float> u(-3.0f, 27.0f), h(-5.0f, 9.0f), l(-1.0f, 1.0f);
            int hits = 0, differ = 0;
            for (int i = 0; i < 6000; i++) {
                QVVector3 a(u(rng), h(rng), u(rng)), b;
                switch (i % 8) {
                case 0: b = QVVector3(u(rng), h(rng), u(rng)); break;                       // long
                case 1: b = a + QVVector3(l(rng), -3.0f, l(rng)); break;                    // short probe
                case 2: b = a; b.y -= 8.0f; break;                                          // straight down
                case 3: b = a; b.x += 12.0f * l(rng); break;                                // along x
                case 4: {                                                                   // through a corner
                    const CgrMesh::Vertex& v = mesh.vertices[rng() % mesh.vertices.size()];
                    a = QVVector3(v.pos[0], v.pos[1] + 2.0f, v.pos[2]);
                    b = QVVector3(v.pos[0], v.pos[1] - 2.0f, v.pos[2]);
                    break;
                }
                case 5: b = a + QVVector3(l(rng), l(rng), l(rng)) * 0.01f; break;          // tiny
                case 6: {  // grazing the tops, nearly level
                    a.y = 2.0f + 0.1f * l(rng);
                    b = a + QVVector3(20.0f * l(rng), -0.2f + 0.1f * l(rng), 20.0f * l(rng));
                    break;
                }
                default: {  // grazing along a cell border (whole units on the finest grid)
                    a = QVVector3((float)(int)(u(rng) * 0.8f), 1.5f + l(rng), (float)(int)(u(rng) * 0.8f));
                    b = a;
                    if (i & 8) b.x += 24.0f; else b.z += 24.0f;
                    b.y -= 0.5f;
                    break;
                }
                }
                const unsigned mask = i % 7 == 0 ? 0x2u : 0u;
                QVCollisionResult ra = FreshResult(), rb = FreshResult();
                bool ha = indexed->RayTest(Ray(a, b, 0.0f, mask), &ra);
                bool hb = plain->RayTest(Ray(a, b, 0.0f, mask), &rb);
                hits += ha;
                if (!SameAnswer(ha, ra, hb, rb) && differ++ < 3)
                    ADD_FAILURE() << "ray " << i << " (" << a.x << " " << a.y << " " << a.z << ") -> (" << b.x << " "
                                  << b.y << " " << b.z << "): " << ha << " " << ra.tri.triangleID << " " << ra.time
                                  << " vs " << hb << " " << rb.tri.triangleID << " " << rb.time;
            }
            EXPECT_EQ(differ, 0);
            EXPECT_GT(hits, 500);
        }
}

}  // namespace

namespace {

// A damaged file whose triangle array is longer than the tool writes, with a
// run past record 65535: rays and corners answer as without the index.
TEST(QVCollisionRayTest, RunsPastRecord65535AnswerAsThePlainWalk) {
    const std::vector<uint8_t> floor = BuildCgr(kFloorObj, CgrBuildOptions{{1, 1, 1}});
    const size_t trisAt = CGR_HEADER_SIZE + ReadBE32(floor.data() + CGR_OFS_TRIS);
    const size_t vertsAt = trisAt + ReadBE32(floor.data() + CGR_OFS_VERTS);
    const u32 count = (u32)((vertsAt - trisAt) / CGR_TRI_BYTES), first = 65535;
    // Filler records (copies of the first triangle), then the floor's run.
    std::vector<uint8_t> image(floor.begin(), floor.begin() + (long)trisAt);
    for (u32 i = 0; i < first; i++)
        image.insert(image.end(), floor.begin() + (long)trisAt, floor.begin() + (long)trisAt + CGR_TRI_BYTES);
    image.insert(image.end(), floor.begin() + (long)trisAt, floor.end());
    WriteBE32(image.data() + CGR_OFS_VERTS, (first + count) * CGR_TRI_BYTES);
    WriteBE16(image.data() + CGR_HEADER_SIZE + CGR_CELL_FIRST, (u16)first);
    ModelPtr indexed = LoadCgr(image), plain = LoadCgr(image);
    ASSERT_TRUE(indexed && plain);
    plain->FreeHostIndex();
    for (u32 t : {0u, first, first + 1}) {
        QVVector3 vi[3], vp[3];
        ASSERT_TRUE(indexed->GetVerts(t, vi) && plain->GetVerts(t, vp));
        EXPECT_EQ(memcmp(vi, vp, sizeof vi), 0) << "record " << t;
    }
    for (float x : {-5.0f, 5.0f}) {
        QVCollisionResult ra = FreshResult(), rb = FreshResult();
        const QVCollisionRay down = Ray(QVVector3(x, 3, -x * 0.5f), QVVector3(x, -3, -x * 0.5f));
        const bool ha = indexed->RayTest(down, &ra), hb = plain->RayTest(down, &rb);
        EXPECT_TRUE(hb);
        EXPECT_TRUE(SameAnswer(ha, ra, hb, rb)) << "x " << x << ": " << ra.tri.triangleID << " vs " << rb.tri.triangleID;
    }
}

}  // namespace

namespace {

// A ray lying on a cell boundary (its coordinate there exactly a whole number
// of cells), just off one, on two boundaries at once (a cell corner) or
// drifting off one by less than the grid's rounding, hits the wall it crosses:
// the walk's cell and the hit's cell may differ there by rounding alone.
TEST(QVCollisionRayTest, RaysAlongCellBoundariesHitTheWall) {
    // A wall facing -z at z = 4 in the second layer of cells, and a small
    // triangle at z = -4 in a corner that gives the grid its first layer.
    const char* wall =
        "v -10 -10 4\nv 10 -10 4\nv 10 10 4\nv -10 10 4\nv 9 9 -4\nv 10 9 -4\nv 10 10 -4\n"
        "f 1 3 2\nf 1 4 3\nf 5 7 6\n";
    ModelPtr m = LoadCgr(BuildCgr(wall, CgrBuildOptions{{4, 4, 2}}));
    ASSERT_TRUE(m);
    ASSERT_TRUE(m->HasHostIndex());
    ModelPtr plain = LoadCgr(BuildCgr(wall, CgrBuildOptions{{4, 4, 2}}));
    plain->FreeHostIndex();
    // Per axis: a point inside a cell, then each inner boundary and the
    // floats on either side of it.
    std::vector<float> at[2];
    for (int k = 0; k < 2; k++) {
        const ColGridData* g = m->pGridData;
        at[k].push_back(g->BoxMin(k) + 0.5f * g->CellSize(k));
        for (int i = 1; i < 4; i++) {
            const float b = g->BoxMin(k) + g->CellSize(k) * (float)i;
            for (float v : {b, std::nextafter(b, -INFINITY), std::nextafter(b, INFINITY)}) at[k].push_back(v);
        }
    }
    for (QVCollisionModel* model : {m.get(), plain.get()})
        for (float x : at[0])
            for (float y : at[1])
                for (float drift : {0.0f, 1.0e-7f, -1.0e-7f}) {
                    QVCollisionResult r = FreshResult();
                    const bool hit = model->RayTest(Ray(QVVector3(x, y, -5), QVVector3(x + drift, y - drift, 5)), &r);
                    EXPECT_TRUE(hit) << (model == m.get() ? "indexed" : "plain") << " x " << x << " y " << y
                                     << " drift " << drift;
                    if (hit) {
                        EXPECT_FLOAT_EQ(r.time, 0.9f);
                    }
                }
}

}  // namespace

namespace {

// A field of n x n unit quads (grid cells one unit wide) with the height of
// each corner, on a grid of `layers` cells high, loaded twice: with the host
// index and without it.
struct UnitField {
    ModelPtr indexed, plain;
};
template <class Height>
UnitField LoadUnitField(int n, int layers, Height&& height, CgrMesh mesh = CgrMesh()) {
    mesh.materials = {"Ground"};
    const uint32_t base = (uint32_t)mesh.vertices.size();
    for (int z = 0; z <= n; z++)
        for (int x = 0; x <= n; x++) mesh.vertices.push_back({{(float)x, height(x, z), (float)z}, {255, 255, 255, 255}});
    for (int z = 0; z < n; z++)
        for (int x = 0; x < n; x++) {
            uint32_t a = base + (uint32_t)(z * (n + 1) + x), b = a + 1, c = a + n + 1, d = c + 1;
            mesh.faces.push_back({{a, c, b}, 0});
            mesh.faces.push_back({{b, c, d}, 0});
        }
    std::vector<uint8_t> image;
    std::string err;
    UnitField f;
    if (!Cgr_Build(mesh, CgrBuildOptions{{n, layers, n}}, &image, &err)) {
        ADD_FAILURE() << err;
        return f;
    }
    f.indexed = LoadCgr(image);
    f.plain = LoadCgr(image);
    if (f.plain) f.plain->FreeHostIndex();
    return f;
}

// Asks both models the ray and fails (naming it) when their answers differ;
// counts the rays and the plain walk's hits.
struct SameAsPlain {
    const UnitField& field;
    int rays = 0, hits = 0;
    void operator()(const QVVector3& a, const QVVector3& b, const char* what) {
        QVCollisionResult ra = FreshResult(), rb = FreshResult();
        const bool ha = field.indexed->RayTest(Ray(a, b), &ra), hb = field.plain->RayTest(Ray(a, b), &rb);
        rays++;
        hits += hb;
        EXPECT_TRUE(SameAnswer(ha, ra, hb, rb))
            << what << " (" << a.x << " " << a.y << " " << a.z << ") -> (" << b.x << " " << b.y << " " << b.z
            << "): " << ha << " " << ra.tri.triangleID << " " << ra.time << " vs " << hb << " " << rb.tri.triangleID
            << " " << rb.time;
    }
};

// A low field of unit quads (grid cells one unit wide) with one peak: rays
// level with the peak's top, just above and below it, along cell and block
// borders, straight down on them, sinking from one block into the next and
// rising past the top answer as the plain walk, where the index leaves out
// the blocks and cells whose triangles lie below the ray.
TEST(QVCollisionRayTest, RaysOverTheTopsAnswerAsThePlainWalk) {
    // Blocks of the index are 8 cells a side: the field spans two.
    const int n = 16;
    const float peak = 3.0f;
    const UnitField field =
        LoadUnitField(n, 2, [&](int x, int z) { return x == 5 && z == 3 ? peak : 0.25f * (float)((x + z) % 3); });
    ASSERT_TRUE(field.indexed && field.plain);
    ASSERT_TRUE(field.indexed->HasHostIndex());

    const float above = std::nextafter(peak, INFINITY), below = std::nextafter(peak, -INFINITY);
    const std::vector<float> places = {2.0f, 3.0f, 5.0f, 8.0f, std::nextafter(8.0f, -INFINITY), std::nextafter(8.0f, INFINITY),
                                       12.0f, 0.0f, 16.0f};
    struct Level {
        const char* what;
        float from, to;
    };
    const Level levels[] = {{"at the top", peak, peak},       {"just above", above, above},
                            {"just below", below, below},     {"sinking through it", peak + 0.5f, peak - 0.5f},
                            {"rising past it", peak - 0.01f, peak + 1.0f}, {"far above", 10.0f, 9.0f}};
    SameAsPlain check{field};
    for (float at : places)
        for (const Level& l : levels) {
            check(QVVector3(at, l.from, -1.0f), QVVector3(at, l.to, 17.0f), l.what);   // along z
            check(QVVector3(17.0f, l.from, at), QVVector3(-1.0f, l.to, at), l.what);   // along x, backwards
            check(QVVector3(-1.0f, l.from, at - 1.0f), QVVector3(17.0f, l.to, at + 3.0f), l.what);  // slanted
        }
    // Straight down on borders, corners and the peak, and straight up.
    for (float x : places)
        for (float z : places) {
            check(QVVector3(x, 5.0f, z), QVVector3(x, -1.0f, z), "straight down");
            check(QVVector3(x, -1.0f, z), QVVector3(x, 5.0f, z), "straight up");
        }
    // Level with the top through the peak's corner from every side.
    for (float dx : {-1.0f, 0.0f, 1.0f})
        for (float dz : {-1.0f, 0.0f, 1.0f})
            if (dx != 0.0f || dz != 0.0f)
                check(QVVector3(5.0f - 4.0f * dx, peak, 3.0f - 4.0f * dz), QVVector3(5.0f + 4.0f * dx, peak, 3.0f + 4.0f * dz),
                      "through the peak");
    EXPECT_GT(check.hits, check.rays / 4);
}

}  // namespace

namespace {

// Over a field five blocks of the index wide with a peak in a few blocks,
// rays that pass over whole blocks land where the walk step by step would:
// diagonals through cell and block corners (boundaries of two axes at the
// same time), shallower slants in every direction and long rays that cross
// the field, each level with a peak's top, just above or below it, or sinking
// past it, answer as the plain walk.
TEST(QVCollisionRayTest, RaysPassingOverBlocksAnswerAsThePlainWalk) {
    const int n = 40;
    const float peak = 2.0f;
    const UnitField field = LoadUnitField(n, 3, [&](int x, int z) {
        if ((x == 13 && z == 27) || (x == 30 && z == 30) || (x == 35 && z == 4) || (x == 20 && z == 20)) return peak;
        return 0.2f * (float)((x * 7 + z * 3) % 4);
    });
    ASSERT_TRUE(field.indexed && field.plain);
    ASSERT_TRUE(field.indexed->HasHostIndex());
    SameAsPlain check{field};
    const float levels[][2] = {{peak, peak},
                               {std::nextafter(peak, INFINITY), std::nextafter(peak, INFINITY)},
                               {std::nextafter(peak, -INFINITY), std::nextafter(peak, -INFINITY)},
                               {peak + 0.3f, peak - 0.3f},
                               {peak + 0.05f, 0.5f}};
    const int slopes[][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}, {2, 1}, {1, 2}, {-3, 1}, {1, -3}, {5, 3}};
    for (const auto& level : levels)
        for (const auto& slope : slopes)
            for (int from : {0, 8, 16, 24, 5, 13}) {
                // From a corner (on block corners where `from` is a multiple
                // of 8) as far as the field reaches along the slope.
                const float sx = (float)slope[0], sz = (float)slope[1];
                const QVVector3 a(sx > 0 ? (float)from : (float)(n - from), level[0], sz > 0 ? (float)from : (float)(n - from));
                const float reach = (float)n / std::max(std::fabs(sx), std::fabs(sz));
                const QVVector3 b(a.x + sx * reach, level[1], a.z + sz * reach);
                check(a, b, "corner to edge");
                check(a - (b - a) * 0.25f, b + (b - a) * 0.5f, "past the field");
            }
    // Across the field on every whole-unit line, level with the tops.
    for (int at = 0; at <= n; at += 1) {
        check(QVVector3(-1.0f, peak, (float)at), QVVector3(n + 1.0f, peak, (float)at), "along x");
        check(QVVector3((float)at, peak, n + 1.0f), QVVector3((float)at, peak, -1.0f), "along z, backwards");
    }
    EXPECT_GT(check.hits, check.rays / 10);
    EXPECT_LT(check.hits, check.rays);
}

}  // namespace

namespace {

// Walls one cell into the first block a ray reaches after passing over
// others (and one cell short of the last block's far side, for rays the
// other way), facing the rays that come from across the field: a leap that
// lands a cell late passes the wall by. Rays level across the field along
// and across each axis, diagonally through cell corners and slanted, answer
// as the plain walk.
TEST(QVCollisionRayTest, LeapsOverBlocksLandOnTheFirstCellOfTheBlockReached) {
    const int n = 40;
    CgrMesh walls;
    auto wall = [&](bool alongX, float at, bool facingLow) {
        // A wall across the field at x = at (or z = at), 2 high, facing -x
        // (or -z) when facingLow, else +x (or +z): rays hit its front only.
        const uint32_t v = (uint32_t)walls.vertices.size();
        for (float u : {0.0f, (float)n})
            for (float y : {0.0f, 2.0f}) {
                const float x = alongX ? u : at, z = alongX ? at : u;
                walls.vertices.push_back({{x, y, z}, {255, 255, 255, 255}});
            }
        // Corners: 0 (u 0, low), 1 (u 0, high), 2 (u n, low), 3 (u n, high).
        const bool flip = alongX ? !facingLow : facingLow;
        walls.faces.push_back({{v, flip ? v + 2 : v + 1, flip ? v + 1 : v + 2}, 0});
        walls.faces.push_back({{v + 1, flip ? v + 2 : v + 3, flip ? v + 3 : v + 2}, 0});
    };
    wall(false, 32.5f, true);
    wall(false, 7.5f, false);
    wall(true, 32.5f, true);
    wall(true, 7.5f, false);
    const UnitField field = LoadUnitField(n, 2, [](int, int) { return 0.0f; }, walls);
    ASSERT_TRUE(field.indexed && field.plain);
    ASSERT_TRUE(field.indexed->HasHostIndex());
    SameAsPlain check{field};
    for (float across = 0.25f; across < (float)n; across += 0.5f)
        for (float sign : {1.0f, -1.0f}) {
            const float from = sign > 0 ? -1.0f : n + 1.0f, to = sign > 0 ? n + 1.0f : -1.0f;
            check(QVVector3(from, 1.0f, across), QVVector3(to, 1.0f, across), "along x");
            check(QVVector3(across, 1.0f, from), QVVector3(across, 1.0f, to), "along z");
            check(QVVector3(from, 1.0f, across), QVVector3(to, 1.0f, across + 0.3f * sign), "slanted");
        }
    // Diagonals from cell corners, and slopes of two and three to one.
    for (int start = 0; start <= 16; start++)
        for (int dx : {1, -1})
            for (int dz : {1, -1})
                for (int slope : {1, 2, 3}) {
                    const float sx = (float)dx, sz = (float)(dz * slope);
                    const QVVector3 a(dx > 0 ? (float)start : (float)(n - start), 1.0f, dz > 0 ? 0.0f : (float)n);
                    check(a, a + QVVector3(sx, 0.0f, sz) * (float)n, "diagonal");
                    check(QVVector3(a.z, 1.0f, a.x), QVVector3(a.z, 1.0f, a.x) + QVVector3(sz, 0.0f, sx) * (float)n,
                          "diagonal, turned");
                }
    EXPECT_GT(check.hits, check.rays / 2);
}

}  // namespace
