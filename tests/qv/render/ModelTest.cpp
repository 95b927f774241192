/*
 * Loads models built in memory, changes them, draws them and checks the recorded graphics
 * commands, down to single vertices. Add writes a model and its geometry into a shared file map,
 * QVModel_Create loads or shares the template, and Release destroys the instance and runs the
 * clean-up passes. Since templates are shared by name, a test that alters a file must release the
 * earlier models before the change can be seen. Later tests build mesh chunks by hand to reach the
 * skinning, blend-shape and shock-wave paths directly. The end covers the bounding tree and cloth.
 */
#include "qv/render/QVModel.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "MdlTool.h"
#include "qv/render/ModelFixture.h"
#include "platform/GXHost.h"
#include "qv/file/QVArchive.h"
#include "qv/render/GP.h"
#include "qv/render/MdlFormat.h"
#include "qv/render/QVMaterial.h"
#include "qv/render/QVMeshChunk.h"
#include "MinTool.h"
#include "qv/render/GP.h"
#include "qv/render/OmniLight.h"
#include "qv/render/QVMat_QV2_Standard.h"
#include "qv/render/QVShockWave.h"
#include "qv/render/QVView.h"

namespace {

std::map<std::string, std::vector<uint8_t>>& gFiles = gModelFixtureFiles;

// Adds nothing to ModelFixture; its teardown fails a test that leaves a model or animation
// template loaded.
class ModelTest : public ModelFixture {};

// Particles are the reference points whose name starts with b_ in either case. Here b_spark and
// B_smoke count, while bottom and bx do not, so the run starts at index 3.
TEST_F(ModelTest, NamesDifferingInCaseShareOneTemplateAndParticlesAreCounted) {
    Add("crate", Quads(1, {"wood"}),
        "refpoint top 0 1 0\nrefpoint bottom 0 0 0\nrefpoint bx 0 0 0\n"
        "refpoint b_spark 1 1 0 size 2\nrefpoint B_smoke 0 1 1 size 3\nrefpoint c_end 0 0 0\n");
    QVModel* a = QVModel_Create("crate", nullptr, 2, nullptr);
    QVModel* b = QVModel_Create("CRATE", nullptr, 2, nullptr);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->pTemplate, b->pTemplate);
    EXPECT_EQ(a->pTemplate->referenceCount, 2);
    EXPECT_EQ(a->pTemplate->modelParticleCount, 2);
    EXPECT_EQ(a->pTemplate->ppModelParticles, &a->pTemplate->ppRefPoints[3]);
    EXPECT_FLOAT_EQ((*a->pTemplate->ppModelParticles)->size, 2.0f);
    int idx = 7;
    EXPECT_FALSE(QVModel_RefPointExists(a, nullptr, &idx));
    // With no name to look for, the caller's index is left as it was.
    EXPECT_EQ(idx, 7);
    EXPECT_TRUE(QVModel_RefPointExists(a, "TOP", &idx));
    EXPECT_EQ(idx, 0);
    EXPECT_EQ(QVModel_GetRefPointIndex(a, "missing"), -1);
    // Destroys the instance and runs three clean-up passes, after which the reference it held on
    // the template is gone.
    Release(a);
    EXPECT_EQ(QVModel_GetTemplateList(), b->pTemplate);  // kept for the second user
    Release(b);
    EXPECT_EQ(QVModel_GetTemplateList(), nullptr);
}

TEST_F(ModelTest, MissingTemplateGivesNullAndMissingGeometryDrawsNothing) {
    EXPECT_EQ(QVModel_Create("nothing", nullptr, 2, nullptr), nullptr);
    EXPECT_EQ(QVModel_GetTemplateList(), nullptr);
    Add("bare", Quads(1, {"m"}), "");
    // Only the geometry file is removed. The template still loads, so code that asks for a chunk
    // has to cope with null.
    gFiles.erase("bare.mdg");
    QVModel* m = QVModel_Create("bare", nullptr, 2, nullptr);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->pTemplate->pGuts, nullptr);
    EXPECT_EQ(m->pTemplate->MeshChunk(0, 0), nullptr);
    QVModel_Draw(m, nullptr);
    EXPECT_EQ(GXHostCount(GXCMD_CallDisplayList), 0u);
    Release(m);
}

