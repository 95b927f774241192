// The OBJ import shared by `cgr build` and `mdl build`: polygons split with
// their area kept, repeated corners dropped, normals computed, and the same
// faults refused by both tools at the same line.
#include "MeshImport.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <memory>

#include "CgrTool.h"
#include "MdlTool.h"
#include "qv/collision/QVCollisionModel.h"
#include "qv/file/QVArchive.h"
#include "qv/render/MdlFormat.h"

namespace mesh_import_test {

// A concave comb of 12 corners in the plane y = 0, counter-clockwise seen
// from above (+y): three teeth pointing to +z.
const float kComb[12][2] = {{0, 0}, {6, 0}, {6, 4}, {5, 4}, {5, 1}, {4, 1},
                            {4, 4}, {2, 4}, {2, 1}, {1, 1}, {1, 4}, {0, 4}};
const double kCombArea = 6 * 1 + 3 + 6 + 3;  // the base strip and three teeth

std::string CombObj() {
    std::string s;
    for (const auto& c : kComb) s += "v " + std::to_string(c[0]) + " 0 " + std::to_string(-c[1]) + "\n";
    // Seen from +y with x right, -z is up: corners (x, -z) run counter-clockwise.
    s += "f";
    for (int i = 1; i <= 12; i++) s += " " + std::to_string(i);
    return s + "\n";
}

bool InComb(double x, double y) {
    bool in = false;
    for (int i = 0, j = 11; i < 12; j = i++) {
        const float* a = kComb[i];
        const float* b = kComb[j];
        if ((a[1] > y) != (b[1] > y) && x < (b[0] - a[0]) * (y - a[1]) / (b[1] - a[1]) + a[0]) in = !in;
    }
    return in;
}

double TriArea(const float* a, const float* b, const float* c) {
    double e1[3], e2[3];
    for (int k = 0; k < 3; k++) e1[k] = b[k] - a[k], e2[k] = c[k] - a[k];
    double x = e1[1] * e2[2] - e1[2] * e2[1], y = e1[2] * e2[0] - e1[0] * e2[2], z = e1[0] * e2[1] - e1[1] * e2[0];
    return 0.5 * std::sqrt(x * x + y * y + z * z);
}

struct ModelDeleter {
    void operator()(QVCollisionModel* m) const {
        m->Deinit();
        delete m;
    }
};
typedef std::unique_ptr<QVCollisionModel, ModelDeleter> ModelPtr;

ModelPtr BuildCollision(const std::string& obj, std::vector<std::string>* notes = nullptr) {
    CgrMesh mesh;
    std::vector<uint8_t> image;
    std::string err;
    EXPECT_TRUE(Cgr_ReadObjText(obj, "", &mesh, &err, notes)) << err;
    EXPECT_TRUE(Cgr_Build(mesh, {}, &image, &err)) << err;
    void* buffer = QVArchive_AllocBuffer((int)image.size(), false);
    memcpy(buffer, image.data(), image.size());
    return ModelPtr(QVCollisionModel::CreateFromImage("test.cgr", buffer, (int)image.size()));
}

bool Hits(QVCollisionModel* m, const QVVector3& from, const QVVector3& to) {
    QVCollisionRay ray;
    ray.Init(from, to, 0.0f, 0);
    QVCollisionResult r;
    r.Init();
    return m->RayTest(ray, &r);
}

// Every strip triangle of a built model: its three positions and normals.
struct MdgTri {
    float pos[3][3];
    float normal[3][3];
};
std::vector<MdgTri> MdgTris(const std::vector<uint8_t>& mdl, const std::vector<uint8_t>& mdg) {
    std::vector<MdgTri> out;
    const uint32_t table = ReadBE32(&mdl[MDL_H_P_MESHCHUNKS]);
    const int chunks = ReadBE16(&mdl[MDL_H_SUBOBJECTS]) * ReadBE16(&mdl[MDL_H_MATERIALS]);
    for (int k = 0; k < chunks; k++) {
        const uint32_t at = ReadBE32(&mdl[table + 4 * k]);
        if (!at) continue;
        const uint8_t* c = &mdg[at];
        const uint8_t* dl = c + MDG_CHUNK_HEADER_SIZE;
        const uint8_t* positions = dl + ReadBE32(c + MDG_C_DLSIZE) + ReadBE32(c + MDG_C_COLOURSIZE);
        const uint8_t* p = dl;
        for (int s = 0; s < ReadBE16(c + MDG_C_STRIPS); s++, p += 3 + 3 * MDG_VERTEX9) {
            MdgTri t;
            for (int v = 0; v < 3; v++) {
                const uint8_t* x = p + 3 + v * MDG_VERTEX9;
                for (int a = 0; a < 3; a++) {
                    t.pos[v][a] = ReadBEF32(positions + ReadBE16(x) * MDG_RIGID_POSITION + 4 * a);
                    t.normal[v][a] = (int8_t)x[2 + a] / 64.0f;
                }
            }
            out.push_back(t);
        }
    }
    return out;
}

TEST(MeshImportTest, ConcavePolygonKeepsItsAreaInBothTools) {
    const std::string obj = CombObj();
    CgrMesh mesh;
    std::string err;
    ASSERT_TRUE(Cgr_ReadObjText(obj, "", &mesh, &err)) << err;
    double cgrArea = 0;
    for (const CgrMesh::Face& f : mesh.faces)
        cgrArea += TriArea(mesh.vertices[f.v[0]].pos, mesh.vertices[f.v[1]].pos, mesh.vertices[f.v[2]].pos);
    EXPECT_LE(mesh.faces.size(), 10u);
    EXPECT_NEAR(cgrArea, kCombArea, 1e-4);

    std::vector<uint8_t> mdl, mdg;
    ASSERT_TRUE(Mdl_Build(obj, "", &mdl, &mdg, &err)) << err;
    double mdlArea = 0;
    for (const MdgTri& t : MdgTris(mdl, mdg)) mdlArea += TriArea(t.pos[0], t.pos[1], t.pos[2]);
    EXPECT_NEAR(mdlArea, kCombArea, 1e-4);

    // Downward rays on a grid of points between the edges: inside hit, outside miss.
    ModelPtr m = BuildCollision(obj);
    ASSERT_TRUE(m);
    int inside = 0, outside = 0;
    for (double x = -0.75; x < 7; x += 0.5)
        for (double y = -0.75; y < 5; y += 0.5) {
            const bool in = InComb(x, y);
            (in ? inside : outside)++;
            EXPECT_EQ(Hits(m.get(), QVVector3((float)x, 5, (float)-y), QVVector3((float)x, -5, (float)-y)), in)
                << "at " << x << " " << y;
        }
    EXPECT_GT(inside, 20);
    EXPECT_GT(outside, 20);
}

// Polygons that reach round their holes by bridges walked there and back,
// in the plane y = 0 as (x, -z), counter-clockwise seen from above.
struct BridgedPolygon {
    const char* what;
    std::vector<std::array<float, 2>> corners;
    double area;
};
const BridgedPolygon kBridged[] = {
    // A 4 x 4 square with a 2 x 2 square hole, the bridge from its first corner.
    {"square hole",
     {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}, {1, 1}, {1, 3}, {3, 3}, {3, 1}, {1, 1}},
     16 - 4},
    // A 6 x 3 strip with two 1 x 1 holes, the second reached from the first.
    {"two holes",
     {{0, 0}, {6, 0}, {6, 3}, {0, 3}, {0, 0}, {1, 1}, {1, 2}, {2, 2}, {2, 1}, {4, 1}, {4, 2}, {5, 2}, {5, 1},
      {4, 1}, {2, 1}, {1, 1}},
     18 - 2},
    // A 7 x 3 strip with two 1 x 1 holes, the bridge along y = 1 running past
    // each hole's near corner to its far one and along its side both ways.
    {"bridge along the holes' sides",
     {{0, 0}, {7, 0}, {7, 1}, {4, 1}, {1, 1}, {1, 2}, {2, 2}, {2, 1}, {1, 1}, {4, 1}, {4, 2}, {5, 2}, {5, 1},
      {4, 1}, {7, 1}, {7, 3}, {0, 3}},
     21 - 2},
};

