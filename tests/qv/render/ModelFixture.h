#pragma once
// Models (and their animations) built with the data tools and served to the
// archive layer from memory. Every test ends with no model or animation
// template loaded.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "AnmTool.h"
#include "MdlTool.h"
#include "platform/GXHost.h"
#include "qv/file/QVArchive.h"
#include "qv/render/Animation.h"
#include "qv/render/GP.h"
#include "qv/render/QVMaterial.h"
#include "qv/render/QVModel.h"

// Files served to the archive layer by name (models, animations, textures).
inline std::map<std::string, std::vector<uint8_t>> gModelFixtureFiles;

inline void* ModelFixture_Serve(const char* name, int* size, void*, int, int*) {
    auto it = gModelFixtureFiles.find(name);
    if (it == gModelFixtureFiles.end()) return nullptr;
    const std::vector<uint8_t>& f = it->second;
    u8* copy = (u8*)QVArchive_AllocBuffer((int)f.size() + 1, false);
    if (!f.empty()) memcpy(copy, f.data(), f.size());
    copy[f.size()] = 0;
    if (size) *size = (int)f.size();
    return copy;
}

// A quad of two triangles per sub-object, sub-objects side by side.
inline std::string Quads(int subObjects, const std::vector<std::string>& mats,
                         const std::vector<std::string>& names = {}) {
    std::string obj;
    for (int s = 0; s < subObjects; s++) {
        float x = (float)s * 10.0f;
        obj += "v " + std::to_string(x) + " 0 0\nv " + std::to_string(x + 1) + " 0 0\nv " + std::to_string(x + 1) +
               " 1 0\nv " + std::to_string(x) + " 1 0\n";
    }
    obj += "vt 0 0\nvt 1 1\nvn 0 0 1\n";
    for (int s = 0; s < subObjects; s++) {
        obj += "o " + (s < (int)names.size() ? names[s] : "part" + std::to_string(s)) + "\n";
        for (const std::string& m : mats) {
            int b = s * 4 + 1;
            obj += "usemtl " + m + "\n";
            obj += "f " + std::to_string(b) + "/1/1 " + std::to_string(b + 1) + "/2/1 " + std::to_string(b + 2) + "/1/1\n";
        }
    }
    return obj;
}

// A hanging strip: nodes 0 and 3 pinned, 1 and 2 free below 0.
inline const char* const kClothStrip =
    "cloth cape\n"
    "clothnode 0 0 0 weight 0\n"
    "clothnode 0 -10 0\n"
    "clothnode 0 -20 0\n"
    "clothnode 10 0 0 weight 0\n"
    "clothvertex 0 0 0\nclothvertex 1 0 0.5\nclothvertex 2 0 1\nclothvertex 3 1 0\n"
    "clothconstraint 0 1\nclothconstraint 1 2\n"
    "clothtriangle 0 1 3\n"
    "clothbatch silk 0 1 3 2\n";

class ModelFixture : public ::testing::Test {
protected:
    QVArchiveLoadIntercept old = nullptr;
    void SetUp() override {
        gModelFixtureFiles.clear();
        old = QVArchive_SetLoadInterceptHandler(ModelFixture_Serve);
        GXHostReset();
        Animation_InitModule();
        QVMaterial_InitModule();
        QVModel_InitModule();
        QV_SetVDMode(QV_VD_POS_CLR_TEX);
    }
    void TearDown() override {
        QVModel_DeinitModule();
        EXPECT_EQ(QVModel_GetTemplateList(), nullptr) << "a model template was left loaded";
        EXPECT_EQ(Animation_GetTemplateList(), nullptr) << "an animation template was left loaded";
        QVMaterial_DeinitModule();
        Animation_DeinitModule();
        QVArchive_SetLoadInterceptHandler(old);
        gModelFixtureFiles.clear();
    }
    // "<name>.mdl" and "<name>.mdg" from an OBJ and a side file.
    void Add(const std::string& name, const std::string& obj, const std::string& side) {
        std::vector<uint8_t> mdl, mdg;
        std::string err;
        ASSERT_TRUE(Mdl_Build(obj, side, &mdl, &mdg, &err)) << err;
        gModelFixtureFiles[name + ".mdl"] = mdl;
        gModelFixtureFiles[name + ".mdg"] = mdg;
    }
    // "<name>.anm" and "<name>.ang" from a description.
    void AddAnm(const std::string& name, const std::string& text) {
        std::vector<uint8_t> anm, ang;
        std::string err;
        ASSERT_TRUE(Anm_Build(text, name, &anm, &ang, &err)) << err;
        gModelFixtureFiles[name + ".anm"] = anm;
        gModelFixtureFiles[name + ".ang"] = ang;
    }
    void Release(QVModel* m) {
        QVModel_Destroy(m);
        for (int i = 0; i < 3; i++) QVModel_RemoveDestroyedModels();
    }
};