// Damaged copies of one good model are refused with a message naming the file.
TEST_F(ModelTest, DamagedFilesAreRefusedWithAMessage) {
    Add("good", Quads(2, {"a", "b"}), "refpoint b_p 0 0 0 material 1 size 1\n");
    // Copies, not references, because the loop below overwrites both map entries.
    const std::vector<uint8_t> mdl = gFiles["good.mdl"], mdg = gFiles["good.mdg"];
    {
        QVModel* m = QVModel_Create("good", nullptr, 2, nullptr);
        ASSERT_TRUE(m);
        // The release matters: while a template called good is loaded, another Create would share
        // it and not read the damaged bytes.
        Release(m);
    }
    // The table of chunk offsets is in the .mdl, but the offsets in it point into the .mdg, so
    // chunk0 is used with the geometry bytes.
    const u32 chunkTable = ReadBE32(&mdl[MDL_H_P_MESHCHUNKS]);
    const u32 chunk0 = ReadBE32(&mdl[chunkTable]);
    const u32 refTable = ReadBE32(&mdl[MDL_H_P_REFPOINTS]);
    const u32 ref0 = ReadBE32(&mdl[refTable]);
    // inGeometry says which file is damaged, file which one the message must name. They can
    // differ: a bad chunk offset is stored in the .mdl but is reported against the .mdg. Within a
    // chunk, chunk0 + 32 is the first command, and three bytes later, after the command and the
    // vertex count, comes the first position index.
    struct Case {
        const char* what;
        bool inGeometry;
        std::function<void(std::vector<uint8_t>&)> damage;
        const char* file;
    } cases[] = {
        {"short header", false, [](auto& f) { f.resize(100); }, "good.mdl"},
        {"sub-object table past the end", false, [](auto& f) { WriteBE32(&f[MDL_H_P_SUBOBJECTS], (u32)f.size() - 8); }, "good.mdl"},
        {"huge sub-object count", false, [](auto& f) { WriteBE16(&f[MDL_H_SUBOBJECTS], 0x7000); }, "good.mdl"},
        {"negative material count", false, [](auto& f) { WriteBE16(&f[MDL_H_MATERIALS], 0xFFFF); }, "good.mdl"},
        // Counts whose host tables would take gigabytes are refused before anything is made.
        {"huge sub-object and material counts", false,
         [](auto& f) { WriteBE16(&f[MDL_H_SUBOBJECTS], 0x7FFF); WriteBE16(&f[MDL_H_MATERIALS], 0x7FFF); }, "good.mdl"},
        {"material name outside", false, [&](auto& f) { WriteBE32(&f[ReadBE32(&f[MDL_H_P_MATERIALS])], 0xFFFFFF); }, "good.mdl"},
        {"particle material missing", false, [&](auto& f) { WriteBE16(&f[ref0 + MDL_RP_MATERIAL], 9); }, "good.mdl"},
        {"chunk offset unaligned", false, [&](auto& f) { WriteBE32(&f[chunkTable], chunk0 + 4); }, "good.mdg"},
        {"chunk offset past the end", false, [&](auto& f) { WriteBE32(&f[chunkTable], 0x100000); }, "good.mdg"},
        {"display list size not 32", true, [&](auto& f) { WriteBE32(&f[chunk0 + MDG_C_DLSIZE], 33); }, "good.mdg"},
        {"position index beyond the block", true, [&](auto& f) { WriteBE16(&f[chunk0 + 32 + 3], 500); }, "good.mdg"},
        {"unknown command", true, [&](auto& f) { f[chunk0 + 32] = 0x90; }, "good.mdg"},
        {"too many strips", true, [&](auto& f) { WriteBE16(&f[chunk0 + MDG_C_STRIPS], 200); }, "good.mdg"},
        {"blocks past the end", true, [&](auto& f) { WriteBE32(&f[chunk0 + MDG_C_TEXSIZE], 0x10000); }, "good.mdg"},
        // A rigid chunk's whole list is drawn, strip count or not.
        {"a strip past the strip count", true,
         [&](auto& f) { WriteBE16(&f[chunk0 + MDG_C_STRIPS], 0); WriteBE16(&f[chunk0 + 32 + 3], 500); }, "good.mdg"},
        {"a command in the padding", true, [&](auto& f) { f[chunk0 + 32 + 31] = 0x48; }, "good.mdg"},
        {"particle carried by node -2", false, [&](auto& f) { f[ref0 + MDL_RP_MATRIX1] = 0xFE; }, "good.mdl"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both files are restored for each case, so one damage cannot hide another.
        gFiles["good.mdl"] = mdl;
        gFiles["good.mdg"] = mdg;
        c.damage(gFiles[c.inGeometry ? "good.mdg" : "good.mdl"]);
        EXPECT_EQ(QVModel_Create("good", nullptr, 2, nullptr), nullptr);
        EXPECT_NE(std::string(QVModel_GetLastLoadError()).find(c.file), std::string::npos) << QVModel_GetLastLoadError();
        // A refused load must not leave a half-made template in the list, where the next Create
        // could find it.
        EXPECT_EQ(QVModel_GetTemplateList(), nullptr);
    }
}

// A zero offset is "none": a sub-object without a name, a reference-point
// entry without a point; the rest of the model loads and answers as usual.
TEST_F(ModelTest, ZeroOffsetsAreNone) {
    Add("zeros", Quads(2, {"a"}, {"first", "second"}), "refpoint top 0 1 0\nrefpoint mid 0 0 0\nrefpoint low 0 0 0\n");
    std::vector<uint8_t>& mdl = gFiles["zeros.mdl"];
    WriteBE32(&mdl[ReadBE32(&mdl[MDL_H_P_SUBOBJECTS]) + MDL_SO_NAME], 0);
    // Entries are four bytes, so + 4 is the second one, the point called mid.
    WriteBE32(&mdl[ReadBE32(&mdl[MDL_H_P_REFPOINTS]) + 4], 0);
    QVModel* m = QVModel_Create("zeros", nullptr, 2, nullptr);
    ASSERT_TRUE(m) << QVModel_GetLastLoadError();
    EXPECT_EQ(QVModel_GetSubObjectName(m, SOT_Mesh, 0), nullptr);
    EXPECT_STREQ(QVModel_GetSubObjectName(m, SOT_Mesh, 1), "second");
    EXPECT_EQ(QVModel_GetSubObjectIndex(m, SOT_Mesh, "second"), 1);
    EXPECT_EQ(m->pTemplate->ppRefPoints[1], nullptr);
    EXPECT_EQ(QVModel_GetRefPointName(m, 1), nullptr);
    EXPECT_EQ(QVModel_GetRefPointIndex(m, "low"), 2);
    // The name search has to step over the empty entry: low, behind it, is still found at 2, and
    // mid is gone.
    EXPECT_EQ(QVModel_GetRefPointIndex(m, "mid"), -1);
    QVVector3 p;
    // An entry without a point gives the zero position and must not be followed as a pointer.
    QVModel_CalculateRefPointWorldPosition(m, 1, &p);
    EXPECT_EQ(p, QVVector3(0, 0, 0));
    Release(m);
}

// Model particles are drawn as one run of the reference-point table; a point
// inside that run that is no particle (its material unchecked) is refused.
TEST_F(ModelTest, ParticlesMustBeListedTogether) {
    // The point top lies between the two particles and names material 7, though the model has a
    // single material. Drawing the run would reach it, so the load is refused.
    Add("spread", Quads(1, {"a"}), "refpoint b_a 0 0 0 size 1\nrefpoint top 0 0 0 material 7\nrefpoint b_b 0 0 0 size 1\n");
    EXPECT_EQ(QVModel_Create("spread", nullptr, 2, nullptr), nullptr);
    EXPECT_NE(std::string(QVModel_GetLastLoadError()).find("particles"), std::string::npos) << QVModel_GetLastLoadError();
    // The same three points with top moved in front of the run. Its material number no longer
    // matters, because only particles are drawn with one.
    Add("together", Quads(1, {"a"}), "refpoint top 0 0 0 material 7\nrefpoint b_a 0 0 0 size 1\nrefpoint b_b 0 0 0 size 1\n");
    QVModel* m = QVModel_Create("together", nullptr, 2, nullptr);
    ASSERT_TRUE(m) << QVModel_GetLastLoadError();
    EXPECT_EQ(m->pTemplate->modelParticleCount, 2);
    Release(m);
}

TEST_F(ModelTest, GrassModelsLoseTheirNormals) {
    Add("grass", Quads(2, {"g"}), "");
    // Taken before the load, so that the repacked chunks can be compared with the bytes the file
    // had.
    const std::vector<uint8_t> mdg = gFiles["grass.mdg"];
    // Creating with 0x200 is what makes the loader rebuild the chunks without normals.
    QVModel* m = QVModel_Create("grass", nullptr, 0x200, nullptr);
    ASSERT_TRUE(m);
    const QVModelTemplate* t = m->pTemplate;
    const u8* mdl = t->pTemplateData;
    for (int s = 0; s < 2; s++) {
        const u8* c = t->MeshChunk(0, s);
        ASSERT_TRUE(c);
        // Removing bytes moves the chunks, but each must still start on a 32-byte boundary,
        // counted here from the start of the geometry.
        EXPECT_EQ((c - t->pGuts) % 32, 0);
        EXPECT_TRUE(ReadBE16(c + MDG_C_FLAGS) & 0x100);
        u32 dl = ReadBE32(c + MDG_C_DLSIZE);
        EXPECT_EQ(dl % 32, 0u);
        // The old chunk of the same pair, as the file had it.
        const u8* o = mdg.data() + ReadBE32(mdl + ReadBE32(mdl + MDL_H_P_MESHCHUNKS) + s * 4);
        // A vertex shrinks from nine bytes to six: the position index at 0 stays, the three normal
        // bytes at 2 go, and the two indices at 5 and 7 move to 2 and 4.
        const u8* nv = c + 32 + 3;
        const u8* ov = o + 32 + 3;
        EXPECT_EQ(c[32], 0x98);
        EXPECT_EQ(ReadBE16(c + 33), 3);
        for (int v = 0; v < 3; v++) {
            EXPECT_EQ(0, memcmp(nv + v * 6, ov + v * 9, 2));
            EXPECT_EQ(0, memcmp(nv + v * 6 + 2, ov + v * 9 + 5, 2));
            EXPECT_EQ(0, memcmp(nv + v * 6 + 4, ov + v * 9 + 7, 2));
        }
        // The list holds a 3-byte strip head and three 6-byte vertices, 21 bytes, rounded up to
        // 32. The rest has to be zero, which the graphics processor reads as no operation.
        for (u32 k = 3 + 18; k < dl; k++) EXPECT_EQ(c[32 + k], 0) << "padding byte " << k;
        // The blocks follow unchanged.
        u32 blocks = ReadBE32(c + 20) + ReadBE32(c + 24) + ReadBE32(c + 28);
        // The colour, position and texture blocks begin after the display list, so their place
        // depends on the new list size while their bytes stay the same.
        EXPECT_EQ(0, memcmp(c + 32 + dl, o + 32 + ReadBE32(o + MDG_C_DLSIZE), blocks));
    }
    // Drawn rigidly without normals (preset 15): the positions decode from the 6-byte vertices.
    QVModel_Draw(m, nullptr);
    ASSERT_EQ(GXHostCount(GXCMD_CallDisplayList), 2u);
    const GXHostDraw& d = GXHostDraws().back();
    ASSERT_EQ(d.vertices.size(), 3u);
    // The last draw is sub-object 1, which starts at x = 10; its second vertex is one unit further
    // on.
    EXPECT_FLOAT_EQ(d.vertices[1].pos[0], 11.0f);
    Release(m);
}

// Destroy only puts a model on the waiting list. Two passes leave it there with its template, and
// the third frees both; this is why the fixture's Release runs three passes.
TEST_F(ModelTest, DestroyedModelsAreFreedOnTheThirdPass) {
    Add("crate", Quads(1, {"wood"}), "");
    QVModel* m = QVModel_Create("crate", nullptr, 2, nullptr);
    QVModel_Destroy(m);
    QVModel_RemoveDestroyedModels();
    EXPECT_EQ(QVModel_GetDeathRow(), m);
    QVModel_RemoveDestroyedModels();
    EXPECT_EQ(QVModel_GetDeathRow(), m);
    EXPECT_NE(QVModel_GetTemplateList(), nullptr);
    QVModel_RemoveDestroyedModels();
    EXPECT_EQ(QVModel_GetDeathRow(), nullptr);
    EXPECT_EQ(QVModel_GetTemplateList(), nullptr);
}

TEST_F(ModelTest, SubObjectFlagsAndUnusedMaterials) {
    Add("door", Quads(4, {"a", "b"}, {"frame", "c_glass", "C_handle", "panel"}), "");
    QVModel* m = QVModel_Create("door", nullptr, 2, nullptr);
    // A name starting with c_, in either case, begins with the flags 0x4D, which is 0x40 with
    // 0x0D.
    EXPECT_EQ(QVModel_GetSubObjectFlag(m, SOT_Mesh, 1), 0x4D);
    EXPECT_EQ(QVModel_GetSubObjectFlag(m, SOT_Mesh, 2), 0x4D);
    EXPECT_EQ(QVModel_GetSubObjectFlag(m, SOT_Mesh, 0), 0);
    EXPECT_FALSE(QVModel_IsSubObjectEnabled(m, SOT_Mesh, 1));
    // Enabling clears the given reason bits. Taking 0x0D away leaves 0x40, which the enabled query
    // does not count.
    QVModel_EnableSubObject(m, SOT_Mesh, 1, true, 0x0D);
    EXPECT_TRUE(QVModel_IsSubObjectEnabled(m, SOT_Mesh, 1));  // bit 0x40 still keeps it from drawing

    // Each bit is a separate reason for being disabled. After 0x02 and 0x01 are set and 0x02 is
    // cleared, 0x01 remains and the sub-object stays off.
    QVModel_EnableSubObject(m, SOT_Mesh, 3, false, 0x02);
    QVModel_EnableSubObject(m, SOT_Mesh, 3, false, 0x01);
    QVModel_EnableSubObject(m, SOT_Mesh, 3, true, 0x02);
    EXPECT_FALSE(QVModel_IsSubObjectEnabled(m, SOT_Mesh, 3));
    EXPECT_EQ(QVModel_GetSubObjectFlag(m, SOT_Mesh, 3), 0x01);

    // Only sub-object 0 enabled for reason 0x02: both materials still used by it.
    QVModel_EnableOnlySubObject(m, SOT_Mesh, 0, true, 0x02);
    EXPECT_EQ(m->unusedMaterialsMask, 0);
    // Sub-object 0 was the last one enabled. Turning it off for another reason leaves no user for
    // either material, so both bits of the mask are set.
    QVModel_EnableSubObject(m, SOT_Mesh, 0, false, 0x04);
    EXPECT_EQ(m->unusedMaterialsMask, 0x3);  // nothing enabled uses either material
    GXHostClearLog();
    QVModel_Draw(m, nullptr);
    EXPECT_EQ(GXHostCount(GXCMD_CallDisplayList), 0u);

    // The array is a set of bits, one for each sub-object. An empty set marks both materials as
    // unused.
    const unsigned short none[] = {0};
    QVModel_SetupUnusedMaterialsMask(m, none);
    EXPECT_EQ(m->unusedMaterialsMask, 0x3);
    const unsigned short all[] = {0xFFFF};
    QVModel_SetupUnusedMaterialsMask(m, all);
    // The mask follows the given set and not the flags: the sub-objects are still disabled at this
    // point, yet with each bit set both materials count as used.
    EXPECT_EQ(m->unusedMaterialsMask, 0);
    EXPECT_EQ(QVModel_GetNmbrOfSubObjects(m, SOT_Shadow), 0);
    EXPECT_FALSE(QVModel_IsSubObjectEnabled(m, SOT_Cloth, 0));
    Release(m);
}

TEST_F(ModelTest, BareModelsAndNullReportIdentityAndWhite) {
    Add("crate", Quads(1, {"wood"}), "");
    // Created with 0, the model has no matrix, colour or animation of its own, so the getters
    // answer with shared defaults.
    QVModel* m = QVModel_Create("crate", nullptr, 0, nullptr);
    // Addresses are compared: a null model and a bare one both return the shared identity matrix,
    // so callers need no null check before reading it.
    EXPECT_EQ(QVModel_GetWorldMatrix((const QVModel*)nullptr), &Matrix::identity);
    EXPECT_EQ(QVModel_GetWorldMatrix((const QVModel*)m), &Matrix::identity);
    EXPECT_FLOAT_EQ(QVModel_GetColor(m)->w, 1.0f);
    EXPECT_EQ(QVModel_GetAnimation(m), nullptr);
    Release(m);
}

TEST_F(ModelTest, AttachmentsMakeTheParentMatrix) {
    Add("crate", Quads(1, {"wood"}), "refpoint tip 1 2 3 radius 4\n");
    QVModel* parent = QVModel_Create("crate", nullptr, 2, nullptr);
    QVModel* child = QVModel_Create("crate", nullptr, 2, nullptr);
    QVModel_SetPosition(parent, QVVector3(5, 0, 0));
    QVModel_SetPosition(child, QVVector3(0, 10, 0));
    QVVector3 p;
    QVModel_CalculateRefPointWorldPosition(child, 0, &p);
    // The point's (1, 2, 3) plus the child's own position (0, 10, 0).
    EXPECT_EQ(p, QVVector3(1, 12, 3));
    QVAttachment att;
    att.Set(parent, 1, 0);
    child->pAttachment = &att;
    QVModel_CalculateNodeWorldPosition(child, -1, &p);
    // Node -1 stands for the model itself. The parent's (5, 0, 0) is now added to the child's (0,
    // 10, 0).
    EXPECT_EQ(p, QVVector3(5, 10, 0));
    QVModel_CalculateRefPointWorldPosition(child, 0, &p);
    // The earlier (1, 12, 3) moved by the parent's 5 along x.
    EXPECT_EQ(p, QVVector3(6, 12, 3));
    Matrix m;
    QVModel_CalculateRefPointWorldMatrix(child, 0, &m);
    EXPECT_EQ(m.row[3], QVVector3(6, 12, 3));
    // Gives the point in model space, so neither the model's position nor the attachment is in the
    // result, although the matrix is filled in.
    EXPECT_FALSE(QVModel_GetRefPointMatrix(child, 0, &m, false));
    EXPECT_EQ(m.row[3], QVVector3(1, 2, 3));
    // Type 0: a matrix; with an identity world matrix the parent is that matrix.
    Matrix M = Matrix::identity;
    M.SetTranslation(QVVector3(0, 0, 7));
    QVModel* free = QVModel_Create("crate", nullptr, 2, nullptr);
    QVAttachment a0;
    a0.Set(&M, 0, 0);
    free->pAttachment = &a0;
    QVModel_CalculateNodeWorldPosition(free, -1, &p);
    EXPECT_EQ(p, QVVector3(0, 0, 7));
    // Both attachments are taken off before the releases, because they are local objects and
    // because the parent goes first.
    child->pAttachment = nullptr;
    free->pAttachment = nullptr;
    Release(parent);
    Release(child);
    Release(free);
}

// While an override material is set, every model material of its type is
// replaced by it, even one the unused-material mask skips.
TEST_F(ModelTest, OverrideMaterialReplacesMaterialsOfItsType) {
    Add("boxed", Quads(1, {"a"}), "");
    QVModel* m = QVModel_Create("boxed", nullptr, 2, nullptr);
    ASSERT_TRUE(m);
    QVMaterial* over = QVMaterial_Create("over");
    // An override applies only to materials of its own type, so the rest of the test depends on
    // the two types being equal.
    ASSERT_EQ(QVMaterial_GetTypeID(over), QVMaterial_GetTypeID(QVModel_GetMaterial(m, 0, false)));
    // Bit 0 skips the only material. The first draw sends nothing, which shows that the later
    // display list comes from the override.
    m->unusedMaterialsMask = 1;
    GXHostClearLog();
    QVModel_Draw(m, nullptr);
    EXPECT_EQ(GXHostCount(GXCMD_CallDisplayList), 0u);
    gRenderState.pOverrideMaterial = over;
    EXPECT_EQ(QVMaterial_GetOverrideMaterial(), over);
    QVModel_Draw(m, nullptr);
    gRenderState.pOverrideMaterial = nullptr;
    EXPECT_EQ(GXHostCount(GXCMD_CallDisplayList), 1u);
    EXPECT_EQ(QVMaterialInternal_GetCurrent(), over);
    // The override is still the current material, as checked above, so it is deselected before it
    // is destroyed.
    QVMaterial_SetMaterial(nullptr);
    QVMaterial_Destroy(over);
    Release(m);
}

// A point light near a model drawn in the world lights it: the pass loads it
// as hardware light 4 and the lit colour channel takes it.
TEST_F(ModelTest, PointLightsNearAModelLightIt) {
    // The model fixture does not start views or lights, and this test needs both.
    QVView_InitModule();
    OmniLight_InitModule();
    std::vector<uint8_t> min;
    std::string err;
    ASSERT_TRUE(Min_Build("materialType = 0\n", "lit", &min, &err)) << err;
    gFiles["lit.min"] = min;
    Add("lamp", Quads(1, {"lit"}), "");
    QVModel* m = QVModel_Create("lamp", nullptr, 2, nullptr);
    ASSERT_TRUE(m);
    OmniLight* light = OmniLight_Create();
    // The quad runs from 0 to 1 in x and y, so a light one unit in front of its middle with radius
    // 10 reaches it.
    light->position = QVVector3(0.5f, 0.5f, 1.0f);
    light->SetRadius(10.0f);
    light->color = QVVector4(1, 1, 1, 1);
    light->Enable(true);
    // Clears the current selection so that the draw sets up its pass, lights included, and does
    // not keep an earlier one.
    QVMaterial_SetMaterial(nullptr);
    QVModel_Draw(m, nullptr);
    const GXHostState* s = GXHostGetState();
    // 0x10 is bit 4, the bit of hardware light 4. The checks follow it from loading, through the
    // light mask, to the colour channel.
    EXPECT_NE(s->lightLoaded & 0x10, 0);
    EXPECT_NE(QVLight_LightMask & 0x10, 0);
    // With two channels in use the point lights are on the second one, with one channel on the
    // first.
    const u32 pointChannel = s->numChans == 2 ? GX_COLOR1 : GX_COLOR0;
    EXPECT_NE(s->chan[pointChannel].lightMask & 0x10, 0u);
    QVMaterial_SetMaterial(nullptr);
    Release(m);
    OmniLight_DeinitModule();
}

TEST_F(ModelTest, SubObjectListDrawsInListOrderInEveryMaterial) {
    Add("shelf", Quads(6, {"a", "b"}), "");
    QVModel* m = QVModel_Create("shelf", nullptr, 2, nullptr);
    // The first entry is the count, 2, and the sub-objects follow. The top bit of 0x8003 is not
    // part of the index, so the list asks for 5 and then 3.
    const unsigned short list[] = {2, 5, 0x8003};
    GXHostClearLog();
    QVModel_Draw(m, list);
    std::vector<const void*> lists;
    for (const GXHostCommand& c : GXHostLog())
        if (c.type == GXCMD_CallDisplayList) lists.push_back(c.ptr);
    const QVModelTemplate* t = m->pTemplate;
    // Materials form the outer loop: 5 and 3 with the first, then 5 and 3 with the second. The
    // display list starts 32 bytes into a chunk, behind its header.
    std::vector<const void*> want = {t->MeshChunk(0, 5) + 32, t->MeshChunk(0, 3) + 32, t->MeshChunk(1, 5) + 32,
                                     t->MeshChunk(1, 3) + 32};
    EXPECT_EQ(lists, want);
    // Rigid chunks decode to the sub-object's own positions.
    EXPECT_FLOAT_EQ(GXHostDraws().back().vertices[0].pos[0], 30.0f);
    Release(m);
}

// A 20-byte skinning record and a one-strip chunk that uses it.
struct SkinChunk {
    std::vector<uint8_t> bytes;
    // Lays the chunk out in the order the renderer expects: header, display list, one colour, the
    // skin records, one texture coordinate pair left short at zero.
    SkinChunk(std::vector<std::array<uint8_t, 8>> skin) {
        const int n = (int)skin.size();
        // The list is rounded up to a multiple of 32. For three vertices 3 + 27 = 30 bytes become
        // 32.
        u32 dl = (3 + 9 * n + 31) / 32 * 32, pos = 20 * n;
        bytes.assign(32 + dl + 4 + pos + 4, 0);
        WriteBE16(&bytes[MDG_C_STRIPS], 1);
        WriteBE32(&bytes[MDG_C_DLSIZE], dl);
        WriteBE32(&bytes[MDG_C_COLOURSIZE], 4);
        WriteBE32(&bytes[MDG_C_POSITIONSIZE], pos);
        WriteBE32(&bytes[MDG_C_TEXSIZE], 4);
        bytes[32] = 0x98;
        WriteBE16(&bytes[33], (u16)n);
        for (int i = 0; i < n; i++) {
            WriteBE16(&bytes[32 + 3 + i * 9], (u16)i);
            bytes[32 + 3 + i * 9 + 2] = 64;  // normal (1, 0, 0)
            // Records follow the list and the four colour bytes: three floats for the position,
            // then eight bytes of bone numbers and weights.
            u8* r = &bytes[32 + dl + 4 + i * 20];
            WriteBEF32(r, 1.0f);
            WriteBEF32(r + 4, 2.0f);
            WriteBEF32(r + 8, 3.0f);
            memcpy(r + 12, skin[i].data(), 8);
        }
    }
};

TEST_F(ModelTest, SkinnedVerticesBlendTheirBones) {
    Matrix bones[3] = {Matrix::identity, Matrix::identity, Matrix::identity};
    // Bone 0 moves points along x and bone 1 along y, so each coordinate shows the weight its bone
    // received.
    bones[0].SetTranslation(QVVector3(100, 0, 0));
    bones[1].SetTranslation(QVVector3(0, 100, 0));
    bones[2].SetRotationYaw(1.0f);
    QVMaterial_SetAnimationMatrices(bones, 3);
    // Mode 2 selects skinning on the processor; the blend-shape part below uses mode 3.
    GeometryTransformationInfo skinned = {{2, 0}};
    QVMaterial_SetGeometryTransformInfo(&skinned);
    // Bytes: bone0 bone1 weight0 weight1 bone2 bone3 weight2 weight3.
    SkinChunk c({{0, 1, 255, 200, 2, 2, 200, 200}, {0, 1, 128, 127, 2, 2, 0, 0}, {0, 1, 100, 100, 1, 0, 55, 0}});
    GXHostClearLog();
    QVMaterial_RenderMeshChunk(c.bytes.data());
    const GXHostDraw& d = GXHostDraws().back();
    ASSERT_EQ(d.vertices.size(), 3u);
    // A first weight of 255 is taken as one bone alone, though the record also holds a weight of
    // 200 for bone 1 and more for bone 2.
    EXPECT_EQ(d.vertices[0].pos[0], 101.0f);  // bone 0 exactly, whatever else is stored
    EXPECT_EQ(d.vertices[0].pos[1], 2.0f);
    EXPECT_NEAR(d.vertices[1].pos[0], 1.0f + 100.0f * 128 / 255, 1e-3);
    EXPECT_NEAR(d.vertices[1].pos[1], 2.0f + 100.0f * 127 / 255, 1e-3);
    EXPECT_NEAR(d.vertices[2].pos[0], 1.0f + 100.0f * 100 / 255, 1e-3);
    // Bone 1 is named twice in this record, with weights 100 and 55. They add up to 155, and with
    // 100 for bone 0 the sum is 255.
    EXPECT_NEAR(d.vertices[2].pos[1], 2.0f + 100.0f * 155 / 255, 1e-3);
    EXPECT_NEAR(d.vertices[0].nrm[0], 1.0f, 1e-6);

    // A chunk whose normals were stripped (6-byte vertices, as grass models
    // are loaded) is skinned vertex by vertex in its own layout, without normals.
    {
        // Header 32, list 32, one colour of 4, two skin records of 20 and 4 bytes of texture data.
        std::vector<uint8_t> st(32 + 32 + 4 + 40 + 4, 0);
        WriteBE16(&st[MDG_C_STRIPS], 1);
        WriteBE16(&st[MDG_C_FLAGS], MDG_FLAG_NORMALS_STRIPPED);
        WriteBE32(&st[MDG_C_DLSIZE], 32);
        WriteBE32(&st[MDG_C_COLOURSIZE], 4);
        WriteBE32(&st[MDG_C_POSITIONSIZE], 40);
        WriteBE32(&st[MDG_C_TEXSIZE], 4);
        st[32] = 0x98;
        WriteBE16(&st[33], 2);
        // Skips the header, the 3-byte strip head and one 6-byte vertex.
        WriteBE16(&st[32 + 3 + 6], 1);  // the second vertex: position 1
        for (int i = 0; i < 2; i++) {
            u8* r = &st[32 + 32 + 4 + i * 20];
            WriteBEF32(r, 1.0f + 4.0f * i);
            WriteBEF32(r + 4, 2.0f);
            WriteBEF32(r + 8, 3.0f);
            r[MDG_SK_WEIGHT0] = 255;  // bone 0 alone
        }
        QVMaterial_RenderMeshChunk(st.data());
        const GXHostDraw& s6 = GXHostDraws().back();
        ASSERT_EQ(s6.vertices.size(), 2u);
        EXPECT_EQ(s6.vertices[0].pos[0], 101.0f);
        // The second record starts at x = 5, so 105 shows that the six-byte step found the right
        // position index.
        EXPECT_EQ(s6.vertices[1].pos[0], 105.0f);
        EXPECT_EQ(GXHostGetState()->vtxDesc[GX_VA_NRM], (u32)GX_NONE);
    }

    // Blend shapes with no targets are a plain two-bone blend of weight 0 and its rest.
    QVModel_BlendShapeTargets = 0;
    GeometryTransformationInfo blend = {{3, 0}};
    QVMaterial_SetGeometryTransformInfo(&blend);
    // Weight 0 for bone 0 leaves the full rest to bone 1, whatever the stored second weight of 9
    // says; y becomes 2 + 100.
    SkinChunk b({{0, 1, 0, 9, 2, 2, 9, 9}});
    // Blend-shape chunks carry their offset records behind the texture block, so zeroed space is
    // added there.
    b.bytes.resize(b.bytes.size() + 256, 0);
    QVMaterial_RenderMeshChunk(b.bytes.data());
    EXPECT_EQ(GXHostDraws().back().vertices[0].pos[1], 102.0f);  // bone 1 alone
    // The matrices are local to this test, so the global pointer to them must not outlast it.
    QVMaterial_SetAnimationMatrices(nullptr, 0);
    GeometryTransformationInfo none = {{0, 0}};
    QVMaterial_SetGeometryTransformInfo(&none);
}

// Skinned, blend-shape and shock-wave strips handed to the graphics stream as
// values draw exactly what their bytes written through the write-gather port
// draw, in each vertex layout and whether or not the matrices hold every bone
// the records name.
TEST_F(ModelTest, SkinnedStripsDrawAsTheirBytesThroughThePortDo) {
    enum Kind { kSkin, kBlend, kShockWave };
    // matrices is how many of the four bones are handed over. The records name bones up to 3, so
    // the smaller counts test records that point beyond the array.
    struct Case {
        const char* what;
        Kind kind;
        int vs;  // bytes of a vertex: 9, 6 (normals stripped) or 15 (normal, binormal, tangent)
        int matrices;
    };
    const Case cases[] = {
        {"normals, every bone", kSkin, 9, 4},   {"normals, one matrix", kSkin, 9, 1},
        {"stripped, every bone", kSkin, 6, 4},  {"stripped, two matrices", kSkin, 6, 2},
        {"tangents, every bone", kSkin, 15, 4}, {"tangents, one matrix", kSkin, 15, 1},
        {"blend shapes", kBlend, 9, 4},         {"blend shapes, one matrix", kBlend, 9, 1},
        {"shock wave", kShockWave, 9, 4},       {"shock wave, tangents", kShockWave, 15, 4},
    };
    // Skin records: bone0 bone1 weight0 weight1 bone2 bone3 weight2 weight3,
    // one, two and four bones.
    const std::array<uint8_t, 8> skin[] = {{1, 0, 255, 0, 0, 0, 0, 0}, {0, 2, 100, 155, 0, 0, 0, 0},
                                           {3, 1, 60, 70, 2, 0, 80, 45}, {2, 3, 128, 127, 0, 0, 0, 0}};
    // Turns and uneven offsets make a wrong bone or weight change the result, which plain identity
    // matrices would hide.
    Matrix bones[4] = {Matrix::identity, Matrix::identity, Matrix::identity, Matrix::identity};
    bones[0].SetTranslation(QVVector3(10, -3, 0.5f));
    bones[1].SetRotationYaw(0.7f);
    bones[1].SetTranslation(QVVector3(-2, 4, 1));
    bones[2].SetRotationYaw(-1.3f);
    bones[3].SetTranslation(QVVector3(0.25f, 0, 7));
    float blendWeights[2] = {0.5f, -0.25f};
    // Two strips of 3 and 4 vertices over 4 skin records.
    auto chunk = [&](int vs) {
        const u16 lengths[2] = {3, 4};
        // Two 3-byte strip heads plus seven vertices, rounded up to 32: 69 bytes become 96 for
        // 9-byte vertices, 48 become 64 for 6-byte ones and 111 become 128 for 15-byte ones.
        const u32 dl = (6 + 7 * vs + 31) / 32 * 32, pos = 20 * 4, tex = 8 * 4;
        std::vector<uint8_t> c(32 + dl + 16 + pos + tex + 4 * MDG_BLEND_RECORD, 0);
        WriteBE16(&c[MDG_C_STRIPS], 2);
        WriteBE16(&c[MDG_C_FLAGS], vs == 6 ? MDG_FLAG_NORMALS_STRIPPED : 0);
        WriteBE32(&c[MDG_C_DLSIZE], dl);
        WriteBE32(&c[MDG_C_COLOURSIZE], 16);
        WriteBE32(&c[MDG_C_POSITIONSIZE], pos);
        WriteBE32(&c[MDG_C_TEXSIZE], tex);
        u8* p = &c[32];
        // Runs on across both strips, so seven vertices wrap around the four records and some
        // records are used twice.
        int v = 0;
        for (u16 n : lengths) {
            *p++ = vs == 15 ? MDG_CMD_STRIP15 : MDG_CMD_STRIP9;
            WriteBE16(p, n);
            p += 2;
            for (int i = 0; i < n; i++, v++, p += vs) {
                WriteBE16(p, (u16)(v % 4));
                // Fills the bytes between the position index and the last two indices: three for a
                // normal, nine with binormal and tangent, none in the stripped layout.
                for (int b = 2; b < vs - 4; b++) p[b] = (u8)(b * 37 + v * 11);
                WriteBE16(p + vs - 4, (u16)(v % 4));
                WriteBE16(p + vs - 2, (u16)((v + 1) % 4));
            }
        }
        u8* colours = &c[32 + dl];
        for (int i = 0; i < 16; i++) colours[i] = (u8)(i * 16 + 3);
        for (int r = 0; r < 4; r++) {
            u8* rec = colours + 16 + r * 20;
            WriteBEF32(rec, 1.5f * r - 2);
            WriteBEF32(rec + 4, 0.75f * r);
            WriteBEF32(rec + 8, 3.0f - r);
            memcpy(rec + 12, skin[r].data(), 8);
        }
        u8* tc = colours + 16 + pos;
        for (int i = 0; i < 8; i++) WriteBEF32(tc + 4 * i, 0.125f * i);
        u8* offsets = tc + tex;
        // Small offsets that differ from one to the next, so reading the wrong blend record would
        // move a vertex.
        for (int i = 0; i < 4 * MDG_BLEND_RECORD / 4; i++) WriteBEF32(offsets + 4 * i, 0.01f * (i % 29) - 0.1f);
        return c;
    };
    // Keeps copies of the draws and commands, because the next run clears the log they come from.
    struct Result {
        std::vector<std::vector<u8>> draws;  // each draw's vertex records, bytewise
        std::vector<std::array<u32, 4>> log;
    };
    // The vertex formats the model module set up stay in force (a reset of
    // the graphics state would clear them); only the log and draws are
    // cleared, after the descriptor mode is moved off the one the chunk sets
    // so that both runs log the same setup.
    auto play = [&](const Case& c, bool direct) {
        // Selects the path under test: true hands strips over as values, false writes their bytes
        // through the port. The rest of the set-up is the same for both runs.
        GXHostSetDirectStrips(direct);
        QV_SetVDMode(QV_VD_POS_CLR_TEX);
        QVMaterial_SetAnimationMatrices(bones, c.matrices);
        QVModel_BlendShapeTargets = 2;
        QVModel_pBlendShapeWeights = blendWeights;
        gShockWaveData.centre = QVVector3(0.5f, 0, 1);
        const std::vector<uint8_t> bytes = chunk(c.vs);
        // Blend shapes use mode 3; skinning and the shock wave use mode 2.
        GeometryTransformationInfo info = {{c.kind == kBlend ? 3u : 2u, 0}};
        QVMaterial_SetGeometryTransformInfo(&info);
        GXHostClearLog();
        // The shock wave has a drawing function of its own and does not go through the mesh chunk
        // renderer.
        if (c.kind == kShockWave) Model_DrawShockwave(bytes.data(), MDG_SKIN_POSITION, info);
        else QVMaterial_RenderMeshChunk(bytes.data());
        Result r;
        for (const GXHostDraw& d : GXHostDraws()) {
            // Vertices are compared as raw bytes, so even the smallest difference in rounding
            // between the two paths fails.
            const u8* b = (const u8*)d.vertices.data();
            r.draws.emplace_back(b, b + d.vertices.size() * sizeof(GXHostVertex));
        }
        for (const GXHostCommand& cmd : GXHostLog()) r.log.push_back({(u32)cmd.type, cmd.a, cmd.b, cmd.c});
        return r;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Result direct = play(c, true), bytes = play(c, false);
        // Guards against two empty results, which would also be equal.
        EXPECT_EQ(direct.draws.size(), 2u);
        EXPECT_EQ(direct.draws, bytes.draws);
        EXPECT_EQ(direct.log, bytes.log);
        // The log now holds only the run through the port; since both logs were equal, the result
        // covers the direct run as well.
        EXPECT_EQ(GXHostCount(GXCMD_BadStream) + GXHostCount(GXCMD_BadIndex), 0u);
    }
    // The weights and matrices set above are locals of this test, so the globals are cleared
    // before they go away.
    QVModel_BlendShapeTargets = 0;
    QVModel_pBlendShapeWeights = nullptr;
    QVMaterial_SetAnimationMatrices(nullptr, 0);
    GeometryTransformationInfo none = {{0, 0}};
    QVMaterial_SetGeometryTransformInfo(&none);
}

// A skinned body of an opaque material, drawn as an actor fades out of the
// level: below full alpha its pass blends by its alpha, at full alpha it
// covers what lies behind, whether the pass is programmed anew or kept from
// the draw before.
TEST_F(ModelTest, ASkinnedBodyBelowFullAlphaBlendsByItsAlpha) {
    // A root that does not move. It gives the model an animation, so the body takes the skinned
    // path without the pose changing.
    AddAnm("stand", "frames 2\nnode root kind trsi\nkey 0 pos 0 0 0\nkey 1 pos 0 0 0\n");
    Add("body", "v 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 1\no skin\nusemtl Skin\nf 1//1 2//1 3//1\n",
        "nodes 1\nsubobject skin type 1\n");
    QVModel* m = QVModel_Create("body", "stand", 2, nullptr);
    ASSERT_TRUE(m);
    ASSERT_TRUE(QVModel_GetAnimation(m));
    // The steps go down from full alpha and back up, so both changes of blending are covered, and
    // 0.5 to 0.25 covers a change of alpha with the same factors.
    struct Step {
        float alpha;
        u32 src, dst;
    } const steps[] = {{1.0f, GX_BL_ONE, GX_BL_ZERO},
                       {0.5f, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA},
                       {0.25f, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA},
                       {1.0f, GX_BL_ONE, GX_BL_ZERO}};
    // The blend factors in force at the body's draw.
    auto blendAtDraw = [&](float alpha) {
        QVModel_SetAlpha(m, alpha);
        GXHostClearLog();
        // Starts from the factors already in force, because a pass kept from the draw before may
        // send no blend command. atDraw starts at an impossible value, so a missing draw cannot
        // pass.
        std::pair<u32, u32> blend(GXHostGetState()->blendSrc, GXHostGetState()->blendDst), atDraw(~0u, ~0u);
        QVModel_Draw(m, nullptr);
        int draws = 0;
        for (const GXHostCommand& c : GXHostLog()) {
            // Following the log in order gives the factors at the moment of the draw and not those
            // left at the end.
            if (c.type == GXCMD_SetBlendMode) blend = {c.b, c.c};
            if (c.type == GXCMD_Draw) {
                atDraw = blend;
                draws++;
                EXPECT_FALSE(GXHostFindDraw(c.d)->fromDisplayList) << "skinned on the processor";
            }
        }
        // More than one draw would overwrite atDraw and leave the earlier factors unchecked.
        EXPECT_EQ(draws, 1);
        return atDraw;
    };
    for (const Step& st : steps)
        EXPECT_EQ(blendAtDraw(st.alpha), std::make_pair(st.src, st.dst)) << st.alpha;
    // A new selection programs the pass for the alpha it is drawn at.
    QVMaterial_SetMaterial(nullptr);
    // Half alpha comes right after a step at full alpha, so factors kept from that step would give
    // a wrong answer.
    EXPECT_EQ(blendAtDraw(0.5f), std::make_pair((u32)GX_BL_SRCALPHA, (u32)GX_BL_INVSRCALPHA));
    Release(m);
}

// A chunk without strips may end at its header (an empty list and blocks):
// drawing it in any transform mode reads nothing past the header.
TEST_F(ModelTest, AChunkWithoutStripsIsReadNoFurtherThanItsHeader) {
    // Exactly one header long and zeroed, so the strip count and block sizes are 0 and reading any
    // further would leave the buffer.
    std::vector<uint8_t> chunk(MDG_CHUNK_HEADER_SIZE, 0);
    Matrix bone = Matrix::identity;
    QVMaterial_SetAnimationMatrices(&bone, 1);
    // The three modes stand for the rigid, the skinned and the blend-shape path, each with its own
    // way of reading a chunk.
    for (u32 mode : {1u, 2u, 3u}) {
        GeometryTransformationInfo info = {{mode, 0}};
        QVMaterial_SetGeometryTransformInfo(&info);
        QVMaterial_RenderMeshChunk(chunk.data());
    }
    GeometryTransformationInfo rigid = {{1, 0}};
    gShockWaveData.centre = QVVector3(0, 0, 0);
    Model_DrawShockwave(chunk.data(), MDG_RIGID_POSITION, rigid);
    // With an empty list there is no command byte to read, so the answer is 0.
    EXPECT_EQ(Mdg_FirstCommand(chunk.data()), 0);
    QVMaterial_SetAnimationMatrices(nullptr, 0);
    GeometryTransformationInfo none = {{0, 0}};
    QVMaterial_SetGeometryTransformInfo(&none);
}

TEST_F(ModelTest, ExplorerDropsARepeatedFirstVertex) {
    // Two strips over one triangle, the first made (1, 1, 2) in place, as a fan over a
    // repeated corner would give it (the tool itself drops repeated corners).
    Add("grass", "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0.5 0.25\no a\nf 1/1 2/1 3/1\nf 1/1 2/1 3/1\n", "");
    const std::vector<uint8_t>& mdl = gFiles["grass.mdl"];
    std::vector<uint8_t>& mdg = gFiles["grass.mdg"];
    const u32 chunk = ReadBE32(&mdl[ReadBE32(&mdl[MDL_H_P_MESHCHUNKS])]);
    // Position indices count from 0 here. The second vertex gets 0 and the third 1, so the strip
    // reads 0, 0, 1, the comment's (1, 1, 2).
    WriteBE16(&mdg[chunk + MDG_CHUNK_HEADER_SIZE + 3 + MDG_VERTEX9], 0);
    WriteBE16(&mdg[chunk + MDG_CHUNK_HEADER_SIZE + 3 + 2 * MDG_VERTEX9], 1);
    QVModel* m = QVModel_Create("grass", nullptr, 2, nullptr);
    // The fan becomes two strips: (1, 1, 2) with a repeated first vertex, then (1, 2, 3).
    MeshChunkExplorer* e = QVModel_ExploreBegin(m);
    // Only positions and texture coordinates are asked for, which is why pNormal stays null.
    QVModel_ExploreMeshChunk(e, 0, 0, MCE_Position | MCE_TexCoord);
    ASSERT_EQ(e->stripCount, 2);
    // One of the three vertices is dropped, and the numbering starts at the first one kept: vertex
    // 1 is then position 1, at (1, 0, 0).
    EXPECT_EQ(e->vertexCount, 2);
    EXPECT_FALSE(e->keptFirstVertex);
    EXPECT_EQ(e->pNormal, nullptr);
    QVModel_ExploreCalculateVertex(e, 1);
    EXPECT_EQ(*e->pPosition, QVVector3(1, 0, 0));
    EXPECT_FLOAT_EQ(e->pTexCoord[0], 0.5f);
    ASSERT_TRUE(QVModel_ExploreNextStrip(e));
    EXPECT_EQ(e->vertexCount, 3);
    // The second strip has three different corners and loses nothing, so vertex 2 is the third
    // corner.
    EXPECT_TRUE(e->keptFirstVertex);
    QVModel_ExploreCalculateVertex(e, 2);
    EXPECT_EQ(e->position, QVVector3(0, 1, 0));
    EXPECT_FALSE(QVModel_ExploreNextStrip(e));
    QVModel_ExploreEnd(e);
    Release(m);
}

}  // namespace

