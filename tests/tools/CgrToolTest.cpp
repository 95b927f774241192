/*
 * Builds collision images from OBJ text or hand-made meshes and checks what comes out, or which
 * message a refusal gives. Text goes through Cgr_ReadObjText into a CgrMesh, and Cgr_Build turns
 * that into the image bytes. An image divides its box into cells, each with a run of triangle
 * records, and a triangle needed by several cells is recorded in each. The tests read these
 * records directly through ColGridData or search the text of Cgr_Dump. Images whose cells are
 * walked record by record go through QVCollisionModel::CheckImage first.
 */
#include "CgrTool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "qv/collision/CgrFormat.h"
#include "qv/collision/QVCollisionModel.h"

namespace {

bool Build(const std::string& obj, std::vector<uint8_t>* image, std::string* err, CgrBuildOptions options = {},
           const std::string& mtl = "") {
    CgrMesh mesh;
    // The && stops at the first step that fails, so err holds that step's message and a failed
    // read leaves image untouched. The mtl argument is the library's text, not a path.
    return Cgr_ReadObjText(obj, mtl, &mesh, err) && Cgr_Build(mesh, options, image, err);
}

// A terrain of n by n quads over [0, n] in x and z, heights varying.
std::string Terrain(int n) {
    std::string s;
    char line[96];
    for (int z = 0; z <= n; z++)
        for (int x = 0; x <= n; x++) {
            // Heights repeat over five steps from 0 to 1.2, so the mesh has some extent in y and
            // its triangles differ in height.
            snprintf(line, sizeof line, "v %d %g %d\n", x, 0.3 * ((x * 7 + z * 3) % 5), z);
            s += line;
        }
    for (int z = 0; z < n; z++)
        for (int x = 0; x < n; x++) {
            // OBJ counts vertices from 1 and each row has n + 1 of them. With n = 2, x = 1 and z =
            // 0, a is 2, b 3, c 5 and d 6, giving faces 2 5 3 and 3 5 6. Both wind so that their
            // right-hand normal points towards +y.
            int a = z * (n + 1) + x + 1, b = a + 1, c = a + n + 1, d = c + 1;
            snprintf(line, sizeof line, "f %d %d %d\nf %d %d %d\n", a, c, b, b, c, d);
            s += line;
        }
    return s;
}

TEST(CgrToolTest, GridRecordsKeepTheReadingRules) {
    std::vector<uint8_t> image;
    std::string err;
    ASSERT_TRUE(Build(Terrain(40), &image, &err)) << err;
    // The loops below index by the image's own counts and offsets, so a rejected image must end
    // the test here.
    ASSERT_EQ(QVCollisionModel::CheckImage(image.data(), (int)image.size()), nullptr);
    const ColGridData* g = (const ColGridData*)image.data();
    const uint32_t n[3] = {g->NumCells(0), g->NumCells(1), g->NumCells(2)};
    EXPECT_GT(n[0] * n[2], 1u);  // the tool chose more than one cell
    for (uint32_t y = 0; y < n[1]; y++)
        for (uint32_t z = 0; z < n[2]; z++)
            for (uint32_t x = 0; x < n[0]; x++) {
                // Cells are stored with x running fastest, then z, then y. In a grid of 4 by 1 by
                // 4, cell x = 1, z = 2 has index 1 + 4 * 2 = 9.
                const u8* cell = g->Cells() + CGR_CELL_BYTES * (x + n[0] * (z + n[2] * y));
                const uint32_t first = ColGridCell_FirstTri(cell), count = ColGridCell_NumTris(cell);
                const float origin[3] = {g->BoxMin(0) + g->CellSize(0) * x, g->BoxMin(1) + g->CellSize(1) * y,
                                         g->BoxMin(2) + g->CellSize(2) * z};
                for (uint32_t i = first; i < first + count; i++) {
                    const u8* t = g->Tris() + CGR_TRI_BYTES * i;
                    // Within a run the top of the byte box, its y maximum, may stay equal or fall
                    // but not rise. The first record is skipped because the one before it belongs
                    // to another run.
                    if (i > first) {
                        EXPECT_LE(t[CGR_TRI_BOX_MAX + 1], (t - CGR_TRI_BYTES)[CGR_TRI_BOX_MAX + 1]);
                    }
                    // The byte box covers every corner that lies in the cell.
                    for (int k = 0; k < 3; k++) {
                        const u8* v = g->Verts() + CGR_VERT_BYTES * ColGridTri_Vert(t, k);
                        for (int a = 0; a < 3; a++) {
                            // Box bytes measure a position in the cell as a fraction of 255. With
                            // the cell's origin at 4 and size 2, a corner at 5 gives q = 0.5 and
                            // byte 127, which must lie between the box's minimum and maximum. An
                            // axis on which the corner is outside the cell is skipped.
                            float q = (ReadBEF32(v + 4 * a) - origin[a]) / g->CellSize(a);
                            if (q < 0 || q > 1) continue;
                            EXPECT_LE(t[CGR_TRI_BOX_MIN + a], (int)(255 * q));
                            EXPECT_GE(t[CGR_TRI_BOX_MAX + a], (int)(255 * q));
                        }
                    }
                }
            }
    // Each triangle has exactly one copy without duplicate flags: its first.
    uint32_t unflagged = 0;
    // The records fill the space up to the vertices, so the division gives their number. A record
    // with any of the three bits in 0x70 set is a repeat; counting the others must give each of
    // the 3200 triangles once.
    for (uint32_t i = 0; i < g->VertsOffset() / CGR_TRI_BYTES; i++)
        if (!(g->Tris()[CGR_TRI_BYTES * i + CGR_TRI_FLAGS] & 0x70)) unflagged++;
    EXPECT_EQ(unflagged, 40u * 40u * 2u);
}

TEST(CgrToolTest, MaterialsFromGroupsAndMaterialLibraries) {
    std::vector<uint8_t> image;
    std::string err;
    // Each face gets its material by a different route: none named yet, so "default"; the group
    // Grass; Metal, which the library defines; and Rock, because Unknown is not in the library and
    // the group name is used instead.
    const std::string obj =
        "mtllib surfaces.mtl\n"
        "v 0 0 0\nv 1 0 0\nv 0 0 1\nv 1 0 1\n"
        "f 1 3 2\n"
        "g Grass\nf 2 3 4\n"
        "usemtl Metal\nf 1 2 4\n"
        "g Rock\nusemtl Unknown\nf 1 4 3\n";
    ASSERT_TRUE(Build(obj, &image, &err, {}, "newmtl Metal\nKd 1 1 1\n")) << err;
    std::string text;
    ASSERT_TRUE(Cgr_Dump(image, &text, &err)) << err;
    for (const char* name : {"\"default\"", "\"Grass\"", "\"Metal\"", "\"Rock\""})
        EXPECT_NE(text.find(name), std::string::npos) << name << "\n" << text;
    EXPECT_NE(text.find("materials 4"), std::string::npos) << text;
    EXPECT_NE(text.find("cells 1 1 1"), std::string::npos) << text;
    // The dump counts from zero: its verts 0 2 3 are OBJ vertices 1, 3 and 4, which only the last
    // face uses, and material 3 is the fourth one.
    EXPECT_NE(text.find("tri 3 verts 0 2 3 material 3"), std::string::npos) << text;
}

// The chosen grid keeps the expected tests per query low within the format's
// limits; a mesh too large for good cells still builds, with a warning that
// says how to split it.
TEST(CgrToolTest, ChosenGridsAndTheTooLargeWarning) {
    auto build = [](int quads, std::vector<uint8_t>* image, std::string* warning) {
        CgrMesh mesh;
        std::string err;
        EXPECT_TRUE(Cgr_ReadObjText(Terrain(quads), "", &mesh, &err)) << err;
        EXPECT_TRUE(Cgr_Build(mesh, {}, image, &err, warning)) << err;
    };
    // Records of the cell a query at the middle of each quad lands in.
    auto meanRun = [](const std::vector<uint8_t>& image, int quads) {
        const ColGridData* g = (const ColGridData*)image.data();
        double sum = 0;
        for (int z = 0; z < quads; z++)
            for (int x = 0; x < quads; x++) {
                uint32_t c[3];
                const float p[3] = {x + 0.5f, 0.3f, z + 0.5f};
                // Dropping the fraction turns the distance from the box's corner, in cell sizes,
                // into the cell's index. The mean run is then the average number of records a
                // query has to test.
                for (int k = 0; k < 3; k++) c[k] = (uint32_t)((p[k] - g->BoxMin(k)) / g->CellSize(k));
                sum += ColGridCell_NumTris(g->Cells() + CGR_CELL_BYTES * (c[0] + g->NumCells(0) * (c[2] + g->NumCells(2) * c[1])));
            }
        return sum / (quads * quads);
    };
    std::vector<uint8_t> image;
    // Starts non-empty to show that a build with nothing to warn about clears the string.
    std::string warning = "stale";
    build(40, &image, &warning);
    EXPECT_EQ(warning, "");
    EXPECT_LT(meanRun(image, 40), 24.0);

    build(173, &image, &warning);  // 59,858 triangles
    EXPECT_NE(warning.find("too large for good cells"), std::string::npos) << warning;
    // 59,858 / 16384 is about 3.65, hence at least 4 models.
    EXPECT_NE(warning.find("at least 4 models of at most 16384 triangles"), std::string::npos) << warning;
    const ColGridData* g = (const ColGridData*)image.data();
    EXPECT_LE((g->VertsOffset()) / CGR_TRI_BYTES, (uint32_t)CGR_MAX_TRI_RECORDS);
    ASSERT_TRUE(QVCollisionModel::CheckImage(image.data(), (int)image.size()) == nullptr);
    // The format allows nothing finer here: one more cell along x or z needs too many records.
    EXPECT_LT(meanRun(image, 173), 900.0);
    CgrMesh mesh;
    std::string err;
    ASSERT_TRUE(Cgr_ReadObjText(Terrain(173), "", &mesh, &err));
    for (int k : {0, 2}) {
        CgrBuildOptions finer;
        // Asks for the chosen counts with one more on axis k only. Naming the counts keeps the
        // tool from picking a grid itself.
        for (int a = 0; a < 3; a++) finer.cells[a] = (int)g->NumCells(a) + (a == k);
        std::vector<uint8_t> other;
        EXPECT_FALSE(Cgr_Build(mesh, finer, &other, &err)) << k;
    }
}

TEST(CgrToolTest, DumpListsTrianglesOnceAndCellRecordsApart) {
    std::vector<uint8_t> image;
    std::string err, text;
    CgrBuildOptions options;
    // Forces a 4 by 4 grid over two large triangles, so they need records in several cells and the
    // record count must exceed the triangle count.
    options.cells[0] = options.cells[2] = 4;
    options.cells[1] = 1;
    ASSERT_TRUE(Build("v 0 0 0\nv 8 0 0\nv 8 0 8\nv 0 0 8\nf 1 3 2\nf 1 4 3\n", &image, &err, options)) << err;
    ASSERT_TRUE(Cgr_Dump(image, &text, &err)) << err;
    EXPECT_NE(text.find("file " + std::to_string(image.size()) + " bytes"), std::string::npos) << text;
    // The box is 0.016 larger than the mesh on each axis: 8.016 / 4 gives 2.004, and the flat y
    // axis still gets a cell of 0.016 instead of zero.
    EXPECT_NE(text.find("cell size 2.004 0.016 2.004 (world units)"), std::string::npos) << text;
    EXPECT_NE(text.find("\ntriangles 2\n  tri 0 verts"), std::string::npos) << text;
    // Triangles are numbered 0 and 1 however many cells hold them; a tri 2 would mean that a copy
    // was listed.
    EXPECT_EQ(text.find("  tri 2 "), std::string::npos) << text;
    const ColGridData* g = (const ColGridData*)image.data();
    EXPECT_NE(text.find("cell records " + std::to_string(g->VertsOffset() / CGR_TRI_BYTES) + "\n"), std::string::npos)
        << text;
    EXPECT_GT(g->VertsOffset() / CGR_TRI_BYTES, 2u);
}

TEST(CgrToolTest, BadMeshesAreRefusedWithAMessage) {
    std::vector<uint8_t> image;
    std::string err;
    EXPECT_FALSE(Build("v 0 0 0\n", &image, &err));
    EXPECT_NE(err.find("no faces"), std::string::npos) << err;
    std::string many = "v 0 0 0\nv 1 0 0\nv 0 0 1\n";
    // M0 to M32 are 33 groups, one above the limit, and each has a face so that its material is in
    // use.
    for (int i = 0; i < 33; i++) many += "g M" + std::to_string(i) + "\nf 1 3 2\n";
    EXPECT_FALSE(Build(many, &image, &err));
    EXPECT_NE(err.find("32 materials"), std::string::npos) << err;

    // Beyond the 16-bit cell runs: refused, naming the limit.
    CgrMesh big;
    big.materials = {"Floor"};
    // The bits of i place the corners at (0, 0), (1, 0) and (0, 1) in x and z.
    for (int i = 0; i < 3; i++) big.vertices.push_back({{(float)(i & 1), 0, (float)(i >> 1)}, {255, 255, 255, 255}});
    // 70000 copies of one face go past 65535, the largest 16-bit value, with only three vertices,
    // so the vertex limit can't be the cause.
    big.faces.assign(70000, CgrMesh::Face{{0, 2, 1}, 0});
    EXPECT_FALSE(Cgr_Build(big, {}, &image, &err));
    EXPECT_NE(err.find("too large"), std::string::npos) << err;
    // Back to one face, so that only the NaN is left to refuse. The message counts vertices from
    // 1, so index 1 is reported as vertex 2.
    big.faces.resize(1);
    big.vertices[1].pos[1] = NAN;
    EXPECT_FALSE(Cgr_Build(big, {}, &image, &err));
    EXPECT_NE(err.find("vertex 2"), std::string::npos) << err;
    big.vertices[1].pos[1] = 0;
    // The NaN is undone first, and the added vertices are copies of a valid one, so only their
    // number is wrong.
    big.vertices.resize(70000, big.vertices[0]);
    EXPECT_FALSE(Cgr_Build(big, {}, &image, &err));
    EXPECT_NE(err.find("vertices"), std::string::npos) << err;

    // Bytes that hold no valid header must give an error from the dump, not a listing.
    std::vector<uint8_t> junk(100, 0);
    std::string text;
    EXPECT_FALSE(Cgr_Dump(junk, &text, &err));
    EXPECT_NE(err.find("header"), std::string::npos) << err;
}

}  // namespace