std::string PolygonObj(const std::vector<std::array<float, 2>>& corners) {
    std::string s, f = "f";
    for (size_t i = 0; i < corners.size(); i++) {
        s += "v " + std::to_string(corners[i][0]) + " 0 " + std::to_string(-corners[i][1]) + "\n";
        f += " " + std::to_string(i + 1);
    }
    return s + f + "\n";
}

// Inside by the even-odd rule: a bridge's two walks cancel.
bool InPolygon(const std::vector<std::array<float, 2>>& c, double x, double y) {
    bool in = false;
    for (size_t i = 0, j = c.size() - 1; i < c.size(); j = i++)
        if ((c[i][1] > y) != (c[j][1] > y) && x < (c[j][0] - c[i][0]) * (y - c[i][1]) / (c[j][1] - c[i][1]) + c[i][0])
            in = !in;
    return in;
}

TEST(MeshImportTest, PolygonsBridgedRoundHolesKeepTheirAreaInBothTools) {
    for (const BridgedPolygon& p : kBridged) {
        const std::string obj = PolygonObj(p.corners);
        CgrMesh mesh;
        std::string err;
        ASSERT_TRUE(Cgr_ReadObjText(obj, "", &mesh, &err)) << p.what << ": " << err;
        double cgrArea = 0;
        for (const CgrMesh::Face& f : mesh.faces)
            cgrArea += TriArea(mesh.vertices[f.v[0]].pos, mesh.vertices[f.v[1]].pos, mesh.vertices[f.v[2]].pos);
        EXPECT_NEAR(cgrArea, p.area, 1e-4) << p.what;
        std::vector<uint8_t> mdl, mdg;
        ASSERT_TRUE(Mdl_Build(obj, "", &mdl, &mdg, &err)) << p.what << ": " << err;
        double mdlArea = 0;
        for (const MdgTri& t : MdgTris(mdl, mdg)) mdlArea += TriArea(t.pos[0], t.pos[1], t.pos[2]);
        EXPECT_NEAR(mdlArea, p.area, 1e-4) << p.what;
        // Downward rays hit the ring and pass through the holes.
        ModelPtr m = BuildCollision(obj);
        ASSERT_TRUE(m);
        for (double x = -0.75; x < 7; x += 0.5)
            for (double y = -0.75; y < 4; y += 0.5)
                EXPECT_EQ(Hits(m.get(), QVVector3((float)x, 5, (float)-y), QVVector3((float)x, -5, (float)-y)),
                          InPolygon(p.corners, x, y))
                    << p.what << " at " << x << " " << y;
    }
}

