// Vertices the model tool writes beyond the plain ones: blend-shape targets
// ("blendtarget" lines: the drawn face moves by its targets' offsets times the
// weights its animation gives them, the dump lists them, bad lines are
// refused) and normal-binormal-tangent vertices ("nbt" sub-objects).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ModelFixture.h"
#include "MdlTool.h"
#include "qv/render/Animation.h"
#include "qv/render/MdlFormat.h"
#include "qv/render/QVModel.h"

namespace modeltoolvertices {

// One quad "t_grin_00" over node 1 of two, its second and third vertices with
// targets; the animation's channel of the same name (tied to the node
// "z_grin") gives target 0 weight 0 at frame 0 and 1 at frame 10, target 1
// weight 0.5 throughout.
const char* const kGrinObj =
    "v 0 0 0\nv 10 0 0\nv 10 10 0\nv 0 10 0\nvt 0 0\nvn 0 0 1\n"
    "o t_grin_00\nusemtl skin\nf 1/1/1 2/1/1 3/1/1\nf 1/1/1 3/1/1 4/1/1\n";
const char* const kGrinSide =
    "nodes 2\n"
    "subobject t_grin_00 type 4 blendshapes\n"
    "weights 1 1 255\nweights 2 1 255\nweights 3 1 255\nweights 4 1 255\n"
    "blendtarget 2 0 0 0 4\n"
    "blendtarget 3 0 0 2 0\n"
    "blendtarget 3 1 6 0 0\n";
const char* const kGrinAnm =
    "frames 11\n"
    "node root kind trsi\nkey 0 pos 0 0 0\nkey 10 pos 0 0 0\n"
    "node z_grin parent root kind trsi\nkey 0 pos 0 0 0\nkey 10 pos 0 0 0\n"
    "blend t_grin_00\nkey 0 0 128\nkey 10 255 128\n";

class ModelToolVerticesTest : public ModelFixture {};

// The drawn corner that starts at (x, y, 0).
const GXHostVertex* Corner(const std::vector<GXHostVertex>& v, float x, float y) {
    for (const GXHostVertex& p : v)
        if (std::fabs(p.pos[0] - x) < 0.5f && std::fabs(p.pos[1] - y) < 0.5f) return &p;
    return nullptr;
}

}  // namespace modeltoolvertices

using namespace modeltoolvertices;

TEST_F(ModelToolVerticesTest, TheFaceMovesByItsTargetsAtTheirWeights) {
    Add("grin", kGrinObj, kGrinSide);
    AddAnm("grin", kGrinAnm);
    QVModel* m = QVModel_Create("grin", "grin", 2, nullptr);
    ASSERT_NE(m, nullptr);
    Animation* a = QVModel_GetAnimation(m);
    ASSERT_NE(a, nullptr);
    struct Case {
        float frame;
        float v2z, v3x, v3y;  // second vertex (10, 0) and third (10, 10)
    } cases[] = {
        {0.0f, 0.0f, 10.0f + 6.0f * 128 / 255, 10.0f},            // target 0 off, target 1 half
        {10.0f, 4.0f, 10.0f + 6.0f * 128 / 255, 12.0f},           // target 0 whole
        {5.0f, 2.0f, 10.0f + 6.0f * 128 / 255, 11.0f},  // half way: target 0 at one half
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        a->Tween(c.frame, 1.0f);
        GXHostClearLog();
        QVModel_Draw(m, nullptr);
        ASSERT_FALSE(GXHostDraws().empty());
        std::vector<GXHostVertex> drawn;
        for (const GXHostDraw& d : GXHostDraws()) drawn.insert(drawn.end(), d.vertices.begin(), d.vertices.end());
        const GXHostVertex* v1 = Corner(drawn, 0, 0);
        const GXHostVertex* v2 = Corner(drawn, 10, 0);
        const GXHostVertex* v3 = Corner(drawn, c.v3x, c.v3y);
        ASSERT_TRUE(v1 && v2 && v3);
        EXPECT_NEAR(v1->pos[2], 0.0f, 0.01f);  // no targets: where it was built
        EXPECT_NEAR(v2->pos[2], c.v2z, 0.05f);
        EXPECT_NEAR(v3->pos[0], c.v3x, 0.05f);
        EXPECT_NEAR(v3->pos[1], c.v3y, 0.05f);
    }
    Release(m);
}

