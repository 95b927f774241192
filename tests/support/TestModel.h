#pragma once
// Models, animations and animation scripts for tests of props, made by the
// data tools from a few names and served from memory through the archive
// module's load intercept, so that props load them by name as from the disc:
// a model is one quad per mesh sub-object (side by side) in every one of its
// materials, with reference points and cloths. TestModel_Install starts the
// animation, animation-script, material and model modules over the served
// files; TestModel_Uninstall ends them (what is still loaded goes with them).
// Header-only, so that test programs without the tools library do not link it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "BbiTool.h"
#include "RkvWriter.h"
#include "platform/ByteOrder.h"
#include "qv/render/AnimScriptFormat.h"
#include "qv/render/MdlFormat.h"
#include "qv/render/ModelFixture.h"
#include "qv/render/QVAnimScript.h"
#include "qv/render/QVCloth.h"

// The .mdl of a built model with a cloth entry added: `count` cloths named
// "cape", "cape1", … of three nodes and vertices, two constraints and one
// batch in material `batchMaterial` each.
inline std::vector<uint8_t> TestModel_WithCloth(std::vector<uint8_t> mdl, u32 batchMaterial = 0,
                                                u32 constraintNode = 2, int count = 1) {
    auto put = [&](size_t n) {
        size_t at = (mdl.size() + 15) & ~(size_t)15;
        mdl.resize(at + n, 0);
        return (u32)at;
    };
    const u32 nodes = put(3 * MDL_CLOTH_NODE_SIZE), verts = put(3 * MDL_CLOTH_VERTEX_SIZE);
    const u32 cons = put(2 * MDL_CLOTH_CONSTRAINT_SIZE), batch = put(MDL_CLOTH_BATCH_SIZE);
    const u32 strips = put(12), tris = put(12), desc = put((size_t)count * MDL_CLOTH_SIZE);
    for (u32 i = 0; i < 3; i++) {
        WriteBEF32(&mdl[nodes + i * 32], (float)i);
        WriteBE32(&mdl[verts + i * 64 + 32], i);
        WriteBE32(&mdl[strips + i * 4], i);
        WriteBE32(&mdl[tris + i * 4], i);
    }
    WriteBE32(&mdl[cons], 0);
    WriteBE32(&mdl[cons + 4], 1);
    WriteBEF32(&mdl[cons + 8], 1.5f);
    WriteBE32(&mdl[cons + 12], 1);
    WriteBE32(&mdl[cons + 16], constraintNode);
    WriteBEF32(&mdl[cons + 20], 2.5f);
    WriteBE32(&mdl[batch + MDL_CLOTH_BATCH_MATERIAL], batchMaterial);
    WriteBE16(&mdl[batch + MDL_CLOTH_BATCH_COUNT], 3);
    const u32 fields[][2] = {{MDL_CLOTH_NODES, 3}, {MDL_CLOTH_P_NODES, nodes}, {MDL_CLOTH_VERTICES, 3},
                             {MDL_CLOTH_P_VERTICES, verts}, {MDL_CLOTH_CONSTRAINTS, 2}, {MDL_CLOTH_P_CONSTRAINTS, cons},
                             {MDL_CLOTH_BATCHES, 1}, {MDL_CLOTH_P_BATCHES, batch}, {MDL_CLOTH_STRIPS, 3},
                             {MDL_CLOTH_P_STRIPS, strips}, {MDL_CLOTH_TRIANGLES, 3}, {MDL_CLOTH_P_TRIANGLES, tris}};
    for (int c = 0; c < count; c++) {
        u8* d = &mdl[desc + (size_t)c * MDL_CLOTH_SIZE];
        for (const auto& f : fields) WriteBE32(d + f[0], f[1]);
        const std::string name = c ? "cape" + std::to_string(c) : "cape";
        memcpy(d + MDL_CLOTH_NAME, name.c_str(), name.size() + 1);
    }
    // A new custom-data table: the old entries and the cloth entry.
    const int n = (s16)ReadBE16(&mdl[MDL_H_CUSTOMDATA]);
    const u32 oldTable = ReadBE32(&mdl[MDL_H_P_CUSTOMDATA]);
    const u32 table = put((n + 1) * MDL_CUSTOMDATA_SIZE);
    if (n) memcpy(&mdl[table], &mdl[oldTable], n * MDL_CUSTOMDATA_SIZE);
    u8* e = &mdl[table + n * MDL_CUSTOMDATA_SIZE];
    WriteBE16(e + MDL_CD_TYPE, MDL_CDT_CLOTH);
    WriteBE32(e + MDL_CD_DATA, desc);
    WriteBE32(e + MDL_CD_COUNT, (u32)count);
    WriteBE16(&mdl[MDL_H_CUSTOMDATA], (u16)(n + 1));
    WriteBE32(&mdl[MDL_H_P_CUSTOMDATA], table);
    return mdl;
}

