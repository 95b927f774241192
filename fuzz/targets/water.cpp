// FFT water: the input is a compiled "water.ini" in the disc's data archive.
// A water mesh whose sub-objects are named like pools, rivers, an ocean and
// a dozen numbered waters is on the disc too; two chunks set up their water
// from it (their types share the name registry), see every sub-object
// visible for a few frames (the water types' waves and the ocean's updated)
// and are torn down, the first before the second.
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "MdlTool.h"
#include "qv/core/FrameGlobals.h"
#include "qv/core/QVResource.h"
#include "qv/render/Animation.h"
#include "qv/render/GP.h"
#include "qv/render/QVFFTWater.h"
#include "qv/render/QVMaterial.h"
#include "qv/render/QVModel.h"
#include "qv/render/QVOcean.h"
#include "qv/render/Texture.h"

namespace {

const char* const kNames[] = {"pool_a", "BigPool01", "ocean_deep_1", "river", "lake", "water0", "water1",
                              "water2", "water3",    "water4",       "water5", "water6", "water7", "water8",
                              "water9", "water10",   "water11"};
constexpr int kParts = (int)(sizeof kNames / sizeof kNames[0]);

std::string Mesh() {
    std::string obj = "vt 0 0\nvt 1 1\nvn 0 1 0\n";
    for (int s = 0; s < kParts; s++) {
        const std::string x0 = std::to_string(s * 10), x1 = std::to_string(s * 10 + 8);
        obj += "v " + x0 + " 0 0\nv " + x1 + " 0 0\nv " + x1 + " 0 8\n";
    }
    for (int s = 0; s < kParts; s++) {
        const int b = s * 3 + 1;
        obj += std::string("o ") + kNames[s] + "\nusemtl wet\n";
        obj += "f " + std::to_string(b) + "/1/1 " + std::to_string(b + 2) + "/2/1 " + std::to_string(b + 1) + "/1/1\n";
    }
    return obj;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool started = false;
    static std::vector<uint8_t> mdl, mdg;
    if (!started) {
        started = true;
        GPInit(nullptr);
        Texture::InitModule();
        std::string err;
        Mdl_Build(Mesh(), "", &mdl, &mdg, &err);
    }
    Fuzz_DiscBegin();
    if (Fuzz_DiscArchive("Data_WI.rkv", {Fuzz_File("water.ini.bni", data, size), Fuzz_File("sea.mdl", mdl.data(), mdl.size()),
                                         Fuzz_File("sea.mdg", mdg.data(), mdg.size())})) {
        Animation_InitModule();
        QVMaterial_InitModule();
        QVModel_InitModule();
        QVFFTWater::InitModule();
        std::vector<unsigned short> visible = {(unsigned short)kParts};
        for (int s = 0; s < kParts; s++) visible.push_back((unsigned short)(s | (s & 1 ? 0x8000 : 0)));
        visible.push_back(0xFFFF);
        QVFFTWater* chunks[2];
        for (int c = 0; c < 2; c++) {
            QVResource::sWorkingChunkID = 7 + c;
            chunks[c] = new QVFFTWater;
            chunks[c]->Init("sea");
        }
        const float steps[] = {0.25f, 1.0e6f, 0.0f};
        for (float dt : steps) {
            gUpdateTimeDelta = dt;
            for (QVFFTWater* w : chunks) w->Draw(visible.data(), 0);
            QVFFTWater::ManagedDraw();
            for (QVFFTWater* w : chunks) {
                w->PreDrawOcean(visible.data());
                w->PostDrawOcean(visible.data());
            }
        }
        gUpdateTimeDelta = 0.0f;
        for (QVFFTWater* w : chunks) {
            w->Deinit();
            delete w;
        }
        QVResource::sWorkingChunkID = -1;
        for (int i = 0; i < 3; i++) QVModel_RemoveDestroyedModels();
        QVFFTWater::DeinitModule();
        QVMaterial_SetMaterial(nullptr);
        QVModel_DeinitModule();
        QVMaterial_DeinitModule();
        Animation_DeinitModule();
    }
    Fuzz_DiscEnd();
    return 0;
}