// An exported long strip of 155 holes in a row, bridged as above: one
// polygon of 936 corners (one more lies on the strip's bottom edge).
TEST(MeshImportTest, ALongPolygonBridgedAlongItsHolesSidesBuildsInBothTools) {
    const int holes = 155;
    const float right = 10.0f * holes;
    std::vector<std::array<float, 2>> c = {{0, 0}, {right / 2, 0}, {right, 0}, {right, 4}};
    // From hole i's near corner the bridge goes on to hole i - 1 and comes
    // back before the walk round hole i (clockwise: the strip keeps it on the left).
    for (int i = holes - 1; i >= 0; i--) c.push_back({10.0f * i + 4, 4});
    for (int i = 0; i < holes; i++) {
        const float x = 10.0f * i + 4;
        if (i > 0) c.push_back({x, 4});
        for (const std::array<float, 2>& k : {std::array<float, 2>{x, 6}, {x + 2, 6}, {x + 2, 4}, {x, 4}})
            c.push_back(k);
    }
    c.insert(c.end(), {{right, 4}, {right, 10}, {0, 10}});
    ASSERT_EQ(c.size(), 936u);
    const std::string obj = PolygonObj(c);
    const double area = 10.0 * right - 4.0 * holes;
    CgrMesh mesh;
    std::string err;
    ASSERT_TRUE(Cgr_ReadObjText(obj, "", &mesh, &err)) << err;
    double cgrArea = 0;
    for (const CgrMesh::Face& f : mesh.faces)
        cgrArea += TriArea(mesh.vertices[f.v[0]].pos, mesh.vertices[f.v[1]].pos, mesh.vertices[f.v[2]].pos);
    EXPECT_NEAR(cgrArea, area, 1e-2);
    std::vector<uint8_t> mdl, mdg;
    ASSERT_TRUE(Mdl_Build(obj, "", &mdl, &mdg, &err)) << err;
    double mdlArea = 0;
    for (const MdgTri& t : MdgTris(mdl, mdg)) mdlArea += TriArea(t.pos[0], t.pos[1], t.pos[2]);
    EXPECT_NEAR(mdlArea, area, 1e-2);
    // Rays pass through the first, a middle and the last hole, and hit beside each.
    ModelPtr m = BuildCollision(obj);
    ASSERT_TRUE(m);
    for (int i : {0, holes / 2, holes - 1})
        for (const std::array<float, 3>& r : {std::array<float, 3>{5, 5, 0}, {3, 5, 1}, {7, 5, 1}, {5, 3, 1}, {5, 7, 1}}) {
            const float x = 10.0f * i + r[0], y = r[1];
            EXPECT_EQ(Hits(m.get(), QVVector3(x, 5, -y), QVVector3(x, -5, -y)), r[2] != 0) << x << " " << y;
        }
}

