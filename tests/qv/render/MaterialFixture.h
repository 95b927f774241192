#pragma once
// A disc with a data archive of material files, the graphics stand-in, views,
// textures and the material module started fresh; the recorded graphics
// state is what the material tests check.
#include <cstring>
#include <string>
#include <vector>

#include "MinTool.h"
#include "TexTool.h"
#include "platform/GXHost.h"
#include "support/GXSquareView.h"
#include "platform/MTX.h"
#include "qv/DiscFixture.h"
#include "qv/core/FrameGlobals.h"
#include "qv/core/QVDefaults.h"
#include "qv/render/GP.h"
#include "qv/render/QVMaterial.h"
#include "qv/render/QVView.h"
#include "qv/render/ScreenState.h"
#include "qv/render/Texture.h"

class MaterialFixture : public DiscFixture {
protected:
    void SetUp() override {
        DiscFixture::SetUp();
        savedDisplay = gDisplay;
        savedDefaults = gQVDefaults;
        savedDelta = gUpdateTimeDelta;
        gDisplay.displayWidth = 640;
        gDisplay.displayHeight = 480;
        GPInit(nullptr);
        QVView_InitModule();
        Texture::InitModule();
        QVMaterial_InitModule();
        GXHostClearLog();
    }
    void TearDown() override {
        QVMaterial_DeinitMaterialIDs();
        QVMaterial_DeinitModule();
        EXPECT_EQ(Texture_pTextures, nullptr) << "a material left a texture behind";
        while (Texture_pTextures) {
            Texture_pTextures->referenceCount = 1;
            Texture_pTextures->Destroy();
        }
        QVView_InitModule();
        gUpdateTimeDelta = savedDelta;
        gQVDefaults = savedDefaults;
        gDisplay = savedDisplay;
        GXHostReset();
        DiscFixture::TearDown();
    }

    // The whole picture in pixels with the vertex colour straight through
    // (QVTest_ScreenState).
    static void ScreenState() { QVTest_ScreenState(); }

    // Packs the files into the data archive and registers it.
    void Mount(const std::vector<RkvInputFile>& files) {
        WriteArchive("Data_WI.rkv", files);
        ASSERT_TRUE(QVArchive_RegisterArchive("Data_WI.rkv", false));
    }

    static std::vector<uint8_t> MinBytes(const std::string& text) {
        std::vector<uint8_t> out;
        std::string error;
        EXPECT_TRUE(Min_Build(text, "test", &out, &error)) << error;
        return out;
    }
    // "<name>.min" built from the tool's text form.
    static RkvInputFile Min(const std::string& name, const std::string& text) {
        RkvInputFile f;
        f.name = name + ".min";
        f.data = MinBytes(text);
        return f;
    }
    // "<name>.tex", a plain opaque image of the given size.
    static RkvInputFile Tex(const std::string& name, int width, int height) {
        TplSourceImage img;
        img.width = width;
        img.height = height;
        img.rgba.assign((size_t)width * height * 4, 200);
        RkvInputFile f;
        f.name = name + ".tex";
        std::string error;
        EXPECT_TRUE(Tex_Build(img, TexBuildOptions(), &f.data, &error)) << error;
        return f;
    }

    // Every pass of the material, as a model draws it.
    static void DrawPasses(QVMaterial* m) {
        QVMaterial_SetMaterial(m);
        while (QVMaterial_Begin())
            while (QVMaterial_BeginInternal()) {
            }
    }

    Display savedDisplay;
    QuovaneDefaultSettings savedDefaults;
    float savedDelta = 0.0f;
};
