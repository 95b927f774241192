/*
 * Checks how a collision model is loaded, read and queried. Tests build a file image in memory
 * from OBJ text, patch big-endian words or single bytes in it where needed, and hand it to
 * LoadCgr. Triangles, materials and colours are then compared with values worked out from the OBJ,
 * and damaged images also go to CheckImage for the message naming the bad field. The last two
 * tests use QVCollisionModel::Create instead, which finds a file by name on the disc's data, so
 * they depend on shared archive state and undo it at the end.
 */
#include "qv/collision/QVCollisionModel.h"

#include <filesystem>
#include <functional>

#include "qv/DiscFixture.h"
#include "qv/collision/CollisionFixture.h"
#include "support/SampleDisc.h"

namespace {

TEST(QVCollisionModelTest, FloorLoadsWithItsHeaderAndTriangles) {
    ModelPtr m = LoadCgr(BuildCgr(kFloorObj));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->NumTriangleRecords(), 2u);
    EXPECT_LT(m->aabb.min.y, 0.0f);  // the surface lies strictly inside the grid
    EXPECT_GT(m->aabb.max.y, 0.0f);
    EXPECT_NEAR(m->invCellSize.x * m->pGridData->CellSize(0), 1.0f, 1e-6f);
    EXPECT_EQ(m->pGridData->MaterialID(0), 0u);  // names resolve to 0 without a material of that name

    QVVector3 v[3], untouched[3];
    // The 7s are markers: a refused index must write nothing, not even the colour word in w.
    for (QVVector3& u : untouched) u.Set(7, 7, 7, 7);
    ASSERT_TRUE(m->GetVerts(1, v));
    // The floor has triangles 0 and 1, so 2 is the first bad index. The largest unsigned value
    // would slip through a signed comparison as -1.
    EXPECT_FALSE(m->GetVerts(2, untouched));
    EXPECT_FALSE(m->GetVerts(0xFFFFFFFFu, untouched));
    for (const QVVector3& u : untouched) EXPECT_EQ(u.w, 7.0f);

    // Triangle 0 is the OBJ's first face with its winding reversed.
    ASSERT_TRUE(m->GetVerts(0, v));
    EXPECT_TRUE(VecNear(v[0], QVVector3(-10, 0, -10), 0));
    EXPECT_TRUE(VecNear(v[1], QVVector3(10, 0, -10), 0));
    EXPECT_TRUE(VecNear(v[2], QVVector3(10, 0, 10), 0));

    // Through a world matrix: positions move, colour words stay.
    Matrix world = Matrix::identity;
    world.SetTranslation(QVVector3(100, 1, 0));
    // The model holds just the address of world, so it is cleared again straight after the call.
    // Corner 0 moves from (-10, 0, -10) to (90, 1, -10).
    m->pWorldMatrix = &world;
    QVVector3 w[3];
    ASSERT_TRUE(m->GetVerts(0, w));
    m->pWorldMatrix = nullptr;
    EXPECT_TRUE(VecNear(w[0], QVVector3(90, 1, -10), 0));
    // w carries a packed colour rather than a number, so its bytes are compared. The word
    // 0xFFFFFFFF, for one, is a NaN as a float and would not equal itself.
    EXPECT_EQ(memcmp(&w[0].w, &v[0].w, 4), 0);
}

TEST(QVCollisionModelTest, VersionOneKeepsItsMaterialWords) {
    ModelPtr m = LoadCgr(WithMaterialFlags(BuildCgr(kFloorObj), 0x80000004u));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->pGridData->MaterialID(0), 0x80000004u);
    // The result is a set of material bits: word 0 shares bit 0x4 with this mask, so bit 0 is set,
    // while 0x8 shares nothing with it.
    EXPECT_EQ(m->ExclusionMask(0x4), 1u);
    EXPECT_EQ(m->ExclusionMask(0x8), 0u);
}