#include "support/TestScene.h"
#include "qv/scene/SMTree.h"

namespace {

// Joining five leaves in pairs takes four inner nodes, 5 + 4 = 9 in all. The root is made last and
// so has index 8.
TEST_F(ModelTest, BoundingTreeOverFiveLeavesEndsAtNodeEight) {
    Add("terrain", Quads(5, {"g"}), "");
    QVModel* m = QVModel_Create("terrain", nullptr, 2, nullptr);
    QVSceneManager* saved = gQV;
    TestSceneManager sm;
    // The tree is built in steps by Update, and the scene manager stands in with a full share of
    // the frame free for it.
    sm.availableFrameFraction = 1.0f;
    gQV = &sm;
    SMTree tree;
    tree.Reset();
    tree.Init(m, 500.0f);
    EXPECT_EQ(tree.nodes, 9);
    // The limit of 20 turns a tree that does not finish into a failed check instead of an endless
    // loop.
    for (int i = 0; i < 20 && tree.treeState != TS_Ready; i++) tree.Update();
    EXPECT_EQ(tree.treeState, TS_Ready);
    EXPECT_EQ(tree.pRootNode, &tree.pNodes[8]);
    // The root holds every sub-object: x from 0 to 41.
    EXPECT_FLOAT_EQ(tree.pRootNode->volume.v1.x, 0.0f);
    // The quads start at x = 0, 10, 20, 30 and 40 and are one unit wide, so the box ends at 41.
    EXPECT_FLOAT_EQ(tree.pRootNode->volume.v2.x, 41.0f);
    // Done while gQV still points at the test's manager; the saved one is put back before the
    // local object goes away.
    tree.Deinit();
    gQV = saved;
    Release(m);
}

}  // namespace