// A chunk counts its strips (one a triangle) in 16 bits: a material of one
// group with 65535 triangles builds and dumps, one of 65536 is refused.
TEST(MeshImportTest, MdlBuildRefusesAChunkOfMoreTrianglesThanItCounts) {
    for (const int tris : {65535, 65536}) {
        // Three rows of points: four triangles per column, 49155 positions.
        const int columns = 16384;
        std::string obj;
        for (int r = 0; r < 3; r++)
            for (int x = 0; x <= columns; x++) obj += "v " + std::to_string(x) + " 0 " + std::to_string(-r) + "\n";
        obj += "vn 0 1 0\no strip\nusemtl grid\n";
        const int row = columns + 1;
        int made = 0;
        for (int r = 0; r < 2; r++)
            for (int x = 0; x < columns; x++) {
                const int a = r * row + x + 1, b = a + 1, c = a + row, d = c + 1;
                for (const std::array<int, 3>& t : {std::array<int, 3>{a, b, d}, {a, d, c}})
                    if (made++ < tris)
                        obj += "f " + std::to_string(t[0]) + "//1 " + std::to_string(t[1]) + "//1 " +
                               std::to_string(t[2]) + "//1\n";
            }
        std::vector<uint8_t> mdl, mdg;
        std::string err, text;
        const bool built = Mdl_Build(obj, "", &mdl, &mdg, &err);
        if (tris <= 65535) {
            ASSERT_TRUE(built) << err;
            EXPECT_TRUE(Mdl_Dump(mdl, mdg, &text, &err)) << err;
            EXPECT_EQ(MdgTris(mdl, mdg).size(), (size_t)tris);
        } else {
            EXPECT_FALSE(built);
            EXPECT_EQ(err, "the chunk of strip in material grid has 65536 triangles, more than the 65535 a chunk "
                           "holds; split its group");
        }
    }
}