// A triangle may name a material word past numMaterials (up to the 32nd): it
// loads, reports that word as its id and is never left out by a mask.
TEST(QVCollisionModelTest, MaterialIndexPastNumMaterialsReadsItsUnusedWord) {
    std::vector<uint8_t> image = WithMaterialFlags(BuildCgr(kFloorObj, CgrBuildOptions{{1, 1, 1}}), 0x4u);
    const ColGridData* g = (const ColGridData*)image.data();
    // The offset in the header counts from the header's end, so the header size is added to get a
    // position in the file.
    const size_t tris = CGR_HEADER_SIZE + g->TrisOffset();
    for (int last : {1, 31}) {
        SCOPED_TRACE(last);
        std::vector<uint8_t> b = image;
        Tool_PutBe32(b, CGR_OFS_MATERIAL_IDS + 4 * last, 0x8u);
        for (u32 t = 0; t < 2; t++) b[tris + t * CGR_TRI_BYTES + CGR_TRI_MATERIAL] = (u8)last;
        ModelPtr m = LoadCgr(b);
        ASSERT_TRUE(m);
        // Mask 0x4 matches material 0, which the triangles no longer use, and 0x8 matches the very
        // word they now name. Both must still hit, since the exclusion does not cover an index
        // past numMaterials.
        for (unsigned mask : {0u, 0x4u, 0x8u}) {
            QVCollisionResult r = FreshResult();
            ASSERT_TRUE(m->RayTest(Ray(QVVector3(3, 5, -2), QVVector3(3, -5, -2), 0.0f, mask), &r)) << mask;
            EXPECT_EQ(r.matID, 0x8u);
            r = FreshResult();
            ASSERT_TRUE(m->GetGroundPoint(Ray(QVVector3(3, 5, -2), QVVector3(3, -5, -2), 0.0f, mask), &r, nullptr));
            EXPECT_EQ(r.matID, 0x8u);
            QVCollisionResult hits[4];
            for (QVCollisionResult& h : hits) h.Init();
            // The point (3, -2) is about 3.5 from the diagonal shared by the two triangles, so a
            // sphere of radius 0.5 reaches just one of them.
            ASSERT_EQ(m->SphereTest(Ray(QVVector3(3, 0.2f, -2), QVVector3(3, 0.2f, -2), 0.5f, mask), hits, 4), 1);
            EXPECT_EQ(hits[0].matID, 0x8u);
        }
    }
}

TEST(QVCollisionModelTest, VertexColours) {
    ModelPtr m = LoadCgr(BuildCgr("v 0 0 0 1 0 0\nv 0 0 1 0 1 0\nv 1 0 0 0 0 1\nf 1 2 3\n"));
    ASSERT_TRUE(m);
    QVVector3 v[3];
    ASSERT_TRUE(m->GetVerts(0, v));
    QVVector4 c[3];
    QVCollision_GetVertexColorFromPoly(v, c);
    // Stored order is (v0, v2, v1): red, blue, green.
    EXPECT_EQ(c[0].red, 1.0f);
    EXPECT_EQ(c[0].green, 0.0f);
    EXPECT_EQ(c[0].alpha, 1.0f);
    EXPECT_EQ(c[1].blue, 1.0f);
    EXPECT_EQ(c[2].green, 1.0f);

    // The last corner has alpha 0 so that alpha is seen to blend too. Midway between the second
    // and third corners the weights are 0, 0.5 and 0.5, giving alpha 0.5; at the centroid it is
    // 2/3.
    const QVVector4 C[3] = {QVVector4(1, 0, 0, 1), QVVector4(0, 1, 0, 1), QVVector4(0, 0, 1, 0)};
    const QVVector3 V[3] = {QVVector3(0, 0, 0), QVVector3(4, 0, 0), QVVector3(0, 0, 4)};
    auto near4 = [](const QVVector4& a, const QVVector4& b) {
        return std::fabs(a.x - b.x) < 1e-5f && std::fabs(a.y - b.y) < 1e-5f && std::fabs(a.z - b.z) < 1e-5f &&
               std::fabs(a.w - b.w) < 1e-5f;
    };
    for (int k = 0; k < 3; k++) EXPECT_TRUE(near4(InterpolateVertexColor(V[k], V, C), C[k])) << k;
    EXPECT_TRUE(near4(InterpolateVertexColor(QVVector3(2, 0, 2), V, C), QVVector4(0, 0.5f, 0.5f, 0.5f)));
    const float third = 1.0f / 3.0f;
    EXPECT_TRUE(near4(InterpolateVertexColor(QVVector3(4 * third, 0, 4 * third), V, C),
                      QVVector4(third, third, third, 2 * third)));
}

