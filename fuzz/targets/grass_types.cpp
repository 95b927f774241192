// Grass types: the input is a compiled "grass_types.ini" in the disc's data
// archive, read by the grass module's start-up. A ground model whose
// materials are grass of the first types (by name) and a blade model named
// "blade" are on the disc too: the ground is created in a level chunk, the
// chunk's grass set up, swayed for a few frames, drawn through a camera into
// the rasteriser and torn down again.
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "MdlTool.h"
#include "MinTool.h"
#include "platform/GX.h"
#include "platform/OSCache.h"
#include "platform/GXRaster.h"
#include "qv/core/FrameGlobals.h"
#include "qv/core/QVDefaults.h"
#include "qv/core/QVResource.h"
#include "qv/render/Animation.h"
#include "qv/render/GP.h"
#include "qv/render/OmniLight.h"
#include "qv/render/QVGrass.h"
#include "qv/render/QVMaterial.h"
#include "qv/render/QVModel.h"
#include "qv/render/QVView.h"
#include "qv/render/Texture.h"

namespace {

constexpr int kGroundTypes = 4;

// A square of two triangles per material, side by side.
std::string Ground(int materials) {
    std::string obj = "vt 0 0\nvt 1 0\nvt 0 1\nvn 0 1 0\n";
    for (int m = 0; m < materials; m++) {
        const std::string x0 = std::to_string(m * 20), x1 = std::to_string(m * 20 + 20);
        obj += "v " + x0 + " 0 0\nv " + x1 + " 0 0\nv " + x1 + " 0 20\nv " + x0 + " 0 20\n";
    }
    for (int m = 0; m < materials; m++) {
        const int b = m * 4 + 1;
        obj += "usemtl turf" + std::to_string(m) + "\n";
        obj += "f " + std::to_string(b) + "/1/1 " + std::to_string(b + 2) + "/3/1 " + std::to_string(b + 1) + "/2/1\n";
        obj += "f " + std::to_string(b) + "/1/1 " + std::to_string(b + 3) + "/3/1 " + std::to_string(b + 2) + "/2/1\n";
    }
    return obj;
}

// Three blade variants, each a small upright quad.
const char* kBlade =
    "v 0 0 0\nv 1 0 0\nv 1 4 0\nv 0 4 0\nv 3 0 0\nv 4 0 0\nv 4 5 0\nv 6 0 0\nv 7 0 0\nv 7 3 0\n"
    "vt 0 0\nvt 1 1\nvn 0 0 1\nusemtl leaf\n"
    "o a\nf 1/1/1 2/2/1 3/1/1\nf 1/1/1 3/1/1 4/2/1\no b\nf 5/1/1 6/2/1 7/1/1\no c\nf 8/1/1 9/2/1 10/1/1\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool started = false;
    static std::vector<uint8_t> bladeMdl, bladeMdg;
    if (!started) {
        started = true;
        gDisplay.displayWidth = 640;
        gDisplay.displayHeight = 480;
        GPInit(nullptr);
        LCEnable();
        QVView_InitModule();
        Texture::InitModule();
        std::string err;
        Mdl_Build(kBlade, "", &bladeMdl, &bladeMdg, &err);
    }
    Fuzz_DiscBegin();
    if (Fuzz_DiscArchive("Data_WI.rkv", {Fuzz_File("grass_types.ini.bni", data, size)})) {
        gQVDefaults.effects.maxGrassModels = 4;
        QVResource::sWorkingChunkID = 3;
        GXRaster_Reset();
        Animation_InitModule();
        QVMaterial_InitModule();
        QVModel_InitModule();
        OmniLight_InitModule();
        QVGrass_InitModule();
        // The ground's materials name the first types; a name the material
        // tool refuses leaves its material plain.
        std::vector<RkvInputFile> files;
        const int types = gnGrassTypes < kGroundTypes ? gnGrassTypes : kGroundTypes;
        for (int m = 0; m < types; m++) {
            std::vector<uint8_t> min;
            std::string err;
            const std::string name = "turf" + std::to_string(m);
            std::string text = "name = " + name + "\neffectType = Grass\nsubEffectType = \"" + gpGrassTypes[m].name + "\"\n";
            if (!Min_Build(text, name, &min, &err)) Min_Build("name = " + name + "\n", name, &min, &err);
            files.push_back(Fuzz_File(name + ".min", min.data(), min.size()));
        }
        std::vector<uint8_t> mdl, mdg;
        std::string err;
        if (types > 0 && Mdl_Build(Ground(types), "", &mdl, &mdg, &err)) {
            files.push_back(Fuzz_File("ground.mdl", mdl.data(), mdl.size()));
            files.push_back(Fuzz_File("ground.mdg", mdg.data(), mdg.size()));
        }
        files.push_back(Fuzz_File("blade.mdl", bladeMdl.data(), bladeMdl.size()));
        files.push_back(Fuzz_File("blade.mdg", bladeMdg.data(), bladeMdg.size()));
        Fuzz_DiscArchive("Level_WI.rkv", files);

        QVModel* ground = types > 0 ? QVModel_Create("ground", nullptr, 2, nullptr) : nullptr;
        QVGrass_LevelInit();
        QVView_Push();
        const QVRect screen = {0, 0, 80, 60};
        QVView_SetViewport(&screen);
        GXSetViewport(0, 0, 80, 60, 0, 1);
        GXSetScissor(0, 0, 80, 60);
        QVView_SetCameraLookAt(QVVector3(10, 15, -30), QVVector3(10, 0, 10), 0.0f);
        QVView_SetProjection(1.0f, 1.0f, 500.0f);
        for (int f = 0; f < 3; f++) {
            gUpdateTimeDelta = f == 2 ? 1.0e6f : 0.25f;
            QVGrass_Update();
            if (ground) {
                QVModel_Draw(ground, nullptr);
                QVGrass_Draw(ground, false);
            }
        }
        QVView_Pop();
        gUpdateTimeDelta = 0.0f;
        QVGrass_LevelDeinit();
        if (ground) QVModel_Destroy(ground);
        for (int i = 0; i < 3; i++) QVModel_RemoveDestroyedModels();
        QVGrass_DeinitModule();
        QVResource::sWorkingChunkID = -1;
        QVMaterial_SetMaterial(nullptr);
        OmniLight_DeinitModule();
        QVModel_DeinitModule();
        QVMaterial_DeinitModule();
        Animation_DeinitModule();
        GXHostClearLog();
    }
    Fuzz_DiscEnd();
    return 0;
}
