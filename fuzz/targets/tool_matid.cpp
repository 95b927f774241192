// qvtool matid build: the input is a material-ID text; what builds is loaded
// by the material module as the disc's table, whose names it then looks up.
#include <cstdint>

#include "FuzzSupport.h"
#include "MatIdTool.h"
#include "qv/render/MatIdFormat.h"
#include "qv/render/QVMaterial.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string dir = Fuzz_FreshDir("matid");
    Fuzz_WriteFile(dir + "/in.txt", data, size);
    Fuzz_Tool("matid", {"build", dir + "/in.txt", dir + "/out.tmp"});

    std::vector<uint8_t> image;
    std::string error, text;
    if (!MatId_Build(Fuzz_Text(data, size), "in.txt", &image, &error)) return 0;
    MatId_Dump(image, "out.tmp", &text, &error);
    Fuzz_DiscBegin();
    if (Fuzz_DiscArchive("Data_WI.rkv", {Fuzz_File(MATID_FILE_NAME, image.data(), image.size())})) {
        QVMaterial_InitMaterialIDs();
        QVMaterial_GetMaterialIDMask("Metal");
        QVMaterial_GetMaterialIDMask(std::string((const char*)image.data(), 8).c_str());
        QVMaterial_DeinitMaterialIDs();
    }
    Fuzz_DiscEnd();
    return 0;
}