// A triangle of one colour answers exactly as the interpolation does, for
// points inside, outside, far off and not finite, and for degenerate corners.
TEST(QVCollisionModelTest, OneColourTriangleGivesItsColourExactly) {
    // After a plain triangle come three equal corners, three in a line and one at infinity, where
    // there is no usable area to weigh the corners by.
    const QVVector3 shapes[][3] = {{QVVector3(0, 0, 0), QVVector3(4, 0, 0), QVVector3(0, 0, 4)},
                                   {QVVector3(1, 2, 3), QVVector3(1, 2, 3), QVVector3(1, 2, 3)},
                                   {QVVector3(0, 0, 0), QVVector3(1, 1, 1), QVVector3(2, 2, 2)},
                                   {QVVector3(0, 0, 0), QVVector3(INFINITY, 0, 0), QVVector3(0, 0, 1)}};
    const QVVector3 points[] = {QVVector3(1, 0, 1), QVVector3(-7, 3, 100), QVVector3(1e30f, 0, -1e30f),
                                QVVector3(NAN, 0, 0), QVVector3(0, 0, 0)};
    for (u32 word : {0xFFFFFFFFu, 0x00000000u, 0x10FF8001u})
        for (const auto& shape : shapes)
            for (const QVVector3& p : points) {
                QVVector3 V[3] = {shape[0], shape[1], shape[2]};
                // The word is copied by its bytes, because assigning it as a number would convert
                // it and lose the packed colour.
                for (QVVector3& v : V) memcpy(&v.w, &word, 4);
                QVVector4 C[3];
                QVCollision_GetVertexColorFromPoly(V, C);
                const QVVector4 full = InterpolateVertexColor(p, V, C), got = GetInterpolatedColorFromPoly(p, V);
                // Comparing bytes tells +0 from -0 and lets identical NaNs match, which a float
                // comparison would not do.
                EXPECT_EQ(memcmp(&full, &got, sizeof full), 0) << word << " at " << p.x << " " << p.y << " " << p.z;
            }
}