struct TestModelState {
    QVArchiveLoadIntercept oldIntercept = nullptr;
    bool installed = false;
};
inline TestModelState gTestModelState;

inline void TestModel_Install() {
    gModelFixtureFiles.clear();
    gTestModelState.oldIntercept = QVArchive_SetLoadInterceptHandler(ModelFixture_Serve);
    gTestModelState.installed = true;
    GXHostReset();
    Animation_InitModule();
    QVAnimScript_InitModule();
    QVMaterial_InitModule();
    QVModel_InitModule();
    QV_SetVDMode(QV_VD_POS_CLR_TEX);
}

inline void TestModel_Uninstall() {
    if (!gTestModelState.installed) return;
    for (int i = 0; i < 3; i++) QVModel_RemoveDestroyedModels();
    QVModel_DeinitModule();
    EXPECT_EQ(QVModel_GetTemplateList(), nullptr) << "a model was left undestroyed";
    EXPECT_EQ(Animation_GetTemplateList(), nullptr) << "an animation was left undestroyed";
    QVMaterial_DeinitModule();
    QVAnimScript_DeinitModule();
    QVAnimScript::SetResolveSoundCallback(nullptr);
    Animation_DeinitModule();
    QVArchive_SetLoadInterceptHandler(gTestModelState.oldIntercept);
    gModelFixtureFiles.clear();
    gTestModelState = TestModelState();
}

// Serves the model "<name>": one quad per sub-object in each material, the
// reference points (above the origin unless placed), `cloths` cloths, `nodes` skeleton nodes.
inline void TestModel_Serve(const char* name, std::vector<std::string> subObjects, std::vector<std::string> materials,
                            std::vector<std::string> refPoints = {}, int cloths = 0, int nodes = 0) {
    std::string side = nodes ? "nodes " + std::to_string(nodes) + "\n" : "";
    // A name alone stands above the origin; "NAME X Y Z [options]" is taken whole.
    for (const std::string& r : refPoints)
        side += "refpoint " + r + (r.find(' ') == std::string::npos ? " 0 1 0\n" : "\n");
    if (materials.empty()) materials = {"plain"};
    std::vector<uint8_t> mdl, mdg;
    std::string err;
    const int n = subObjects.empty() ? 1 : (int)subObjects.size();
    EXPECT_TRUE(Mdl_Build(Quads(n, materials, subObjects), side, &mdl, &mdg, &err)) << err;
    if (cloths) mdl = TestModel_WithCloth(mdl, 0, 2, cloths);
    gModelFixtureFiles[std::string(name) + ".mdl"] = mdl;
    gModelFixtureFiles[std::string(name) + ".mdg"] = mdg;
}

// Serves the model "<name>" (as TestModel_Serve) and returns a type-2
// instance of it (its owner destroys it), or null when it does not load.
inline QVModel* TestModel_Add(const char* name, std::vector<std::string> subObjects, std::vector<std::string> materials,
                              std::vector<std::string> refPoints = {}, int cloths = 0, int nodes = 0) {
    TestModel_Serve(name, subObjects, materials, refPoints, cloths, nodes);
    QVModel* m = QVModel_Create(name, nullptr, 2, nullptr);
    EXPECT_NE(m, nullptr) << name << ": " << QVModel_GetLastLoadError();
    return m;
}

// Serves "<name>.anm" and "<name>.ang" from a description.
inline void TestModel_AddAnm(const std::string& name, const std::string& text) {
    std::vector<uint8_t> anm, ang;
    std::string err;
    ASSERT_TRUE(Anm_Build(text, name, &anm, &ang, &err)) << err;
    gModelFixtureFiles[name + ".anm"] = anm;
    gModelFixtureFiles[name + ".ang"] = ang;
}

// The animation script "<name>.bbi" built from its text, as a file of a disc
// archive (scripts are looked for on the disc, not served).
inline RkvInputFile TestModel_Bbi(const std::string& name, const std::string& text) {
    RkvInputFile f;
    f.name = name + ".bbi";
    std::string err;
    EXPECT_TRUE(Bbi_BuildFromText(text, name, &f.data, &err)) << err;
    return f;
}

// The type's script "<name>" (as a prop descriptor loads one), or null when it does not load.
inline QVAnimScript* TestModel_Script(const char* name) {
    QVAnimScript* s = QV_NEW QVAnimScript();
    s->Init(name, nullptr);
    EXPECT_NE(s->pTemplate, nullptr) << name;
    return s;
}