// A smooth heightfield of 3 x 3 quads, none of them flat, and one quad of the
// unit square with a corner 0.005 off: each is split into two triangles
// through its corners, with one note that names the first.
TEST(MeshImportTest, WarpedQuadsAreSplitWithANote) {
    std::string field;
    for (int z = 0; z <= 3; z++)
        for (int x = 0; x <= 3; x++) field += "v " + std::to_string(x) + " " + std::to_string(0.1 * (x * x + z * z - x * z)) + " " + std::to_string(-z) + "\n";
    for (int z = 0; z < 3; z++)
        for (int x = 0; x < 3; x++) {
            const int a = z * 4 + x + 1;
            field += "f " + std::to_string(a) + " " + std::to_string(a + 1) + " " + std::to_string(a + 5) + " " +
                     std::to_string(a + 4) + "\n";
        }
    struct Case {
        const char* what;
        std::string obj;
        size_t quads;
        const char* note;
    } cases[] = {
        {"heightfield", field, 9, "OBJ: split 9 polygons that are not flat into triangles"},
        {"unit quad", "v 0 0 0\nv 1 0 0\nv 1 0.005 -1\nv 0 0 -1\nf 1 2 3 4\n", 1,
         "OBJ: split 1 polygon that is not flat into triangles (corners up to 0.00125 off the plane; the first at "
         "line 5)"},
    };
    for (const Case& c : cases) {
        CgrMesh mesh;
        std::vector<std::string> notes;
        std::string err;
        ASSERT_TRUE(Cgr_ReadObjText(c.obj, "", &mesh, &err, &notes)) << c.what << ": " << err;
        EXPECT_EQ(mesh.faces.size(), 2 * c.quads) << c.what;
        ASSERT_EQ(notes.size(), 1u) << c.what;
        EXPECT_EQ(notes[0].find(c.note), 0u) << notes[0];
        std::vector<uint8_t> mdl, mdg;
        ASSERT_TRUE(Mdl_Build(c.obj, "", &mdl, &mdg, &err)) << c.what << ": " << err;
        EXPECT_EQ(MdgTris(mdl, mdg).size(), 2 * c.quads) << c.what;
        // Each triangle's corners are the quads' own: nothing moved to flatten them.
        for (const CgrMesh::Face& f : mesh.faces)
            for (int k = 0; k < 3; k++) {
                const float* p = mesh.vertices[f.v[k]].pos;
                EXPECT_EQ(p[0], std::round(p[0])) << c.what;
                EXPECT_EQ(p[2], std::round(p[2])) << c.what;
            }
    }
}

const char* kBoxCorners = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 0 1\nv 1 0 1\nv 1 1 1\nv 0 1 1\n";
// The box's faces, counter-clockwise seen from outside; the bottom is first.
const char* kBoxFaces[6] = {"1 2 6 5", "5 6 7 8", "2 3 7 6", "3 4 8 7", "4 1 5 8", "1 4 3 2"};

TEST(MeshImportTest, RepeatedCornersAreDroppedAndCounted) {
    std::string plain = kBoxCorners, repeated = kBoxCorners;
    for (const char* f : kBoxFaces) plain += std::string("f ") + f + "\n";
    // The bottom face's four corners each written 225 times running.
    repeated += "f";
    for (const char* c : {" 1", " 2", " 6", " 5"})
        for (int i = 0; i < 225; i++) repeated += c;
    repeated += "\n";
    for (int i = 1; i < 6; i++) repeated += std::string("f ") + kBoxFaces[i] + "\n";
    std::vector<std::string> notes;
    ModelPtr a = BuildCollision(plain), b = BuildCollision(repeated, &notes);
    ASSERT_TRUE(a && b);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_NE(notes[0].find("dropped 896 repeated corners and 0 zero-area triangles"), std::string::npos) << notes[0];
    // From outside towards the centre of each face, and at an offset.
    const QVVector3 centre(0.5f, 0.5f, 0.5f);
    const QVVector3 axes[6] = {{0, -1, 0}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, 0, -1}};
    for (const QVVector3& n : axes)
        for (float off : {0.0f, 0.3f}) {
            const QVVector3 side = QVVector3(n.y, n.z, n.x) * off;
            const QVVector3 from = centre + n * 3.0f + side, to = centre + side;
            EXPECT_TRUE(Hits(a.get(), from, to));
            EXPECT_TRUE(Hits(b.get(), from, to)) << n.x << " " << n.y << " " << n.z << " offset " << off;
        }
}