// Every damaged field the loader checks, each refused with a message naming it.
TEST(QVCollisionModelTest, DamagedFilesAreRefused) {
    // Two cells on x provide a cells[1] to damage. The undamaged image must load first, or a
    // variant could be refused for something other than its own change.
    const std::vector<uint8_t> good = BuildCgr(kFloorObj, CgrBuildOptions{{2, 1, 1}});
    ASSERT_TRUE(LoadCgr(good));
    const ColGridData* g = (const ColGridData*)good.data();
    const size_t tris = CGR_HEADER_SIZE + g->TrisOffset();
    auto variant = [&](std::function<void(std::vector<uint8_t>&)> fn) {
        std::vector<uint8_t> b = good;
        fn(b);
        return b;
    };
    auto putFloat = [](std::vector<uint8_t>& b, size_t at, float f) { WriteBEF32(&b[at], f); };
    // Several cases sit just over a limit: 33 materials, material index 32, and vertex index 4
    // where 0 to 3 exist. A cell size of 1e-39 is positive, but its inverse, 1e39, is too large
    // for a float.
    struct Case {
        const char* what;
        const char* field;
        std::vector<uint8_t> image;
    } cases[] = {
        {"empty file", "header", {}},
        {"short header", "header", std::vector<uint8_t>(good.begin(), good.begin() + 200)},
        {"no cells on y", "numCells", variant([](auto& b) { Tool_PutBe32(b, CGR_OFS_NUM_CELLS + 4, 0); })},
        {"cell table past the end", "numCells",
         variant([](auto& b) { Tool_PutBe32(b, CGR_OFS_NUM_CELLS + 8, 1000); })},
        {"huge cell counts", "numCells", variant([](auto& b) {
             // Three such counts multiply to nearly 2 to the 96th, so a plain 64-bit product would
             // wrap and could not be used to check the size.
             for (int k = 0; k < 3; k++) Tool_PutBe32(b, CGR_OFS_NUM_CELLS + 4 * k, 0xFFFFFFFFu);
         })},
        {"zero cell size", "cellSize", variant([&](auto& b) { putFloat(b, CGR_OFS_CELL_SIZE, 0.0f); })},
        {"negative cell size", "cellSize", variant([&](auto& b) { putFloat(b, CGR_OFS_CELL_SIZE + 8, -1.0f); })},
        {"tiny cell size", "cellSize", variant([&](auto& b) { putFloat(b, CGR_OFS_CELL_SIZE + 4, 1e-39f); })},
        {"box not finite", "aabb", variant([&](auto& b) { putFloat(b, CGR_OFS_AABB_MAX, INFINITY); })},
        {"33 materials", "numMaterials", variant([](auto& b) { Tool_PutBe32(b, CGR_OFS_NUM_MATERIALS, 33); })},
        {"triangles over the cells", "pTris", variant([](auto& b) { Tool_PutBe32(b, CGR_OFS_TRIS, 4); })},
        {"triangles past the end", "pTris", variant([](auto& b) { Tool_PutBe32(b, CGR_OFS_TRIS, 0x7FFFFFF0u); })},
        {"partial triangle record", "pVerts", variant([&](auto& b) {
             // Moving the vertices one byte forward leaves a triangle block that is not a whole
             // number of records.
             Tool_PutBe32(b, CGR_OFS_VERTS, ReadBE32(&b[CGR_OFS_VERTS]) - 1);
         })},
        {"vertices past the end", "pVerts", variant([](auto& b) { Tool_PutBe32(b, CGR_OFS_VERTS, 0xFFFFFFF0u); })},
        {"cell run past the triangles", "cells[1]", variant([](auto& b) {
             // The second cell's entry starts CGR_CELL_BYTES past the header; its count now runs
             // beyond the stored triangles.
             WriteBE16(&b[CGR_HEADER_SIZE + CGR_CELL_BYTES + CGR_CELL_COUNT], 9);
         })},
        {"cell run start past the triangles", "cells[0]",
         variant([](auto& b) { WriteBE16(&b[CGR_HEADER_SIZE + CGR_CELL_FIRST], 0xFFFF); })},
        {"material index 32", "triangle 1: material",
         variant([&](auto& b) { b[tris + CGR_TRI_BYTES + CGR_TRI_MATERIAL] = 32; })},
        {"material index 255", "triangle 0: material",
         variant([&](auto& b) { b[tris + CGR_TRI_MATERIAL] = 255; })},
        {"vertex index", "triangle 2: vertex",
         variant([&](auto& b) { WriteBE16(&b[tris + 2 * CGR_TRI_BYTES + CGR_TRI_VERTS + 4], 4); })},
        {"truncated vertices", "vertex", std::vector<uint8_t>(good.begin(), good.end() - 20)},
        {"material name outside", "materialIDs[0]",
         variant([](auto& b) { Tool_PutBe32(b, CGR_OFS_MATERIAL_IDS, 0x10000); })},
        {"material name without its end", "materialIDs[0]", variant([](auto& b) { b.pop_back(); })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const char* why = QVCollisionModel::CheckImage(c.image.data(), (int)c.image.size());
        ASSERT_NE(why, nullptr);
        // The message may say more than the field's name, so the name is searched for in it.
        EXPECT_NE(strstr(why, c.field), nullptr) << why;
        if (!c.image.empty()) {
            EXPECT_FALSE(LoadCgr(c.image));
        }
    }
}

class QVCollisionModelDiscTest : public DiscFixture {};

TEST_F(QVCollisionModelDiscTest, CreateReadsTheNamedFileFromTheArchives) {
    RkvInputFile good;
    good.name = "Levels/Floor.cgr";
    good.data = BuildCgr(kFloorObj);
    RkvInputFile bad = good;
    bad.name = "Levels/Bad.cgr";
    // Losing 20 bytes cuts into the last of the floor's four vertices, the vertex 3 that the
    // message below must name.
    bad.data.resize(bad.data.size() - 20);
    WriteArchive("Data_WI.rkv", {good, bad});
    ASSERT_TRUE(QVArchive_RegisterArchive("Data_WI.rkv", false));

    // The name is given without its extension, which Create adds. The returned model belongs to
    // the caller, hence the delete below.
    QVCollisionModel* m = QVCollisionModel::Create("Levels/Floor", nullptr);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->NumTriangleRecords(), 2u);
    m->Deinit();
    EXPECT_EQ(m->pGridData, nullptr);
    m->Deinit();  // a second tear-down does nothing
    delete m;

    // A null return carries no reason, so the output is captured to see that both the file and the
    // bad field are named.
    testing::internal::CaptureStdout();
    EXPECT_EQ(QVCollisionModel::Create("Levels/Bad", nullptr), nullptr);
    std::string said = testing::internal::GetCapturedStdout();
    EXPECT_NE(said.find("Levels/Bad.cgr"), std::string::npos) << said;
    EXPECT_NE(said.find("vertex 3"), std::string::npos) << said;
    EXPECT_EQ(QVCollisionModel::Create("Levels/None", nullptr), nullptr);
    QVArchive_DeregisterArchive("Data_WI.rkv");
}

}  // namespace

