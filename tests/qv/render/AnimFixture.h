#pragma once
// Animation files, scripts and a disc to load them from, built with the data
// tools. Every test ends with no template loaded and the frame time as it was.
#include <gtest/gtest.h>

#include "AnmTool.h"
#include "BbiTool.h"
#include "qv/DiscFixture.h"
#include "qv/render/Animation.h"
#include "qv/render/QVAnimScript.h"
#include "qv/system/System.h"

class AnimFixture : public DiscFixture {
protected:
    std::vector<RkvInputFile> files;
    float savedDelta = 0.0f;

    void SetUp() override {
        DiscFixture::SetUp();
        savedDelta = gUpdateTimeDelta;
        Animation_InitModule();
        QVAnimScript_InitModule();
    }
    void TearDown() override {
        EXPECT_EQ(Animation_GetTemplateList(), nullptr) << "an animation template was left loaded";
        EXPECT_FALSE(QVCustomMatrixPool::bInitialised);
        Animation_DeinitModule();
        QVAnimScript_DeinitModule();
        QVAnimScript::SetResolveSoundCallback(nullptr);
        gUpdateTimeDelta = savedDelta;
        DiscFixture::TearDown();
    }

    // "<name>.anm" and "<name>.ang" from a description.
    void AddAnm(const std::string& name, const std::string& text) {
        std::vector<uint8_t> anm, ang;
        std::string err;
        ASSERT_TRUE(Anm_Build(text, name, &anm, &ang, &err)) << err;
        files.push_back({name + ".anm", anm});
        files.push_back({name + ".ang", ang});
    }
    void AddRaw(const std::string& name, const std::vector<uint8_t>& data) { files.push_back({name, data}); }
    // "<name>.bad": the compiled ini of the text.
    void AddBad(const std::string& name, const std::string& text) {
        RkvInputFile f = Ini(name + ".bad", text);
        f.name = name + ".bad";
        files.push_back(f);
    }
    void AddBbi(const std::string& name, const std::string& text) {
        std::vector<uint8_t> bbi;
        std::string err;
        ASSERT_TRUE(Bbi_BuildFromText(text, name, &bbi, &err)) << err;
        files.push_back({name + ".bbi", bbi});
    }
    void Mount() {
        WriteArchive("Data_WI.rkv", files);
        ASSERT_TRUE(QVArchive_RegisterArchive("Data_WI.rkv", false));
    }
};