// A face that walks its own four corners round 234 times (as an exporter
// wrote one side of a box) builds in both tools as the quad it traces.
TEST(MeshImportTest, AFaceWalkingItsCornerCycleRoundAgainBuildsAsTheCycle) {
    std::string obj = kBoxCorners;
    for (int i = 0; i < 4; i++) obj += std::string("f ") + kBoxFaces[i] + "\n";
    obj += "f";
    for (int round = 0; round < 234; round++) obj += " 4 1 5 8";
    obj += "\nf " + std::string(kBoxFaces[5]) + "\n";
    std::vector<std::string> notes;
    ModelPtr m = BuildCollision(obj, &notes);
    ASSERT_TRUE(m);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_NE(notes[0].find("dropped 932 repeated corners"), std::string::npos) << notes[0];
    for (float off : {0.0f, 0.3f, -0.3f})
        EXPECT_TRUE(Hits(m.get(), QVVector3(-3.0f, 0.5f + off, 0.5f), QVVector3(0.5f, 0.5f + off, 0.5f))) << off;
    std::vector<uint8_t> mdl, mdg;
    std::string err;
    ASSERT_TRUE(Mdl_Build(obj, "", &mdl, &mdg, &err)) << err;
    double area = 0;
    for (const MdgTri& t : MdgTris(mdl, mdg)) area += TriArea(t.pos[0], t.pos[1], t.pos[2]);
    EXPECT_NEAR(area, 6.0, 1e-4) << "six unit faces, the walked one once";
}

TEST(MeshImportTest, MissingNormalsAreComputedUnitLengthAndFlatOnFlatFaces) {
    struct Case {
        const char* what;
        std::string obj;
        bool flat;  // every face is flat: its corners take its own normal
    };
    std::string box = kBoxCorners;
    for (const char* f : kBoxFaces) box += std::string("f ") + f + "\n";
    // A gently folded sheet: its faces meet at under 60 degrees and share normals.
    const std::string fold = "v 0 0 0\nv 1 0.2 0\nv 2 0 0\nv 0 0 1\nv 1 0.2 1\nv 2 0 1\nf 1 4 5 2\nf 2 5 6 3\n";
    for (const Case& c : {Case{"box", box, true}, Case{"fold", fold, false}}) {
        std::vector<uint8_t> mdl, mdg;
        std::string err;
        ASSERT_TRUE(Mdl_Build(c.obj, "", &mdl, &mdg, &err)) << c.what << ": " << err;
        const std::vector<MdgTri> tris = MdgTris(mdl, mdg);
        ASSERT_FALSE(tris.empty());
        bool shared = false;
        for (const MdgTri& t : tris) {
            double e1[3], e2[3], fn[3];
            for (int a = 0; a < 3; a++) e1[a] = t.pos[1][a] - t.pos[0][a], e2[a] = t.pos[2][a] - t.pos[0][a];
            fn[0] = e1[1] * e2[2] - e1[2] * e2[1], fn[1] = e1[2] * e2[0] - e1[0] * e2[2];
            fn[2] = e1[0] * e2[1] - e1[1] * e2[0];
            const double fl = std::sqrt(fn[0] * fn[0] + fn[1] * fn[1] + fn[2] * fn[2]);
            for (int v = 0; v < 3; v++) {
                const float* n = t.normal[v];
                EXPECT_NEAR(std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]), 1.0, 0.03) << c.what;
                double dot = (n[0] * fn[0] + n[1] * fn[1] + n[2] * fn[2]) / fl;
                if (c.flat) {
                    EXPECT_GT(dot, 0.999) << c.what;
                } else {
                    EXPECT_GT(dot, 0.9) << c.what;
                    shared |= dot < 0.999;
                }
            }
        }
        EXPECT_EQ(shared, !c.flat) << c.what;
    }
}