namespace {

// The floor of the small level on the sample disc the build makes.
TEST(QVCollisionSampleDisc, SmallLevelFloorStandsUnderAProbe) {
    // The disc comes from the build and not from this test, so when it is absent the test is
    // skipped rather than failed.
    if (!std::filesystem::exists(std::string(QV_BINARY_DIR) + "/disc/Data_WI.rkv"))
        GTEST_SKIP() << "the sample disc is not built";
    ASSERT_TRUE(UseSampleDiscData());
    ModelPtr floor(QVCollisionModel::Create("Levels/Small/Floor_all", nullptr));
    ASSERT_TRUE(floor);
    QVCollisionResult r = FreshResult();
    ASSERT_TRUE(floor->GetGroundPoint(Ray(QVVector3(-10, 5, 12), QVVector3(-10, -5, 12)), &r, nullptr));
    EXPECT_NEAR(r.pos.y, 0.0f, 1e-6f);
    r = FreshResult();
    // The ray meets the step after 4.5 of its 10 units, at y = 5 - 4.5 = 0.5, whereas the ground
    // probe above came down to 0.
    ASSERT_TRUE(floor->RayTest(Ray(QVVector3(6, 5, 6), QVVector3(6, -5, 6)), &r));
    EXPECT_NEAR(r.pos.y, 0.5f, 1e-5f);  // the step
    // The model is released before the archive module closes. The DVD host is then reset and the
    // file module started again, so that later tests in this process do not run on the sample
    // disc.
    floor.reset();
    QVArchive_DeinitModule();
    DVDHostReset();
    File_InitModule();
}

}  // namespace