TEST_F(ModelToolVerticesTest, TheDumpListsTheOffsets) {
    std::vector<uint8_t> mdl, mdg;
    std::string err, text;
    ASSERT_TRUE(Mdl_Build(kGrinObj, kGrinSide, &mdl, &mdg, &err)) << err;
    ASSERT_TRUE(Mdl_Dump(mdl, mdg, &text, &err)) << err;
    EXPECT_NE(text.find("target 0 offset 0 0 4\n"), std::string::npos) << text;
    EXPECT_NE(text.find("target 0 offset 0 2 0\n"), std::string::npos) << text;
    EXPECT_NE(text.find("target 1 offset 6 0 0\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("target 2 "), std::string::npos) << text;
}

TEST_F(ModelToolVerticesTest, BadTargetsAreRefused) {
    struct Case {
        const char* side;
        const char* why;
    } cases[] = {
        {"subobject t_grin_00 type 4 blendshapes\nblendtarget 5 0 1 1 1\n", "missing vertex"},
        {"subobject t_grin_00 type 4 blendshapes\nblendtarget 2 16 1 1 1\n", "from 0 to 15"},
        {"subobject t_grin_00 type 4 blendshapes\nblendtarget 2 0 1 1\n", "offset x y z"},
        // Only a skinned sub-object with blend shapes carries targets.
        {"subobject t_grin_00 type 4\nblendtarget 2 0 1 1 1\n", "no skinned sub-object with blend shapes"},
        {"subobject t_grin_00 blendshapes\nblendtarget 2 0 1 1 1\n", "no skinned sub-object with blend shapes"},
        // Blend shapes are drawn from 9-byte vertices only.
        {"subobject t_grin_00 type 4 blendshapes nbt\n", "cannot have nbt vertices"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        std::vector<uint8_t> mdl, mdg;
        std::string err;
        EXPECT_FALSE(Mdl_Build(kGrinObj, c.side, &mdl, &mdg, &err));
        EXPECT_NE(err.find(c.why), std::string::npos) << err;
    }
}

// A quad facing +z whose u runs along +x: each vertex of its 15-byte strips
// holds the normal, then the binormal (along v) and the tangent (along u),
// 64 to one; a mapping mirrored in v turns the binormal, not the tangent.
TEST_F(ModelToolVerticesTest, NbtVerticesCarryTheirTextureFrame) {
    struct Case {
        const char* vt;
        int binormalY;
    } cases[] = {{"vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n", 64}, {"vt 0 1\nvt 1 1\nvt 1 0\nvt 0 0\n", -64}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vt);
        const std::string obj = std::string("v 0 0 0\nv 10 0 0\nv 10 10 0\nv 0 10 0\n") + c.vt +
                                "vn 0 0 1\no wall\nusemtl stone\nf 1/1/1 2/2/1 3/3/1\nf 1/1/1 3/3/1 4/4/1\n";
        Add("wall", obj, "subobject wall type 1 nbt\n");
        QVModel* m = QVModel_Create("wall", nullptr, 2, nullptr);
        ASSERT_NE(m, nullptr);
        const u8* chunk = m->pTemplate->MeshChunk(0, 0);
        ASSERT_NE(chunk, nullptr);
        EXPECT_EQ(ReadBE16(chunk + MDG_C_STRIPS), 2);
        const u8* strip = chunk + MDG_CHUNK_HEADER_SIZE;
        for (int k = 0; k < 2; k++, strip += 3 + 3 * MDG_VERTEX15) {
            ASSERT_EQ(strip[0], MDG_CMD_STRIP15);
            ASSERT_EQ(ReadBE16(strip + 1), 3);
            for (int v = 0; v < 3; v++) {
                const s8* n = (const s8*)strip + 3 + v * MDG_VERTEX15 + 2;
                EXPECT_EQ(std::vector<int>(n, n + 9), (std::vector<int>{0, 0, 64, 0, c.binormalY, 0, 64, 0, 0}));
            }
        }
        Release(m);
        gModelFixtureFiles.clear();
    }
}
