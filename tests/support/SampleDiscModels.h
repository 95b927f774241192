#pragma once
// The modules that load, animate and draw the sample disc's models (views,
// textures, animations and their scripts, materials, models and fonts),
// started fresh over its data for a test, and ended again with every model
// let go. Header-only.
#include <gtest/gtest.h>

#include "platform/GXHost.h"
#include "qv/render/Animation.h"
#include "qv/render/GP.h"
#include "qv/render/QVAnimScript.h"
#include "qv/render/QVFont.h"
#include "qv/render/QVMaterial.h"
#include "qv/render/QVModel.h"
#include "qv/render/QVView.h"
#include "qv/render/Texture.h"
#include "support/SampleDisc.h"

// withGP: the graphics pipe is set up on the fresh host before the view is
// (a test that draws through the pipe's own state).
inline ::testing::AssertionResult StartSampleDiscModels(bool withGP = false) {
    ::testing::AssertionResult disc = UseSampleDiscData();
    if (!disc) return disc;
    GXHostReset();
    if (withGP) GPInit(nullptr);
    QVView_InitModule();
    Texture::InitModule();
    Animation_InitModule();
    QVAnimScript_InitModule();
    QVMaterial_InitModule();
    QVModel_InitModule();
    QVFont::InitModule();
    return ::testing::AssertionSuccess();
}

// After the test has destroyed its models: the destroyed ones go, and no model
// may be left loaded.
inline void StopSampleDiscModels() {
    for (int i = 0; i < 3; i++) QVModel_RemoveDestroyedModels();
    QVFont::DeinitModule();
    QVModel_DeinitModule();
    EXPECT_EQ(QVModel_GetTemplateList(), nullptr) << "a model was left loaded";
    QVMaterial_DeinitModule();
    QVAnimScript_DeinitModule();
    Animation_DeinitModule();
    QVView_InitModule();
    GXHostReset();
    QVArchive_DeinitModule();
    File_InitModule();
    DVDHostReset();
}