TEST(MeshImportTest, BothToolsRefuseTheSameFaultsAtTheSameLine) {
    struct Case {
        const char* obj;
        const char* expect;
    };
    const Case cases[] = {
        {"v 0 0 0\nv 1 0 0\nv 0 0 1\n\nf 1 2 7\n", "OBJ:5: the face names vertex 7, the file has 3"},
        {"v 0 0 0\nv 1 x 0\nv 0 0 1\nf 1 2 3\n", "OBJ:2: \"x\" is not a number"},
        {"v 0 0 0\nv 1 0 0\nv 0 0 1\nf 1 2 3\nf 1 2\n", "OBJ:5: a face needs at least three corners"},
        {"v 0 0 0\nv 1 0 0\nv 0 0 1\n# comment\nf 1 0 3\n", "line 5"},
        {"v 0 0 0\nv 1 0 0\nv 1 0 1\nv 0 0 1\nf 1 2 3 4 1 2 3 4 1 2 3\n", "OBJ:5: the polygon of 11 corners overlaps itself"},
        {"v 0 0 0\nv 3 0 2\nv 3 0 0\nv 0 0 1\nf 1 2 3 4\n", "OBJ:5: the polygon of 4 corners crosses itself"},
        {"v 0 0 0\nv 1 0 0\nv 0 0 1\np 1\nl 1 2 3\n", "OBJ: points or lines only, no faces"},
        {"v 0 0 0\n", "OBJ: no faces"},
        {"\xFF\xFEv\0 \0" "0\0", "not a text file but UTF-16"},
        {"v 0 0 0\nv 1 0 0\nv 2 0 0\nf 1 2 3\n", "OBJ: every face has zero area"},
    };
    for (const Case& c : cases) {
        const std::string obj(c.obj, c.obj[0] == '\xFF' ? 8 : strlen(c.obj));
        CgrMesh mesh;
        std::vector<uint8_t> mdl, mdg;
        std::string cgrErr, mdlErr;
        EXPECT_FALSE(Cgr_ReadObjText(obj, "", &mesh, &cgrErr)) << c.obj;
        EXPECT_FALSE(Mdl_Build(obj, "", &mdl, &mdg, &mdlErr)) << c.obj;
        EXPECT_NE(cgrErr.find(c.expect), std::string::npos) << cgrErr;
        EXPECT_EQ(cgrErr, mdlErr);
    }
}

TEST(MeshImportTest, AMissingMaterialLibraryIsNamedWithTheNamesUsedInstead) {
    const std::string obj = "mtllib gone.mtl\nv 0 0 0\nv 1 0 0\nv 0 0 1\ng Floor\nusemtl Stone\nf 1 3 2\n";
    for (bool library : {true, false}) {
        ImportMesh mesh;
        std::vector<std::string> notes;
        std::string err;
        const std::string mtl = "newmtl Stone\n";
        ASSERT_TRUE(MeshImport_ReadText("a.obj", obj, library ? &mtl : nullptr, {}, &mesh, &notes, &err)) << err;
        ASSERT_EQ(mesh.materials.size(), 1u);
        EXPECT_EQ(mesh.materials[0], library ? "Stone" : "Floor");
        bool said = false;
        for (const std::string& n : notes) said |= n.find("\"gone.mtl\" is missing") != std::string::npos;
        EXPECT_EQ(said, !library);
    }
}

}  // namespace mesh_import_test