#include "qv/render/QVCloth.h"
#include "support/TestModel.h"

namespace {

TEST_F(ModelTest, ClothRecordsLiveInTheInstanceAndFollowItsMaterials) {
    Add("banner", Quads(1, {"silk", "gold"}), "");
    // Replaces the stored model with one that carries a cloth whose batch uses material 1, here
    // gold.
    gFiles["banner.mdl"] = TestModel_WithCloth(gFiles["banner.mdl"], 1);
    // Cloth is made according to the creation flags: 0x42 gives the instance its own records,
    // 0x102 further down gives none.
    QVModel* m = QVModel_Create("banner", nullptr, 0x42, nullptr);
    ASSERT_TRUE(m) << QVModel_GetLastLoadError();
    ModelCloth* mc = QVModel_GetCloth(m);
    ASSERT_TRUE(mc);
    EXPECT_EQ(mc->clothCount, 1);
    EXPECT_TRUE(mc->updateEnabled);
    EXPECT_EQ(mc->volume.v2.x, m->pTemplate->volume.v2.x);
    QVCloth* c = QVModel_GetClothSubObject(m, 0);
    ASSERT_EQ(c, mc->pCloths);
    // The model has a single cloth, so index 1 is out of range and gives null.
    EXPECT_EQ(QVModel_GetClothSubObject(m, 1), nullptr);
    EXPECT_EQ(c->pModel, m);
    ASSERT_TRUE(c->pNodeList && c->pConstraints);
    EXPECT_EQ(c->pConstraints[1].b, 2u);
    EXPECT_FLOAT_EQ(c->pConstraints[1].restLength, 2.5f);
    EXPECT_EQ(c->iterations, 3);
    EXPECT_EQ(QVModel_GetNmbrOfSubObjects(m, SOT_Cloth), 1);
    EXPECT_EQ(QVModel_GetSubObjectIndex(m, SOT_Cloth, "CAPE"), 0);
    // The cloth set's flags are the cloth's own.
    QVModel_EnableSubObject(m, SOT_Cloth, 0, false, 0x04);
    // Sub-object flags for cloth are stored in the cloth record itself, so changing them through
    // the model shows up here at once.
    EXPECT_EQ(c->clothFlags, 0x04);
    EXPECT_FALSE(QVModel_IsSubObjectEnabled(m, SOT_Cloth, 0));
    QVModel_EnableClothUpdate(m, false);
    EXPECT_FALSE(mc->updateEnabled);
    // The batch draws with the material its index names, from the table in use.
    QVMaterial* gold = QVModel_GetMaterial(m, 1, true);
    EXPECT_EQ(QVModel_GetClothBatchMaterial(m, 0, 0), gold);
    QVMaterial* other = QVModel_GetMaterial(m, 0, true);
    // Slot 1 now holds the other material, and the batch follows because it stores an index and
    // not a pointer.
    QVModel_SetMaterial(m, 1, other);
    EXPECT_EQ(QVModel_GetClothBatchMaterial(m, 0, 0), other);
    // The cloth has one batch, so asking for a second gives null.
    EXPECT_EQ(QVModel_GetClothBatchMaterial(m, 0, 1), nullptr);

    QVModel* bare = QVModel_Create("banner", nullptr, 0x102, nullptr);  // no cloth
    EXPECT_EQ(QVModel_GetCloth(bare), nullptr);
    EXPECT_EQ(QVModel_GetNmbrOfSubObjects(bare, SOT_Cloth), 0);
    Release(bare);
    // With both instances gone the template is unloaded too, so the damaged files below are really
    // read.
    Release(m);  // the cloth's arrays go back with it

    // Damaged cloth data is refused.
    Add("banner", Quads(1, {"silk", "gold"}), "");
    const std::vector<uint8_t> plain = gFiles["banner.mdl"];
    // The first variant names material 7 in a model that has two. Each variant starts from the
    // plain file, so neither carries the other's damage.
    for (auto damaged : {TestModel_WithCloth(plain, 7), TestModel_WithCloth(plain, 0, 9)}) {
        gFiles["banner.mdl"] = damaged;
        EXPECT_EQ(QVModel_Create("banner", nullptr, 2, nullptr), nullptr);
        EXPECT_NE(std::string(QVModel_GetLastLoadError()).find("cloth"), std::string::npos) << QVModel_GetLastLoadError();
    }
}

}  // namespace
